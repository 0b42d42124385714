// Lane network: road lanes per road type, parking and zebra crossings, and
// the junctions' lanes and conflict tables, on the '#' and on small graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/stadsgen/graaf.h"
#include "core/stadsgen/wegvlak.h"
#include "core/tests/support/stadsgen_fixture.h"
#include "core/verkeer/bocht.h"
#include "core/verkeer/kruispunt.h"
#include "core/verkeer/net.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::verkeer;
using mirt::test::GraafBuilder;
using stadsgen::RoadClass;

constexpr double RADIUS = 6000.0;

stadsgen::SurfaceFrame flat_frame() { return stadsgen::SurfaceFrame::make({0, 0, 1}, RADIUS); }

StadsVerkeersnet hash_city() {
    auto city = build_traffic_net(mirt::test::hash_roads(flat_frame()), RADIUS);
    if (!city) ADD_FAILURE() << "the '#' has a lane network";
    return city ? std::move(*city) : StadsVerkeersnet{};
}

std::vector<const Rijstrook*> road_lanes_of(const VerkeersNet& net, std::uint32_t edge,
                                            std::uint8_t forward) {
    std::vector<const Rijstrook*> out;
    for (const Rijstrook& l : net.lanes) {
        const RoadLane* r = l.road_lane();
        if (r && r->edge == edge && r->forward == forward) out.push_back(&l);
    }
    return out;
}

// Signed distance of p right of the line from a along unit d.
double right_of(stadsgen::Vec2 p, stadsgen::Vec2 a, stadsgen::Vec2 d) {
    return stadsgen::dot(p - a, stadsgen::right(d));
}

// The junction lanes of junction k as (from, to, turn, incoming position,
// outgoing position) records.
struct Movement {
    std::uint8_t from, to, turn;
    std::size_t in, out;
    bool operator<(const Movement& o) const {
        return std::tie(from, to, turn, in, out) < std::tie(o.from, o.to, o.turn, o.in, o.out);
    }
    bool operator==(const Movement&) const = default;
};

std::vector<Movement> movements(const VerkeersNet& net, const Kruispunt& k) {
    std::vector<Movement> out;
    for (const std::uint32_t l : k.lanes) {
        const Rijstrook& lane = net.lanes[l];
        const JunctionLane* j = lane.junction_lane();
        const auto& inc = k.approaches[j->from_approach].incoming;
        const auto& outg = k.approaches[j->to_approach].outgoing;
        const auto in = std::find(inc.begin(), inc.end(), lane.predecessors[0]) - inc.begin();
        const auto o = std::find(outg.begin(), outg.end(), lane.successors[0]) - outg.begin();
        out.push_back({j->from_approach, j->to_approach, j->turn, static_cast<std::size_t>(in),
                       static_cast<std::size_t>(o)});
    }
    return out;
}

bool conflicts(const Kruispunt& k, std::size_t a, std::size_t b) {
    const auto& row = k.conflicts[a];
    return std::find(row.begin(), row.end(), b) != row.end();
}

TEST(VerkeerNet, HashStreetsHaveTheLanesOfTheirRoadType) {
    const StadsVerkeersnet city = hash_city();
    const VerkeersNet& net = city.net;
    std::size_t strips = 0;
    for (const stadsgen::RoadStrip& s : city.road_areas.strips) {
        ++strips;
        const stadsgen::GraafEdge& e = city.graph.edges[s.edge];
        const stadsgen::Vec2 from = city.graph.pos(e.from);
        const stadsgen::Vec2 dir = unit_or_zero(city.graph.pos(e.to) - from);
        for (const std::uint8_t forward : {std::uint8_t{1}, std::uint8_t{0}}) {
            // An 8 m street: one 4 m lane per direction, no parking.
            const auto lanes = road_lanes_of(net, s.edge, forward);
            ASSERT_EQ(lanes.size(), 1u) << "edge " << s.edge;
            const Rijstrook& l = *lanes[0];
            EXPECT_EQ(l.road_lane()->lanes, 1);
            EXPECT_EQ(l.speed_limit, 11.0);
            EXPECT_FALSE(l.inner || l.outer);
            const stadsgen::Vec2 d = forward ? dir : -1.0 * dir;
            EXPECT_NEAR(right_of(l.points.front(), from, d), 2.0, 0.01);
            EXPECT_NEAR(right_of(l.points.back(), from, d), 2.0, 0.01);
            EXPECT_GT(stadsgen::dot(l.points.back() - l.points.front(), d), 0.0);
            // Every lane ends at a junction and stops there.
            ASSERT_TRUE(l.stop);
            const Kruispunt& k = net.junctions[l.stop->junction];
            const double before = k.approaches[l.stop->approach].has_crossing ? 5.0 : 0.5;
            EXPECT_NEAR(l.stop->position, l.length - before, 1e-9);
        }
    }
    EXPECT_EQ(strips, 12u);
    EXPECT_TRUE(net.parking.empty());
}

TEST(VerkeerNet, HashJunctionsHaveLanesAndConflictTables) {
    const StadsVerkeersnet city = hash_city();
    const VerkeersNet& net = city.net;
    ASSERT_EQ(net.junctions.size(), 12u);
    std::size_t crossings = 0;
    for (std::size_t ji = 0; ji < net.junctions.size(); ++ji) {
        const Kruispunt& k = net.junctions[ji];
        ASSERT_EQ(k.conflicts.size(), k.lanes.size());
        ASSERT_EQ(k.wide_conflicts.size(), k.lanes.size());
        for (std::size_t i = 0; i < k.lanes.size(); ++i) {
            const JunctionLane* j = net.lanes[k.lanes[i]].junction_lane();
            ASSERT_TRUE(j);
            EXPECT_EQ(j->turn_index, i);
            EXPECT_EQ(j->junction, ji);
        }
        if (k.approaches.size() == 1) {
            // A road end: one U-turn from the lane in to the lane out.
            ASSERT_EQ(k.lanes.size(), 1u);
            EXPECT_EQ(net.lanes[k.lanes[0]].junction_lane()->turn, TURN_U);
            continue;
        }
        ASSERT_EQ(k.approaches.size(), 4u);
        EXPECT_EQ(k.crossings.size(), 4u);
        crossings += k.crossings.size();
        for (const std::uint32_t c : k.crossings) EXPECT_EQ(net.crossings[c].junction, ji);
        // Straight on, left and right from every approach.
        const std::vector<Movement> moves = movements(net, k);
        ASSERT_EQ(moves.size(), 12u);
        for (std::uint8_t a = 0; a < 4; ++a) {
            EXPECT_TRUE(k.approaches[a].has_crossing);
            std::multiset<std::uint8_t> turns;
            for (const Movement& m : moves) {
                if (m.from == a) turns.insert(m.turn);
            }
            EXPECT_EQ(turns, (std::multiset<std::uint8_t>{TURN_STRAIGHT, TURN_LEFT, TURN_RIGHT}));
        }
        for (std::size_t x = 0; x < moves.size(); ++x) {
            for (std::size_t y = 0; y < moves.size(); ++y) {
                if (x == y) continue;
                const Movement& a = moves[x];
                const Movement& b = moves[y];
                const stadsgen::Vec2 da = k.approaches[a.from].direction;
                const stadsgen::Vec2 db = k.approaches[b.from].direction;
                const bool perpendicular = std::fabs(stadsgen::dot(da, db)) < 0.1;
                if (a.from == b.from) {
                    EXPECT_FALSE(conflicts(k, x, y)) << "lanes splitting from one lane";
                } else if (a.to == b.to) {
                    EXPECT_TRUE(conflicts(k, x, y)) << "lanes merging into one lane";
                } else if (a.turn == TURN_STRAIGHT && b.turn == TURN_STRAIGHT) {
                    EXPECT_EQ(conflicts(k, x, y), perpendicular) << "straight movements cross";
                } else if (a.turn == TURN_LEFT && b.turn == TURN_STRAIGHT && !perpendicular) {
                    EXPECT_TRUE(conflicts(k, x, y)) << "a left turn crosses the oncoming traffic";
                }
                // The wide table holds the narrow one.
                if (conflicts(k, x, y)) {
                    const auto& wide = k.wide_conflicts[x];
                    EXPECT_NE(std::find(wide.begin(), wide.end(), y), wide.end());
                }
            }
        }
    }
    EXPECT_EQ(crossings, net.crossings.size());
}

TEST(VerkeerNet, CrossingsCutTheLanesOfTheirEdge) {
    const StadsVerkeersnet city = hash_city();
    const VerkeersNet& net = city.net;
    ASSERT_EQ(net.crossings.size(), 16u);
    for (const Zebrapad& z : net.crossings) {
        ASSERT_EQ(z.lanes.size(), 2u);
        ASSERT_TRUE(z.junction);
        for (const CrossingLane& cl : z.lanes) {
            const Rijstrook& l = net.lanes[cl.lane];
            EXPECT_EQ(l.road_lane()->edge, z.edge);
            EXPECT_NEAR(cl.clear_at - cl.stop_at, 4.0, 1e-9);
            // The lane's own entry agrees.
            const auto own =
                std::find_if(l.crossings.begin(), l.crossings.end(),
                             [&](const LaneCrossing& c) { return c.crossing == z.index; });
            ASSERT_NE(own, l.crossings.end());
            EXPECT_EQ(own->stop_at, cl.stop_at);
            // A crossing at the lane's end is cleared where the lane ends,
            // and the lane stops a metre before it.
            if (l.stop && l.stop->junction == *z.junction) {
                EXPECT_NEAR(cl.clear_at, l.length, 0.01);
                EXPECT_NEAR(l.stop->position, cl.stop_at - 1.0, 0.01);
            } else {
                EXPECT_NEAR(cl.stop_at, 0.0, 0.01);
            }
        }
        EXPECT_NEAR(stadsgen::distance(z.end_a, z.end_b), 8.0, 0.01);
    }
}

// One straight 100 m road between two road ends, of the given type.
TEST(VerkeerNet, LanesAndParkingByCarriageway) {
    const struct Case {
        const char* type;
        double width;
        std::size_t lanes;
        double lane_width;
        bool parking;
    } cases[] = {
        {"straat", 9.0, 1, 4.5, false},    {"straat", 12.0, 1, 3.1, true},
        {"snelweg", 12.0, 1, 6.0, false},  {"laan", 12.0, 1, 3.1, true},
        {"laan", 14.0, 2, 3.5, false},     {"laan", 20.0, 3, 10.0 / 3.0, false},
        {"snelweg", 30.0, 4, 3.75, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.width));
        const stadsgen::SurfaceFrame f = flat_frame();
        const auto city = build_traffic_net(
            std::vector{mirt::test::road(f, {{-50, 0}, {50, 0}}, c.type, c.width)}, RADIUS);
        ASSERT_TRUE(city);
        const VerkeersNet& net = city->net;
        const stadsgen::GraafEdge& e = city->graph.edges[0];
        const stadsgen::Vec2 from = city->graph.pos(e.from);
        const stadsgen::Vec2 dir = unit_or_zero(city->graph.pos(e.to) - from);
        for (const std::uint8_t forward : {std::uint8_t{1}, std::uint8_t{0}}) {
            const auto lanes = road_lanes_of(net, 0, forward);
            ASSERT_EQ(lanes.size(), c.lanes);
            const stadsgen::Vec2 d = forward ? dir : -1.0 * dir;
            for (std::size_t j = 0; j < lanes.size(); ++j) {
                const Rijstrook& l = *lanes[j];
                EXPECT_EQ(l.road_lane()->lane_no, j);
                EXPECT_NEAR(right_of(l.points.front(), from, d), (j + 0.5) * c.lane_width, 0.01);
                EXPECT_EQ(l.inner.has_value(), j > 0);
                EXPECT_EQ(l.outer.has_value(), j + 1 < lanes.size());
                if (l.outer) {
                    EXPECT_EQ(net.lanes[*l.outer].inner, l.index);
                }
            }
        }
        if (!c.parking) {
            EXPECT_TRUE(net.parking.empty());
            continue;
        }
        // 10.7 m to 89.3 m every 7.4 m: 11 spots a side, at the parking strip's middle.
        ASSERT_EQ(net.parking.size(), 22u);
        for (const Parkeerplek& p : net.parking) {
            const bool forward = p.number % 2 == 0;
            const stadsgen::Vec2 d = forward ? dir : -1.0 * dir;
            EXPECT_NEAR(stadsgen::dot(p.direction, d), 1.0, 1e-9);
            EXPECT_NEAR(right_of(p.position, from, d), (3.1 + c.width / 2.0) / 2.0, 0.01);
        }
        EXPECT_EQ(net.parking.back().number, 21u);
    }
}

TEST(VerkeerNet, NoNetworkWithoutLanes) {
    const stadsgen::SurfaceFrame f = flat_frame();
    // Only footpaths.
    EXPECT_FALSE(
        build_traffic_net(std::vector{mirt::test::road(f, {{0, 0}, {80, 0}}, "pad", 3.0)}, RADIUS));
    // No road with two points.
    EXPECT_FALSE(build_traffic_net(std::vector{mirt::test::road(f, {{0, 0}}, "straat")}, RADIUS));
    // A point on the far side of the planet.
    stadsgen::RoadInput far = mirt::test::road(f, {{0, 0}, {80, 0}});
    far.points.push_back({0, 0, -1});
    far.points.push_back({0.1, 0, -1});
    EXPECT_FALSE(build_traffic_net(std::vector{far}, RADIUS));
}

TEST(VerkeerNet, IndustrialRoadsMakeIndustrialLanes) {
    const stadsgen::SurfaceFrame f = flat_frame();
    const auto city =
        build_traffic_net(std::vector{mirt::test::road(f, {{-60, 0}, {60, 0}}, "industrie"),
                                      mirt::test::road(f, {{0, -60}, {0, 60}}, "straat")},
                          RADIUS);
    ASSERT_TRUE(city);
    for (const Rijstrook& l : city->net.lanes) {
        bool want = false;
        if (const RoadLane* r = l.road_lane()) {
            want = city->graph.edges[r->edge].road == 0;
        } else {
            want = city->net.lanes[l.predecessors[0]].industrial &&
                   city->net.lanes[l.successors[0]].industrial;
        }
        EXPECT_EQ(l.industrial, want) << "lane " << l.index;
    }
}

// Graphs made by hand: junction-lane pairing by movement and lane count.
VerkeersNet net_of(const stadsgen::Graaf& g) {
    return VerkeersNet::build(g, stadsgen::build_wegvlakken(g));
}

const Kruispunt& junction_at(const VerkeersNet& net, std::uint32_t node) {
    for (const Kruispunt& k : net.junctions) {
        if (k.id == node) return k;
    }
    ADD_FAILURE() << "no junction at node " << node;
    return net.junctions.front();
}

std::uint8_t approach_towards(const Kruispunt& k, stadsgen::Vec2 d) {
    for (std::size_t i = 0; i < k.approaches.size(); ++i) {
        if (stadsgen::dot(k.approaches[i].direction, d) > 0.99) return static_cast<std::uint8_t>(i);
    }
    ADD_FAILURE() << "no approach that way";
    return 0;
}

TEST(VerkeerNet, JunctionLanePairs) {
    // A T: the stem (south) has two lanes each way, the bar one.
    {
        GraafBuilder b;
        const std::uint32_t c = b.node(0, 0);
        b.edge(c, b.node(80, 0));
        b.edge(c, b.node(-80, 0));
        b.edge(c, b.node(0, -80), RoadClass::Street, 14.0);
        const VerkeersNet net = net_of(b.g);
        const Kruispunt& k = junction_at(net, c);
        const std::uint8_t east = approach_towards(k, {1, 0});
        const std::uint8_t west = approach_towards(k, {-1, 0});
        const std::uint8_t stem = approach_towards(k, {0, -1});
        std::vector<Movement> got;
        for (const Movement& m : movements(net, k)) {
            if (m.from == stem) got.push_back(m);
        }
        std::sort(got.begin(), got.end());
        std::vector<Movement> want{{stem, east, TURN_RIGHT, 1, 0}, {stem, west, TURN_LEFT, 0, 0}};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "the inner lane turns left, the outer right";
        // The bar's single lane turns both ways into the stem.
        for (const Movement& m : movements(net, k)) {
            if (m.to != stem) continue;
            EXPECT_EQ(m.in, 0u);
            // Coming from the east the stem lies to the left.
            EXPECT_EQ(m.turn, m.from == east ? TURN_LEFT : TURN_RIGHT);
            EXPECT_EQ(m.out, m.from == east ? 0u : 1u)
                << "left into the inner, right into the outer lane";
        }
    }
    // A crossing with three lanes each way on the east-west road.
    {
        GraafBuilder b;
        const std::uint32_t c = b.node(0, 0);
        b.edge(c, b.node(80, 0), RoadClass::Street, 20.0);
        b.edge(c, b.node(-80, 0), RoadClass::Street, 20.0);
        b.edge(c, b.node(0, 80));
        b.edge(c, b.node(0, -80));
        const VerkeersNet net = net_of(b.g);
        const Kruispunt& k = junction_at(net, c);
        const std::uint8_t east = approach_towards(k, {1, 0});
        const std::uint8_t west = approach_towards(k, {-1, 0});
        const std::uint8_t north = approach_towards(k, {0, 1});
        const std::uint8_t south = approach_towards(k, {0, -1});
        std::vector<Movement> got;
        for (const Movement& m : movements(net, k)) {
            if (m.from == east) got.push_back(m);
        }
        std::sort(got.begin(), got.end());
        // From the east: left is south, right is north.
        std::vector<Movement> want{{east, west, TURN_STRAIGHT, 0, 0},
                                   {east, west, TURN_STRAIGHT, 1, 1},
                                   {east, west, TURN_STRAIGHT, 2, 2},
                                   {east, south, TURN_LEFT, 0, 0},
                                   {east, north, TURN_RIGHT, 2, 0}};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // Narrow into wide: straight on pairs only as far as the lanes go.
        for (const Movement& m : movements(net, k)) {
            if (m.from == north && m.to == south) {
                EXPECT_EQ(m.in, 0u);
            }
        }
    }
    // A bend: every movement goes straight on.
    {
        GraafBuilder b;
        const std::uint32_t c = b.node(0, 0);
        b.edge(c, b.node(80, 0));
        b.edge(c, b.node(0, 80));
        const VerkeersNet net = net_of(b.g);
        const Kruispunt& k = junction_at(net, c);
        ASSERT_EQ(k.lanes.size(), 2u);
        for (const Movement& m : movements(net, k)) EXPECT_EQ(m.turn, TURN_STRAIGHT);
    }
}

TEST(VerkeerNet, JunctionLanesJoinTheirLanes) {
    const StadsVerkeersnet city = hash_city();
    const VerkeersNet& net = city.net;
    for (const Rijstrook& l : net.lanes) {
        ASSERT_GE(l.points.size(), 2u);
        EXPECT_NEAR(l.cum.back(), l.length, 1e-9);
        if (!l.junction_lane()) {
            // Every road lane of the '#' leads into exactly the junction lanes
            // whose turn indices it reports.
            const auto turns = junction_turn_indices(net.lanes, l.index);
            EXPECT_EQ(turns.size(), l.successors.size());
            continue;
        }
        ASSERT_EQ(l.predecessors.size(), 1u);
        ASSERT_EQ(l.successors.size(), 1u);
        const Rijstrook& in = net.lanes[l.predecessors[0]];
        const Rijstrook& out = net.lanes[l.successors[0]];
        EXPECT_EQ(l.points.front(), in.points.back());
        EXPECT_EQ(l.points.back(), out.points.front());
        EXPECT_LE(l.speed_limit, 11.0);
        EXPECT_GE(l.speed_limit, 2.5);
        // Curves through the crossings stay on the asphalt.
        if (l.junction_lane()->turn == TURN_U) continue;
        for (const stadsgen::Vec2& p : l.points) {
            bool on = false;
            for (const stadsgen::Wegvlak& v : city.road_areas.flatten()) {
                on = on || (v.kind == "asfalt" && stadsgen::point_in_ring(p, v.outline));
            }
            EXPECT_TRUE(on) << "lane " << l.index << " at (" << p.x << ", " << p.y << ")";
        }
    }
}

TEST(VerkeerNet, ConflictTableRules) {
    using V = stadsgen::Vec2;
    const std::vector<V> a{{0, 0}, {10, 10}};
    const std::vector<V> b{{0, 10}, {10, 0}};
    const std::vector<V> c{{0, 3}, {10, 13}};   // 3 m beside a, measured across: 2.12 m
    const std::vector<V> d{{0, 50}, {10, 50}};  // far away
    const struct Case {
        const char* what;
        std::vector<ConflictItem> items;
        std::vector<std::vector<std::uint16_t>> narrow, wide;
    } cases[] = {
        {"crossing curves", {{a, 1, 2}, {b, 3, 4}}, {{1}, {0}}, {{1}, {0}}},
        {"splitting from one lane", {{a, 1, 2}, {b, 1, 4}}, {{}, {}}, {{}, {}}},
        {"merging into one lane", {{a, 1, 2}, {d, 3, 2}}, {{1}, {0}}, {{1}, {0}}},
        {"near but apart", {{a, 1, 2}, {c, 3, 4}}, {{1}, {0}}, {{1}, {0}}},
        {"far apart", {{a, 1, 2}, {d, 3, 4}, {b, 5, 6}}, {{2}, {}, {0}}, {{2}, {}, {0}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(conflict_table(t.items, 2.7), t.narrow);
        EXPECT_EQ(conflict_table(t.items, 4.6), t.wide);
    }
    // Parallel curves 3 m apart conflict only in the wide table.
    const std::vector<V> p{{0, 0}, {20, 0}};
    const std::vector<V> q{{0, 3}, {20, 3}};
    const std::vector<ConflictItem> par{{p, 1, 2}, {q, 3, 4}};
    EXPECT_EQ(conflict_table(par, 2.7), (std::vector<std::vector<std::uint16_t>>{{}, {}}));
    EXPECT_EQ(conflict_table(par, 4.6), (std::vector<std::vector<std::uint16_t>>{{1}, {0}}));
}

TEST(VerkeerNet, SegmentDistance) {
    using V = stadsgen::Vec2;
    const struct Case {
        V a, b, c, d;
        double want;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, -5}, {5, 5}, 0.0},   // crossing
        {{0, 0}, {10, 0}, {10, 0}, {10, 5}, 0.0},  // touching at an end
        {{0, 0}, {10, 0}, {0, 2}, {10, 2}, 2.0},   // parallel: an end-point distance
        {{0, 0}, {10, 0}, {12, 0}, {20, 0}, 2.0},  // collinear, apart
        {{0, 0}, {10, 0}, {13, 4}, {13, 4}, 5.0},  // a point
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(segment_distance(c.a, c.b, c.c, c.d), c.want, 1e-12);
        EXPECT_NEAR(segment_distance(c.c, c.d, c.a, c.b), c.want, 1e-12);
    }
}

TEST(VerkeerNet, Curves) {
    const auto pts = bezier_path({0, 0}, {1, 0}, {10, 10}, {0, 1}, 5.0);
    ASSERT_EQ(pts.size(), BEZIER_POINTS);
    mirt::test::expect_point(pts.front(), {0, 0});
    mirt::test::expect_point(pts.back(), {10, 10});
    // t = 0.5 with control points (5, 0) and (10, 5).
    mirt::test::expect_point(pts[5], {6.875, 3.125});
    // A U-turn whose first handles leave the area settles on a shorter one;
    // one that never passes comes back flagged with the shortest handle.
    const stadsgen::Vec2 p0{0, -2};
    const stadsgen::Vec2 p3{0, 2};
    const UTurn tight =
        u_turn_curve(p0, {1, 0}, p3, {-1, 0}, [](stadsgen::Vec2 p) { return p.x < 4.0; });
    EXPECT_FALSE(tight.failed);
    for (const auto& p : tight.points) EXPECT_LT(p.x, 4.0);
    const UTurn never = u_turn_curve(p0, {1, 0}, p3, {-1, 0}, [](stadsgen::Vec2) { return false; });
    EXPECT_TRUE(never.failed);
    const auto last = bezier_path(p0, {1, 0}, p3, {-1, 0}, 0.25 * (0.67 * 4.0 + 3.0));
    EXPECT_EQ(never.points.size(), last.size());
    for (std::size_t i = 0; i < last.size(); ++i)
        mirt::test::expect_point(never.points[i], last[i]);
}

TEST(VerkeerNet, NodeClustersAndGuidePaths) {
    for (const auto& [c, offset] :
         {std::pair{RoadClass::Path, 1.55}, std::pair{RoadClass::Highway, 3.0}}) {
        GraafBuilder b;
        const std::uint32_t a = b.node(0, 0);
        const std::uint32_t m = b.node(10, 0);
        const std::uint32_t z = b.node(40, 0);
        const std::uint32_t short_edge = b.edge(a, m);
        const std::uint32_t long_edge = b.edge(m, z, c, 12.0);
        const std::vector<std::uint32_t> nodes{a, m, z};
        const std::vector<std::uint32_t> edges{short_edge, long_edge};
        const NodeClusters merged = cluster_junction_nodes(b.g, nodes, edges, 15.0);
        EXPECT_EQ(merged.count, 2u);
        EXPECT_EQ(merged.cluster_of.at(a), merged.cluster_of.at(m));
        ASSERT_EQ(merged.links.size(), 1u);
        EXPECT_EQ(merged.links[0].edge, long_edge);
        EXPECT_TRUE(guide_path(merged, b.g, a, m).empty()) << "one cluster";
        // Along the lane next to the centre line, 6 m in from either end.
        const auto g = guide_path(merged, b.g, a, z);
        ASSERT_EQ(g.size(), 1u);
        mirt::test::expect_point(g[0].first, {16, -offset});
        mirt::test::expect_point(g[0].second, {34, -offset});
        const auto back = guide_path(merged, b.g, z, a);
        ASSERT_EQ(back.size(), 1u);
        mirt::test::expect_point(back[0].first, {34, offset});
        const NodeClusters separate = cluster_junction_nodes(b.g, nodes, edges, 0.0);
        EXPECT_EQ(separate.count, 3u);
        EXPECT_EQ(separate.links.size(), 2u);
        EXPECT_EQ(guide_path(separate, b.g, a, z).size(), 2u);
    }
}

TEST(VerkeerNet, PointAlongALane) {
    Rijstrook l;
    l.points = {{0, 0}, {10, 0}, {10, 0}, {10, 5}};
    l.cum = {0, 10, 10, 15};
    l.length = 15;
    const struct Case {
        double s;
        stadsgen::Vec2 p, d;
    } cases[] = {
        {-3.0, {0, 0}, {1, 0}},  {4.0, {4, 0}, {1, 0}},   {10.0, {10, 0}, {1, 0}},
        {12.0, {10, 2}, {0, 1}}, {99.0, {10, 5}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        const auto [p, d] = l.point_at(c.s);
        mirt::test::expect_point(p, c.p);
        mirt::test::expect_point(d, c.d);
    }
}

}  // namespace
