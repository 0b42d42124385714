// The obstacle map: circles and buildings, blocked-point queries, the actor
// movers, the cell placement check and its refusal texts.
#include "core/sim/obstacles/obstacles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/base/vec.h"
#include "core/planet/planet_ground.h"
#include "core/sim/obstacles/cell_check.h"
#include "core/sim/road_network/road_network.h"

namespace {

using glm::dvec3;
namespace vec = mirt::core::vec;
namespace sim = mirt::core::sim;

constexpr double R = 1000.0;
const dvec3 CENTRE = vec::normalise(dvec3{0.3, 0.4, 0.8});

// The direction x metres east and z metres north of CENTRE (tangent plane).
dvec3 at(double x, double z) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(CENTRE);
    return vec::normalise(CENTRE + (x / R) * e1 + (z / R) * e2);
}

double metres(const dvec3& a, const dvec3& b) { return vec::angle_between(a, b) * R; }

// A building whose model frame is east, up, north at `centre` on the ground
// (radius R): n x n columns of 1 m centred on it, each with `spans`.
sim::BuildingObstacle building(const dvec3& centre, std::uint64_t n, std::vector<sim::ColumnSpan> spans) {
    auto shape = std::make_shared<sim::BuildingShape>();
    shape->cols = n;
    shape->rows = n;
    shape->origin = {-static_cast<float>(n) / 2.0f, -static_cast<float>(n) / 2.0f};
    shape->cell_size = {1.0f, 1.0f};
    shape->span_offsets.push_back(0);
    for (std::uint64_t c = 0; c < n * n; ++c) {
        for (const auto& sp : spans) {
            shape->spans.push_back(sp);
            shape->surfaces.push_back({sp.hi, 0.0f, 0.0f});
        }
        shape->heights.push_back(spans.empty() ? 0.0f : spans.back().hi);
        shape->span_offsets.push_back(static_cast<std::uint32_t>(shape->spans.size()));
    }
    const auto [e1, e2] = vec::dvec3_tangent_basis(centre);
    sim::BuildingObstacle b;
    b.shape = shape;
    b.origin = centre * R;
    b.axes = {e1, centre, e2};
    b.radius = R;
    return b;
}

// [SECTION] Three circles and one building

struct Scene {
    sim::Obstacles map{R};
    Scene() {
        map.add_circle(at(-10, 0), 1.0);
        map.add_circle(at(10, 0), 1.0);
        map.add_circle(at(0, -12), 2.0);
        map.structures.push_back(building(at(0, 10), 4, {{sim::GROUNDED_LO, 3.0f}}));
        map.rebuild_index();
    }
};

TEST(Obstacles, BlockedAndBuildingAtInsideAndOutside) {
    const Scene s;
    struct Case {
        double x, z;
        bool blocked;  // clearance 0
        bool in_building;
    };
    const Case cases[] = {
        {-10, 0, true, false},  {10.9, 0, true, false}, {11.1, 0, false, false}, {0, -10.5, true, false},
        {0, 0, false, false},   {0, 10, true, true},     {1.9, 11.9, true, true}, {2.1, 10, false, false},
        {0, 7.9, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        EXPECT_EQ(s.map.is_blocked(at(c.x, c.z), 0.0), c.blocked);
        const sim::BuildingHit hit = s.map.building_at(at(c.x, c.z));
        EXPECT_EQ(hit.found, c.in_building);
        if (hit.found) {
            EXPECT_EQ(hit.index, 0u);
        }
    }
    // Clearance widens the building too.
    EXPECT_TRUE(s.map.is_blocked(at(2.1, 10), 0.2));
    EXPECT_FALSE(s.map.is_blocked_except(at(0, 10), 0.2, true, 0));
}

TEST(Obstacles, ActorSlidesAlongACircleAndIsPushedOutOfABuilding) {
    const Scene s;
    // Proposed 0.5 m into the circle at (10, 0): back on the widened rim, on
    // the great circle through the centre and the target.
    const dvec3 target = at(10, 0.5);
    const dvec3 moved = s.map.move_actor(target, 0.3, target * R, true);
    EXPECT_NEAR(metres(moved, at(10, 0)), 1.3, 1e-9);
    EXPECT_NEAR(vec::dot(moved, vec::normalise(vec::cross(at(10, 0), target))), 0.0, 1e-12);
    // Walking east into the circle's side: each proposal glides round it.
    dvec3 pos = at(8.0, 0.6);
    for (int i = 0; i < 60; ++i) {
        const auto [e1, e2] = vec::dvec3_tangent_basis(pos);
        pos = s.map.move_actor(vec::normalise(pos + (0.1 / R) * e1), 0.3, pos * R, true);
        EXPECT_GE(metres(pos, at(10, 0)), 1.3 - 1e-9);
    }
    const auto [east, north] = vec::dvec3_tangent_basis(CENTRE);
    EXPECT_GT(vec::dot(pos - CENTRE, east) * R, 10.5);  // got round the circle
    // Proposed inside the building: pushed out to the clearance.
    const dvec3 in = at(1.5, 10);
    const dvec3 out = s.map.move_actor(in, 0.4, in * R, true);
    EXPECT_FALSE(s.map.building_at(out).found);
    EXPECT_FALSE(s.map.is_blocked(out, 0.39));
    EXPECT_TRUE(s.map.is_blocked(out, 0.41));
}

TEST(Obstacles, FloorsLiftWalkersAndCeilingsBumpThem) {
    sim::Obstacles map(R);
    // A platform 0.3 m high to the east; a ceiling 1.75 m up (no floor) at the centre.
    map.structures.push_back(building(at(20, 0), 4, {{sim::GROUNDED_LO, 0.3f}}));
    map.structures.push_back(building(at(0, 0), 4, {{1.75f, 2.0f}}));
    map.rebuild_index();
    const auto surface = [](const dvec3& d, double h) { return d * (R + h); };
    const auto same = [](const dvec3& d, double) { return d; };

    const sim::WalkResult onto = map.walk_path(at(17, 0), 0.0, at(20, 0), 0.0, 0.4, surface, 1.2, same);
    EXPECT_TRUE(onto.on_surface);
    EXPECT_FALSE(onto.bumped);
    EXPECT_NEAR(onto.height, 0.3, 0.01);  // the ground curves away under the platform's edge

    // Rising 0.25 m in one sub-step under a ceiling then 1.5 m above the feet.
    const sim::WalkResult under = map.walk_path(at(0, 0), 0.0, at(0, 0), 0.25, 0.4, surface, 1.2, same);
    EXPECT_TRUE(under.bumped);
    EXPECT_NEAR(under.height, 0.25 - 0.36, 1e-6);
    const auto head = map.headroom(surface(at(0, 0), 0.25));
    ASSERT_TRUE(head.found);
    EXPECT_NEAR(head.value, 1.5, 1e-6);
}

// [SECTION] Map

TEST(Obstacles, CircleClearance) {
    sim::Obstacles map(R);
    map.add_circle(at(0, 0), 1.0);
    struct Case {
        double clearance;
        bool blocked;
    };
    for (const Case c : {Case{0.3, true}, Case{0.2, false}}) {
        EXPECT_EQ(map.is_blocked(at(1.25, 0), c.clearance), c.blocked) << c.clearance;
    }
    // A wide circle whose centre lies two or more cells away is never found.
    sim::Obstacles far(R);
    far.add_circle(at(20, 0), 50.0);
    EXPECT_FALSE(far.is_blocked(at(0, 0), 0.0));
    EXPECT_TRUE(far.is_blocked(at(15, 0), 0.0));
}

TEST(Obstacles, RemovalTakesTheNearestAndMovesTheLastIntoItsSlot) {
    sim::Obstacles map(R);
    map.add_circle(at(0, 0), 1.0);
    map.add_circle(at(0, 0), 2.0);  // same distance as the first
    map.add_circle(at(0, 0.001), 3.0);
    ASSERT_EQ(map.circle_count, 3u);
    EXPECT_FALSE(map.remove_circles_near(at(5, 0), 4.0));
    EXPECT_EQ(map.circle_count, 3u);
    EXPECT_TRUE(map.remove_circles_near(at(0, 0), 0.5));
    EXPECT_EQ(map.circle_count, 2u);
    const auto& cell = map.circle_cells.at(sim::obstacle_cell_key(at(0, 0), R, sim::CIRCLE_CELL));
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_EQ(cell[0].radius, 3.0);  // the former last circle
    EXPECT_EQ(cell[1].radius, 2.0);
}

TEST(Obstacles, BuildingIndexIsASnapshotWithReachFromTheFootprint) {
    sim::Obstacles map(R);
    struct Case {
        double scale;  // of a 1 x 1 m grid along x, flat along z: half diagonal scale / 2
        std::size_t cells;
    };
    for (const Case c : {Case{6.0, 27}, Case{6.02, 125}}) {
        sim::BuildingObstacle b = building(at(0, 0), 1, {{sim::GROUNDED_LO, 3.0f}});
        b.scale = {c.scale, 1.0, 0.0};
        map.structures = {b};
        map.rebuild_index();
        EXPECT_EQ(map.building_cells.size(), c.cells) << c.scale;
    }
    map.structures = {building(at(0, 0), 4, {{sim::GROUNDED_LO, 3.0f}})};
    map.rebuild_index();
    map.structures.clear();
    EXPECT_TRUE(map.building_at(at(0, 0)).found);
    map.rebuild_index();
    EXPECT_FALSE(map.building_at(at(0, 0)).found);
}

TEST(Obstacles, SurfacesTakeTheHighestCeilingsTheLowestAndFormationsTheirOwnPart) {
    sim::Obstacles map(R);
    map.structures = {building(at(0, 0), 4, {{sim::GROUNDED_LO, 0.2f}, {2.5f, 2.6f}}),
                      building(at(0, 0), 4, {{sim::GROUNDED_LO, 0.4f}, {3.0f, 3.1f}})};
    map.rebuild_index();
    const dvec3 feet = at(0, 0) * R;
    EXPECT_NEAR(map.walk_surface_height(feet, 0.4).value, 0.4, 1e-6);
    EXPECT_NEAR(map.headroom(feet).value, 2.5, 1e-6);
    EXPECT_TRUE(map.ball_touches_building(feet + at(0, 0) * 0.3, 0.5));
    EXPECT_FALSE(map.ball_touches_building(feet + at(0, 0) * 1.0, 0.5));  // between floor and ceiling
    EXPECT_FALSE(map.ball_touches_formation(feet + at(0, 0) * 0.3, 0.5));
    map.formations = {building(at(20, 0), 2, {{sim::GROUNDED_LO, 3.0f}})};
    map.rebuild_index();
    EXPECT_FALSE(map.ball_touches_formation(feet + at(0, 0) * 0.3, 0.5));
    EXPECT_TRUE(map.ball_touches_formation(at(20, 0) * (R + 1.0), 0.5));
    EXPECT_TRUE(map.overlaps(at(20, 0) * R, 0.1));
    EXPECT_FALSE(map.overlaps(at(30, 0) * R, 0.1));
}

// [SECTION] Movers

TEST(ObstacleMovers, TargetOnACentreLeavesTowardTheAuxiliaryAxis) {
    sim::Obstacles map(R);
    map.add_circle({1.0, 0.0, 0.0}, 1.0);
    const dvec3 d = map.move_point({1.0, 0.0, 0.0}, 0.3);
    const double a = 1.3 / R;
    EXPECT_NEAR(d.x, std::cos(a), 1e-14);
    EXPECT_NEAR(d.y, 0.0, 1e-14);
    EXPECT_NEAR(d.z, -std::sin(a), 1e-14);
}

TEST(ObstacleMovers, CircleFiltersOfActorsAndPoints) {
    sim::Obstacles map(R);
    map.add_circle_with_top(at(0, 0), 1.0, R + 1.0);  // a rock 1 m high
    map.add_circle(at(10, 0), 1.0);                    // a tree
    const dvec3 rock = at(0.5, 0), tree = at(10.5, 0);
    struct Case {
        dvec3 target;
        double actor_height;
        bool block_untopped;
        bool moved;
    };
    const Case cases[] = {
        {rock, 3.0, true, false},  // 2 m above the top: walks over it
        {rock, 0.5, true, true},
        {tree, 0.0, false, false},
        {tree, 0.0, true, true},
    };
    for (const Case& c : cases) {
        const dvec3 d = map.move_actor(c.target, 0.3, c.target * (R + c.actor_height), c.block_untopped);
        EXPECT_EQ(metres(d, c.target) > 0.1, c.moved) << c.actor_height << " " << c.block_untopped;
    }
    EXPECT_GT(metres(map.move_point(tree, 0.3), tree), 0.1);
    // An empty map hands the target back as it is, not normalised.
    const sim::Obstacles empty(R);
    const dvec3 long_target = rock * 2.0;
    EXPECT_EQ(empty.move_actor(long_target, 0.3, rock * R, true), long_target);
}

TEST(ObstacleMovers, WalkPathSubSteps) {
    sim::Obstacles map(R);
    const auto surface = [](const dvec3& d, double h) { return d * (R + h); };
    struct Case {
        double dist, rise, clearance;
        int steps;
    };
    const Case cases[] = {{10, 0, 0.4, 50}, {1, 2, 0.4, 8}, {25, 0, 0.04, 400}, {30, 5, 0.4, 1}};
    for (const Case& c : cases) {
        int calls = 0;
        const auto count = [&](const dvec3& d, double) {
            ++calls;
            return d;
        };
        const sim::WalkResult r =
            map.walk_path(at(0, 0), 1.0, at(c.dist, 0), 1.0 + c.rise, c.clearance, surface, 1.2, count);
        EXPECT_EQ(calls, c.steps) << c.dist;
        // Renormalising after every chord step leaves a long walk a little short.
        EXPECT_NEAR(metres(r.dir, at(c.dist, 0)), 0.0, 0.01);
        EXPECT_NEAR(r.height, 1.0 + c.rise, 1e-9);
    }
}

TEST(ObstacleMovers, FreeHeadingTurnsAwayFromABlockedLookAhead) {
    const dvec3 pos = at(0, 0);
    const auto [east, north] = vec::dvec3_tangent_basis(pos);
    sim::Obstacles map(R);
    map.add_circle(at(5, 0), 1.0);
    // Look-ahead free: unchanged, even though the heading east is blocked.
    EXPECT_NEAR(vec::length(map.free_heading(pos, north, 0.3, 5.0) - north), 0.0, 1e-15);
    // East blocked: the first free turn of 0.3 rad steps.
    const dvec3 turned = map.free_heading(pos, east, 0.3, 5.0);
    EXPECT_FALSE(map.is_blocked(vec::normalise(pos * std::cos(5.0 / R) + turned * std::sin(5.0 / R)), 0.3));
    EXPECT_NEAR(std::acos(vec::dot(turned, east)), 0.3, 1e-9);
    // Everything blocked: the given heading, normalised.
    sim::Obstacles walled(R);
    walled.add_circle(pos, 10.0);
    const dvec3 given = east * 3.0;
    const dvec3 kept = walled.free_heading(pos, given, 0.3, 5.0);
    EXPECT_NEAR(vec::length(kept - east), 0.0, 1e-12);
}

// [SECTION] Placement check

TEST(CellCheck, RefusalTexts) {
    using B = sim::CellBlocker;
    struct Case {
        sim::CellBlocker blocker;
        std::string text;
    };
    const Case cases[] = {
        {B::named("Old Well"), "Collides with Old Well \u2014 pick an open spot."},
        {B::taken(), "There's a road here \u2014 build next to it."},
        {B::zoned(sim::ZoneKind::Field), "This land is zoned (field) \u2014 clear the zone first or pick an open spot."},
        {B::zoned(sim::ZoneKind::Pasture),
         "This land is zoned (pasture) \u2014 clear the zone first or pick an open spot."},
        {B::water(), "That's water. Build on dry land."},
    };
    for (const Case& c : cases) EXPECT_EQ(sim::placement_refusal_text(c.blocker), c.text);
}

TEST(CellCheck, FirstObstacleInOrder) {
    using B = sim::CellBlocker;
    mirt::core::PlanetGround ground;
    ground.radius = R;
    sim::PlanetRodaSettings settings;
    settings.radius = R;
    settings.grid_cell = 9.0;
    sim::PlanetRodaRoad road;
    for (const dvec3& p : {at(-50, 0), at(50, 0)}) road.points.push_back({p.x, p.y, p.z});
    road.kind = "straat";
    auto net = std::make_shared<const sim::RoadNetwork>(sim::RoadNetwork::build(ground, std::vector{road}, settings));

    sim::RodaCellIndex index;
    index.radius = R;
    index.named = {{"Old Well", at(0, 30), 1.0}, {"Mast", at(0, 30.5), 1.0}};
    index.road_cells = {"1:2:3"};
    index.zone_kinds = {{"1:2:3", sim::ZoneKind::Field}, {"1:2:4", sim::ZoneKind::Industrial}};
    struct Case {
        const char* key;
        dvec3 dir;
        double margin;
        bool with_roads;
        sim::CellBlocker expected;
    };
    const Case cases[] = {
        {"1:2:3", at(0, 60), 3.0, true, B::taken()},
        {"1:2:4", at(0, 9), 3.0, true, B::zoned(sim::ZoneKind::Industrial)},
        {"0:0:0", at(0, 9), 3.0, true, B::taken()},  // the road is within 3 m
        {"0:0:0", at(0, 9), 3.0, false, B{}},
        {"0:0:0", at(0, 33), 2.3, true, B::named("Old Well")},
        {"0:0:0", at(0, 33), 1.4, true, B::named("Mast")},
        {"0:0:0", at(0, 34), 1.4, true, B{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        index.road_network = c.with_roads ? net : nullptr;
        EXPECT_EQ(sim::cell_blocker(index, c.dir, c.margin, c.key), c.expected);
    }
}

}  // namespace
