// Ring lofts and caps, airfoil wings, jet, propeller, hull and float meshes.
#include "core/procmesh/force_mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::procmesh {

const Rgb GLOW = packed_rgb(0x7FE0D0);
const Rgb HULL_BOTTOM = packed_rgb(0x8E9AA6);

// [SECTION] Ring loft

namespace {

V3 ring_centre(const Ring& ring) {
    V3 c{0.0f, 0.0f, 0.0f};
    for (const RingPoint& p : ring) c = add(c, p.pos);
    return mul(c, 1.0f / static_cast<float>(ring.size()));
}

}  // namespace

MeshData loft_rings(const std::vector<Ring>& rings) {
    if (rings.empty()) mirt::panic("loft_rings: no rings");
    const std::size_t P = rings[0].size();
    MeshData m;
    m.vertices.reserve(rings.size() * P);
    for (const Ring& ring : rings) {
        for (std::size_t j = 0; j < P; ++j) {
            if (j >= ring.size()) {
                mirt::panic("loft_rings: a ring of " + std::to_string(ring.size()) + " points, expected " +
                            std::to_string(P));
            }
            m.vertices.push_back(vertex(ring[j].pos, {0.0f, 0.0f, 0.0f}, ring[j].color));
        }
    }
    std::vector<std::uint32_t> tris;
    tris.reserve(6 * P * (rings.size() - 1));
    float s = 0.0f;
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const V3 mid = mul(add(ring_centre(rings[r]), ring_centre(rings[r + 1])), 0.5f);
        for (std::size_t j = 0; j < P; ++j) {
            const std::size_t j1 = (j + 1) % P;
            const auto a = static_cast<std::uint32_t>(r * P + j), b = static_cast<std::uint32_t>(r * P + j1);
            const auto c = static_cast<std::uint32_t>((r + 1) * P + j1), d = static_cast<std::uint32_t>((r + 1) * P + j);
            for (const std::array<std::uint32_t, 3>& t : {std::array{a, b, c}, std::array{a, c, d}}) {
                const V3 p0 = m.vertices[t[0]].pos, p1 = m.vertices[t[1]].pos, p2 = m.vertices[t[2]].pos;
                const V3 centroid = mul(add(add(p0, p1), p2), 1.0f / 3.0f);
                s += dot(sub(centroid, mid), cross(sub(p1, p0), sub(p2, p0)));
                tris.insert(tris.end(), t.begin(), t.end());
            }
        }
    }
    if (s < 0.0f) {
        for (std::size_t t = 0; t < tris.size(); t += 3) std::swap(tris[t + 1], tris[t + 2]);
    }
    m.indices = std::move(tris);
    m.compute_normals();
    return m;
}

void mesh_add_ring_cap(MeshData& mesh, const Ring& ring, V3 reference, Rgb color) {
    const std::size_t n = ring.size();
    V3 N{0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < n; ++i) N = add(N, cross(ring[i].pos, ring[(i + 1) % n].pos));
    if (n == 0 || dot(N, N) < 1e-12f) return;
    const V3 C = ring_centre(ring);
    V3 nh = mul(N, 1.0f / length(N));
    if (dot(nh, sub(C, reference)) < 0.0f) nh = mul(nh, -1.0f);
    const std::uint32_t base = vcount(mesh);
    mesh.vertices.push_back(vertex(C, nh, color));
    for (const RingPoint& p : ring) mesh.vertices.push_back(vertex(p.pos, nh, color));
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t i1 = static_cast<std::uint32_t>((i + 1) % n);
        if (dot(cross(sub(ring[i].pos, C), sub(ring[i1].pos, C)), nh) >= 0.0f) {
            push_tri(mesh, base, base + 1 + i, base + 1 + i1);
        } else {
            push_tri(mesh, base, base + 1 + i1, base + 1 + i);
        }
    }
}

// [SECTION] Wings

namespace {

struct SectionShape {
    float leading_edge, chord, thickness;
};

// The tip sections keep the mid-chord of the section at `ref`.
SectionShape tip_round(SectionShape ref, float chord_factor, float thickness_factor) {
    const float mid = ref.leading_edge - ref.chord / 2.0f;
    const float chord = chord_factor * ref.chord;
    return {mid + chord / 2.0f, chord, thickness_factor * ref.thickness};
}

}  // namespace

std::vector<WingSection> wing_sections(std::array<float, 3> size, float f) {
    const float X = size[0], Y = size[1], Z = size[2];
    const float h = X / 2.0f;
    const auto taper = [&](float s) { return SectionShape{(0.5f - 0.12f * s) * Z, (1.0f - 0.32f * s) * Z, (1.0f - 0.3f * s) * Y}; };
    const SectionShape s955 = taper(0.955f);
    const SectionShape t985 = tip_round(s955, 0.95f, 0.75f);
    const SectionShape t1 = tip_round(s955, 0.8f, 0.35f);
    const SectionShape s87 = taper(0.87f), sf = taper(f), s0{0.5f * Z, Z, Y};
    const auto sec = [](float span, SectionShape s, WingZone z) { return WingSection{span, s.leading_edge, s.chord, s.thickness, z}; };
    using enum WingZone;
    return {sec(-h, t1, Tip),           sec(-0.985f * h, t985, Tip), sec(-0.955f * h, s955, Tip),
            sec(-0.955f * h, s955, Plain), sec(-0.87f * h, s87, Plain), sec(-0.87f * h, s87, Hinged),
            sec(-f * h, sf, Hinged),    sec(-f * h, sf, Plain),      sec(0.0f, s0, Plain),
            sec(f * h, sf, Plain),      sec(f * h, sf, Hinged),      sec(0.87f * h, s87, Hinged),
            sec(0.87f * h, s87, Plain), sec(0.955f * h, s955, Plain), sec(0.955f * h, s955, Tip),
            sec(0.985f * h, t985, Tip), sec(h, t1, Tip)};
}

std::vector<WingSection> fin_sections(std::array<float, 3> size) {
    const float X = size[0], Y = size[1], Z = size[2];
    const float h = Y / 2.0f;
    const auto taper = [&](float u) { return SectionShape{(0.5f - 0.4f * u) * Z, (1.0f - 0.5f * u) * Z, (1.0f - 0.3f * u) * X}; };
    const SectionShape u965 = taper(0.965f);
    const auto sec = [](float span, SectionShape s, WingZone z) { return WingSection{span, s.leading_edge, s.chord, s.thickness, z}; };
    using enum WingZone;
    return {sec(-h, taper(0.0f), Plain),         sec(-0.85f * h, taper(0.075f), Plain), sec(-0.85f * h, taper(0.075f), Hinged),
            sec(0.8f * h, taper(0.9f), Hinged),  sec(0.8f * h, taper(0.9f), Plain),    sec(0.93f * h, u965, Plain),
            sec(0.93f * h, u965, Tip),           sec(0.975f * h, tip_round(u965, 0.95f, 0.75f), Tip),
            sec(h, tip_round(u965, 0.8f, 0.35f), Tip)};
}

MeshData airfoil_mesh(const std::vector<WingSection>& sections, float hinge, const PartPalette& pal) {
    if (sections.size() < 2) mirt::panic("airfoil_mesh: fewer than two sections");
    struct Station {
        float x;
        bool behind;
    };
    std::vector<Station> stations;
    for (float x : {0.015f, 0.05f, 0.12f, 0.22f, 0.35f, 0.5f, 0.65f, 0.8f, 0.9f}) {
        if (std::fabs(x - hinge) > 0.04f) stations.push_back({x, x > hinge});
    }
    stations.push_back({hinge, false});
    stations.push_back({hinge, true});
    stations.push_back({1.0f, true});
    std::stable_sort(stations.begin(), stations.end(), [](const Station& a, const Station& b) {
        const auto c = num::total_cmp(a.x, b.x);
        if (c != 0) return c < 0;
        return !a.behind && b.behind;
    });
    const auto half = [](float x, float T) {
        return 5.0f * T * (0.2969f * std::sqrt(x) - 0.1260f * x - 0.3516f * x * x + 0.2843f * x * x * x - 0.1015f * x * x * x * x);
    };

    std::vector<Ring> rings;
    rings.reserve(sections.size());
    for (const WingSection& s : sections) {
        const Rgb rear = s.zone == WingZone::Plain ? pal.body : s.zone == WingZone::Hinged ? pal.dark : pal.trim;
        const Rgb edge = s.zone == WingZone::Tip ? pal.trim : pal.body;
        const auto station_color = [&](const Station& st) {
            if (s.zone == WingZone::Tip) return pal.trim;
            return s.zone == WingZone::Hinged && st.behind ? pal.dark : pal.body;
        };
        const float x0 = s.span, le = s.leading_edge, c = s.chord, T = s.thickness;
        Ring ring;
        ring.reserve(2 * stations.size() + 3);
        ring.push_back({{x0, 0.010500066f * T, le - c}, rear});
        for (auto it = stations.rbegin(); it != stations.rend(); ++it) {
            ring.push_back({{x0, half(it->x, T), le - c * it->x}, station_color(*it)});
        }
        ring.push_back({{x0, 0.0f, le}, edge});
        for (const Station& st : stations) ring.push_back({{x0, -half(st.x, T), le - c * st.x}, station_color(st)});
        ring.push_back({{x0, -0.010500066f * T, le - c}, rear});
        rings.push_back(std::move(ring));
    }
    MeshData m = loft_rings(rings);
    const auto cap_color = [&](const WingSection& s) { return s.zone == WingZone::Tip ? pal.trim : pal.body; };
    mesh_add_ring_cap(m, rings.front(), ring_centre(rings[1]), cap_color(sections.front()));
    mesh_add_ring_cap(m, rings.back(), ring_centre(rings[rings.size() - 2]), cap_color(sections.back()));
    return m;
}

// [SECTION] Parts

namespace {

constexpr float HALF_PI = 1.5707964f;
constexpr float PI = 3.1415927f;
constexpr V3 NO_ROT{0.0f, 0.0f, 0.0f};

}  // namespace

MeshData jet_mesh(const PartPalette& pal) {
    struct Row {
        float r, z;
        const Rgb PartPalette::*color;
    };
    constexpr std::array<Row, 21> ROWS{{
        {0.33f, 0.78f, &PartPalette::metal},  {0.35f, 0.98f, &PartPalette::metal}, {0.37f, 1.07f, &PartPalette::metal},
        {0.405f, 1.1f, &PartPalette::metal},  {0.44f, 1.08f, &PartPalette::metal}, {0.45f, 1.03f, &PartPalette::metal},
        {0.45f, 1.03f, &PartPalette::body},   {0.45f, 0.9f, &PartPalette::body},   {0.45f, 0.32f, &PartPalette::body},
        {0.45f, 0.32f, &PartPalette::trim},   {0.45f, 0.2f, &PartPalette::trim},   {0.45f, 0.2f, &PartPalette::body},
        {0.44f, -0.15f, &PartPalette::body},  {0.41f, -0.5f, &PartPalette::body},  {0.41f, -0.5f, &PartPalette::dark},
        {0.38f, -0.58f, &PartPalette::dark},  {0.31f, -1.04f, &PartPalette::dark}, {0.3f, -1.1f, &PartPalette::dark},
        {0.27f, -1.1f, &PartPalette::dark},   {0.255f, -1.0f, &PartPalette::dark}, {0.235f, -0.86f, &PartPalette::dark},
    }};
    std::vector<Ring> rings;
    for (const Row& row : ROWS) {
        Ring ring;
        for (std::uint32_t i = 0; i < 24; ++i) {
            const float t = static_cast<float>(i) / 24.0f * 6.2831855f;
            ring.push_back({{row.r * std::cos(t), row.r * std::sin(t), row.z}, pal.*row.color});
        }
        rings.push_back(std::move(ring));
    }
    PartMeshBuilder b;
    mesh_add_mesh_part(b, loft_rings(rings), Mat4{});
    const V3 forward{HALF_PI, 0.0f, 0.0f};
    mesh_add_cylinder_part(b, 0.33f, 0.02f, {0.0f, 0.0f, 0.79f}, forward, pal.dark);
    mesh_add_frustum_part(b, 0.0f, 0.1f, 0.14f, 14, {0.0f, 0.0f, 0.87f}, forward, pal.metal);
    const MeshData blade = box_mesh(0.105f, 0.04f, 0.006f, pal.metal);
    for (std::uint32_t i = 0; i < 14; ++i) {
        const float phi = static_cast<float>(i) / 14.0f * 6.2831855f;
        const Mat4 m = mat_mul(translation({0.215f * std::cos(phi), 0.215f * std::sin(phi), 0.815f}),
                               mat_mul(rot_z(phi), rot_x(0.55f)));
        mesh_add_mesh_part(b, blade, m);
    }
    mesh_add_cylinder_part(b, 0.235f, 0.02f, {0.0f, 0.0f, -0.87f}, forward, GLOW);
    mesh_add_frustum_part(b, 0.0f, 0.1f, 0.12f, 12, {0.0f, 0.0f, -0.94f}, {-HALF_PI, 0.0f, 0.0f}, pal.metal);
    mesh_add_torus_part(b, 0.235f, 0.012f, {0.0f, 0.0f, -1.0f}, NO_ROT, GLOW);
    return std::move(b.mesh);
}

MeshData propeller_mesh(const PartPalette& pal) {
    const V3 forward{HALF_PI, 0.0f, 0.0f};
    PartMeshBuilder b;
    mesh_add_cylinder_part(b, 0.2f, 0.32f, {0.0f, 0.0f, -0.14f}, forward, pal.dark);
    mesh_add_cylinder_part(b, 0.215f, 0.05f, {0.0f, 0.0f, -0.1f}, forward, pal.metal);
    mesh_add_torus_part(b, 0.2f, 0.018f, {0.0f, 0.0f, 0.02f}, NO_ROT, GLOW);
    mesh_add_frustum_part(b, 0.05f, 0.19f, 0.22f, 20, {0.0f, 0.0f, 0.13f}, forward, pal.body);
    mesh_add_frustum_part(b, 0.0f, 0.05f, 0.06f, 12, {0.0f, 0.0f, 0.27f}, forward, GLOW);
    struct BladeSection {
        float r, chord, thickness, twist;
        bool tip;
    };
    constexpr std::array<BladeSection, 7> SECTIONS{{{0.12f, 0.13f, 0.05f, 1.0f, false},
                                                    {0.3f, 0.2f, 0.04f, 0.75f, false},
                                                    {0.5f, 0.2f, 0.032f, 0.55f, false},
                                                    {0.66f, 0.17f, 0.026f, 0.42f, false},
                                                    {0.66f, 0.17f, 0.026f, 0.42f, true},
                                                    {0.78f, 0.13f, 0.02f, 0.34f, true},
                                                    {0.82f, 0.07f, 0.014f, 0.3f, true}}};
    for (int k = 0; k < 3; ++k) {
        const float phi = static_cast<float>(k) * 6.2831855f / 3.0f + HALF_PI;
        const float cp = std::cos(phi), sp = std::sin(phi);
        std::vector<Ring> rings;
        for (const BladeSection& s : SECTIONS) {
            const float ct = std::cos(s.twist), st = std::sin(s.twist);
            const V3 radial{cp, sp, 0.0f};
            const V3 u_axis{-sp * ct, cp * ct, st};
            const V3 v_axis{sp * st, -cp * st, ct};
            Ring ring;
            for (std::uint32_t j = 0; j < 10; ++j) {
                const float th = static_cast<float>(j) / 10.0f * 6.2831855f;
                const float u = s.chord / 2.0f * std::cos(th);
                const float v = s.thickness / 2.0f * std::sin(th) * (1.0f + 0.35f * std::cos(th));
                ring.push_back({add(add(mul(radial, s.r), mul(u_axis, u)), mul(v_axis, v)), s.tip ? pal.trim : pal.body});
            }
            rings.push_back(std::move(ring));
        }
        MeshData blade = loft_rings(rings);
        mesh_add_ring_cap(blade, rings[6], ring_centre(rings[5]), pal.trim);
        mesh_add_mesh_part(b, blade, Mat4{});
        const float psi = phi + PI / 3.0f;
        mesh_add_strut(b, {0.18f * std::cos(psi), 0.18f * std::sin(psi), -0.2f},
                       {0.85f * std::cos(psi), 0.85f * std::sin(psi), -0.12f}, 0.02f, pal.metal);
    }
    mesh_add_torus_part(b, 0.87f, 0.03f, {0.0f, 0.0f, -0.12f}, NO_ROT, pal.trim);
    return std::move(b.mesh);
}

MeshData hull_mesh(const PartPalette& pal) {
    struct ProfilePoint {
        float x, y;
        int color;  // 0 hull_bottom, 1 body, 2 dark, 3 slate
    };
    constexpr std::array<ProfilePoint, 13> PROFILE{{{0.0f, -1.0f, 0}, {0.46f, -0.66f, 0}, {0.9f, -0.3f, 0},
                                                    {0.9f, -0.3f, 1},  {0.955f, 0.0f, 1},  {0.955f, 0.0f, 2},
                                                    {0.97f, 0.22f, 2}, {0.97f, 0.22f, 1},  {1.0f, 0.86f, 1},
                                                    {0.975f, 1.0f, 1}, {0.86f, 1.0f, 1},   {0.86f, 1.0f, 3},
                                                    {0.0f, 1.0f, 3}}};
    const std::array<Rgb, 4> colors{HULL_BOTTOM, pal.body, pal.dark, pal.slate};
    constexpr std::array<float, 15> STATIONS{-1.0f, -0.93f, -0.8f, -0.6f, -0.3f, 0.0f, 0.1f, 0.25f,
                                             0.4f,  0.55f,  0.68f, 0.79f, 0.88f, 0.95f, 1.0f};
    struct StationShape {
        float w, q, k, z;
    };
    const auto shape = [](float s) {
        const float a = std::clamp((-0.6f - s) / 0.4f, 0.0f, 1.0f);
        const float b = std::clamp((s - 0.1f) / 0.9f, 0.0f, 1.0f);
        return StationShape{std::fmax(1.0f - std::pow(b, 1.7f), 0.0f), 1.0f - 0.07f * a, 1.0f - (0.14f * a + 0.5f * b * b), 2.5f * s};
    };
    std::vector<Ring> rings;
    for (float s : STATIONS) {
        const StationShape st = shape(s);
        Ring ring;
        const auto point = [&](const ProfilePoint& p, float side) {
            const float x = side * 1.2f * p.x * std::pow(st.w, 1.0f + 0.45f * (1.0f - p.y)) * st.q;
            const float y = 0.5f * (1.0f - (1.0f - p.y) * st.k);
            ring.push_back({{x, y, st.z}, colors[static_cast<std::size_t>(p.color)]});
        };
        for (const ProfilePoint& p : PROFILE) point(p, 1.0f);
        for (auto it = PROFILE.rbegin(); it != PROFILE.rend(); ++it) point(*it, -1.0f);
        rings.push_back(std::move(ring));
    }
    MeshData shell = loft_rings(rings);
    mesh_add_ring_cap(shell, rings[0], ring_centre(rings[1]), pal.body);
    PartMeshBuilder b;
    mesh_add_mesh_part(b, shell, Mat4{});
    for (float side : {-1.0f, 1.0f}) {
        std::vector<V3> rail;
        for (std::size_t i = 0; i + 1 < STATIONS.size(); ++i) {
            const StationShape st = shape(STATIONS[i]);
            rail.push_back({side * 0.975f * 1.2f * std::pow(st.w, 1.036f) * st.q, 0.5f * (1.0f - 0.08f * st.k), st.z});
        }
        mesh_add_mesh_part(b, path_tube_mesh(rail, 0.04f, 6, pal.trim), Mat4{});
        const MeshData ball = uv_sphere_mesh(0.04f, 8, 6, pal.trim);
        mesh_add_mesh_part(b, ball, translation(rail.front()));
        mesh_add_mesh_part(b, ball, translation(rail.back()));
    }
    mesh_add_box_part(b, {0.6f, 0.05f, 0.02f}, {0.0f, 0.36f, -2.496f}, NO_ROT, GLOW);
    return std::move(b.mesh);
}

MeshData float_mesh(const PartPalette& pal) {
    struct Angle {
        float a;
        const Rgb PartPalette::*color;
    };
    std::vector<Angle> ring_angles{{0.0f, &PartPalette::trim}, {0.3f, &PartPalette::trim}};
    for (int i = 0; i < 8; ++i) ring_angles.push_back({0.3f + static_cast<float>(i) * ((PI - 0.6f) / 7.0f), &PartPalette::body});
    ring_angles.push_back({PI - 0.3f, &PartPalette::trim});
    ring_angles.push_back({PI, &PartPalette::trim});
    for (int i = 0; i <= 10; ++i) ring_angles.push_back({PI + static_cast<float>(i) * (PI / 10.0f), &PartPalette::dark});

    struct Station {
        float z, w, lift;
    };
    std::vector<Station> stations{{-1.3f, 0.5f, 0.06f}, {-1.24f, 0.72f, 0.04f}, {-1.1f, 0.9f, 0.015f}, {-0.85f, 1.0f, 0.0f}, {0.45f, 1.0f, 0.0f}};
    for (float t : {0.2f, 0.4f, 0.6f, 0.75f, 0.87f, 0.95f, 1.0f}) {
        stations.push_back({0.45f + 0.85f * t, std::fmax(std::sqrt(1.0f - t * t), 0.1f), 0.15f * t * t});
    }
    std::vector<Ring> rings;
    for (const Station& st : stations) {
        Ring ring;
        for (const Angle& a : ring_angles) {
            ring.push_back({{0.4f * st.w * std::cos(a.a), st.lift - 0.09f + 0.31f * st.w * std::sin(a.a), st.z}, pal.*a.color});
        }
        rings.push_back(std::move(ring));
    }
    MeshData shell = loft_rings(rings);
    mesh_add_ring_cap(shell, rings.front(), ring_centre(rings[1]), pal.dark);
    mesh_add_ring_cap(shell, rings.back(), ring_centre(rings[rings.size() - 2]), pal.trim);
    PartMeshBuilder b;
    mesh_add_mesh_part(b, shell, Mat4{});
    for (float z : {-0.5f, 0.55f}) {
        mesh_add_rounded_box_part(b, {0.12f, 0.22f, 0.36f}, {0.0f, 0.29f, z}, NO_ROT, pal.metal);
        mesh_add_rounded_box_part(b, {0.34f, 0.04f, 0.5f}, {0.0f, 0.38f, z}, NO_ROT, pal.dark);
    }
    return std::move(b.mesh);
}

std::optional<MeshData> force_part_mesh(std::string_view id, std::array<float, 3> size) {
    const PartPalette pal{};
    MeshData m;
    if (id == "wing") {
        m = airfoil_mesh(wing_sections(size, 0.3f), 0.78f, pal);
    } else if (id == "tailwing") {
        m = airfoil_mesh(wing_sections(size, 0.1f), 0.7f, pal);
    } else if (id == "fin") {
        // A quarter turn about z: (x, y, z) -> (-y, x, z); the span stands up.
        Mat4 turn;
        turn.at(0, 0) = 0.0f;
        turn.at(0, 1) = 1.0f;
        turn.at(1, 0) = -1.0f;
        turn.at(1, 1) = 0.0f;
        Mesh::append_transformed(m, airfoil_mesh(fin_sections(size), 0.68f, pal), turn);
    } else if (id == "jet") {
        m = jet_mesh(pal);
    } else if (id == "propeller") {
        m = propeller_mesh(pal);
    } else if (id == "hull") {
        m = hull_mesh(pal);
    } else if (id == "float") {
        m = float_mesh(pal);
    } else {
        return std::nullopt;
    }
    if (m.vertices.empty()) return m;
    V3 lo = m.vertices[0].pos, hi = lo;
    for (const MeshVertex& v : m.vertices) {
        for (std::size_t k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], v.pos[k]);
            hi[k] = std::fmax(hi[k], v.pos[k]);
        }
    }
    V3 scale{1.0f, 1.0f, 1.0f}, shift{};
    for (std::size_t k = 0; k < 3; ++k) {
        const float e = hi[k] - lo[k];
        if (e > 1e-6f && size[k] > 1e-6f) scale[k] = size[k] / e;
        shift[k] = -(lo[k] + hi[k]) / 2.0f * scale[k];
    }
    MeshData fitted;
    Mesh::append_transformed(fitted, m, mat_mul(translation(shift), scaling(scale)));
    return fitted;
}

}  // namespace mirt::core::procmesh
