// The ocean's polar grid, its draw parameters, the foam pattern, the lake
// water caps and random directions in a cap.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include <glm/geometric.hpp>

#include "app/nature/ocean_scene.h"
#include "app/nature/sea_ice_mesh.h"
#include "app/renderer/ocean.h"
#include "app/tests/support/sea_planet.h"
#include "core/mesh_data.h"
#include "core/planet/ocean_shore.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"
#include "core/planet/sea_ice.h"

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

namespace {

using mirt::core::Floe;
using mirt::core::OceanShore;
using mirt::core::SeaIce;

glm::dvec3 position(const mirt::core::MeshVertex& v) {
    return {static_cast<double>(v.pos[0]), static_cast<double>(v.pos[1]), static_cast<double>(v.pos[2])};
}

// A shore grid without snow anywhere: no plate, only the floes given.
std::shared_ptr<const OceanShore> bare_shore() {
    auto s = std::make_shared<OceanShore>();
    s->frame = mirt::core::ShoreFrame::at_radius(1003.0);
    s->resolution = 2;
    s->half_extent = 10.0;
    s->depth.assign(4, 5.0f);
    s->shore_distance.assign(4, 30.0f);
    s->shoreward.assign(4, glm::vec2{0.0f, 0.0f});
    s->snow_coast.assign(4, 0.0f);
    return s;
}

TEST(SeaIceMesh, AFloeIsABevelledPrism) {
    SeaIce ice;
    ice.shore = bare_shore();
    Floe f;
    f.outline = {{0.0, 0.0}, {2.0, 0.0}, {0.0, 2.0}};
    f.centroid = {2.0 / 3.0, 2.0 / 3.0};
    f.top = 0.2;
    f.keel_depth = 1.2;
    f.size = 2.3;
    f.shade = 0.5;
    ice.floes.push_back(f);
    const MeshData m = nature::build_sea_ice_mesh(ice);
    ASSERT_EQ(m.vertices.size(), 17u);
    EXPECT_EQ(m.indices.size(), 3u * 18);
    const auto& frame = ice.shore->frame;
    const glm::dvec3 pivot = frame.to_dir(f.centroid) * frame.radius;
    const float kinds[17] = {2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4};
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const auto& v = m.vertices[i];
        EXPECT_EQ(v.uv[0], kinds[i]) << i;
        EXPECT_NEAR(v.uv[1], 9.4995f, 1e-5f);
        const glm::dvec3 offset = position(v) - pivot;
        EXPECT_NEAR(v.color[0], offset.x, 1e-3);
        EXPECT_NEAR(v.color[1], offset.y, 1e-3);
        EXPECT_NEAR(v.color[2], offset.z, 1e-3);
    }
    const auto radius = [&](std::size_t i) { return glm::length(position(m.vertices[i])); };
    EXPECT_NEAR(radius(0), 1003.2, 1e-3) << "the top at the freeboard";
    EXPECT_NEAR(radius(13), 1003.0 - 1.2, 1e-3) << "the bottom at the draught";
    // A side normal points away from the floe, along the surface.
    const auto& n = m.vertices[7].normal;
    const glm::dvec3 side{static_cast<double>(n[0]), static_cast<double>(n[1]), static_cast<double>(n[2])};
    const glm::dvec3 out = frame.to_dir({-1.0, -1.0}) - frame.to_dir(f.centroid);
    EXPECT_GT(glm::dot(side, out), 0.0);
}

TEST(SeaIceMesh, ThePlateFollowsTheSnowyCoast) {
    const mirt::core::PlanetGround ground = mirt::test::SeaPlanet{}.ground();
    auto shore = std::make_shared<const OceanShore>(*OceanShore::build(ground, 512));
    const SeaIce ice = SeaIce::build(shore);
    const MeshData m = nature::build_sea_ice_mesh(ice);
    ASSERT_FALSE(m.indices.empty());
    std::size_t plate_tops = 0;
    for (const auto& v : m.vertices) {
        for (float x : v.pos) ASSERT_TRUE(std::isfinite(x));
        const double r = glm::length(position(v));
        if (v.uv[0] == nature::ICE_PLATE_TOP) {
            ++plate_tops;
            EXPECT_GE(r, 1003.0 + 0.25 - 1e-3);
            EXPECT_LE(r, 1003.0 + 0.55 + 1.2 + 1e-3);
            EXPECT_LT(v.uv[1], 18.5f) << "the plate ends about where the ice distance reaches 18 m";
            // Only off the snowy east coast (its snow reaches 110 m round).
            EXPECT_GT(glm::dot(position(v) / r, mirt::core::sea_east()), -0.12);
        }
        if (v.uv[0] == nature::ICE_UNDERSIDE && v.color == std::array<float, 3>{0.0f, 0.0f, 0.0f}) {
            EXPECT_NEAR(r, 1003.0 - 1.5, 1e-3);
        }
    }
    EXPECT_GT(plate_tops, 100u);
    for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
}

TEST(SeaIceMesh, TangentsFollowTheLocalAxes) {
    const mirt::core::ShoreFrame f = mirt::core::ShoreFrame::at_radius(500.0);
    const auto e = nature::shore_frame_tangent(f, {0.0, 0.0}, {1.0, 0.0});
    EXPECT_NEAR(static_cast<double>(e[0]), f.east.x, 1e-4);
    EXPECT_NEAR(static_cast<double>(e[1]), f.east.y, 1e-4);
    EXPECT_NEAR(static_cast<double>(e[2]), f.east.z, 1e-4);
    for (const glm::dvec2 p : {glm::dvec2{120.0, -40.0}, glm::dvec2{-300.0, 250.0}}) {
        const auto a = nature::shore_frame_tangent(f, p, {1.0, 0.0});
        const auto b = nature::shore_frame_tangent(f, p, {0.0, 1.0});
        const glm::dvec3 up = f.to_dir(p);
        const glm::dvec3 da{static_cast<double>(a[0]), static_cast<double>(a[1]), static_cast<double>(a[2])};
        const glm::dvec3 db{static_cast<double>(b[0]), static_cast<double>(b[1]), static_cast<double>(b[2])};
        EXPECT_NEAR(glm::dot(da, up), 0.0, 1e-4);
        EXPECT_NEAR(glm::dot(db, up), 0.0, 1e-4);
    }
}

}  // namespace
