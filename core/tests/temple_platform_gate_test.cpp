// Temple platform and gate meshes: tiers, glowing parts, grate bars, rings and lock plates.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <glm/common.hpp>

#include "core/temple/gate_meshes.h"
#include "core/temple/platform_meshes.h"

namespace {

using namespace mirt::core::temple;
using mirt::core::MeshData;

struct Bounds {
    glm::vec3 lo{std::numeric_limits<float>::max()};
    glm::vec3 hi{-std::numeric_limits<float>::max()};
};

// The bounds of vertices [first, first + count).
Bounds bounds(const MeshData& m, std::size_t first, std::size_t count) {
    Bounds b;
    for (std::size_t i = first; i < first + count; ++i) {
        const auto& p = m.vertices.at(i).pos;
        b.lo = glm::min(b.lo, glm::vec3(p[0], p[1], p[2]));
        b.hi = glm::max(b.hi, glm::vec3(p[0], p[1], p[2]));
    }
    return b;
}

constexpr std::size_t BOX = 24;  // vertices of one box

TEST(TemplePlatform, TiersAndGlowingParts) {
    EXPECT_EQ(platform_surface(0), TempleSurface::Platform);
    EXPECT_EQ(platform_surface(1), TempleSurface::Ice);
    const Vec3 half{2, 0.25, 1.5};
    const MasonryMesh body = platform_body_mesh(half, STYLE_SAND, TempleSurface::Platform);
    ASSERT_EQ(body.edges.size(), body.mesh.vertices.size());
    const Bounds all = bounds(body.mesh, 0, body.mesh.vertices.size());
    EXPECT_FLOAT_EQ(all.hi.y, 0.25f);
    EXPECT_NEAR(all.lo.y, -1.16f, 1e-5f);  // the tiers end 0.9 m (and 1 cm) below the slab
    // The lowest tier: 0.42 of the slab, from -1.16 to -0.88.
    float lowest_hx = 0.0f;
    for (const auto& v : body.mesh.vertices) {
        if (v.pos[1] < -0.9f) lowest_hx = std::max(lowest_hx, v.pos[0]);
    }
    EXPECT_NEAR(lowest_hx, 0.84f, 1e-5f);

    const MeshData energy = platform_energy_mesh(half);
    const Bounds plate = bounds(energy, 0, BOX);
    EXPECT_NEAR(plate.hi.x, 1.73f, 1e-5f);
    EXPECT_NEAR(plate.lo.y, -0.25f - 0.035f - 0.022f, 1e-6f);
    // The first rune on the +z side: its bar 4 mm proud at x = -1, its cross bar offset toward +x.
    const Bounds bar = bounds(energy, BOX, BOX);
    EXPECT_NEAR(0.5f * (bar.lo.x + bar.hi.x), -1.0f, 1e-6f);
    EXPECT_NEAR(0.5f * (bar.lo.z + bar.hi.z), 1.504f, 1e-6f);
    const Bounds cross = bounds(energy, 2 * BOX, BOX);
    EXPECT_NEAR(0.5f * (cross.lo.x + cross.hi.x), -0.97f, 1e-6f);
    EXPECT_NEAR(0.5f * (cross.lo.y + cross.hi.y), -0.03f, 1e-6f);
    // 1 plate, 24 rune boxes, then the crystal with its equator at -1.70.
    const std::size_t crystal = (1 + 24) * BOX;
    const Bounds c = bounds(energy, crystal, energy.vertices.size() - crystal);
    EXPECT_NEAR(0.5f * (c.lo.y + c.hi.y), -1.70f, 1e-5f);
    EXPECT_NEAR(c.hi.y - c.lo.y, 0.8f, 1e-5f);
}

TEST(TempleGate, GrateBars) {
    const MeshData m = grate_mesh({1.5f, 0.25f, 1.0f});
    ASSERT_EQ(m.vertices.size(), 16 * BOX);
    const Bounds first_bar = bounds(m, 0, BOX);
    const Bounds last_bar = bounds(m, 14 * BOX, BOX);
    EXPECT_NEAR(0.5f * (first_bar.lo.x + first_bar.hi.x), -1.45f, 1e-6f);
    EXPECT_NEAR(0.5f * (last_bar.lo.x + last_bar.hi.x), 1.45f, 1e-6f);
    EXPECT_NEAR(first_bar.hi.y - first_bar.lo.y, 0.16f, 1e-6f);  // whatever the box's height
    const Bounds first_cross = bounds(m, BOX, BOX);
    EXPECT_NEAR(0.5f * (first_cross.lo.z + first_cross.hi.z), -0.95f, 1e-6f);
    EXPECT_NEAR(0.5f * (first_cross.lo.y + first_cross.hi.y), 0.02f, 1e-6f);
}

TEST(TempleGate, WoodenGateRingsAndDrums) {
    const MeshData m = wooden_gate_mesh({1.5f, 2.0f, 0.2f});
    const std::size_t ring = 24 * 4, drum = 2 * 16;
    ASSERT_EQ(m.vertices.size(), BOX + 2 * (ring + drum));
    const Bounds back_ring = bounds(m, BOX, ring);
    EXPECT_NEAR(0.5f * (back_ring.lo.z + back_ring.hi.z), -0.22f, 1e-6f);
    EXPECT_NEAR(back_ring.hi.x, 0.77f, 1e-5f);  // standing in the xy plane
    EXPECT_NEAR(0.5f * (back_ring.lo.y + back_ring.hi.y), 0.3f, 1e-5f);
    const Bounds back_drum = bounds(m, BOX + ring, drum);
    EXPECT_NEAR(back_drum.lo.z, -0.22f, 1e-6f);
    EXPECT_NEAR(back_drum.hi.z, -0.17f, 1e-6f);
    const Bounds front_drum = bounds(m, BOX + 2 * ring + drum, drum);
    EXPECT_NEAR(front_drum.lo.z, 0.22f, 1e-6f);
    EXPECT_NEAR(front_drum.hi.z, 0.27f, 1e-6f);
}

TEST(TempleGate, LockDoors) {
    const glm::vec3 h{1.0f, 1.5f, 0.2f};
    const MeshData small = lock_door_mesh(h, false);
    const MeshData big = lock_door_mesh(h, true);
    ASSERT_EQ(small.vertices.size(), BOX + 2 * 5 * BOX);  // no ring
    ASSERT_EQ(big.vertices.size(), BOX + 2 * (5 * BOX + 24 * 4));
    const Bounds plate = bounds(big, BOX + 3 * BOX, BOX);
    EXPECT_NEAR(plate.hi.x - plate.lo.x, 0.9f, 1e-6f);
    EXPECT_NEAR(plate.hi.y - plate.lo.y, 1.0f, 1e-6f);
    EXPECT_NEAR(0.5f * (plate.lo.y + plate.hi.y), -0.15f, 1e-6f);
    const Bounds ring = bounds(big, BOX + 5 * BOX, 24 * 4);
    EXPECT_NEAR(ring.hi.x, 0.61f, 1e-5f);
    EXPECT_NEAR(0.5f * (ring.lo.y + ring.hi.y), 0.525f, 1e-5f);
    EXPECT_NE(small.vertices[0].color, big.vertices[0].color);  // the big lock's darker body
}

}  // namespace
