// The Haven's routes, work posts, solid zones, camera clipping and hull contact.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/haven/romp.h"

namespace mirt::core::haven {
namespace {

using K = station::ModuleKind;

double angle_of(const Vec3& p) {
    const double a = std::atan2(p[0], p[2]) * 180.0 / std::numbers::pi;
    return a < 0.0 ? a + 360.0 : a;
}
double radius_of(const Vec3& p) { return std::hypot(p[0], p[2]); }

Vec3 at(double angle, double r, double y) {
    const double a = angle * std::numbers::pi / 180.0;
    return {r * std::sin(a), y, r * std::cos(a)};
}

void expect_near(const Vec3& a, const Vec3& b, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << what << " [" << i << "]";
}

TEST(HavenRoute, OuterDeckArcTakesTheShortWayInSmallSteps) {
    const Vec3 start = at(350.0, 20.0, 0.0);
    const Vec3 target = at(10.0, 20.0, 0.0);
    const Route r = plan_haven_route(start, target, 0.35);
    ASSERT_GE(r.size(), 3u);
    expect_near(r.back().point, target, "ends at the target");
    double last = -1.0;
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
        ASSERT_EQ(r[i].kind, RouteStep::Kind::Walk);
        EXPECT_NEAR(radius_of(r[i].point), 15.35, 1e-9);
        EXPECT_EQ(r[i].point[1], 0.0);
        const double a = std::fmod(angle_of(r[i].point) + 180.0, 360.0);  // 350..10 as 170..190
        EXPECT_GE(a, 169.999);
        EXPECT_LE(a, 190.001);
        if (last >= 0.0) {
            EXPECT_LE(a - last, 15.0 + 1e-9);
        }
        last = a;
    }
    // Less than 3 m apart outside: just the target.
    const Vec3 near_target = {start[0] + 2.0, 0.0, start[2]};
    EXPECT_EQ(plan_haven_route(start, near_target, 0.0), (Route{RouteStep::walk(near_target)}));
}

TEST(HavenRoute, CommandDeckToTheOuterDeckRidesTheLiftAndLeavesByTheNearerDoor) {
    const Vec3 start = at(90.0, 4.6, 12.0);
    const Vec3 target = at(170.0, 20.0, 0.0);
    const Route r = plan_haven_route(start, target, 0.0);
    std::size_t lift = r.size();
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i].kind == RouteStep::Kind::Lift) lift = i;
    }
    ASSERT_LT(lift, r.size());
    EXPECT_EQ(r[lift].deck, 1u);
    expect_near(r[lift - 1].point, {0.0, 12.0, 2.2}, "lift stop on the command deck");
    for (std::size_t i = 0; i < lift; ++i) EXPECT_EQ(r[i].point[1], 12.0);
    expect_near(r[lift + 1].point, {0.0, 0.0, 2.2}, "lift stop in the mess");
    // The door at 180 degrees: inner point, then outer point, then the ring.
    std::size_t inner = r.size();
    for (std::size_t i = lift + 1; i < r.size(); ++i) {
        if (std::abs(radius_of(r[i].point) - 8.9) < 1e-9) inner = i;
    }
    ASSERT_LT(inner + 1, r.size());
    EXPECT_NEAR(angle_of(r[inner].point), 180.0, 1e-9);
    expect_near(r[inner + 1].point, at(180.0, 12.3, 0.0), "door's outer point");
    expect_near(r.back().point, target, "target");

    // Inside on one deck, 1.2 m apart: the target at the floor height.
    const Route same = plan_haven_route({3.0, 6.3, 0.0}, {3.0, 6.3, 1.2}, 0.0);
    EXPECT_EQ(same, (Route{RouteStep::walk({3.0, 6.0, 1.2})}));
}

TEST(HavenRoute, WalkPointsMergeButNeverAfterALift) {
    Route r;
    push_walk(r, {1.0, 0.0, 1.0});
    push_walk(r, {1.2, 0.3, 1.0});
    EXPECT_EQ(r, (Route{RouteStep::walk({1.2, 0.3, 1.0})}));
    r.push_back(RouteStep::lift(2));
    push_walk(r, {1.2, 0.3, 1.0});
    EXPECT_EQ(r.size(), 3u);
}

TEST(HavenPosts, WorkPostsByKind) {
    const struct {
        Baan job;
        double angle, radius, y;
        Vec3 facing;
    } cases[] = {
        {{K::Watchpost, 5, 1}, 34.0, 5.8, 12.0, {0.0, 0.0, 1.0}},
        {{K::Core, 0, 1}, 110.0, 5.3, -6.0, {-std::sin(110.0 * std::numbers::pi / 180.0), 0.0, -std::cos(110.0 * std::numbers::pi / 180.0)}},
        {{K::Smelter, 3, 1}, 3.0 * 0.5 + 112.5, 34.2, 0.0, at(114.0, 1.0, 0.0)},
        {{K::SentryTurret, 200, 0}, 1.5 + 330.0, 34.2, 0.0, at(331.5, 1.0, 0.0)},  // slot clamped to 14
    };
    for (const auto& c : cases) {
        const Pose p = work_post_pose(c.job);
        expect_near(p.position, at(c.angle, c.radius, c.y), "post");
        expect_near(p.facing, c.facing, "facing");
    }
}

bool blocked(const std::vector<SolidZone>& zones, const Vec3& p) {
    for (const SolidZone& z : zones) {
        if (z.contains(p[0], p[1], p[2])) return true;
    }
    return false;
}

TEST(HavenZones, WalkersCollideWithTheSolidZones) {
    HavenInterior open;
    open.door_open = {1.0, 1.0};
    open.lift_floor = 0.0;
    HavenInterior closed = open;
    closed.door_open = {0.84, 0.85};
    HavenInterior busy = open;
    busy.pads[0] = {true, 0.0, 27.0};
    busy.craft[1] = {true, 20.0, 0.0, 90.0, 10.0};
    const auto zones_open = haven_zudadi(open);
    EXPECT_EQ(zones_open.size(), 53u);
    EXPECT_EQ(haven_zudadi(closed).size(), 54u);  // one leaf: the door at 0.85 stands open
    const struct {
        const char* what;
        const HavenInterior* interior;
        Vec3 p;
        bool solid;
    } cases[] = {
        {"mess table", &open, {3.9, 0.5, 3.9}, true},
        {"beside the mess table", &open, {3.9, 0.5, 2.5}, false},
        {"open door gap in the core wall", &open, {0.0, 1.0, 9.8}, false},
        {"core wall beside the door", &open, at(30.0, 9.8, 1.0), true},
        {"closed leaf of the 0 degree door", &closed, {0.0, 1.0, 10.85}, true},
        {"open leaf of the 180 degree door", &closed, {0.0, 1.0, -10.85}, false},
        {"door jamb", &open, {2.0, 1.0, 10.675}, true},
        {"outer deck slab", &open, {20.0, -1.0, 0.0}, true},
        {"standing on the outer deck", &open, {20.0, 0.5, 0.0}, false},
        {"railing", &open, {0.0, 0.5, 35.9}, true},
        {"railing gap at 90 degrees", &open, {35.9, 0.5, 0.0}, false},
        {"sleeping pod", &open, at(15.0, 8.2, 6.5), true},
        {"command console", &open, {0.0, 12.5, 7.0}, true},
        {"landing pad", &busy, {0.0, 0.2, 27.0}, true},
        {"parked craft turned 90 degrees", &busy, {23.0, 1.0, 0.0}, true},
        {"beside the parked craft", &busy, {20.0, 1.0, 3.0}, false},
        {"lift door open on the mess", &open, {0.0, 1.0, 1.65}, false},
        {"lift door shut on the quarters", &open, {0.0, 7.0, 1.65}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(blocked(haven_zudadi(*c.interior), c.p), c.solid) << c.what;

    HavenInterior quarters = open;
    quarters.lift_floor = 6.01;
    EXPECT_FALSE(blocked(haven_zudadi(quarters), {0.0, 7.0, 1.65}));
    quarters.lift_moving = true;
    EXPECT_TRUE(blocked(haven_zudadi(quarters), {0.0, 7.0, 1.65}));
}

TEST(HavenZones, CameraClipAndHullContact) {
    SolidZone wall;
    wall.kind = SolidZone::Kind::Disc;
    wall.radius = 0.5;
    wall.x = 10.5;
    wall.bottom = -5.0;
    wall.top = 5.0;
    // The wall starts 0.5 m ahead: clipped to 0.3 m, never behind the start.
    expect_near(clip_segment_to_zudadi({wall}, {0.0, 0.0, 0.0}, {20.0, 0.0, 0.0}), {9.65, 0.0, 0.0}, "far");
    expect_near(clip_segment_to_zudadi({wall}, {9.5, 0.0, 0.0}, {13.5, 0.0, 0.0}), {9.8, 0.0, 0.0}, "near");
    expect_near(clip_segment_to_zudadi({}, {0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}), {1.0, 2.0, 3.0}, "no zones");

    EXPECT_FALSE(hull_contact({0.0, 40.0, 0.0}));
    const auto tower = hull_contact({5.0, 20.0, 0.0});
    ASSERT_TRUE(tower);
    expect_near(tower->point, {7.9, 20.0, 0.0}, "tower");
    expect_near(tower->normal, {1.0, 0.0, 0.0}, "tower normal");
    const auto deck = hull_contact({30.0, -0.5, 0.0});
    ASSERT_TRUE(deck);
    expect_near(deck->point, {30.0, 0.6, 0.0}, "on the deck");
    const auto axis = hull_contact({0.0, 5.0, 0.0});
    ASSERT_TRUE(axis);
    expect_near(axis->point, {0.0, 5.0, 10.6}, "on the axis");
}

}  // namespace
}  // namespace mirt::core::haven
