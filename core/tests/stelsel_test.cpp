// Star system: sun direction and poses on their circular orbits over game time.
#include "core/stelsel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/matrix.hpp>

#include "core/base/vec.h"

namespace {

using glm::dvec3;
using namespace mirt::core;
using namespace mirt::core::stelsel;

constexpr double EPS = 1e-9;
constexpr double TAU = 2.0 * std::numbers::pi;

void expect_near(const dvec3& a, const dvec3& b, double eps = EPS) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

const Stelsel S = Stelsel::default_system();
const dvec3 AXIS(0.9524242253377329, 0.0, 0.3047757521080745);
const dvec3 EAST = vec::cross(AXIS, dvec3(0.0, 1.0, 0.0));  // spin axis x noon reference

TEST(Stelsel, SunDirectionOverTheDay) {
    // The home planet has no tilt: the sun circles its axis once a day,
    // noon at whole t, midnight at half days, whatever the orbit has done.
    const struct {
        double t;
        dvec3 expected;
    } cases[] = {
        {0.0, {0.0, 1.0, 0.0}},     {0.25, EAST},                 {0.5, {0.0, -1.0, 0.0}},
        {0.75, -EAST},              {1.0, {0.0, 1.0, 0.0}},       {27.25, EAST},
        {28.0, {0.0, 1.0, 0.0}},    {-0.5, {0.0, -1.0, 0.0}},     {1000.25, EAST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const dvec3 s = S.sun_direction(c.t);
        expect_near(s, c.expected, 1e-7);
        EXPECT_NEAR(vec::dot(s, AXIS), 0.0, 1e-12);  // always in the equator plane
    }
    // Quarter day: the stored axis crossed with the noon reference, to within
    // the 2e-7 by which the stored axis misses unit length.
    expect_near(S.sun_direction(0.25), {-0.3047757521080745, 0.0, 0.9524242253377329}, 2e-7);
}

TEST(Stelsel, GameTimeWrapsTheClockIntoTheDay) {
    const struct {
        std::int64_t day;
        double clock, day_length, t;
    } cases[] = {
        {1, 600.0, 1200.0, 0.0},      // noon of day 1
        {1, 900.0, 1200.0, 0.25},     // 18:00
        {2, 0.0, 1200.0, 0.5},        // midnight that starts day 2
        {3, 1500.0, 1200.0, 1.75},    // the clock ran past a day: 30 h wraps to 06:00 of day 3
        {1, 3600.0, 1200.0, -0.5},    // three whole days on the clock wrap to midnight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        EXPECT_NEAR(game_time(c.day, c.clock, c.day_length), c.t, 1e-12);
    }
    expect_near(sun_direction_now(S, 1, 600.0, 1200.0), S.sun_direction(0.0), 0.0);
    expect_near(sun_direction_now(S, 3, 1500.0 + 1200.0, 1200.0), S.sun_direction(1.75), 1e-12);
}

TEST(Stelsel, SunPoseFollowsTheHomeOrbit) {
    for (double t : {0.0, 3.5, 14.0, 27.9, 28.0, 56.3}) {
        SCOPED_TRACE(t);
        const StelselPose p = S.sun_pose(t);
        EXPECT_NEAR(vec::length(p.position), 60000.0, 1e-6);
        expect_near(vec::normalise(p.position), S.sun_direction(t), 1e-12);
    }
    // The orbit closes after 28 days: the sun is back where it was.
    expect_near(S.sun_pose(2.0).position, S.sun_pose(30.0).position, 1e-6);
}

TEST(Stelsel, BodyPoses) {
    for (double t : {0.0, 1.3, 55.0}) {
        SCOPED_TRACE(t);
        const StelselPose h = S.body_pose(0, t);
        expect_near(h.position, dvec3(0.0), 0.0);
        EXPECT_EQ(h.orientation, glm::dmat3(1.0));
        // Duzizoze: its distance from home follows from both circular orbits.
        const double a = TAU * t / 28.0;
        const double b = TAU * t / 56.0 + 0.35;
        const dvec3 ph = 60000.0 * dvec3(std::cos(a), 0.0, -std::sin(a));
        const dvec3 pd = 95000.0 * dvec3(std::cos(b), 0.0, -std::sin(b));
        const StelselPose d = S.body_pose(1, t);
        EXPECT_NEAR(vec::length(d.position), vec::length(pd - ph), 1e-6);
        // A rotation: its columns stay orthonormal.
        EXPECT_NEAR(glm::determinant(d.orientation), 1.0, 1e-12);
    }
}

TEST(Stelsel, MoonCirclesHomeFacingIt) {
    for (double t : {0.0, 0.7, 2.8, 5.6, 11.2, 100.01}) {
        SCOPED_TRACE(t);
        const StelselPose m = S.moon_pose(0, t);
        EXPECT_NEAR(vec::length(m.position), 4000.0, 1e-6);
        expect_near(m.orientation[0], -vec::normalise(m.position), 1e-9);
    }
    // One orbit of the moon is 5.6 days: it is back at the same side of home.
    const auto home_at = [](double t) {
        const double a = TAU * t / 28.0;
        return 60000.0 * dvec3(std::cos(a), 0.0, -std::sin(a));
    };
    for (double t : {0.0, 5.6, 11.2}) expect_near(S.moon_position(0, t) - home_at(t), dvec3(0.0, 0.0, 4000.0), 1e-6);
    expect_near(S.moon_position(0, 1.4) - home_at(1.4), dvec3(4000.0, 0.0, 0.0), 1e-6);
}

TEST(Stelsel, SkyLists) {
    const std::vector<SkyBody> moons = S.moons_in_sky(0.3);
    ASSERT_EQ(moons.size(), 1u);
    EXPECT_EQ(moons[0].index, 0u);
    EXPECT_NEAR(moons[0].distance, 4000.0, 1e-6);
    EXPECT_NEAR(moons[0].angular_radius, std::asin(100.0 / 4000.0), 1e-12);
    expect_near(moons[0].direction, vec::normalise(S.moon_pose(0, 0.3).position), 1e-9);

    const std::vector<SkyBody> planets = S.planets_in_sky(0.3);
    ASSERT_EQ(planets.size(), 1u);
    EXPECT_EQ(planets[0].index, 1u);
    expect_near(planets[0].direction, vec::normalise(S.body_pose(1, 0.3).position), 1e-9);
}

TEST(Stelsel, BodyIndexIsExact) {
    EXPECT_EQ(S.body_index("duzizoze"), std::optional<std::size_t>(1));
    EXPECT_EQ(S.body_index("Duzizoze"), std::nullopt);
}

TEST(Stelsel, PlacesInTheSystem) {
    // Home: the identity. A moon beyond the list: the identity too.
    EXPECT_EQ(S.pose_of(SpaceAnchor::home(), 3.0).orientation, glm::dmat3(1.0));
    EXPECT_EQ(S.pose_of(SpaceAnchor::moon(4), 3.0).position, dvec3(0.0));
    expect_near(S.pose_of(SpaceAnchor::moon(0), 3.0).position, S.moon_pose(0, 3.0).position, 0.0);
    // At t = 0 the orbit frame of "The Belt" is the sun's frame.
    const StelselPose sun = S.sun_pose(0.0);
    const StelselPose belt = S.pose_of(SpaceAnchor::orbit(76000.0), 0.0);
    expect_near(belt.position, sun.position, 0.0);
    for (int c = 0; c < 3; ++c) expect_near(belt.orientation[c], sun.orientation[c], 1e-15);
    // Its period is 28 (76000/60000)^1.5 days: a full turn brings it back.
    const double period = 28.0 * std::pow(76000.0 / 60000.0, 1.5);
    EXPECT_NEAR(period, 39.92, 0.01);
    const StelselPose later = S.pose_of(SpaceAnchor::orbit(76000.0), period);
    const StelselPose sun_later = S.sun_pose(period);
    for (int c = 0; c < 3; ++c) expect_near(later.orientation[c], sun_later.orientation[c], 1e-9);
    // A body's frame puts the body on its +x axis.
    for (double t : {0.0, 4.0, 30.0}) {
        const StelselPose f = S.pose_of(SpaceAnchor::body("duzizoze"), t);
        expect_near(f.position + 95000.0 * f.orientation[0], S.body_pose(1, t).position, 1e-6);
    }
    // An unknown name is the sun's frame.
    expect_near(S.pose_of(SpaceAnchor::body("Duzizoze"), 2.0).orientation[0], S.sun_pose(2.0).orientation[0], 0.0);
}

}  // namespace
