// Arcline detours: the great-circle fallback, courses round buildings and
// through walls, and the projection limit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/vec3.hpp>

#include "core/arcline/omweg.h"
#include "core/arcline/pad.h"
#include "core/base/vec.h"
#include "core/stadsgen/geo.h"
#include "core/tests/support/arcline_fixture.h"

namespace {

using namespace mirt::core::arcline;
using glm::dvec3;
namespace vec = mirt::core::vec;

constexpr double R = 6000.0;

dvec3 dir_at(double x, double z) { return mirt::test::walked_dir(x, z, R); }

double metres(const dvec3& a, const dvec3& b) { return vec::angle_between(a, b) * R; }

TEST(ArclineDetour, ShortOrFarStretchesFollowTheGreatCircle) {
    EXPECT_TRUE(detour_path(dir_at(-5, 0), dir_at(5, 0), {}, R, 22.0).empty());
    EXPECT_EQ(great_circle_points(dir_at(0, 0), dir_at(0, 0), R, 22.0).size(), 0u);
    // Ends more than 85 degrees from their midpoint: no plane, the great
    // circle itself.
    const dvec3 a{1.0, 0.0, 0.0};
    const dvec3 b = vec::normalise(dvec3(-1.0, 0.05, 0.0));
    const std::vector<dvec3> far = detour_path(a, b, {}, R, 22.0);
    const std::vector<dvec3> arc = great_circle_points(a, b, R, 22.0);
    ASSERT_EQ(far.size(), arc.size());
    for (std::size_t i = 0; i < far.size(); ++i) EXPECT_LT(vec::length(far[i] - arc[i]) * R, 1e-6);
    EXPECT_EQ(far.size(), static_cast<std::size_t>(std::ceil(R * vec::angle_between(a, b) / 22.0)) - 1);
}

TEST(ArclineDetour, OpenGroundStaysOnTheGreatCircleEvenlySpaced) {
    const dvec3 a = dir_at(-100, 20);
    const dvec3 b = dir_at(100, -20);
    const std::vector<dvec3> pts = detour_path(a, b, {}, R, 22.0);
    const double length = metres(a, b);
    ASSERT_EQ(pts.size(), static_cast<std::size_t>(std::ceil(length / 22.0)) - 1);
    dvec3 last = a;
    for (const dvec3& p : pts) {
        EXPECT_NEAR(vec::length(p), 1.0, 1e-12);
        EXPECT_LT(arc_distance(p, a, b, R), 1e-6);
        EXPECT_NEAR(metres(last, p), length / (pts.size() + 1), 0.01);
        last = p;
    }
}

TEST(ArclineDetour, BendsRoundALowBuildingInTheMiddle) {
    const dvec3 a = dir_at(-100, 0);
    const dvec3 b = dir_at(100, 0);
    const std::vector<RouteBuilding> one{{"mid", dir_at(0, 0), 30.0, 10.0}};
    const std::vector<dvec3> pts = detour_path(a, b, one, R, 22.0);
    ASSERT_FALSE(pts.empty());
    double off = 0.0;
    for (const dvec3& p : pts) {
        off = std::max(off, arc_distance(p, a, b, R));
        EXPECT_GE(metres(p, one[0].dir), one[0].radius + 4.0 - 1e-6);
    }
    EXPECT_GT(off, 10.0);
    // A tall one is avoided all the more; a taller-than-grid wall is not.
    const std::vector<RouteBuilding> wall{{"muur", dir_at(0, 0), 80.0, 200.0}};
    const std::vector<dvec3> through = detour_path(a, b, wall, R, 22.0);
    ASSERT_EQ(through.size(), 9u);
    double along = -1e9;
    for (const dvec3& p : through) {
        EXPECT_LT(arc_distance(p, a, b, R), 1e-6);  // straight on: nothing to gain
        EXPECT_GT(p.x, along);
        along = p.x;
    }
}

TEST(ArclineDetour, ProjectedObstaclesWithinTheFrame) {
    const auto frame = mirt::core::stadsgen::SurfaceFrame::make({0.0, 1.0, 0.0}, R);
    const std::vector<RouteBuilding> list{
        {"near", dir_at(30, 0), 12.0, 5.0}, {"behind", {0.0, -1.0, 0.0}, 50.0, 5.0}, {"side", dir_at(0, -40), 20.0, 2.0}};
    const std::vector<ProjectedObstacle> seen = project_obstacles(list, frame);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(std::hypot(seen[0].position.x, seen[0].position.y), 30.0, 0.01);
    EXPECT_EQ(seen[0].radius, 9.0);
    EXPECT_EQ(seen[1].height, 20.0);
}

}  // namespace
