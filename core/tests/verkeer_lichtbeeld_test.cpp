// Signal controller and light aspects: actuated switching, the walk phase,
// emergency pre-emption, and the fixed-time schedule with pre-emption.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/tests/support/verkeer_fixture.h"
#include "core/verkeer/lichtbeeld.h"
#include "core/verkeer/net.h"
#include "core/verkeer/regeling.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::verkeer;

constexpr double INF = std::numeric_limits<double>::infinity();

// Lane 0 in phase 0 (18 s), lane 1 in phase 1 (12 s), then the walk phase.
Regeling plan_with_walk() {
    Regeling r;
    r.phases = {{{0}, 18.0, false}, {{1}, 12.0, false}, {{}, 9.0, true}};
    r.cycle = 22.5 + 16.5 + 13.5;
    r.offset = 0.0;
    return r;
}

Regelaar at_phase(const Regeling& plan, std::size_t current, double green_start = 0.0) {
    Regelaar c;
    c.current = current;
    c.green_start = green_start;
    c.waiting_since.assign(plan.phases.size(), INF);
    return c;
}

// Steps the controller every 0.5 s from `from` up to `to` (inclusive) and
// returns the time the first change began, or NaN.
double first_change(Regelaar& c, const Regeling& plan, double from, double to,
                    const SignalDemand& demand, const Ingreep& pre = {}) {
    for (double t = from; t <= to; t += 0.5) {
        c.step(plan.phases, t, demand, pre);
        if (c.switching) return t;
    }
    return std::nan("");
}

TEST(VerkeerLichtbeeld, ActuatedSwitching) {
    const Regeling plan = plan_with_walk();
    const struct Case {
        const char* what;
        SignalDemand demand;
        double change_at;
    } cases[] = {
        // Its own vehicles keep phase 0 until phase 1 has waited 20 s.
        {"in use", {{false, true}, {true}}, 20.5},
        // Without vehicles still arriving it yields after the 5 s minimum.
        {"not in use", {{false, true}, {false}}, 5.0},
        {"no in-use entry", {{false, true}, {}}, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Regelaar r = at_phase(plan, 0);
        EXPECT_EQ(first_change(r, plan, 0.5, 60.0, c.demand), c.change_at);
        EXPECT_EQ(r.next, 1u);
        // Amber for 3 s, then red until the other phase turns green 4.5 s on.
        const double t = c.change_at;
        EXPECT_EQ(lane_aspect({}, plan, &r, 0, t + 2.9), ASPECT_AMBER);
        EXPECT_EQ(lane_aspect({}, plan, &r, 0, t + 3.0), ASPECT_RED);
        EXPECT_EQ(lane_aspect({}, plan, &r, 1, t + 4.0), ASPECT_RED);
        r.step(plan.phases, t + 4.5, c.demand, {});
        EXPECT_FALSE(r.switching);
        EXPECT_EQ(r.current, 1u);
        EXPECT_EQ(r.green_start, t + 4.5);
        EXPECT_EQ(lane_aspect({}, plan, &r, 1, t + 4.5), ASPECT_GREEN);
        EXPECT_EQ(lane_aspect({}, plan, &r, 0, t + 4.5), ASPECT_RED);
    }
    // In use but kept past 1.5 times its green: phase 1 of 12 s yields at 18 s
    // although the waiting phase 0 asked only just before.
    Regelaar r = at_phase(plan, 1);
    for (double t = 0.5; t < 17.0; t += 0.5)
        r.step(plan.phases, t, {{false, false}, {false, true}}, {});
    EXPECT_FALSE(r.switching);
    EXPECT_EQ(first_change(r, plan, 17.0, 30.0, {{true, false}, {false, true}}), 18.0);
}

TEST(VerkeerLichtbeeld, CandidateChoice) {
    Regeling plan;
    plan.phases = {{{0}, 12.0, false}, {{1}, 12.0, false}, {{2}, 12.0, false}};
    plan.cycle = 49.5;
    // Equal waits: the first after the current one in cyclic order.
    Regelaar r = at_phase(plan, 1);
    first_change(r, plan, 6.0, 6.0, {{true, false, true}, {false, false, false}});
    EXPECT_EQ(r.next, 2u);
    // The longest wait wins over cyclic order.
    r = at_phase(plan, 1);
    r.step(plan.phases, 1.0, {{true, false, false}, {true, true, true}}, {});
    first_change(r, plan, 6.0, 6.0, {{true, false, true}, {false, false, false}});
    EXPECT_EQ(r.next, 0u);
    // A single phase never switches.
    Regeling one;
    one.phases = {{{0}, 12.0, false}};
    r = at_phase(one, 0);
    EXPECT_TRUE(std::isnan(first_change(r, one, 0.5, 200.0, {{true}, {false}})));
    // No demand anywhere: the current phase stays.
    const Regeling walk = plan_with_walk();
    r = at_phase(walk, 1);
    EXPECT_TRUE(std::isnan(first_change(r, walk, 0.5, 39.5, {})));
}

TEST(VerkeerLichtbeeld, WalkPhase) {
    const Regeling plan = plan_with_walk();
    Regelaar r = at_phase(plan, 0);
    // Walk is asked for 40 s after it last ended (at 0) and counts as waiting
    // since then; phase 1 asks at 45 s, so walk goes first.
    const SignalDemand none{{false, false}, {true}};
    EXPECT_TRUE(std::isnan(first_change(r, plan, 0.5, 40.0, none)));
    EXPECT_EQ(first_change(r, plan, 40.5, 60.0, {{false, true}, {true}}), 40.5);
    EXPECT_EQ(r.next, 2u);
    r.step(plan.phases, 45.0, none, {});
    ASSERT_EQ(r.current, 2u);
    // It shows walk for its whole 9 s; every lane is red meanwhile.
    EXPECT_TRUE(walk_now({}, plan, &r, 45.0));
    EXPECT_EQ(walk_remaining({}, plan, &r, 47.0), 7.0);
    EXPECT_EQ(walk_length({}, plan, &r, 47.0), 9.0);
    EXPECT_EQ(lane_aspect({}, plan, &r, 0, 47.0), ASPECT_RED);
    const SignalDemand busy{{true, true}, {true, true}};
    EXPECT_EQ(first_change(r, plan, 45.5, 60.0, busy), 54.0) << "runs at least its 9 s";
    EXPECT_FALSE(walk_now({}, plan, &r, 54.0));
    EXPECT_EQ(walk_remaining({}, plan, &r, 54.0), 0.0);
    r.step(plan.phases, 58.5, busy, {});
    EXPECT_EQ(r.last_walk_end, 54.0);
    // Kept green without demand, walk shows only for its first 9 s.
    Regelaar idle = at_phase(plan, 2, 100.0);
    idle.step(plan.phases, 120.0, {}, {});
    EXPECT_FALSE(idle.switching);
    EXPECT_TRUE(walk_now({}, plan, &idle, 108.9));
    EXPECT_FALSE(walk_now({}, plan, &idle, 109.0));
}

TEST(VerkeerLichtbeeld, PreemptionWithController) {
    const Regeling plan = plan_with_walk();
    const SignalDemand busy{{true, true}, {true, true}};
    // Lane 1 asked for during phase 0's minimum green: the change starts at once.
    Regelaar r = at_phase(plan, 0, 9.0);
    const Ingreep pre{true, 10.0, INF, 7, 1};
    r.step(plan.phases, 10.0, busy, pre);
    EXPECT_TRUE(r.switching);
    EXPECT_EQ(r.next, 1u);
    EXPECT_EQ(lane_aspect(pre, plan, &r, 1, 12.0), ASPECT_RED);
    r.step(plan.phases, 14.5, busy, pre);
    EXPECT_EQ(lane_aspect(pre, plan, &r, 1, 14.5), ASPECT_GREEN);
    // While it lasts the served phase keeps green, waits or not.
    EXPECT_TRUE(std::isnan(first_change(r, plan, 15.0, 80.0, busy, pre)));
    // A lane already green, or one no phase serves, changes nothing.
    for (const std::uint16_t lane : {std::uint16_t{0}, std::uint16_t{9}}) {
        Regelaar q = at_phase(plan, 0, 9.0);
        q.step(plan.phases, 10.0, busy, {true, 10.0, INF, 7, lane});
        EXPECT_FALSE(q.switching) << "lane " << lane;
    }
}

TEST(VerkeerLichtbeeld, FixedTimeSchedule) {
    Regeling plan = plan_with_walk();
    const struct Case {
        double t;
        std::uint8_t lane0, lane1;
        bool walk;
    } cases[] = {
        {0.0, ASPECT_GREEN, ASPECT_RED, false},  {17.9, ASPECT_GREEN, ASPECT_RED, false},
        {18.0, ASPECT_AMBER, ASPECT_RED, false}, {21.0, ASPECT_RED, ASPECT_RED, false},
        {22.5, ASPECT_RED, ASPECT_GREEN, false}, {39.0, ASPECT_RED, ASPECT_RED, true},
        {47.9, ASPECT_RED, ASPECT_RED, true},    {48.0, ASPECT_RED, ASPECT_RED, false},
        {52.5, ASPECT_GREEN, ASPECT_RED, false}, {-4.0, ASPECT_RED, ASPECT_RED, false},
        {-13.0, ASPECT_RED, ASPECT_RED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(lane_aspect({}, plan, nullptr, 0, c.t), c.lane0);
        EXPECT_EQ(lane_aspect({}, plan, nullptr, 1, c.t), c.lane1);
        EXPECT_EQ(walk_now({}, plan, nullptr, c.t), c.walk);
    }
    EXPECT_EQ(walk_remaining({}, plan, nullptr, 40.0), 8.0);
    EXPECT_EQ(walk_length({}, plan, nullptr, 40.0), 9.0);
    // The offset shifts the schedule.
    plan.offset = 30.0;
    EXPECT_EQ(lane_aspect({}, plan, nullptr, 1, 0.0), ASPECT_GREEN);
    // A lane in two consecutive phases still shows amber and red between them.
    Regeling twice;
    twice.phases = {{{0}, 10.0, false}, {{0, 1}, 10.0, false}};
    twice.cycle = 29.0;
    EXPECT_EQ(lane_aspect({}, twice, nullptr, 0, 11.0), ASPECT_AMBER);
    EXPECT_EQ(lane_aspect({}, twice, nullptr, 0, 14.0), ASPECT_RED);
    EXPECT_EQ(lane_aspect({}, twice, nullptr, 0, 14.5), ASPECT_GREEN);
    // No phases: red everywhere and no walk.
    const Regeling empty;
    EXPECT_EQ(lane_aspect({}, empty, nullptr, 0, 3.0), ASPECT_RED);
    EXPECT_FALSE(walk_now({}, empty, nullptr, 3.0));
    Regelaar none = at_phase(empty, 0);
    none.step(empty.phases, 3.0, {}, {});
    EXPECT_EQ(lane_aspect({}, empty, &none, 0, 3.0), ASPECT_RED);
}

TEST(VerkeerLichtbeeld, FixedTimePreemption) {
    const Regeling plan = plan_with_walk();
    // From 5 s to 30 s for lane 1, while lane 0 is green.
    const Ingreep pre{true, 5.0, 30.0, 3, 1};
    const struct Case {
        double t;
        std::uint8_t lane0, lane1;
    } cases[] = {
        {5.0, ASPECT_AMBER, ASPECT_RED},
        {7.9, ASPECT_AMBER, ASPECT_RED},
        {8.0, ASPECT_RED, ASPECT_RED},
        {9.5, ASPECT_RED, ASPECT_GREEN},
        {29.9, ASPECT_RED, ASPECT_GREEN},
        // After it, at 30 s the schedule has lane 1 green; lane 0 waits 4.5 s.
        {30.0, ASPECT_RED, ASPECT_GREEN},
        {34.4, ASPECT_RED, ASPECT_GREEN},
        {34.5, ASPECT_RED, ASPECT_AMBER},
        {52.5, ASPECT_GREEN, ASPECT_RED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(lane_aspect(pre, plan, nullptr, 0, c.t), c.lane0);
        EXPECT_EQ(lane_aspect(pre, plan, nullptr, 1, c.t), c.lane1);
    }
    // No walk while a pre-emption holds, though the schedule has it.
    EXPECT_TRUE(walk_now({}, plan, nullptr, 40.0));
    EXPECT_FALSE(walk_now({true, 38.0, 50.0, 3, 1}, plan, nullptr, 40.0));
    EXPECT_EQ(walk_remaining({true, 38.0, 50.0, 3, 1}, plan, nullptr, 40.0), 0.0);
    // Ending where the schedule shows the served lane red: amber for 3 s.
    const Ingreep short_one{true, 5.0, 45.0, 3, 1};
    EXPECT_EQ(lane_aspect(short_one, plan, nullptr, 1, 46.0), ASPECT_AMBER);
    EXPECT_EQ(lane_aspect(short_one, plan, nullptr, 1, 48.5), ASPECT_RED);
    // Lasting under 4.5 s from red: the served lane stays red.
    const Ingreep blip{true, 25.0, 27.0, 3, 0};
    EXPECT_EQ(lane_aspect(blip, plan, nullptr, 0, 28.0), ASPECT_RED);
}

TEST(VerkeerLichtbeeld, PreemptionTurnsItsApproachGreenOnTheGrid) {
    const auto city = build_traffic_net(mirt::test::grid_roads(4), mirt::test::GRID_PLANET_RADIUS);
    ASSERT_TRUE(city);
    std::size_t checked = 0;
    for (const Kruispunt& k : city->net.junctions) {
        if (!k.signal_plan) continue;
        const Regeling& plan = *k.signal_plan;
        Regelaar r = Regelaar::start(plan, k.id);
        ASSERT_LT(r.current, plan.phases.size());
        EXPECT_LE(r.green_start, 0.0);
        EXPECT_GT(r.green_start, -5.0);
        const SignalDemand busy{std::vector<bool>(plan.phases.size(), true),
                                std::vector<bool>(plan.phases.size(), true)};
        // Every straight lane, pre-empted 60 s in, is green 4.5 s later,
        // with the controller and by the fixed-time schedule.
        for (std::uint16_t i = 0; i < k.lanes.size(); ++i) {
            if (city->net.lanes[k.lanes[i]].junction_lane()->turn != TURN_STRAIGHT) continue;
            Regelaar c = r;
            for (double t = 0.0; t < 60.0; t += 0.5) c.step(plan.phases, t, busy, {});
            const Ingreep pre{true, 60.0, INF, 1, i};
            for (double t = 60.0; t <= 70.0; t += 0.5) c.step(plan.phases, t, busy, pre);
            EXPECT_EQ(lane_aspect(pre, plan, &c, i, 70.0), ASPECT_GREEN);
            EXPECT_EQ(lane_aspect(pre, plan, nullptr, i, 64.5), ASPECT_GREEN);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace
