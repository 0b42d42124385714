// Belt field poses, distances, the field at and ahead of a ship, carrying
// along and sampling a field's volume.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/base/vec.h"
#include "core/gordel/plaats.h"

namespace mirt::core::gordel {
namespace {

using glm::dvec3;

const dvec3 D(0.9524241471993241, 0.0, 0.3047757271037837);

TEST(GordelPlaats, OrbitPlaceTurnsWithKeplersPeriod) {
    const stelsel::Stelsel s = stelsel::Stelsel::default_system();
    const stelsel::StelselPose p0 = field_pose(s, 4, 0.0);
    const stelsel::StelselPose sun = s.sun_pose(0.0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(p0.position[c], sun.position[c], 1e-6);
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(p0.orientation[c][r], sun.orientation[c][r], 1e-12);
    }
    // A rock of the belt at local (76000, 0, 0) comes back after one period.
    const double period = 28.0 * std::pow(76000.0 / 60000.0, 1.5);
    EXPECT_NEAR(period, 39.92, 0.01);
    ASSERT_EQ(s.bodies[s.home].orbit_radius, 60000.0);
    ASSERT_EQ(s.bodies[s.home].period, 28.0);
    const auto sun_relative = [&](double t) {
        const stelsel::StelselPose f = field_pose(s, 4, t);
        return glm::transpose(s.sun_pose(t).orientation) * (f.orientation * dvec3(76000.0, 0.0, 0.0));
    };
    const dvec3 a = sun_relative(0.0);
    const dvec3 b = sun_relative(period);
    EXPECT_NEAR(vec::length(a - b), 0.0, 1e-4);
    EXPECT_GT(vec::length(sun_relative(period / 2.0) - a), 150000.0);
}

TEST(GordelPlaats, DistancesAndTheFieldAtAPoint) {
    const stelsel::Stelsel s = stelsel::Stelsel::default_system();
    const dvec3 drift = 5000.0 * D;
    EXPECT_EQ(field_distance(s, 0, 0.0, drift), 0.0);
    const auto at = field_at(s, 0.0, drift);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->index, 0);
    EXPECT_EQ(at->value, 0.0);
    // 15000 m beyond the surface along the field's z axis (semi-axis 1000).
    EXPECT_NEAR(field_distance(s, 0, 0.0, drift + 16000.0 * D), 15000.0, 1e-6);
    // The Shatterfield's centre: field 1 at 0, the Drift farther away.
    const auto shatter = field_at(s, 0.0, -9000.0 * D);
    ASSERT_TRUE(shatter);
    EXPECT_EQ(shatter->index, 1);
    EXPECT_FALSE(field_at(s, 0.0, dvec3(0.0, 1.0e6, 0.0)));
}

TEST(GordelPlaats, FieldAheadAndCarriedVelocity) {
    const stelsel::Stelsel s = stelsel::Stelsel::default_system();
    const dvec3 outside = -9000.0 * D - 1500.0 * D;  // 600 m outside the Shatterfield along its z axis
    const auto ahead = field_ahead(s, 0.0, 120.0, outside, 100.0 * D, 20.0);
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->index, 1);
    EXPECT_GT(ahead->value, 5.0);
    EXPECT_LT(ahead->value, 6.1);
    // At rest, or already inside: never announced.
    const auto rest = field_ahead(s, 0.0, 120.0, outside, dvec3(0.0), 20.0);
    EXPECT_TRUE(!rest || rest->index != 1);
    const auto inside = field_ahead(s, 0.0, 120.0, -9000.0 * D, 100.0 * D, 20.0);
    EXPECT_TRUE(!inside || inside->index != 1);

    for (std::uint8_t i = 0; i < 3; ++i) EXPECT_EQ(field_velocity(s, i, 3.7, 120.0, dvec3(123.0, -4.0, 9.0)), dvec3(0.0));
    // A point riding on the belt at the home planet's place moves.
    EXPECT_GT(vec::length(field_velocity(s, 4, 0.0, 120.0, dvec3(0.0))), 1.0);
}

TEST(GordelPlaats, SampledPointsStayInsideTheScaledVolume) {
    for (std::uint8_t i = 0; i < FIELD_COUNT; ++i) {
        const Veld& f = VELDEN[i];
        std::uint64_t state = 99 + i;
        bool far_along = false;
        for (int n = 0; n < 500; ++n) {
            const dvec3 p = sample_point(f, state, 0.5);
            if (f.vorm.kind == VeldVorm::Kind::Ellipsoid) {
                const dvec3 q(p.x / f.vorm.a, p.y / f.vorm.b, p.z / f.vorm.c);
                EXPECT_LE(vec::dot(q, q), 0.25 + 1e-12) << f.name;
                continue;
            }
            EXPECT_LE(std::abs(p.y), f.vorm.width / 4.0) << f.name;
            EXPECT_LE(std::abs(p.z), f.vorm.height / 4.0) << f.name;
            if (f.vorm.kind == VeldVorm::Kind::Arc) {
                EXPECT_GE(vec::length(p), f.vorm.hole) << f.name;
                EXPECT_LE(std::abs(p.x), f.vorm.radius * f.vorm.half_angle) << f.name;
            } else if (std::abs(p.x) > std::numbers::pi * f.vorm.radius / 2.0) {
                far_along = true;  // s is not scaled: the whole circle
            }
        }
        if (f.vorm.kind == VeldVorm::Kind::Ring) {
            EXPECT_TRUE(far_along) << f.name;
        }
    }
}

}  // namespace
}  // namespace mirt::core::gordel
