// The rover part catalogue: every kind as its sequence of placed parts, the
// bonnet slab, the coil spring and the terrain wheel.
#include <array>
#include <cmath>
#include <string_view>

#include "core/procmesh/mesh_math.h"
#include "core/procmesh/rover_mesh.h"

namespace mirt::core::procmesh {

namespace {

constexpr float HALF_PI = 1.5707964f;
const PartPalette PAL{};
constexpr V3 NO_ROT{0.0f, 0.0f, 0.0f};

void rbox(PartMeshBuilder& b, V3 size, V3 offset, Rgb color, V3 rot = NO_ROT) {
    mesh_add_rounded_box_part(b, size, offset, rot, color);
}

void sphere_at(PartMeshBuilder& b, float r, V3 at, Rgb color) {
    mesh_add_mesh_part(b, uv_sphere_mesh(r, 12, 8, color), translation(at));
}

void bed(PartMeshBuilder& b) {
    rbox(b, {2.1f, 0.13f, 1.4f}, {0.0f, 0.0f, 0.0f}, PAL.trim);
    rbox(b, {0.12f, 0.46f, 1.4f}, {-1.0f, 0.22f, 0.0f}, PAL.body);
    rbox(b, {0.12f, 0.46f, 1.4f}, {1.0f, 0.22f, 0.0f}, PAL.body);
    rbox(b, {2.05f, 0.38f, 0.1f}, {0.0f, 0.2f, -0.65f}, PAL.body);
    for (int k = 0; k <= 8; ++k) rbox(b, {0.034f, 0.035f, 1.2f}, {-0.8f + 0.2f * static_cast<float>(k), 0.085f, 0.0f}, PAL.metal);
    for (float x : {-0.87f, 0.87f}) mesh_add_box_part(b, {0.17f, 0.09f, 0.03f}, {x, 0.19f, -0.716f}, NO_ROT, PAL.trim);
}

void hood(PartMeshBuilder& b) {
    Mesh::append_transformed(b.mesh, bevelled_slab_mesh(PAL.body), mat_mul(b.base, rot_x(0.13f)));
    for (int k = 0; k <= 6; ++k) {
        rbox(b, {0.69f, 0.025f, 0.043f}, {0.0f, 0.265f, -0.52f + 0.09f * static_cast<float>(k)}, PAL.dark, {0.13f, 0.0f, 0.0f});
    }
    for (float x : {-0.86f, 0.86f}) {
        rbox(b, {0.045f, 0.025f, 1.25f}, {x, 0.23f, -0.06f}, PAL.trim, {0.13f, 0.0f, 0.0f});
        rbox(b, {0.12f, 0.055f, 0.14f}, {x, 0.245f, -0.58f}, PAL.trim);
    }
    rbox(b, {1.5f, 0.16f, 0.07f}, {0.0f, -0.1f, 0.88f}, PAL.dark);
    for (int k = 0; k <= 9; ++k) rbox(b, {0.065f, 0.105f, 0.09f}, {-0.63f + 0.14f * static_cast<float>(k), -0.1f, 0.91f}, PAL.metal);
}

void cage(PartMeshBuilder& b) {
    for (float x : {-0.98f, 0.98f}) {
        mesh_add_strut(b, {x, 0.0f, 0.76f}, {x, 0.96f, 1.02f}, 0.055f, PAL.dark);
        mesh_add_strut(b, {x, 0.96f, 1.02f}, {x, 1.35f, -0.75f}, 0.055f, PAL.dark);
        mesh_add_strut(b, {x, 1.35f, -0.75f}, {x, 0.0f, -1.05f}, 0.055f, PAL.dark);
        sphere_at(b, 0.056f, {x, 0.96f, 1.02f}, PAL.dark);
        sphere_at(b, 0.056f, {x, 1.35f, -0.75f}, PAL.dark);
        mesh_add_strut(b, {x, 0.0f, -1.05f}, {0.6f * x, 1.25f, -0.73f}, 0.035f, PAL.metal);
    }
    mesh_add_strut(b, {-0.98f, 0.96f, 1.02f}, {0.98f, 0.96f, 1.02f}, 0.055f, PAL.dark);
    mesh_add_strut(b, {-0.98f, 1.35f, -0.75f}, {0.98f, 1.35f, -0.75f}, 0.055f, PAL.dark);
    mesh_add_strut(b, {-0.98f, 0.6f, -0.95f}, {0.98f, 0.6f, -0.95f}, 0.055f, PAL.dark);
    rbox(b, {1.78f, 0.56f, 0.025f}, {0.0f, 0.67f, 0.94f}, PAL.glass, {0.24f, 0.0f, 0.0f});
    mesh_add_strut(b, {0.0f, 0.38f, 0.87f}, {0.0f, 0.96f, 1.02f}, 0.027f, PAL.metal);
    for (float x : {-1.0f, 1.0f}) {
        mesh_add_strut(b, {0.9605f * x, 0.72f, 0.88f}, {1.13f * x, 0.75f, 0.91f}, 0.025f, PAL.metal);
        rbox(b, {0.16f, 0.19f, 0.065f}, {1.13f * x, 0.76f, 0.91f}, PAL.dark);
    }
    rbox(b, {1.65f, 0.19f, 0.22f}, {0.0f, 0.45f, 0.68f}, PAL.dark);
    for (float x : {-0.53f, 0.0f, 0.53f}) mesh_add_box_part(b, {0.18f, 0.065f, 0.012f}, {x, 0.48f, 0.805f}, NO_ROT, PAL.lens);
}

void seat_rows(PartMeshBuilder& b, bool steering) {
    const V3 tilt{-0.14f, 0.0f, 0.0f};
    rbox(b, {0.65f, 0.16f, 0.68f}, {0.0f, 0.0f, 0.0f}, PAL.dark);
    rbox(b, {0.53f, 0.13f, 0.54f}, {0.0f, 0.12f, 0.025f}, PAL.slate);
    rbox(b, {0.61f, 0.65f, 0.15f}, {0.0f, 0.42f, -0.25f}, PAL.dark, tilt);
    rbox(b, {0.49f, 0.49f, 0.07f}, {0.0f, 0.43f, -0.145f}, PAL.slate, tilt);
    rbox(b, {0.38f, 0.21f, 0.17f}, {0.0f, 0.85f, -0.29f}, PAL.slate);
    rbox(b, {0.055f, 0.55f, 0.025f}, {-0.16f, 0.42f, -0.096f}, PAL.trim, tilt);
    rbox(b, {0.055f, 0.55f, 0.025f}, {0.16f, 0.42f, -0.096f}, PAL.trim, tilt);
    if (!steering) return;
    mesh_add_strut(b, {0.0f, 0.02f, 0.2f}, {0.0f, 0.4f, 0.54f}, 0.03f, PAL.metal);
    mesh_add_torus_part(b, 0.185f, 0.023f, {0.0f, 0.45f, 0.56f}, {-0.5f, 0.0f, 0.0f}, PAL.dark);
    mesh_add_strut(b, {-0.17f, 0.45f, 0.56f}, {0.17f, 0.45f, 0.56f}, 0.014f, PAL.metal);
}

void seat(PartMeshBuilder& b) { seat_rows(b, true); }
void passenger(PartMeshBuilder& b) { seat_rows(b, false); }

void lamp(PartMeshBuilder& b) {
    rbox(b, {0.51f, 0.18f, 0.18f}, {0.0f, 0.0f, 0.0f}, PAL.dark);
    for (float x : {-0.165f, -0.055f, 0.055f, 0.165f}) mesh_add_box_part(b, {0.09f, 0.095f, 0.022f}, {x, 0.0f, 0.101f}, NO_ROT, PAL.lens);
}

void motor(PartMeshBuilder& b) {
    const V3 along_x{0.0f, 0.0f, HALF_PI};
    mesh_add_cylinder_part(b, 0.26f, 1.06f, {0.0f, 0.0f, 0.0f}, along_x, PAL.dark);
    for (int k = 0; k <= 6; ++k) mesh_add_cylinder_part(b, 0.29f, 0.035f, {-0.45f + 0.15f * static_cast<float>(k), 0.0f, 0.0f}, along_x, PAL.metal);
    rbox(b, {0.65f, 0.17f, 0.47f}, {0.0f, 0.3f, 0.0f}, PAL.trim);
    mesh_add_strut(b, {-0.58f, 0.0f, 0.0f}, {0.58f, 0.0f, 0.0f}, 0.095f, PAL.dark);
}

void bumper(PartMeshBuilder& b) {
    mesh_add_strut(b, {-1.17f, 0.0f, 0.0f}, {1.17f, 0.0f, 0.0f}, 0.085f, PAL.dark);
    mesh_add_strut(b, {-1.17f, 0.0f, 0.0f}, {-0.95f, 0.25f, 0.09f}, 0.07f, PAL.dark);
    mesh_add_strut(b, {1.17f, 0.0f, 0.0f}, {0.95f, 0.25f, 0.09f}, 0.07f, PAL.dark);
    mesh_add_strut(b, {-0.95f, 0.25f, 0.09f}, {0.95f, 0.25f, 0.09f}, 0.06f, PAL.metal);
    sphere_at(b, 0.086f, {-1.17f, 0.0f, 0.0f}, PAL.dark);
    sphere_at(b, 0.086f, {1.17f, 0.0f, 0.0f}, PAL.dark);
    sphere_at(b, 0.066f, {-0.95f, 0.25f, 0.09f}, PAL.dark);
    sphere_at(b, 0.066f, {0.95f, 0.25f, 0.09f}, PAL.dark);
    mesh_add_torus_part(b, 0.095f, 0.025f, {-0.68f, -0.1f, 0.08f}, NO_ROT, PAL.trim);
    mesh_add_torus_part(b, 0.095f, 0.025f, {0.68f, -0.1f, 0.08f}, NO_ROT, PAL.trim);
    rbox(b, {0.6f, 0.2f, 0.23f}, {0.0f, -0.03f, 0.04f}, PAL.dark);
    mesh_add_cylinder_part(b, 0.08f, 0.4f, {0.0f, -0.03f, 0.18f}, {0.0f, 0.0f, HALF_PI}, PAL.metal);
}

void fender(PartMeshBuilder& b) {
    rbox(b, {0.62f, 0.12f, 1.62f}, {0.0f, 0.0f, 0.0f}, PAL.trim);
    rbox(b, {0.62f, 0.12f, 0.26f}, {0.0f, -0.08f, -0.83f}, PAL.trim, {-0.55f, 0.0f, 0.0f});
    rbox(b, {0.62f, 0.12f, 0.26f}, {0.0f, -0.08f, 0.83f}, PAL.trim, {0.55f, 0.0f, 0.0f});
    rbox(b, {0.05f, 0.15f, 1.62f}, {0.28f, -0.01f, 0.0f}, PAL.metal);
}

void chassis(PartMeshBuilder& b) {
    rbox(b, {0.18f, 0.24f, 5.1f}, {-0.82f, 0.0f, 0.0f}, PAL.dark);
    rbox(b, {0.18f, 0.24f, 5.1f}, {0.82f, 0.0f, 0.0f}, PAL.dark);
    for (float z : {-2.15f, -1.25f, 0.0f, 1.25f, 2.15f}) rbox(b, {1.8f, 0.17f, 0.16f}, {0.0f, 0.0f, z}, PAL.metal);
    rbox(b, {2.04f, 0.08f, 2.35f}, {0.0f, 0.17f, -0.22f}, PAL.trim);
    mesh_add_strut(b, {-1.02f, 0.0f, -1.1f}, {-1.02f, 0.0f, 1.05f}, 0.065f, PAL.metal);
    mesh_add_strut(b, {1.02f, 0.0f, -1.1f}, {1.02f, 0.0f, 1.05f}, 0.065f, PAL.metal);
}

void battery(PartMeshBuilder& b) {
    rbox(b, {1.5f, 0.3f, 1.25f}, {0.0f, 0.0f, 0.0f}, PAL.dark);
    for (int k = 0; k <= 5; ++k) rbox(b, {0.14f, 0.045f, 1.04f}, {-0.56f + 0.225f * static_cast<float>(k), 0.17f, 0.0f}, PAL.metal);
    rbox(b, {0.11f, 0.05f, 0.18f}, {-0.55f, 0.2f, 0.36f}, PAL.trim);
    rbox(b, {0.11f, 0.05f, 0.18f}, {0.55f, 0.2f, 0.36f}, PAL.trim);
    mesh_add_box_part(b, {0.32f, 0.015f, 0.28f}, {0.0f, 0.199f, 0.0f}, NO_ROT, PAL.lens);
}

void scanner(PartMeshBuilder& b) {
    mesh_add_cylinder_part(b, 0.27f, 0.12f, {0.0f, 0.0f, 0.0f}, NO_ROT, PAL.dark);
    mesh_add_cylinder_part(b, 0.075f, 0.6f, {0.0f, 0.32f, 0.0f}, NO_ROT, PAL.metal);
    rbox(b, {0.65f, 0.2f, 0.37f}, {0.0f, 0.65f, 0.0f}, PAL.body);
    mesh_add_cylinder_part(b, 0.105f, 0.05f, {0.0f, 0.66f, 0.215f}, {HALF_PI, 0.0f, 0.0f}, PAL.lens);
    mesh_add_strut(b, {0.28f, 0.65f, 0.0f}, {0.28f, 1.05f, 0.0f}, 0.014f, PAL.metal);
}

void thruster(PartMeshBuilder& b) {
    mesh_add_cylinder_part(b, 0.35f, 0.7f, {0.0f, 0.0f, 0.0f}, {HALF_PI, 0.0f, 0.0f}, PAL.metal);
    const MeshData cone = capped_frustum_mesh(0.0f, 0.3f, 0.42f, 20, false, PAL.dark);
    const Mat4 m = mat_mul(b.base, mat_mul(translation({0.0f, 0.0f, -0.48f}), rot_x(-HALF_PI)));
    Mesh::append_transformed(b.mesh, cone, m);
    Mesh::append_transformed(b.mesh, mesh_flipped_copy(cone), m);
    mesh_add_torus_part(b, 0.32f, 0.045f, {0.0f, 0.0f, -0.32f}, NO_ROT, PAL.trim);
    mesh_add_cylinder_part(b, 0.21f, 0.03f, {0.0f, 0.0f, -0.34f}, {HALF_PI, 0.0f, 0.0f}, PAL.lens);
    rbox(b, {0.5f, 0.15f, 0.5f}, {0.0f, -0.35f, 0.0f}, PAL.dark);
}

void suspension(PartMeshBuilder& b) {
    mesh_add_strut(b, {-0.34f, -0.16f, -0.34f}, {0.45f, -0.22f, 0.0f}, 0.04f, PAL.metal);
    mesh_add_strut(b, {-0.34f, -0.16f, 0.34f}, {0.45f, -0.22f, 0.0f}, 0.04f, PAL.metal);
    mesh_add_strut(b, {-0.34f, 0.1f, -0.34f}, {0.45f, 0.04f, 0.0f}, 0.04f, PAL.metal);
    mesh_add_strut(b, {-0.34f, 0.1f, 0.34f}, {0.45f, 0.04f, 0.0f}, 0.04f, PAL.metal);
    mesh_add_strut(b, {-0.3f, 0.38f, -0.13f}, {0.38f, -0.16f, -0.13f}, 0.065f, PAL.dark);
    // The rotation about z that turns +y onto the damper's direction.
    Mat4 turn;
    const float c = -0.6218821f, s = -0.78311086f;
    turn.at(0, 0) = c;
    turn.at(0, 1) = s;
    turn.at(1, 0) = -s;
    turn.at(1, 1) = c;
    const std::vector<V3> path = coil_spring_path();
    mesh_add_mesh_part(b, path_tube_mesh(path, 0.018f, 5, PAL.trim), mat_mul(translation({-0.3f, 0.38f, -0.13f}), turn));
    mesh_add_cylinder_part(b, 0.13f, 0.22f, {0.42f, -0.08f, 0.0f}, {0.0f, 0.0f, HALF_PI}, PAL.dark);
}

void wheel(PartMeshBuilder& b) {
    const V3 stand{0.0f, HALF_PI, 0.0f};
    const V3 along_x{0.0f, 0.0f, HALF_PI};
    mesh_add_torus_part(b, 0.565f, 0.205f, {0.0f, 0.0f, 0.0f}, stand, PAL.tyre);
    for (float x : {-0.24f, 0.24f}) {
        mesh_add_torus_part(b, 0.49f, 0.022f, {x, 0.0f, 0.0f}, stand, PAL.tyre);
        mesh_add_torus_part(b, 0.345f, 0.04f, {x, 0.0f, 0.0f}, stand, PAL.metal);
        mesh_add_torus_part(b, 0.386f, 0.026f, {x, 0.0f, 0.0f}, stand, PAL.trim);
    }
    mesh_add_cylinder_part(b, 0.16f, 0.56f, {0.0f, 0.0f, 0.0f}, along_x, PAL.dark);
    mesh_add_cylinder_part(b, 0.108f, 0.58f, {0.0f, 0.0f, 0.0f}, along_x, PAL.metal);
    const auto inline_part = [&](const MeshData& solid, V3 offset, V3 rotation) {
        Mesh::append_transformed(b.mesh, solid, mat_mul(b.base, offset_rotation(offset, rotation)));
    };
    const MeshData spoke_bolt = capped_frustum_mesh(0.018f, 0.018f, 0.025f, 6, true, PAL.trim);
    for (int k = 0; k < 6; ++k) {
        const float alpha = static_cast<float>(k) * 1.0471976f;
        const float c = std::cos(alpha), s = std::sin(alpha);
        for (float side : {-1.0f, 1.0f}) {
            rbox(b, {0.07f, 0.245f, 0.065f}, {0.225f * side, 0.245f * c, 0.245f * s}, PAL.metal, {alpha, 0.0f, 0.0f});
            inline_part(spoke_bolt, {0.225f * side * 1.15f, 0.125f * c, 0.125f * s}, along_x);
        }
    }
    const MeshData block = box_mesh(0.125f, 0.0475f, 0.06f, PAL.tread);
    for (std::uint32_t j = 0; j < 32; ++j) {
        const float phi = static_cast<float>(j) * (6.2831855f / 32.0f);
        for (float side : {-1.0f, 1.0f}) {
            inline_part(block, {0.15f * side, 0.745f * std::cos(phi), 0.745f * std::sin(phi)}, {phi, -0.22f * side, 0.0f});
        }
    }
    const MeshData bead_bolt = capped_frustum_mesh(0.016f, 0.016f, 0.02f, 6, true, PAL.metal);
    for (std::uint32_t j = 0; j < 16; ++j) {
        const float phi = static_cast<float>(j) * (6.2831855f / 16.0f);
        for (float side : {-1.0f, 1.0f}) {
            inline_part(bead_bolt, {0.275f * side, 0.39f * std::cos(phi), 0.39f * std::sin(phi)}, along_x);
        }
    }
    mesh_add_cylinder_part(b, 0.285f, 0.04f, {0.0f, 0.0f, 0.0f}, along_x, PAL.dark);
    rbox(b, {0.16f, 0.23f, 0.12f}, {0.0f, 0.18f, 0.2f}, PAL.trim);
}

struct Kind {
    std::string_view id;
    void (*build)(PartMeshBuilder&);
};

constexpr std::array<Kind, 15> KINDS{{
    {"bed", bed},         {"hood", hood},         {"cage", cage},       {"seat", seat},
    {"passenger", passenger}, {"lamp", lamp},     {"wheel", wheel},     {"motor", motor},
    {"bumper", bumper},   {"fender", fender},     {"chassis", chassis}, {"battery", battery},
    {"scanner", scanner}, {"thruster", thruster}, {"suspension", suspension},
}};

}  // namespace

MeshData bevelled_slab_mesh(Rgb color) {
    constexpr std::size_t N = 6;
    constexpr std::array<std::array<float, 2>, N> O{
        {{-1.04f, 0.85f}, {1.04f, 0.85f}, {1.02f, -0.35f}, {0.77f, -0.85f}, {-0.77f, -0.85f}, {-1.02f, -0.35f}}};
    constexpr float W = 0.05f;
    std::array<std::array<float, 2>, N> edge_n{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto& a = O[i];
        const auto& b = O[(i + 1) % N];
        const float len = std::hypot(b[0] - a[0], b[1] - a[1]);
        edge_n[i] = {-(b[1] - a[1]) / len, (b[0] - a[0]) / len};
    }
    std::array<std::array<float, 2>, N> outer{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto& np = edge_n[(i + N - 1) % N];
        const auto& nn = edge_n[i];
        const float k = W / (1.0f + np[0] * nn[0] + np[1] * nn[1]);
        outer[i] = {O[i][0] + (np[0] + nn[0]) * k, O[i][1] + (np[1] + nn[1]) * k};
    }
    const auto level = [](const std::array<std::array<float, 2>, N>& o, float y) {
        std::array<V3, N> l{};
        for (std::size_t i = 0; i < N; ++i) l[i] = {o[i][0], y, o[i][1]};
        return l;
    };
    const std::array<std::array<V3, N>, 4> L{level(O, -0.195f), level(outer, -0.16f), level(outer, 0.21f), level(O, 0.245f)};
    float cx = 0.0f, cz = 0.0f;
    for (const auto& p : O) {
        cx += p[0];
        cz += p[1];
    }
    const V3 centre{cx / static_cast<float>(N), 0.025f, cz / static_cast<float>(N)};

    MeshData m;
    for (std::size_t band = 0; band < 3; ++band) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t j = (i + 1) % N;
            const std::array<V3, 4> q{L[band][i], L[band][j], L[band + 1][j], L[band + 1][i]};
            V3 newell{0.0f, 0.0f, 0.0f};
            V3 mean{0.0f, 0.0f, 0.0f};
            for (std::size_t k = 0; k < 4; ++k) {
                const V3& a = q[k];
                const V3& b = q[(k + 1) % 4];
                newell[0] += (a[1] - b[1]) * (a[2] + b[2]);
                newell[1] += (a[2] - b[2]) * (a[0] + b[0]);
                newell[2] += (a[0] - b[0]) * (a[1] + b[1]);
                mean = add(mean, mul(a, 0.25f));
            }
            V3 n = normalize_or_zero(newell);
            if (dot(n, sub(mean, centre)) < 0.0f) n = mul(n, -1.0f);
            mesh_add_flat_polygon(m, q, n, color);
        }
    }
    mesh_add_flat_polygon(m, L[0], {0.0f, -1.0f, 0.0f}, color);
    mesh_add_flat_polygon(m, L[3], {0.0f, 1.0f, 0.0f}, color);
    return m;
}

std::vector<V3> coil_spring_path() {
    std::vector<V3> path;
    path.reserve(97);
    for (int i = 0; i <= 96; ++i) {
        const float u = static_cast<float>(i) / 96.0f;
        const float a = u * 3.1415927f * 16.0f;
        path.push_back({0.085f * std::cos(a), 0.86833179f * u, 0.085f * std::sin(a)});
    }
    return path;
}

std::optional<MeshData> rover_part_mesh(std::string_view kind) {
    for (const Kind& k : KINDS) {
        if (k.id == kind) {
            PartMeshBuilder b;
            k.build(b);
            return std::move(b.mesh);
        }
    }
    return std::nullopt;
}

}  // namespace mirt::core::procmesh
