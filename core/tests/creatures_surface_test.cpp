// The east-north frame and the steering routines.
#include "core/sim/creatures/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/base/vec.h"

namespace {

using glm::dvec3;
namespace sim = mirt::core::sim;
namespace vec = mirt::core::vec;

void expect_near(const dvec3& a, const dvec3& b, double tol = 1e-12) { EXPECT_LT(vec::length(a - b), tol); }

TEST(SurfaceFrame, FrameAndAzimuth) {
    const sim::EastNorthFrame pole = sim::EastNorthFrame::at({0, 1, 0});
    expect_near(pole.east, {0, 0, 1});
    expect_near(pole.north, {1, 0, 0});
    const dvec3 c = vec::normalise(dvec3{0.3, 0.2, 0.9});
    EXPECT_EQ(sim::surface_azimuth(c, c), 0.0);
    EXPECT_EQ(sim::surface_azimuth(c, -c), 0.0);
    const sim::EastNorthFrame f = sim::EastNorthFrame::at(c);
    const dvec3 q = vec::normalise(c + 0.01 * f.north);
    EXPECT_NEAR(sim::surface_azimuth(c, q), std::numbers::pi / 2.0, 1e-9);
}

TEST(SurfaceFrame, WalkStepAndTurn) {
    const dvec3 p = vec::normalise(dvec3{0.3, 0.2, 0.9});
    const sim::EastNorthFrame f = sim::EastNorthFrame::at(p);
    const sim::WalkStep still = sim::sphere_walk_step(p, 0.0, 0.0, 0.0, 100.0);
    EXPECT_EQ(still.pos, p);
    expect_near(still.heading, f.east);
    const sim::WalkStep east = sim::sphere_walk_step(p, 10.0, 0.0, std::numbers::pi / 2.0, 100.0);
    EXPECT_NEAR(vec::angle_between(p, east.pos) * 100.0, 10.0, 1e-9);
    EXPECT_NEAR(vec::dot(east.heading, east.pos), 0.0, 1e-12);

    const dvec3 up{0, 1, 0};
    const sim::AxisTurn none = sim::turn_toward_about_axis(up, {1, 0, 0}, {0, 0, 1}, 0.0);
    expect_near(none.dir, {1, 0, 0});
    EXPECT_EQ(none.angle, 0.0);
    const sim::AxisTurn behind = sim::turn_toward_about_axis(up, {1, 0, 0}, {-1, 0, 0}, 0.3);
    EXPECT_NEAR(std::fabs(behind.angle), 0.3, 1e-12);
    const sim::AxisTurn reach = sim::turn_toward_about_axis(up, {1, 0, 0}, {0, 0, -1}, 2.0);
    expect_near(reach.dir, {0, 0, -1});
    EXPECT_NEAR(reach.angle, std::numbers::pi / 2.0, 1e-12);
}

TEST(SurfaceFrame, SteeringFan) {
    const dvec3 up{0, 1, 0}, fwd{0, 0, 1};
    const auto fan = sim::steering_fan(up, fwd, 1.0);
    EXPECT_EQ(fan[0].dir, fwd);
    EXPECT_EQ(fan[0].weight, 1.0);
    EXPECT_NEAR(fan[1].weight, std::cos(28.0 * std::numbers::pi / 180.0), 1e-12);
    EXPECT_EQ(fan[5].weight, 0.25);
    EXPECT_EQ(fan[6].weight, 0.25);
    // A non-negative bias tries the clockwise side (seen from above) first: -x here.
    EXPECT_LT(fan[1].dir.x, 0.0);
    EXPECT_GT(sim::steering_fan(up, fwd, -1.0)[1].dir.x, 0.0);
}

}  // namespace
