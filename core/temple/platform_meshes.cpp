// Platform meshes: the slab with its tiers and the glowing parts.
#include "core/temple/platform_meshes.h"

#include "core/procmesh/mesh_math.h"
#include "core/procmesh/shapes.h"

namespace mirt::core::temple {

namespace {

struct Tier {
    double scale, thickness;
};
constexpr Tier TIERS[] = {{0.86, 0.30}, {0.66, 0.32}, {0.42, 0.28}};
constexpr double TIER_GAP = 0.01;
constexpr float RUNE_PROUD = 0.004f;
constexpr Rgb WHITE{1.0f, 1.0f, 1.0f};

const SolidProbe NEVER = [](const glm::vec3&) { return false; };

void add_box(MeshData& into, float hx, float hy, float hz, float x, float y, float z) {
    Mesh::append_transformed(into, box_mesh(hx, hy, hz, WHITE), procmesh::translation({x, y, z}));
}

}  // namespace

TempleSurface platform_surface(std::uint8_t icy) { return static_cast<TempleSurface>(4 * icy + 5); }

MasonryMesh platform_body_mesh(const Vec3& half, std::uint8_t style, TempleSurface surface) {
    MasonryMesh body = temple_masonry_box(Box{-half, half}, style, surface, glm::vec3(0.0f), NEVER, NEVER);
    double top = -half.y;
    for (const Tier& t : TIERS) {
        const Box tier{Vec3{-t.scale * half.x, top - t.thickness - TIER_GAP, -t.scale * half.z},
                       Vec3{t.scale * half.x, top - TIER_GAP, t.scale * half.z}};
        append_masonry(body, temple_masonry_box(tier, style, surface, glm::vec3(0.0f), NEVER, NEVER));
        top -= t.thickness;
    }
    return body;
}

MeshData platform_energy_mesh(const Vec3& half) {
    const auto hx = static_cast<float>(half.x);
    const auto hy = static_cast<float>(half.y);
    const auto hz = static_cast<float>(half.z);
    MeshData m;
    add_box(m, 0.86f * hx + 0.01f, 0.022f, 0.86f * hz + 0.01f, 0.0f, -hy - 0.035f, 0.0f);
    for (const float side : {1.0f, -1.0f}) {
        for (const float pos : {-1.0f, 0.0f, 1.0f}) {
            const float bar = pos == 0.0f ? 0.1f : 0.06f;
            const float cross = pos == 0.0f ? 0.05f : -0.03f;
            const float z_face = side * (hz + RUNE_PROUD);
            const float x_face = side * (hx + RUNE_PROUD);
            add_box(m, 0.018f, bar, 0.012f, pos * hx / 2.0f, 0.0f, z_face);
            add_box(m, 0.06f, 0.014f, 0.012f, pos * hx / 2.0f + 0.03f, cross, z_face);
            add_box(m, 0.012f, bar, 0.018f, x_face, 0.0f, pos * hz / 2.0f);
            add_box(m, 0.012f, 0.014f, 0.06f, x_face, cross, pos * hz / 2.0f + 0.03f);
        }
    }
    Mesh::append_transformed(m, procmesh::crystal_bicone_mesh(0.24f, 0.4f), procmesh::translation({0.0f, -hy - 0.9f - 0.55f, 0.0f}));
    return m;
}

}  // namespace mirt::core::temple
