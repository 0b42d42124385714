// Spacewalk routes through the airlock and around the hull, and the repair
// of workers read from a save.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <glm/vec3.hpp>

#include "core/haven/eva.h"

namespace mirt::core::haven {
namespace {

using glm::dvec3;

void expect_near(const dvec3& a, const dvec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST(HavenEva, HullDetourGoesAroundTheCircle) {
    // Straight through the hull: seven points of the circle, then the end.
    const std::vector<dvec3> route = hull_detour_route({0, 0, 100}, {0, 0, -100});
    ASSERT_EQ(route.size(), 8u);
    for (int i = 0; i <= 6; ++i) {
        const double b = -30.0 * i * std::acos(-1.0) / 180.0;
        expect_near(route[static_cast<std::size_t>(i)], {74.0 * std::sin(b), 0.0, 74.0 * std::cos(b)});
    }
    expect_near(route.back(), {0, 0, -100});
    // A leg that misses the hull is just its end.
    EXPECT_EQ(hull_detour_route({100, 0, 0}, {100, 0, 10}), std::vector<dvec3>{dvec3(100, 0, 10)});
    // From the axis inside the hull: out along the destination's bearing.
    const std::vector<dvec3> out = hull_detour_route({0, 0, 0}, {0, 0, 100});
    expect_near(out.front(), {0, 0, 74});
}

TEST(HavenEva, AirlockRoutes) {
    const std::vector<Waypoint> exit = airlock_exit_path({0, 0, 8.9});
    ASSERT_EQ(exit.size(), 4u);
    EXPECT_EQ(exit[0].p, dvec3(0, 0, 12.4));
    EXPECT_FALSE(exit.back().walked);

    const struct {
        dvec3 from;
        std::size_t count;
        dvec3 first;
        bool first_walked;
    } cases[] = {
        {{0, 0, 10}, 2, {0, 0, 8.9}, true},       // in the tube, inner part
        {{0, 0, 15}, 3, {0, 0, 12.4}, true},      // in the tube, outer part
        {{0, 8, 60}, 5, {0, 8, 18}, false},       // on the lane
        {{30, 8, 60}, 6, {0, 8, 74}, false},      // off the lane: to its end first
        {{0, 8, -100}, 13, {0, 8, -74}, false},  // behind the station: half around the circle
    };
    for (const auto& c : cases) {
        const std::vector<Waypoint> r = airlock_return_path(c.from);
        ASSERT_EQ(r.size(), c.count) << c.from.z;
        EXPECT_NEAR(r[0].p.x, c.first.x, 1e-3);
        EXPECT_NEAR(r[0].p.z, c.first.z, 1e-3);
        EXPECT_EQ(r[0].walked, c.first_walked);
        expect_near(r.back().p, AIRLOCK_SPOT);
        EXPECT_TRUE(r.back().walked);
    }
}

TEST(HavenEva, AfterLoadRepairsWorkers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    HavenEva eva;
    Eva out;
    out.fase = EvaFase::Uitgaan;
    out.pos = {0, 0, 12.3};  // nearest the second exit waypoint
    out.vel = {nan, 0, 0};
    Eva broken;
    broken.pos = {0, nan, 0};
    Eva back;
    back.fase = EvaFase::Terug;
    back.pos = {0, 8, 60};
    Eva welding;
    welding.fase = EvaFase::Lassen;
    welding.route = {{dvec3(1.0), false}};
    eva.buiten = {out, broken, back, welding};

    eva.after_load();
    ASSERT_EQ(eva.buiten.size(), 3u);
    EXPECT_EQ(eva.buiten[0].vel, dvec3(0.0));
    ASSERT_EQ(eva.buiten[0].route.size(), 4u);
    EXPECT_EQ(eva.buiten[0].route[0].p, dvec3(0, 0, 12.4));
    EXPECT_EQ(eva.buiten[1].route.size(), 5u);
    EXPECT_TRUE(eva.buiten[2].route.empty());
    EXPECT_EQ(eva.planKlok, 3.0);
}

}  // namespace
}  // namespace mirt::core::haven
