// The procedural module meshes piece by piece, the Haven core tower included.
#include "core/station/module_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/procmesh/mesh_math.h"

namespace mirt::core::station {

namespace {

using haven::HAVEN_DECKS;
using haven::HAVEN_DOORS;
using haven::HavenDeck;
using haven::HavenDoor;

using procmesh::V3;

constexpr float DEG = 0.017453292f;  // radians per degree
constexpr float PARALLEL = 0.99999976f;

const Rgb& WHITE = MODULE_WHITE;
const Rgb& GREY = MODULE_GREY;
const Rgb& DARK = MODULE_DARK;
const Rgb& BLUE = MODULE_BLUE;
const Rgb& LIGHT = MODULE_LIGHT;

// Shapes of the tables: frustum radii bottom first, torus ring then tube segments.
MeshData frustum(float r0, float r1, float h, std::uint32_t n, const Rgb& c) { return cone_frustum_mesh(r1, r0, h, n, c); }
MeshData torus(float big_r, float r, std::uint32_t n, std::uint32_t m, const Rgb& c) { return torus_mesh(big_r, r, n, m, c); }
MeshData sphere(float r, std::uint32_t n, std::uint32_t m, const Rgb& c) { return uv_sphere_mesh(r, n, m, c); }

Mat4 at(float x, float y, float z) { return procmesh::translation({x, y, z}); }
Mat4 at(V3 p) { return procmesh::translation(p); }
Mat4 turned(V3 p, const Mat4& r) { return procmesh::mat_mul(procmesh::translation(p), r); }

// Turned about y so local x points along (cos a, 0, sin a), standing at radius R.
Mat4 radial_x(float a_deg, float big_r, float y) {
    const float a = a_deg * DEG;
    return turned({big_r * std::cos(a), y, big_r * std::sin(a)}, procmesh::rot_y(-a));
}
// Turned by a about y so local z points along (sin a, 0, cos a), standing at radius R.
Mat4 radial_z(float a_deg, float big_r, float y) {
    const float a = a_deg * DEG;
    return turned({big_r * std::sin(a), y, big_r * std::cos(a)}, procmesh::rot_y(a));
}

// The shortest-arc rotation taking unit `from` to unit `to`; a half turn
// about `half_axis` when they are opposite.
Mat4 shortest_arc(V3 from, V3 to, V3 half_axis) {
    const float c = procmesh::dot(from, to);
    Mat4 m;
    if (c > PARALLEL) return m;
    if (c < -PARALLEL) {
        // 2 a a^T - I
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 3; ++row) {
                m.at(col, row) = 2.0f * half_axis[static_cast<std::size_t>(col)] * half_axis[static_cast<std::size_t>(row)] -
                                 (col == row ? 1.0f : 0.0f);
            }
        }
        return m;
    }
    const V3 k = procmesh::cross(from, to);
    const float f = 1.0f / (1.0f + c);
    // R = I + [k]x + [k]x^2 / (1 + c)
    const float kx = k[0], ky = k[1], kz = k[2];
    const float r[3][3] = {
        {1.0f - (ky * ky + kz * kz) * f, -kz + kx * ky * f, ky + kx * kz * f},
        {kz + kx * ky * f, 1.0f - (kx * kx + kz * kz) * f, -kx + ky * kz * f},
        {-ky + kx * kz * f, kx + ky * kz * f, 1.0f - (kx * kx + ky * ky) * f},
    };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m.at(col, row) = r[row][col];
    }
    return m;
}

Mat4 z_towards(V3 v) { return shortest_arc({0.0f, 0.0f, 1.0f}, v, {0.0f, 1.0f, 0.0f}); }
Mat4 y_towards(V3 v) { return shortest_arc({0.0f, 1.0f, 0.0f}, v, {0.0f, 0.0f, 1.0f}); }

void add(MeshData& into, const MeshData& piece, const Mat4& m) { Mesh::append_transformed(into, piece, m); }

void dock_ring(ModuleShape& s) {
    add(s.hull, torus(8.0f, 0.9f, 48, 10, WHITE), at(0, 1, 0));
    for (int i = 0; i < 12; ++i) add(s.hull, box_mesh(1.2f, 1.0f, 0.5f, GREY), radial_x(30.0f * i, 8.0f, 1.0f));
    for (int i = 0; i < 4; ++i) add(s.hull, box_mesh(2.5f, 0.3f, 0.4f, GREY), radial_x(45.0f + 90.0f * i, 5.5f, 1.0f));
    add(s.strips, torus(8.85f, 0.14f, 64, 6, LIGHT), at(0, 1, 0));
    add(s.strips, torus(8.0f, 0.1f, 64, 6, LIGHT), at(0, 1.95f, 0));
}

constexpr std::array<std::array<float, 2>, 4> FACES{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

void smelter(ModuleShape& s) {
    add(s.hull, box_mesh(2.8f, 2.8f, 2.8f, WHITE), at(0, 2.8f, 0));
    for (const auto& [dx, dz] : FACES) {
        add(s.hull, box_mesh(dx != 0 ? 0.1f : 2.2f, 2.0f, dz != 0 ? 0.1f : 2.2f, DARK), at(2.85f * dx, 2.8f, 2.85f * dz));
    }
    add(s.hull, frustum(1.8f, 0.8f, 2.2f, 16, GREY), at(0, 5.6f, 0));
    add(s.strips, torus(0.8f, 0.16f, 24, 6, LIGHT), at(0, 7.8f, 0));
    for (const auto& [dx, dz] : FACES) {
        add(s.strips, box_mesh(dx != 0 ? 0.05f : 2.3f, 0.08f, dz != 0 ? 0.05f : 2.3f, LIGHT), at(2.93f * dx, 1.0f, 2.93f * dz));
    }
}

void bioreactor(ModuleShape& s) {
    add(s.hull, capped_cylinder_mesh(2.8f, 5.0f, 24, WHITE), at(0, 0.4f, 0));
    add(s.hull, sphere(2.75f, 18, 9, WHITE), at(0, 5.4f, 0));
    add(s.hull, frustum(1.6f, 2.8f, 0.4f, 24, GREY), Mat4{});
    for (const float y : {1.4f, 3.8f}) add(s.hull, torus(2.85f, 0.14f, 32, 6, GREY), at(0, y, 0));
    for (int i = 0; i < 6; ++i) add(s.strips, box_mesh(0.06f, 0.9f, 0.35f, LIGHT), radial_x(60.0f * i, 2.86f, 2.6f));
    add(s.strips, torus(2.9f, 0.08f, 40, 6, LIGHT), at(0, 5.1f, 0));
}

void watchpost(ModuleShape& s) {
    add(s.hull, box_mesh(1.6f, 1.2f, 1.6f, WHITE), at(0, 1.2f, 0));
    add(s.hull, tube_mesh(0.35f, 7.0f, 10, GREY), at(0, 2.4f, 0));
    add(s.hull, frustum(0.4f, 2.4f, 1.0f, 20, WHITE), turned({0, 8.6f, 0}, procmesh::rot_x(0.5f)));
    add(s.hull, tube_mesh(0.08f, 1.6f, 6, GREY), at(0, 9.3f, 0));
    add(s.strips, torus(0.5f, 0.1f, 16, 6, LIGHT), at(0, 6.0f, 0));
    add(s.strips, sphere(0.28f, 8, 4, LIGHT), at(0, 11.0f, 0));
}

void solar_array(ModuleShape& s) {
    // The array is laid out along z, then turned so that z runs along +x.
    ModuleShape arr;
    add(arr.hull, box_mesh(0.3f, 0.45f, 12.0f, WHITE), at(0, 2, 0));
    constexpr float SIDES[] = {1.0f, -1.0f};
    constexpr float ENDS[] = {-11.4f, 11.4f};
    for (const float side : SIDES) add(arr.hull, box_mesh(0.88f, 0.07f, 10.8f, DARK), at(-1.08f * side, 2, 0));
    for (const float side : SIDES) add(arr.hull, box_mesh(0.06f, 0.1f, 10.8f, WHITE), at(-1.96f * side, 2, 0));
    for (const float z : ENDS) add(arr.hull, box_mesh(2.0f, 0.25f, 0.6f, WHITE), at(0, 2, z));
    for (const float z : ENDS) add(arr.hull, frustum(0.55f, 0.15f, 1.6f, 12, GREY), at(0, 2.4f, z));
    for (const float z : ENDS) add(arr.hull, frustum(0.15f, 0.55f, 1.6f, 12, GREY), at(0, 0, z));
    add(arr.strips, box_mesh(0.05f, 0.05f, 10.6f, LIGHT), at(0, 2.47f, 0));
    for (const float z : ENDS) add(arr.strips, sphere(0.22f, 8, 4, LIGHT), at(0, 4.1f, z));
    const Mat4 turn = procmesh::rot_y(90.0f * DEG);
    add(s.hull, arr.hull, turn);
    add(s.strips, arr.strips, turn);
    add(s.hull, capped_cylinder_mesh(0.9f, 1.6f, 16, WHITE), at(0, 1.2f, 0));
    add(s.hull, torus(0.95f, 0.1f, 16, 6, BLUE), at(0, 2, 0));
    add(s.hull, box_mesh(0.3f, 0.3f, 1.55f, GREY), at(0, 2, -1.55f));
}

void orbital_yard(ModuleShape& s) {
    for (const auto& [x, z] : {std::array<float, 2>{-10, -7}, {10, -7}, {-10, 7}, {10, 7}}) {
        add(s.hull, box_mesh(0.5f, 5.0f, 0.5f, WHITE), at(x, 5, z));
    }
    constexpr float LEVELS[] = {0.5f, 9.5f};
    constexpr float SIDES[] = {-10.0f, 10.0f};
    for (const float y : LEVELS) {
        for (const float z : {-7.0f, 7.0f}) add(s.hull, box_mesh(10.0f, 0.4f, 0.4f, GREY), at(0, y, z));
    }
    for (const float y : LEVELS) {
        for (const float x : SIDES) add(s.hull, box_mesh(0.4f, 0.4f, 7.0f, GREY), at(x, y, 0));
    }
    add(s.hull, box_mesh(9.5f, 4.4f, 0.15f, DARK), at(0, 5, -7));
    add(s.hull, box_mesh(6.0f, 0.3f, 5.6f, WHITE), at(0, 0.9f, 0));
    add(s.hull, box_mesh(0.3f, 0.3f, 6.3f, BLUE), at(0, 8.7f, 0));
    add(s.hull, box_mesh(1.0f, 0.6f, 0.8f, GREY), at(0, 8.1f, 2));
    add(s.strips, box_mesh(10.0f, 0.1f, 0.1f, LIGHT), at(0, 9.95f, 7.45f));
    add(s.strips, box_mesh(10.0f, 0.1f, 0.1f, LIGHT), at(0, 0.05f, 7.45f));
    for (const float x : SIDES) add(s.strips, box_mesh(0.1f, 5.0f, 0.1f, LIGHT), at(x, 5, 7.45f));
    for (const float x : SIDES) add(s.strips, sphere(0.35f, 8, 4, LIGHT), at(x, 10.3f, 7));
}

void sentry_turret(ModuleShape& s) {
    add(s.hull, frustum(3.0f, 2.4f, 1.2f, 24, GREY), Mat4{});
    add(s.hull, capped_cylinder_mesh(2.3f, 1.6f, 24, WHITE), at(0, 1.2f, 0));
    add(s.hull, capped_cylinder_mesh(1.2f, 1.2f, 16, GREY), at(0, 2.8f, 0));
    add(s.hull, torus(2.35f, 0.12f, 32, 6, BLUE), at(0, 2.1f, 0));
    add(s.strips, torus(2.45f, 0.08f, 40, 6, LIGHT), at(0, 1.4f, 0));
    add(s.strips, torus(1.25f, 0.07f, 24, 6, LIGHT), at(0, 3.9f, 0));
}

void cargo_silo(ModuleShape& s) {
    add(s.hull, capped_cylinder_mesh(4.0f, 10.0f, 28, WHITE), at(0, 1, 0));
    add(s.hull, frustum(1.6f, 4.0f, 1.0f, 28, GREY), Mat4{});
    add(s.hull, frustum(4.0f, 1.6f, 1.0f, 28, GREY), at(0, 11, 0));
    for (const float y : {3.0f, 6.0f, 9.0f}) add(s.hull, torus(4.05f, 0.18f, 36, 6, GREY), at(0, y, 0));
    add(s.hull, box_mesh(1.1f, 1.4f, 0.2f, DARK), at(0, 4.5f, 4.05f));
    add(s.strips, box_mesh(0.9f, 0.08f, 0.05f, LIGHT), at(0, 6.2f, 4.3f));
    for (const float y : {4.5f, 7.5f}) add(s.strips, torus(4.12f, 0.07f, 48, 6, LIGHT), at(0, y, 0));
}

void landing_pad(ModuleShape& s) {
    add(s.hull, frustum(6.6f, 6.1f, 0.35f, 8, WHITE), Mat4{});
    add(s.hull, capped_cylinder_mesh(6.1f, 0.35f, 8, WHITE), Mat4{});
    add(s.hull, capped_cylinder_mesh(5.5f, 0.02f, 8, DARK), at(0, 0.35f, 0));
    add(s.strips, torus(4.85f, 0.06f, 64, 4, LIGHT), at(0, 0.38f, 0));
    add(s.strips, torus(2.15f, 0.06f, 48, 4, LIGHT), at(0, 0.38f, 0));
    for (int i = 0; i < 4; ++i) {
        const float a_deg = 45.0f + 90.0f * i;
        const float a = a_deg * DEG;
        add(s.strips, box_mesh(0.12f, 0.02f, 0.5f, LIGHT), radial_z(a_deg, 3.1f, 0.38f));
        add(s.hull, tube_mesh(0.16f, 0.55f, 10, GREY), at(6.15f * std::sin(a), 0.25f, 6.15f * std::cos(a)));
        add(s.strips, box_mesh(0.1f, 0.1f, 0.1f, LIGHT), at(6.15f * std::sin(a), 0.9f, 6.15f * std::cos(a)));
    }
}

// Angular distance in degrees, folded into 0..180.
float bearing_gap(float a, float c) { return std::fabs(std::fmod(a - c + 540.0f, 360.0f) - 180.0f); }
bool railing_open(float a) { return bearing_gap(a, 90.0f) < 7.0f || bearing_gap(a, 270.0f) < 7.0f; }

V3 on_ring(float radius, float a_deg, float y) {
    return {radius * std::sin(a_deg * DEG), y, radius * std::cos(a_deg * DEG)};
}

void haven_core(ModuleShape& s) {
    // Deck and underside.
    add(s.hull, capped_cylinder_mesh(36.0f, 2.0f, 72, WHITE), at(0, -2, 0));
    add(s.hull, frustum(19.8f, 36.0f, 3.0f, 72, GREY), at(0, -5, 0));
    add(s.hull, torus(35.8f, 0.18f, 96, 6, GREY), at(0, 0.02f, 0));

    // Railing, open towards 90 and 270 degrees.
    for (int i = 0; i < 96; ++i) {
        const float a = static_cast<float>(i) * 3.75f;
        if (railing_open(a)) continue;
        add(s.hull, tube_mesh(0.05f, 1.1f, 6, GREY), at(on_ring(35.6f, a, 0.0f)));
        const float b = i == 95 ? 360.0f : static_cast<float>(i + 1) * 3.75f;
        if (railing_open(b)) continue;
        const V3 p = on_ring(35.6f, a, 0.0f);
        const V3 q = on_ring(35.6f, b, 0.0f);
        const float len = procmesh::length(procmesh::sub(q, p));
        const Mat4 turn = z_towards(procmesh::mul(procmesh::sub(q, p), 1.0f / len));
        const V3 mid = procmesh::lerp(p, q, 0.5f);
        add(s.hull, box_mesh(0.05f, 0.05f, len / 2.0f, WHITE), turned({mid[0], 1.1f, mid[2]}, turn));
        add(s.strips, box_mesh(0.03f, 0.03f, len / 2.0f, LIGHT), turned({mid[0], 0.6f, mid[2]}, turn));
    }

    // Tower and upper sections.
    add(s.hull, capped_cylinder_mesh(10.0f, 24.0f, 48, WHITE), at(0, -6.5f, 0));
    add(s.hull, frustum(10.0f, 7.3f, 1.8f, 48, WHITE), at(0, 17.5f, 0));
    for (const auto& [y0, y1, r0, r1] :
         {std::array<float, 4>{19.3f, 26.4f, 7.3f, 6.7f}, std::array<float, 4>{26.9f, 34.2f, 5.7f, 5.1f}}) {
        const float h = y1 - y0, d = r1 - r0;
        add(s.hull, frustum(r0, r1, h, 40, WHITE), at(0, y0, 0));
        add(s.hull, capped_cylinder_mesh(r1, 0.02f, 40, WHITE), at(0, y1 - 0.02f, 0));
        add(s.hull, tube_mesh(r0 + 0.55f * d + 0.04f, 0.3f * h, 40, DARK), at(0, y0 + 0.4f * h, 0));
        add(s.strips, torus(r0 + 0.2f * d + 0.06f, 0.06f, 48, 4, LIGHT), at(0, y0 + 0.2f * h, 0));
    }

    // Top: flanges, dome, mast.
    add(s.hull, capped_cylinder_mesh(6.88f, 0.5f, 40, GREY), at(0, 26.4f, 0));
    add(s.hull, capped_cylinder_mesh(5.3f, 0.5f, 40, GREY), at(0, 34.2f, 0));
    for (int k = 0; k < 6; ++k) {
        const float t0 = static_cast<float>(k) / 6.0f, t1 = static_cast<float>(k + 1) / 6.0f;
        const float r0 = 4.7f * std::sqrt(std::fmax(0.0f, 1.0f - t0 * t0));
        const float r1 = std::fmax(4.7f * std::sqrt(std::fmax(0.0f, 1.0f - t1 * t1)), 0.05f);
        add(s.hull, frustum(r0, r1, 3.9f * (t1 - t0), 40, WHITE), at(0, 34.7f + 3.9f * t0, 0));
    }
    add(s.hull, tube_mesh(0.18f, 11.5f, 8, GREY), at(0, 38.5f, 0));
    for (const float t : {0.3f, 0.6f}) add(s.hull, capped_cylinder_mesh(0.45f, 0.3f, 12, BLUE), at(0, 38.5f + 11.5f * t, 0));
    add(s.strips, box_mesh(0.22f, 0.22f, 0.22f, LIGHT), at(0, 49.78f, 0));

    // Skirt round the tower's foot, open at the doors.
    for (std::size_t i = 0; i < HAVEN_DOORS.size(); ++i) {
        const HavenDoor& e = HAVEN_DOORS[(i + 1) % HAVEN_DOORS.size()];
        const float a0 = static_cast<float>(HAVEN_DOORS[i].angle) + 13.0f;
        float a1 = static_cast<float>(e.angle) - 13.0f;
        if (a0 >= a1) a1 += 360.0f;
        add(s.hull, arc_frustum_mesh(10.02f, 11.8f, 1.2f, a0, a1, WHITE), Mat4{});
        add(s.hull, arc_frustum_mesh(11.8f, 11.95f, 0.12f, a0, a1, BLUE), Mat4{});
    }
    add(s.strips, torus(12.05f, 0.05f, 72, 4, LIGHT), at(0, 0.03f, 0));

    // Floors: window bands above the deck, a light ring on every deck.
    for (const HavenDeck& deck : HAVEN_DECKS) {
        const auto f = static_cast<float>(deck.floor);
        if (f >= 0.0f) add(s.hull, tube_mesh(10.05f, 1.6f, 48, DARK), at(0, f + 1.6f, 0));
        add(s.strips, torus(10.12f, 0.07f, 64, 6, LIGHT), at(0, f + 4.6f, 0));
    }
    add(s.hull, tube_mesh(10.08f, 3.0f, 48, DARK), at(0, 12.8f, 0));

    // Outer doors.
    for (const HavenDoor& door : HAVEN_DOORS) {
        const auto a = static_cast<float>(door.angle);
        const auto w = static_cast<float>(door.width), h = static_cast<float>(door.height);
        const Mat4 turn = procmesh::rot_y(a * DEG);
        add(s.hull, box_mesh(w / 2.0f, h / 2.0f, 0.08f, DARK), turned(on_ring(10.06f, a, h / 2.0f), turn));
        add(s.strips, box_mesh(w / 2.0f + 0.1f, 0.05f, 0.05f, LIGHT), turned(on_ring(10.06f, a, h + 0.1f), turn));
    }

    // Below the deck.
    add(s.hull, frustum(2.0f, 4.0f, 2.0f, 24, GREY), at(0, -8.5f, 0));
    add(s.hull, tube_mesh(1.6f, 5.5f, 20, WHITE), at(0, -14, 0));

    append_port_marks(s);
}

float highest_y(const MeshData& m) {
    float hi = -std::numeric_limits<float>::infinity();
    for (const MeshVertex& v : m.vertices) hi = std::fmax(hi, v.pos[1]);
    return hi;
}

}  // namespace

MeshData capped_cylinder_mesh(float r, float h, std::uint32_t n, Rgb color) {
    MeshData out = tube_mesh(r, h, n, color);
    MeshData top = disc_mesh(n);
    for (MeshVertex& v : top.vertices) v.color = color;
    MeshData bottom = top;
    for (MeshVertex& v : bottom.vertices) v.normal = {0.0f, -1.0f, 0.0f};
    for (std::size_t i = 0; i + 2 < bottom.indices.size(); i += 3) std::swap(bottom.indices[i + 1], bottom.indices[i + 2]);
    add(out, top, procmesh::mat_mul(procmesh::translation({0.0f, h, 0.0f}), procmesh::scaling({r, 1.0f, r})));
    add(out, bottom, procmesh::scaling({r, 1.0f, r}));
    return out;
}

MeshData arc_frustum_mesh(float r_top, float r_bottom, float h, float a0, float a1, Rgb color) {
    const float span = a1 - a0;
    const float steps = std::ceil(span / 5.0f);
    std::uint32_t n = 0;
    if (steps > 4294967040.0f) n = 4294967295u;
    else if (steps > 0.0f) n = static_cast<std::uint32_t>(steps);
    if (n == 0) n = 1;
    const float k = (r_bottom - r_top) / std::fmax(h, 1e-6f);
    MeshData m;
    m.vertices.reserve(2 * (static_cast<std::size_t>(n) + 1));
    for (std::uint32_t i = 0; i <= n; ++i) {
        const float theta = (static_cast<float>(i) * span / static_cast<float>(n) + a0) * DEG;
        const float sn = std::sin(theta), cs = std::cos(theta);
        const V3 normal = normalize_or_zero({sn, k, cs});
        m.vertices.push_back(procmesh::vertex({r_bottom * sn, 0.0f, r_bottom * cs}, normal, color, {0.0f, 0.0f}));
        m.vertices.push_back(procmesh::vertex({r_top * sn, h, r_top * cs}, normal, color, {0.0f, 1.0f}));
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        procmesh::push_tri(m, 2 * i, 2 * i + 2, 2 * i + 1);
        procmesh::push_tri(m, 2 * i + 1, 2 * i + 2, 2 * i + 3);
    }
    return m;
}

void append_port_marks(ModuleShape& s) {
    for (std::uint8_t slot = 0; slot < PORT_COUNT; ++slot) {
        const Port port = *station_port(slot);
        const V3 p{static_cast<float>(port.position.x), static_cast<float>(port.position.y),
                   static_cast<float>(port.position.z)};
        const V3 d{static_cast<float>(port.direction.x), static_cast<float>(port.direction.y),
                   static_cast<float>(port.direction.z)};
        switch (port.slot_class) {
        case SlotClass::Keel: add(s.strips, torus(1.9f, 0.08f, 32, 4, LIGHT), at(procmesh::add(p, {0.0f, 0.2f, 0.0f}))); break;
        case SlotClass::Deck:
            add(s.hull, tube_mesh(3.2f, 0.08f, 32, GREY), at(p));
            add(s.strips, torus(3.0f, 0.06f, 40, 4, LIGHT), at(procmesh::add(p, {0.0f, 0.1f, 0.0f})));
            break;
        case SlotClass::Rim: {
            const V3 a{35.5f * d[0], p[1], 35.5f * d[2]};
            const V3 ap = procmesh::sub(p, a);
            const float len = procmesh::length(ap);
            const Mat4 turn = z_towards(procmesh::mul(ap, 1.0f / len));
            add(s.hull, box_mesh(0.6f, 0.6f, len / 2.0f, GREY), turned(procmesh::lerp(a, p, 0.5f), turn));
            add(s.hull, box_mesh(1.2f, 1.2f, 0.3f, BLUE), turned(p, turn));
            add(s.strips, torus(0.9f, 0.06f, 20, 4, LIGHT), turned(procmesh::add(p, procmesh::mul(d, 0.35f)), y_towards(d)));
            break;
        }
        }
    }
}

ModuleShape build_module_mesh(std::uint8_t kind) {
    ModuleShape s;
    if (kind >= MODULE_KIND_COUNT) return s;
    switch (static_cast<ModuleKind>(kind)) {
    case ModuleKind::Core: haven_core(s); break;
    case ModuleKind::DockRing: dock_ring(s); break;
    case ModuleKind::Smelter: smelter(s); break;
    case ModuleKind::Bioreactor: bioreactor(s); break;
    case ModuleKind::Watchpost: watchpost(s); break;
    case ModuleKind::SolarArray: solar_array(s); break;
    case ModuleKind::OrbitalYard: orbital_yard(s); break;
    case ModuleKind::SentryTurret: sentry_turret(s); break;
    case ModuleKind::CargoSilo: cargo_silo(s); break;
    case ModuleKind::LandingPad: landing_pad(s); break;
    }
    if (static_cast<ModuleKind>(kind) == ModuleKind::LandingPad) s.height = 0.8f;
    else s.height = s.hull.vertices.empty() ? 0.5f : std::fmax(highest_y(s.hull), 0.5f);
    return s;
}

}  // namespace mirt::core::station
