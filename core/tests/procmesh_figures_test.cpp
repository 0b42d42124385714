// The placeholder figure, the tall grass tuft and the rock and tree scatter.
#include "core/procmesh/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/planet/planet_ground.h"
#include "core/procmesh/scatter.h"

namespace pm = mirt::core::procmesh;
using mirt::core::MeshData;

TEST(PlaceholderFigure, SixEllipsoidsStandingOnTheGroundFacingPlusZ) {
    const MeshData m = pm::placeholder_figure_mesh();
    EXPECT_EQ(m.vertices.size(), 1474u);
    float lo = 1e9f, hi = -1e9f, front = -1e9f, back = 1e9f;
    for (const auto& v : m.vertices) {
        lo = std::min(lo, v.pos[1]);
        hi = std::max(hi, v.pos[1]);
        front = std::max(front, v.pos[2]);
        back = std::min(back, v.pos[2]);
    }
    EXPECT_NEAR(lo, 0.0f, 0.01f);
    EXPECT_NEAR(hi, 2.06f, 0.01f);
    EXPECT_NEAR(front, 0.52f * 0.9f, 0.01f) << "the body's front";
    EXPECT_NEAR(back, -0.45f - 0.22f * 0.8f, 0.01f) << "the back pack behind";
}

TEST(TallGrassTuft, StalksEndTheMeshAsFourClosedRibbons) {
    const MeshData bare = pm::tall_grass_tuft_mesh(false);
    const MeshData tuft = pm::tall_grass_tuft_mesh(true);
    ASSERT_GE(tuft.vertices.size(), 72u);
    const std::size_t first = tuft.vertices.size() - 72;
    for (std::size_t r = 0; r < 4; ++r) {
        const auto& bottom_l = tuft.vertices[first + 18 * r];
        const auto& bottom_r = tuft.vertices[first + 18 * r + 1];
        const auto& top_l = tuft.vertices[first + 18 * r + 16];
        EXPECT_FLOAT_EQ(bottom_l.uv[0], -3.0f);
        EXPECT_FLOAT_EQ(bottom_r.uv[0], -1.0f);
        EXPECT_FLOAT_EQ(top_l.uv[1], 1.0f);
        const float width = std::hypot(bottom_l.pos[0] - bottom_r.pos[0], bottom_l.pos[2] - bottom_r.pos[2]);
        EXPECT_NEAR(width, 0.001f, 1e-5f) << "closed to a point";
    }
    for (std::size_t i = tuft.indices.size() - 4 * 48; i < tuft.indices.size(); ++i) {
        EXPECT_GE(tuft.indices[i], first);
    }
    for (const auto& v : bare.vertices) EXPECT_GE(v.uv[0], 0.0f);
}

TEST(Scatter, SameSeedSameMeshAndNothingNearTheCentreOrBeyondTheDisc) {
    mirt::core::PlanetGround g;
    g.radius = 320.0;
    g.amplitude = 6.0;
    const glm::dvec3 centre = glm::normalize(glm::dvec3(0.2, 0.9, 0.1));
    EXPECT_TRUE(pm::scatter_rocks_trees_mesh(g, centre, 0, 42).vertices.empty());
    const MeshData a = pm::scatter_rocks_trees_mesh(g, centre, 120, 42);
    const MeshData b = pm::scatter_rocks_trees_mesh(g, centre, 120, 42);
    ASSERT_FALSE(a.indices.empty());
    EXPECT_EQ(a.indices, b.indices);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (std::size_t i = 0; i < a.vertices.size(); ++i) EXPECT_EQ(a.vertices[i].pos, b.vertices[i].pos);
    // Every piece is within the 180 m disc (plus its own size).
    for (const auto& v : a.vertices) {
        const glm::dvec3 p(v.pos[0], v.pos[1], v.pos[2]);
        const double along = std::acos(std::clamp(glm::dot(glm::normalize(p), centre), -1.0, 1.0)) * g.radius;
        EXPECT_LT(along, 180.0 + 5.0);
        EXPECT_GT(along, 9.0 - 5.0);
    }
}
