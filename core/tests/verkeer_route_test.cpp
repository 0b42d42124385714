// Lane route search: round a block of the '#', past a one-way street, and
// the search rules on small hand-made lane lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/tests/support/stadsgen_fixture.h"
#include "core/verkeer/bocht.h"
#include "core/verkeer/net.h"
#include "core/verkeer/route.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::verkeer;
using stadsgen::Vec2;

// The road lane whose middle lies within 1 m of `mid` and runs along `d`.
std::uint32_t lane_near(const VerkeersNet& net, Vec2 mid, Vec2 d) {
    for (const Rijstrook& l : net.lanes) {
        if (!l.road_lane()) continue;
        const Vec2 m = 0.5 * (l.points.front() + l.points.back());
        const Vec2 dir = unit_or_zero(l.points.back() - l.points.front());
        if (stadsgen::distance(m, mid) < 1.0 && stadsgen::dot(dir, d) > 0.99) return l.index;
    }
    ADD_FAILURE() << "no lane at (" << mid.x << ", " << mid.y << ")";
    return 0;
}

double route_length(const VerkeersNet& net, const std::vector<std::uint32_t>& route) {
    double s = 0.0;
    for (std::size_t i = 1; i < route.size(); ++i) s += net.lanes[route[i]].length;
    return s;
}

TEST(VerkeerRoute, RoundABlockAndPastAOneWayStreet) {
    const stadsgen::SurfaceFrame f = stadsgen::SurfaceFrame::make({0, 0, 1}, 6000.0);
    auto city = build_traffic_net(mirt::test::hash_roads(f), 6000.0);
    ASSERT_TRUE(city);
    VerkeersNet& net = city->net;
    // The block between the '#''s four crossings, driven anticlockwise: east
    // along its south side, then north, west and south, turning left each time.
    const std::uint32_t south_east = lane_near(net, {0, -32}, {1, 0});
    const std::uint32_t east_north = lane_near(net, {32, 0}, {0, 1});
    const std::uint32_t north_west = lane_near(net, {0, 32}, {-1, 0});
    const std::uint32_t west_south = lane_near(net, {-32, 0}, {0, -1});
    const auto route = lane_route(net.lanes, south_east, west_south, std::nullopt, 1.0);
    ASSERT_TRUE(route);
    ASSERT_EQ(route->size(), 7u);
    EXPECT_EQ((std::vector{(*route)[0], (*route)[2], (*route)[4], (*route)[6]}),
              (std::vector{south_east, east_north, north_west, west_south}));
    for (const std::size_t i : {1u, 3u, 5u}) {
        const JunctionLane* j = net.lanes[(*route)[i]].junction_lane();
        ASSERT_TRUE(j);
        EXPECT_EQ(j->turn, TURN_LEFT);
    }
    for (std::size_t i = 1; i < route->size(); ++i) {
        const auto& next = net.lanes[(*route)[i - 1]].successors;
        EXPECT_NE(std::find(next.begin(), next.end(), (*route)[i]), next.end());
    }

    // Make the block's north side one-way eastbound: nothing leads into its
    // westbound lane any more.
    for (const std::uint32_t p : net.lanes[north_west].predecessors) {
        auto& s = net.lanes[p].successors;
        s.erase(std::remove(s.begin(), s.end(), north_west), s.end());
    }
    EXPECT_FALSE(lane_route(net.lanes, south_east, north_west, std::nullopt, 1.0));
    const auto detour = lane_route(net.lanes, south_east, west_south, std::nullopt, 1.0);
    ASSERT_TRUE(detour);
    EXPECT_EQ(std::find(detour->begin(), detour->end(), north_west), detour->end());
    EXPECT_GT(route_length(net, *detour), route_length(net, *route) + 50.0);
}

// Straight lanes made by hand.
struct HandLanes {
    std::vector<Rijstrook> lanes;

    std::uint32_t add(Vec2 a, Vec2 b, bool industrial = false) {
        Rijstrook l;
        l.points = {a, b};
        l.length = stadsgen::distance(a, b);
        l.cum = {0.0, l.length};
        l.index = static_cast<std::uint32_t>(lanes.size());
        l.industrial = industrial ? 1 : 0;
        lanes.push_back(l);
        return l.index;
    }
    void link(std::uint32_t a, std::uint32_t b) {
        lanes[a].successors.push_back(b);
        lanes[b].predecessors.push_back(a);
    }
    std::optional<std::vector<std::uint32_t>> route(
        std::uint32_t a, std::uint32_t b, std::optional<std::uint32_t> avoid = std::nullopt,
        double factor = 1.0) const {
        return lane_route(lanes, a, b, avoid, factor);
    }
};

using Route = std::vector<std::uint32_t>;

TEST(VerkeerRoute, AvoidedLanes) {
    HandLanes h;
    const std::uint32_t s = h.add({0, 0}, {10, 0});
    const std::uint32_t a = h.add({10, 0}, {20, 0});
    const std::uint32_t g = h.add({20, 0}, {30, 0});
    h.link(s, a);
    h.link(a, g);
    EXPECT_EQ(h.route(s, s, s), Route{s}) << "start is goal, even when avoided";
    EXPECT_EQ(h.route(s, g), (Route{s, a, g}));
    EXPECT_FALSE(h.route(s, g, a)) << "the goal only through the avoided lane";
    // A longer way round is taken instead.
    const std::uint32_t b = h.add({10, 0}, {15, 40});
    const std::uint32_t c = h.add({15, 40}, {20, 0});
    h.link(s, b);
    h.link(b, c);
    h.link(c, g);
    EXPECT_EQ(h.route(s, g), (Route{s, a, g}));
    EXPECT_EQ(h.route(s, g, a), (Route{s, b, c, g}));
}

TEST(VerkeerRoute, LaneChangesOnlyFromLongLanes) {
    for (const double len : {19.9, 20.0}) {
        HandLanes h;
        const std::uint32_t a = h.add({0, 0}, {len, 0});
        const std::uint32_t b = h.add({0, -3}, {len, -3});
        h.lanes[a].outer = b;
        h.lanes[b].inner = a;
        const auto r = h.route(a, b);
        EXPECT_EQ(r.has_value(), len >= 20.0) << len;
        if (r) {
            EXPECT_EQ(*r, (Route{a, b}));
        }
    }
}

TEST(VerkeerRoute, IndustrialFactor) {
    HandLanes h;
    const std::uint32_t s = h.add({0, 0}, {10, 0});
    const std::uint32_t p = h.add({10, 0}, {110, 0});
    // Two industrial lanes of 90 m over an apex: 180 m, costing 99 at 0.55.
    const Vec2 apex{60, std::sqrt(90.0 * 90.0 - 50.0 * 50.0)};
    const std::uint32_t i1 = h.add({10, 0}, apex, true);
    const std::uint32_t i2 = h.add(apex, {110, 0}, true);
    const std::uint32_t g = h.add({110, 0}, {120, 0});
    h.link(s, p);
    h.link(p, g);
    h.link(s, i1);
    h.link(i1, i2);
    h.link(i2, g);
    EXPECT_EQ(h.route(s, g, std::nullopt, 0.55), (Route{s, i1, i2, g}));
    EXPECT_EQ(h.route(s, g, std::nullopt, 1.0), (Route{s, p, g}));
}

TEST(VerkeerRoute, EqualEstimatesPopTheLowerLaneFirst) {
    // Two identical ways from s to g; the one through the lower index wins,
    // whichever order they were linked in.
    for (const bool swap : {false, true}) {
        HandLanes h;
        const std::uint32_t s = h.add({0, 0}, {10, 0});
        const std::uint32_t x = h.add({10, 0}, {20, 0});
        const std::uint32_t y = h.add({10, 0}, {20, 0});
        const std::uint32_t g = h.add({20, 0}, {30, 0});
        h.link(s, swap ? y : x);
        h.link(s, swap ? x : y);
        h.link(x, g);
        h.link(y, g);
        EXPECT_EQ(h.route(s, g), (Route{s, x, g}));
    }
}

TEST(VerkeerRoute, LanesOutOfRangeStopTheProgram) {
    HandLanes h;
    const std::uint32_t a = h.add({0, 0}, {10, 0});
    EXPECT_THROW(h.route(a, 5), mirt::PanicUnwind);
    EXPECT_THROW(h.route(5, a), mirt::PanicUnwind);
    const std::uint32_t b = h.add({20, 0}, {30, 0});
    h.lanes[a].successors.push_back(9);
    EXPECT_THROW(h.route(a, b), mirt::PanicUnwind) << "a successor outside the list";
}

TEST(VerkeerRoute, ExpansionLimit) {
    HandLanes h;
    for (int i = 0; i <= 6001; ++i) {
        h.add({static_cast<double>(i), 0}, {static_cast<double>(i + 1), 0});
        if (i > 0) h.link(static_cast<std::uint32_t>(i - 1), static_cast<std::uint32_t>(i));
    }
    // Reaching lane n expands lanes 0 to n - 1.
    const auto within = h.route(0, 6000);
    ASSERT_TRUE(within);
    EXPECT_EQ(within->size(), 6001u);
    EXPECT_FALSE(h.route(0, 6001));
}

}  // namespace
