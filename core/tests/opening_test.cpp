// The opening: its ground grid, the ship's flight and pose, the frame as a
// pure function of its clock, the scene's visibility edges and lights, the
// grass shock wave, and the ship's glow split.
#include "core/cinematics/opening_ground.h"
#include "core/cinematics/opening_timeline.h"
#include "core/cinematics/rocket_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <glm/geometric.hpp>

namespace cn = mirt::core::cinematics;
using mirt::core::InstanceData;
using mirt::core::MeshData;

namespace {

// A full-size grid whose heights rise along x and z.
cn::OpeningGround sloped_ground() {
    cn::OpeningGround g;
    g.x0 = cn::OPENING_GRID_X0;
    g.z0 = cn::OPENING_GRID_Z0;
    g.cell = cn::OPENING_GRID_CELL;
    g.cols = cn::OPENING_GRID_COLS;
    g.rows = cn::OPENING_GRID_ROWS;
    g.radius = 1000.0;
    for (std::size_t j = 0; j < g.rows; ++j) {
        for (std::size_t i = 0; i < g.cols; ++i) g.heights.push_back(0.01f * i + 0.002f * j);
    }
    return g;
}

cn::AnchorFrame crash_frame() {
    return cn::surface_frame(glm::normalize(glm::dvec3(0.1, 1.0, 0.05)), {0.0, 0.0, 1.0}, 1000.0);
}

cn::AnchorFrame clearing_frame() {
    return cn::surface_frame(glm::normalize(glm::dvec3(0.08, 1.0, 0.04)), {1.0, 0.0, 0.0}, 1000.0);
}

bool same(const std::vector<InstanceData>& a, const std::vector<InstanceData>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(InstanceData)) == 0);
}

// A triangle of the glow model around centroid c.
void add_triangle(MeshData& m, float x, float y, float z) {
    const auto n = static_cast<std::uint32_t>(m.vertices.size());
    for (const float dx : {-0.01f, 0.01f, 0.0f}) {
        mirt::core::MeshVertex v;
        v.pos = {x + dx, y + (dx == 0.0f ? 0.02f : -0.01f), z};
        v.color = {1.0f, 0.5f, 0.2f};
        m.vertices.push_back(v);
    }
    m.indices.insert(m.indices.end(), {n, n + 1, n + 2});
}

}  // namespace

TEST(OpeningGround, LookupsInsideOutsideAndEmpty) {
    const cn::OpeningGround empty;
    EXPECT_EQ(empty.height_at(3.0, -4.0), 0.0);

    const cn::OpeningGround g = sloped_ground();
    // The far corner uses the cell before it with fractions 1.
    EXPECT_FLOAT_EQ(static_cast<float>(g.height_at(30.0, 30.0)), g.heights.back());
    EXPECT_NEAR(g.height_at(0.25, -50.0), 0.01 * 60.5 + 0.002 * 120.0, 1e-5);
    // Outside: the drop of the sphere below its tangent plane.
    EXPECT_DOUBLE_EQ(g.height_at(-30.001, 0.0), -(30.001 * 30.001) / 2000.0);
    EXPECT_DOUBLE_EQ(g.height_at(0.0, -330.0), -(330.0 * 330.0) / 2000.0);
}

TEST(OpeningFlight, ThePoseExistsFromNineToTwentyOneSeconds) {
    const cn::OpeningGround g = sloped_ground();
    EXPECT_FALSE(cn::opening_flight_pose(8.999, g));
    EXPECT_FALSE(cn::opening_flight_pose(21.0, g));
    ASSERT_TRUE(cn::opening_flight_pose(20.999, g));
    // The first key: 520 m out and 380 m up; the touch-down meets the hop.
    const auto first = cn::opening_flight_pose(9.0, g);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->position.z, -520.0f, 1e-3f);
    EXPECT_NEAR(first->position.y, 380.0f, 1e-3f);
    const auto before = cn::opening_flight_pose(17.5999, g);
    const auto after = cn::opening_flight_pose(17.6, g);
    EXPECT_NEAR(before->position.z, after->position.z, 0.05f);
    EXPECT_NEAR(after->position.y, g.height_at(0.0, -40.5) + 0.35, 1e-3);
    // The skid ends 0.6 m short of the crash point and the ship settles.
    EXPECT_NEAR(cn::opening_flight_pose(20.5999, g)->position.z, -0.6f, 0.01f);
    EXPECT_NEAR(cn::opening_flight_pose(20.999, g)->position.z, 0.2f, 0.01f);
    for (const double t : {9.0, 12.3, 17.0, 19.0, 20.8}) {
        const auto p = cn::opening_flight_pose(t, g);
        EXPECT_NEAR(glm::dot(p->forward, p->up), 0.0f, 1e-5f) << t;
        EXPECT_NEAR(glm::length(p->forward), 1.0f, 1e-5f) << t;
    }
}

TEST(OpeningFrame, EqualTimesGiveEqualFrames) {
    const cn::OpeningGround g = sloped_ground();
    const cn::RaketInfo info;
    const std::vector<cn::GrassTuft> grass;
    for (const double t : {0.0, 9.5, 11.5, 14.2, 16.9, 19.3, 21.4, 25.0}) {
        const cn::OpeningFrame a = cn::opening_frame(t, clearing_frame(), crash_frame(), info, g, grass);
        // Another time in between must not leave anything behind.
        (void)cn::opening_frame(t + 3.7, clearing_frame(), crash_frame(), info, g, grass);
        const cn::OpeningFrame b = cn::opening_frame(t, clearing_frame(), crash_frame(), info, g, grass);
        EXPECT_TRUE(same(a.fire, b.fire) && same(a.smoke, b.smoke) && same(a.glow, b.glow) &&
                    same(a.pieces, b.pieces) && same(a.butterflies, b.butterflies))
            << t;
        EXPECT_EQ(a.rocket.has_value(), b.rocket.has_value()) << t;
        if (a.rocket) {
            EXPECT_EQ(*a.rocket, *b.rocket) << t;
        }
    }
}

TEST(OpeningFrame, VisibilityEdgesAndLights) {
    const cn::OpeningGround g = sloped_ground();
    const cn::RaketInfo info;
    const auto frame = [&](double t) { return cn::opening_frame(t, clearing_frame(), crash_frame(), info, g, {}); };

    const cn::OpeningFrame start = frame(0.0);
    EXPECT_FALSE(start.deer_visible);
    EXPECT_TRUE(start.grass_visible && start.butterflies_visible);
    EXPECT_EQ(start.butterflies.size(), 7u);
    EXPECT_FALSE(start.rocket);
    EXPECT_FALSE(start.light);

    EXPECT_TRUE(frame(9.49).butterflies_visible);
    EXPECT_FALSE(frame(9.5).butterflies_visible);
    EXPECT_TRUE(frame(18.49).deer_visible);
    EXPECT_FALSE(frame(18.5).deer_visible);
    EXPECT_TRUE(frame(26.49).grass_visible);
    EXPECT_FALSE(frame(26.5).grass_visible);

    // In flight the plasma lights the scene: two fire volumes and the light.
    const cn::OpeningFrame entry = frame(10.0);
    ASSERT_TRUE(entry.light);
    EXPECT_FLOAT_EQ(entry.light->radius, 22.0f);
    EXPECT_GE(entry.fire.size(), 2u);
    // At 9 s the trail has not begun; it holds puffs once the ship has flown.
    EXPECT_EQ(frame(9.0).smoke.size(), 30u);
    EXPECT_EQ(frame(12.0).smoke.size(), 30u + 10u + 37u);
    // The impact flash.
    const cn::OpeningFrame impact = frame(20.6);
    ASSERT_TRUE(impact.light);
    EXPECT_FLOAT_EQ(impact.light->radius, 55.0f);
    EXPECT_FLOAT_EQ(impact.light->intensity, 34.0f);
}

TEST(OpeningFrame, TheShockWaveBendsTheGrassAndLetsItStandAgain) {
    const cn::OpeningGround g = sloped_ground();
    const cn::AnchorFrame crash = crash_frame();
    std::vector<cn::GrassTuft> grass;
    for (const double d : {0.5, 8.0, 60.0}) {
        const glm::dvec3 p = glm::normalize(crash.origin + d * crash.x) * 1000.0;
        cn::GrassTuft tuft;
        tuft.point = glm::vec3(p);
        tuft.rest.m1 = {static_cast<float>(p.x / 1000.0), static_cast<float>(p.y / 1000.0),
                        static_cast<float>(p.z / 1000.0), 0.0f};
        tuft.rest.m3 = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 1.0f};
        grass.push_back(tuft);
    }
    const auto at = [&](double t) { return cn::opening_frame(t, clearing_frame(), crash, cn::RaketInfo{}, g, grass); };
    const cn::OpeningFrame wave = at(20.713);  // ring radius about 8 m
    ASSERT_TRUE(wave.grass);
    EXPECT_NE(std::memcmp(&(*wave.grass)[1], &grass[1].rest, sizeof(InstanceData)), 0) << "the tuft in the ring bends";
    EXPECT_EQ(std::memcmp(&(*wave.grass)[2], &grass[2].rest, sizeof(InstanceData)), 0) << "far grass stays";
    const cn::OpeningFrame stood = at(20.6 + 2.2);
    ASSERT_TRUE(stood.grass);
    for (std::size_t i = 0; i < grass.size(); ++i) {
        EXPECT_EQ(std::memcmp(&(*stood.grass)[i], &grass[i].rest, sizeof(InstanceData)), 0) << i;
    }
    EXPECT_FALSE(at(23.5).grass) << "afterwards the grass is left alone";
}

TEST(OpeningTimeline, BurnsStripsAndBlackout) {
    EXPECT_FALSE(cn::engines_burning(13.39));
    EXPECT_FALSE(cn::engines_burning(15.95));
    int burning = 0;
    for (int i = 0; i < 60; ++i) burning += cn::engines_burning(13.4 + i * 0.01) ? 1 : 0;
    EXPECT_GT(burning, 30) << "most steps of a window burn";
    EXPECT_LT(burning, 60) << "some flicker off";
    EXPECT_TRUE(cn::light_strips_on(15.49));
    EXPECT_EQ(cn::opening_blackout(25.0), 0.0);
    EXPECT_EQ(cn::opening_blackout(27.0), 1.0);
    EXPECT_EQ(cn::opening_blackout(29.0), 0.0);
    EXPECT_EQ(cn::opening_shake_amount(10.0), 0.0);
    EXPECT_GT(cn::opening_shake_amount(20.7), 0.0);
    for (std::uint32_t n = 0; n < 1000; ++n) {
        const float h = cn::hash01(n * 7919u, 0x9E3779B9u);
        ASSERT_TRUE(h >= 0.0f && h < 1.0f) << n;
    }
}

TEST(RocketGlow, TrianglesNearTheNozzlesAreEngineGlow) {
    const std::vector<cn::RaketMotor> engines{{{0.0f, 0.5f, -4.12f}, {0.0f, 0.0f, -1.0f}, 0.16f}};
    MeshData glow;
    add_triangle(glow, 0.16f + 0.34f, 0.5f, -4.0f);  // 0.34 m beyond the radius, behind the limit
    add_triangle(glow, 0.16f + 0.36f, 0.5f, -4.0f);  // beyond reach
    add_triangle(glow, 0.0f, 0.5f, -4.12f + 0.95f);  // on the axis, too far forward
    const cn::RocketGlowSplit split = cn::split_rocket_glow(glow, engines);
    EXPECT_EQ(split.engine_glow.indices.size(), 3u);
    EXPECT_EQ(split.strips.indices.size(), 6u);
    ASSERT_EQ(split.cold_engines.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(split.cold_engines.vertices[0].color[0], 0.1f * 1.0f + 0.02f);
    EXPECT_FLOAT_EQ(split.cold_engines.vertices[0].uv[0], -2061.0f);

    EXPECT_EQ(cn::split_rocket_glow(glow, {}).strips.indices.size(), 9u) << "without engines all glow is strips";

    // The built ship: its nozzle throats are engine glow, its strips not.
    const cn::RaketInfo info;
    const cn::RocketModels ship = cn::procedural_rocket(info);
    const cn::RocketGlowSplit parts = cn::split_rocket_glow(ship.glow, info.motoren);
    EXPECT_FALSE(parts.engine_glow.indices.empty());
    EXPECT_FALSE(parts.strips.indices.empty());
    EXPECT_FALSE(ship.body.indices.empty());
}

TEST(OpeningTimeline, TheFurrowGrowsBehindTheSlidingShip) {
    const cn::OpeningGround g = sloped_ground();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double t;
        double front;
    };
    const Case fixed[] = {{0.0, -inf}, {17.59, -inf}, {17.6, -34.0}, {18.19, -34.0}, {20.6, inf}, {39.0, inf}};
    for (const Case& c : fixed) EXPECT_EQ(cn::wake_furrow_reveal(c.t, g), c.front) << c.t;
    // While it slides the front is the nose's place + 3.4 m, never behind
    // the first 34 m, and it only grows.
    double last = -34.0;
    for (double t = 18.2; t < 20.6; t += 0.1) {
        const auto pose = cn::opening_flight_pose(t, g);
        ASSERT_TRUE(pose) << t;
        const double front = cn::wake_furrow_reveal(t, g);
        EXPECT_DOUBLE_EQ(front, std::max(static_cast<double>(pose->position.z) + 3.4, -34.0)) << t;
        EXPECT_GE(front, last) << t;
        last = front;
    }
}
