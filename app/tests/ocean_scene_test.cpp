// The ocean's polar grid, its draw parameters, the foam pattern, the lake
// water caps and random directions in a cap.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include <glm/geometric.hpp>

#include "app/nature/ocean_scene.h"
#include "app/renderer/ocean.h"
#include "core/mesh_data.h"
#include "core/planet/ocean_shore.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"

namespace {

namespace r = mirt::app::renderer;
namespace nature = mirt::app::nature;
using mirt::core::MeshData;

TEST(OceanGrid, RingsGrowToTheRadiusAndCloseRound) {
    struct Case {
        double radius;
        std::size_t rings;
    };
    for (const Case c : {Case{900.0, 239}, Case{3200.0, 276}}) {
        const MeshData m = r::ocean_polar_grid(c.radius);
        ASSERT_EQ(m.vertices.size(), 1 + c.rings * r::OCEAN_SPOKES) << c.radius;
        EXPECT_EQ(m.indices.size(), 3 * r::OCEAN_SPOKES * (1 + 2 * (c.rings - 1)));
        for (const auto& v : m.vertices) {
            for (float x : v.pos) ASSERT_TRUE(std::isfinite(x));
            EXPECT_EQ(v.normal, (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
        }
        for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
        const auto& last = m.vertices.back().pos;
        const double outer = std::hypot(static_cast<double>(last[0]), static_cast<double>(last[1]));
        EXPECT_GE(outer, c.radius);
        EXPECT_LT(outer, c.radius * 1.0351);
    }
    const MeshData m = r::ocean_polar_grid(900.0);
    EXPECT_NEAR(std::hypot(m.vertices.back().pos[0], m.vertices.back().pos[1]), 911.96, 0.01);
    EXPECT_EQ(m.vertices[0].pos[2], 0.125f);
    EXPECT_NEAR(m.vertices[1].pos[2], 0.25f, 1e-6f) << "the first ring's spacing is its radius";
    // Every triangle winds the same way seen from +z, and every edge inside
    // the outer ring is shared by two triangles: the grid is closed round,
    // spoke 223 joining spoke 0.
    std::multiset<std::pair<std::uint32_t, std::uint32_t>> edges;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const auto& a = m.vertices[m.indices[t]].pos;
        const auto& b = m.vertices[m.indices[t + 1]].pos;
        const auto& c = m.vertices[m.indices[t + 2]].pos;
        const auto d = [](float x) { return static_cast<double>(x); };
        const double cross = (d(b[0]) - d(a[0])) * (d(c[1]) - d(a[1])) - (d(b[1]) - d(a[1])) * (d(c[0]) - d(a[0]));
        ASSERT_LT(cross, 0.0) << t;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t p = m.indices[t + k];
            const std::uint32_t q = m.indices[t + (k + 1) % 3];
            edges.insert({std::min(p, q), std::max(p, q)});
        }
    }
    const std::uint32_t outer_first = 1 + 238 * r::OCEAN_SPOKES;
    for (const auto& e : edges) {
        const bool rim = e.first >= outer_first;
        EXPECT_EQ(edges.count(e), rim ? 1u : 2u) << e.first << "-" << e.second;
    }
}

TEST(OceanGrid, DrawParametersFollowTheShoreAndTheSwell) {
    mirt::core::OceanShore shore;
    shore.frame = mirt::core::ShoreFrame::at_radius(1003.0);
    shore.half_extent = 1358.05;
    shore.resolution = 4;
    const r::OceanDraw d = r::ocean_draw_params(shore);
    EXPECT_FLOAT_EQ(d.center[3], 1003.0f);
    EXPECT_FLOAT_EQ(d.east[3], 1358.05f);
    EXPECT_FLOAT_EQ(d.north[3], static_cast<float>(1.35 * 1003.0));
    const float swell[5][4] = {
        {-0.08686966f, -0.01688575f, 0.17f, 0.9317411f}, {-0.11323906f, -0.07638071f, 0.12f, 1.1575654f},
        {-0.18935652f, 0.019902173f, 0.08f, 1.3666819f}, {-0.18630965f, -0.19979264f, 0.055f, 1.6370447f},
        {-0.3784425f, -0.14527047f, 0.035f, 1.9941535f},
    };
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(d.swell[i][k], swell[i][k], 1e-6f) << i << " " << k;
    }
    EXPECT_EQ(d.swell_ph[1][0], 5.6f);
    EXPECT_NEAR(d.breaker[0], 0.5235988f, 1e-7f);
    EXPECT_NEAR(d.breaker[1], 1.1423973f, 1e-6f);
    EXPECT_EQ(d.rings[31][2], -1e6f);
    EXPECT_EQ(d.ring_speed[0][0], 1.0f);
}

TEST(OceanGrid, FoamPatternTilesAndFillsItsChannels) {
    const std::vector<std::uint8_t> foam = r::ocean_foam_texels();
    ASSERT_EQ(foam.size(), 4u * 256 * 256);
    std::array<int, 3> lo{255, 255, 255};
    std::array<int, 3> hi{0, 0, 0};
    for (std::size_t i = 0; i < foam.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min<int>(lo[c], foam[i + c]);
            hi[c] = std::max<int>(hi[c], foam[i + c]);
        }
        EXPECT_EQ(foam[i + 3], 255);
    }
    for (int c = 0; c < 3; ++c) EXPECT_GT(hi[c] - lo[c], 150) << c;
    // Opposite edges meet: across the seam the lace changes no more than
    // between neighbouring columns inside.
    int seam = 0;
    int inside = 0;
    for (std::size_t row = 0; row < 256; ++row) {
        seam = std::max(seam, std::abs(foam[4 * (row * 256)] - foam[4 * (row * 256 + 255)]));
        for (std::size_t col = 0; col + 1 < 256; ++col) {
            inside = std::max(inside, std::abs(foam[4 * (row * 256 + col)] - foam[4 * (row * 256 + col + 1)]));
        }
    }
    EXPECT_LE(seam, inside);
}

mirt::core::PlanetGround flat_ground(float height) {
    mirt::core::PlanetGround g;
    g.radius = 400.0;
    g.planet = std::make_shared<mirt::core::Planet>(1, 400.0, std::nullopt, std::vector<float>(24, height),
                                                    std::vector<mirt::core::PlanetBiome>(24),
                                                    std::vector<std::uint8_t>{});
    return g;
}

TEST(LakeWater, CapVerticesDepthsAndPoles) {
    for (const glm::dvec3 centre : {glm::dvec3{0.6, 0.0, 0.8}, glm::dvec3{0.0, 1.0, 0.0}}) {
        const MeshData m = nature::lake_water_mesh(flat_ground(-2.0f), centre, 0.1, 10.0);
        ASSERT_EQ(m.vertices.size(), 1457u);
        EXPECT_EQ(m.indices.size(), 3u * (56 + 25 * 112));
        for (const auto& v : m.vertices) {
            const glm::dvec3 p{v.pos[0], v.pos[1], v.pos[2]};
            EXPECT_NEAR(glm::length(p), 410.0, 1e-3);
            EXPECT_LT(std::acos(std::min(1.0, glm::dot(glm::normalize(p), centre))), 0.1);
            EXPECT_NEAR(v.uv[0], 12.0f, 1e-4f) << "the level above ground 2 m below the base";
            EXPECT_EQ(v.uv[1], 0.0f) << "9 m or more of water";
        }
    }
    const MeshData dry = nature::lake_water_mesh(flat_ground(12.0f), {1.0, 0.0, 0.0}, 0.1, 10.0);
    EXPECT_LE(dry.vertices[5].uv[0], 0.0f);
    EXPECT_EQ(dry.vertices[5].uv[1], 1.0f);
}

TEST(LakeWater, RandomDirectionsStayInTheCap) {
    const glm::dvec3 centre = glm::normalize(glm::dvec3{0.2, -0.9, 0.4});
    std::uint64_t state = 7;
    for (int i = 0; i < 200; ++i) {
        const glm::dvec3 d = nature::random_dir_in_cap(centre, 0.3, state);
        EXPECT_NEAR(glm::length(d), 1.0, 1e-12);
        EXPECT_LE(std::acos(std::min(1.0, glm::dot(d, centre))), 0.3 + 1e-9);
    }
    std::uint64_t s = 7;
    EXPECT_EQ(nature::random_dir_in_cap(centre, 0.0, s), centre);
    std::uint64_t t = 7;
    for (int i = 0; i < 2; ++i) t = t * 6364136223846793005ull + 1442695040888963407ull;
    EXPECT_EQ(s, t) << "two draws";
}

}  // namespace
