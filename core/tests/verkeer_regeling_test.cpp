// Signal control plans: conflict-free phases on a generated grid, green
// times, the walk phase, cycle and offset, and the busiest junction.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/tests/support/stadsgen_fixture.h"
#include "core/tests/support/verkeer_fixture.h"
#include "core/verkeer/net.h"
#include "core/verkeer/regeling.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::verkeer;
using stadsgen::RoadClass;

TEST(VerkeerRegeling, GridPhasesAreConflictFree) {
    const auto city = build_traffic_net(mirt::test::grid_roads(10), mirt::test::GRID_PLANET_RADIUS);
    ASSERT_TRUE(city);
    std::size_t plans = 0;
    for (const Kruispunt& k : city->net.junctions) {
        const bool signalled = k.control == SIGNAL_CONTROL && !k.lanes.empty();
        ASSERT_EQ(k.signal_plan.has_value(), signalled);
        if (!signalled) continue;
        ++plans;
        const Regeling& plan = *k.signal_plan;
        std::vector<std::uint8_t> served(k.lanes.size(), 0);
        double cycle = 0.0;
        std::size_t walks = 0;
        for (const Fase& f : plan.phases) {
            cycle += f.green + 4.5;
            if (f.walk) {
                ++walks;
                EXPECT_TRUE(f.lanes.empty());
                EXPECT_EQ(f.green, 9.0);
                continue;
            }
            EXPECT_TRUE(std::is_sorted(f.lanes.begin(), f.lanes.end()));
            for (const std::uint16_t a : f.lanes) {
                served.at(a) = 1;
                for (const std::uint16_t b : f.lanes) {
                    const auto& row = k.conflicts[a];
                    EXPECT_EQ(std::find(row.begin(), row.end(), b), row.end())
                        << "junction " << k.id << ": lanes " << a << " and " << b
                        << " green together";
                }
            }
        }
        EXPECT_TRUE(std::all_of(served.begin(), served.end(), [](std::uint8_t s) { return s; }))
            << "every movement gets green";
        const bool zebra = std::any_of(k.approaches.begin(), k.approaches.end(),
                                       [](const Tak& t) { return t.has_crossing; });
        EXPECT_TRUE(zebra) << "signalised crossings of the grid have zebras";
        EXPECT_EQ(walks, zebra ? 1u : 0u);
        EXPECT_TRUE(plan.phases.back().walk);
        EXPECT_NEAR(plan.cycle, cycle, 1e-9);
        EXPECT_GE(plan.offset, 0.0);
        EXPECT_LT(plan.offset, plan.cycle);
    }
    // Every crossing with an avenue is signalised: 100 less the 3 x 3 of
    // street with street.
    EXPECT_EQ(plans, 91u);
}

// A junction made by hand: approaches (outward direction, class, zebra),
// junction lanes (from, to, turn) and their conflict table.
struct HandJunction {
    std::vector<Rijstrook> lanes;
    Kruispunt k;

    void approach(stadsgen::Vec2 d, RoadClass c, bool zebra = false) {
        Tak t;
        t.direction = d;
        t.road_class = c;
        t.has_crossing = zebra ? 1 : 0;
        k.approaches.push_back(t);
    }
    void lane(std::uint8_t from, std::uint8_t to, std::uint8_t turn) {
        Rijstrook l;
        l.index = static_cast<std::uint32_t>(lanes.size());
        l.kind = JunctionLane{from, to, turn, static_cast<std::uint16_t>(k.lanes.size()), 0};
        k.lanes.push_back(l.index);
        lanes.push_back(l);
        k.conflicts.emplace_back();
    }
    void conflict(std::uint16_t a, std::uint16_t b) {
        k.conflicts[a].push_back(b);
        k.conflicts[b].push_back(a);
    }
    Regeling plan() const { return Regeling::build(k, lanes); }
};

std::vector<double> greens(const Regeling& r) {
    std::vector<double> out;
    for (const Fase& f : r.phases) out.push_back(f.green);
    return out;
}

TEST(VerkeerRegeling, GreenTimes) {
    // Two facing approaches of one class, straight on both ways: one phase, 18 s.
    {
        HandJunction j;
        j.approach({1, 0}, RoadClass::Street);
        j.approach({-1, 0}, RoadClass::Street);
        j.lane(0, 1, TURN_STRAIGHT);
        j.lane(1, 0, TURN_STRAIGHT);
        const Regeling r = j.plan();
        EXPECT_EQ(greens(r), (std::vector<double>{18.0}));
        EXPECT_EQ(r.phases[0].lanes, (std::vector<std::uint16_t>{0, 1}));
        EXPECT_EQ(r.cycle, 22.5);
    }
    // Only turns: every phase 8 s.
    {
        HandJunction j;
        j.approach({1, 0}, RoadClass::Street);
        j.approach({0, 1}, RoadClass::Street);
        j.lane(0, 1, TURN_RIGHT);
        j.lane(1, 0, TURN_LEFT);
        j.conflict(0, 1);
        EXPECT_EQ(greens(j.plan()), (std::vector<double>{8.0, 8.0}));
    }
    // A T whose facing bar is the avenue: its straight phase gets 18 s, the
    // stem's straight-free phase 8 s.
    {
        HandJunction j;
        j.approach({1, 0}, RoadClass::Avenue);
        j.approach({-1, 0}, RoadClass::Avenue);
        j.approach({0, -1}, RoadClass::Street, true);
        j.lane(0, 1, TURN_STRAIGHT);  // 0
        j.lane(0, 2, TURN_LEFT);      // 1
        j.lane(1, 0, TURN_STRAIGHT);  // 2
        j.lane(1, 2, TURN_RIGHT);     // 3
        j.lane(2, 0, TURN_RIGHT);     // 4
        j.lane(2, 1, TURN_LEFT);      // 5
        j.conflict(1, 2);
        j.conflict(1, 3);
        j.conflict(5, 0);
        j.conflict(5, 2);
        j.conflict(4, 2);
        const Regeling r = j.plan();
        ASSERT_GE(r.phases.size(), 2u);
        EXPECT_EQ(r.phases[0].green, 18.0);
        EXPECT_TRUE(r.phases[0].has(0) && r.phases[0].has(2));
        EXPECT_TRUE(r.phases.back().walk);
        for (std::size_t i = 0; i + 1 < r.phases.size(); ++i) {
            const bool straight = r.phases[i].has(0) || r.phases[i].has(2);
            EXPECT_EQ(r.phases[i].green, straight ? 18.0 : 8.0) << "phase " << i;
        }
    }
}

TEST(VerkeerRegeling, PlansWithoutVehiclePhases) {
    HandJunction j;
    j.approach({1, 0}, RoadClass::Street);
    j.approach({-1, 0}, RoadClass::Street);
    Regeling r = j.plan();
    EXPECT_TRUE(r.phases.empty());
    EXPECT_EQ(r.cycle, 1.0);
    EXPECT_LT(r.offset, 1.0);
    // Zebras on both approaches still make one walk phase.
    j.k.approaches[0].has_crossing = 1;
    j.k.approaches[1].has_crossing = 1;
    r = j.plan();
    ASSERT_EQ(r.phases.size(), 1u);
    EXPECT_TRUE(r.phases[0].walk);
    EXPECT_EQ(r.cycle, 13.5);
}

TEST(VerkeerRegeling, ColouringOrderAndTies) {
    // Approaches whose straight movements conflict: both colourings give two
    // stages, so colouring A (main class first) is used, not B (by approach).
    HandJunction j;
    j.approach({1, 0}, RoadClass::Street);
    j.approach({0, 1}, RoadClass::Avenue);
    j.lane(0, 1, TURN_STRAIGHT);
    j.lane(1, 0, TURN_STRAIGHT);
    j.conflict(0, 1);
    const Regeling r = j.plan();
    ASSERT_EQ(r.phases.size(), 2u);
    EXPECT_EQ(r.phases[0].lanes, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(greens(r), (std::vector<double>{18.0, 12.0}));
    // The offset depends on the id alone.
    HandJunction other = j;
    other.k.id = 12345;
    j.k.id = 12345;
    EXPECT_EQ(j.plan().offset, other.plan().offset);
    other.k.id = 12346;
    EXPECT_NE(j.plan().offset, other.plan().offset);
}

TEST(VerkeerRegeling, BusiestJunctionNear) {
    const stadsgen::SurfaceFrame f = stadsgen::SurfaceFrame::make({0, 0, 1}, 6000.0);
    const auto city = build_traffic_net(mirt::test::hash_roads(f), 6000.0);
    ASSERT_TRUE(city);
    const VerkeersNet& net = city->net;
    auto near = [&](stadsgen::Vec2 p) {
        const auto j = busiest_junction_near(net, p);
        return j ? net.junctions[*j].centre : stadsgen::Vec2{1e9, 1e9};
    };
    mirt::test::expect_point(near({25, 28}), {30, 30}, 0.1);
    // A road end is nearer but has a single approach.
    mirt::test::expect_point(near({-79, -30}), {-30, -30}, 0.1);
    // Equal scores: the later junction wins.
    VerkeersNet two;
    two.junctions.resize(3);
    for (Kruispunt& k : two.junctions) k.approaches.resize(3);
    two.junctions[2].approaches.resize(2);
    EXPECT_EQ(busiest_junction_near(two, {0, 0}), 1u);
    EXPECT_FALSE(busiest_junction_near(VerkeersNet{}, {0, 0}));
}

}  // namespace
