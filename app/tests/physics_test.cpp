// The physics world: the terrain collider from a mesh, fixed steps with a
// dropped remainder, and gravity toward the planet's centre.
#include "app/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/mesh_data.h"

namespace ph = mirt::app::physics;
using mirt::core::MeshData;

namespace {

// A 40 m square at y = `y`, facing up, with `extra` dangling indices.
MeshData floor_at(float y, int extra = 0) {
    MeshData m;
    for (const auto& [x, z] : {std::pair{-20.0f, -20.0f}, {20.0f, -20.0f}, {20.0f, 20.0f}, {-20.0f, 20.0f}}) {
        mirt::core::MeshVertex v;
        v.pos = {x, y, z};
        m.vertices.push_back(v);
    }
    m.indices = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < extra; ++i) m.indices.push_back(0);
    return m;
}

}  // namespace

TEST(PhysicsWorld, TerrainTakesWholeTrianglesAndAnEmptyMeshLeavesNone) {
    EXPECT_EQ(ph::PhysicsWorld(floor_at(0.0f, 1)).terrain_triangles(), 2u) << "7 indices, 2 triangles";
    const ph::PhysicsWorld empty(MeshData{});
    EXPECT_FALSE(empty.has_terrain());
    EXPECT_TRUE(ph::PhysicsWorld(floor_at(0.0f)).has_terrain());
}

TEST(PhysicsWorld, FixedStepsAtMostFourPerFrame) {
    struct Case {
        double dt;
        int calls;
        std::size_t steps;
        float left;
    };
    const Case cases[] = {
        {0.01, 1, 0, 0.01f},
        {0.01, 2, 1, 0.02f - ph::TIME_STEP},
        {0.1, 1, 4, 0.0f},
    };
    for (const Case& c : cases) {
        ph::PhysicsWorld w(floor_at(0.0f));
        for (int i = 0; i < c.calls; ++i) w.step(c.dt);
        EXPECT_EQ(w.steps_taken(), c.steps) << c.dt << " × " << c.calls;
        EXPECT_NEAR(w.accumulator(), c.left, 1e-6f) << c.dt << " × " << c.calls;
    }
}

TEST(PhysicsWorld, BallsFallTowardTheCentreAndRestOnTheTerrain) {
    // A floor 100 m above the centre; a ball 3 m above it falls down onto it.
    ph::PhysicsWorld w(floor_at(100.0f));
    const std::size_t ball = w.add_ball({0.0f, 103.0f, 0.0f}, 0.5f, 2.0f);
    const std::size_t at_centre = w.add_ball({0.0f, 0.0f, 0.0f}, 0.5f, 1.0f);
    for (int i = 0; i < 240; ++i) w.step(1.0 / 60.0);
    const auto p = w.body_position(ball);
    EXPECT_NEAR(p[1], 100.5f, 0.1f) << "resting on the floor";
    EXPECT_NEAR(p[0], 0.0f, 1e-3f);
    const auto c = w.body_position(at_centre);
    EXPECT_EQ(c[1], 0.0f) << "no gravity at the centre";
}
