// The sidewalk network builder: strips, corners, crossings, footpaths,
// buildings, plazas, places and seats of a small street fixture snapped into
// one connected walk graph.
#include "core/stadsleven/stoepnet_bouw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/sim/road_network/road_model.h"
#include "core/sim/road_network/road_types.h"
#include "core/stadsgen/wegmodel.h"

namespace {

namespace sl = mirt::core::stadsleven;
namespace sg = mirt::core::stadsgen;
namespace sim = mirt::core::sim;
using sg::Vec2;

constexpr double RADIUS = 6000.0;

const sg::SurfaceFrame& fixture_frame() {
    static const sg::SurfaceFrame f = sg::SurfaceFrame::make({0.2, 0.9, 0.4}, RADIUS);
    return f;
}

sim::Road road(std::vector<Vec2> pts, const char* kind = "straat", double width = 8.0,
               double sidewalk = 2.5) {
    sim::Road r;
    for (const Vec2 p : pts) {
        const sg::DVec3 d = fixture_frame().plane_to_dir(p);
        r.points.push_back({d.x, d.y, d.z});
    }
    r.kind = kind;
    r.width = width;
    r.sidewalk = sidewalk;
    r.verge = 0.5;
    return r;
}

// A cross junction at the origin, a T junction at (60, 0) whose stem ends
// in a dead end at (60, 80), and a footpath from the cross to the stem.
std::vector<sim::Road> fixture_roads() {
    return {road({{-100, 0}, {100, 0}}), road({{0, -100}, {0, 100}}), road({{60, 0}, {60, 80}}),
            road({{0, 60}, {60, 60}}, "voetpad", 2.0, 0.0)};
}

sl::StoepnetInvoer input_of(const std::vector<sim::Road>& roads) {
    sl::StoepnetInvoer in;
    in.roads = roads;
    in.planet_radius = RADIUS;
    in.height = [](const sg::DVec3&) { return 5.0; };
    return in;
}

// Every index in range, the start lists well formed, crossings paired with
// their edges and no two nodes within 1.5 cm.
void expect_valid(const sl::Stoepnet& n) {
    const std::size_t nodes = n.nodes.size();
    for (std::size_t e = 0; e < n.edges.size(); ++e) {
        const sl::StoepRand& r = n.edges[e];
        ASSERT_LT(r.a, nodes);
        ASSERT_LT(r.b, nodes);
        ASSERT_NE(r.a, r.b);
        ASSERT_TRUE(r.source == sl::NO_INDEX || r.source < n.sources.size());
        if (r.crossing != -1) {
            ASSERT_LT(static_cast<std::size_t>(r.crossing), n.crossings.size());
            EXPECT_EQ(n.crossings[static_cast<std::size_t>(r.crossing)].edge, static_cast<std::int32_t>(e));
        }
    }
    for (const sl::StoepOversteek& c : n.crossings) {
        ASSERT_GE(c.edge, 0);
        ASSERT_LT(static_cast<std::size_t>(c.edge), n.edges.size());
    }
    ASSERT_EQ(n.node_edge_start.size(), nodes + 1);
    EXPECT_EQ(n.node_edge_start.front(), 0u);
    EXPECT_EQ(n.node_edges.size(), 2 * n.edges.size());
    ASSERT_EQ(n.edge_profile_start.size(), n.edges.size() + 1);
    ASSERT_EQ(n.edge_clearance.size(), n.edges.size());
    for (std::size_t e = 0; e < n.edges.size(); ++e) {
        const std::uint32_t s = n.edge_profile_start[e];
        const std::uint32_t t = n.edge_profile_start[e + 1];
        ASSERT_LT(s, t);
        EXPECT_EQ(n.edge_profile[s].distance, 0.0f);
        EXPECT_NEAR(n.edge_profile[t - 1].distance, n.edges[e].length, 1e-3);
    }
    ASSERT_EQ(n.source_edge_start.size(), n.sources.size() + 1);
    for (const sl::StoepPlek& s : n.spots) ASSERT_LT(s.node, nodes);
    for (std::size_t i = 0; i < nodes; ++i) {
        for (std::size_t j = i + 1; j < nodes; ++j) {
            const double dx = n.nodes[i].x - n.nodes[j].x;
            const double dy = n.nodes[i].y - n.nodes[j].y;
            ASSERT_GE(std::sqrt(dx * dx + dy * dy), 0.0149) << i << " " << j;
        }
    }
}

// The number of connected parts of the walk graph.
std::size_t components(const sl::Stoepnet& n) {
    std::vector<std::uint8_t> seen(n.nodes.size(), 0);
    std::size_t parts = 0;
    for (std::size_t start = 0; start < n.nodes.size(); ++start) {
        if (seen[start]) continue;
        ++parts;
        std::vector<std::size_t> stack{start};
        seen[start] = 1;
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            for (std::uint32_t k = n.node_edge_start[at]; k < n.node_edge_start[at + 1]; ++k) {
                const sl::StoepRand& e = n.edges[n.node_edges[k]];
                const std::size_t other = e.a == at ? e.b : e.a;
                if (!seen[other]) {
                    seen[other] = 1;
                    stack.push_back(other);
                }
            }
        }
    }
    return parts;
}

TEST(Stoepnet, FixtureCityIsOneConnectedGraph) {
    const std::vector<sim::Road> roads = fixture_roads();
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(input_of(roads));
    ASSERT_TRUE(net);
    expect_valid(*net);
    EXPECT_FALSE(net->fallback);
    EXPECT_EQ(components(*net), 1u);
    // Golden counts of the fixture.
    EXPECT_EQ(net->nodes.size(), 899u);
    EXPECT_EQ(net->edges.size(), 963u);
    EXPECT_EQ(net->crossings.size(), 9u);

    // Sidewalks on both sides of every street edge, crossings on every
    // flagged junction arm, all as seen by the road model itself.
    const std::optional<sg::Wegmodel> model = sim::wegmodel_build(roads, RADIUS);
    ASSERT_TRUE(model);
    std::set<std::uint64_t> keys;
    for (const sl::StoepBron& s : net->sources) keys.insert(s.key);
    std::size_t streets = 0;
    for (const sg::RoadStrip& s : model->areas.strips) {
        if (model->graph.edges[s.edge].road_class == sg::RoadClass::Path) continue;
        ++streets;
        EXPECT_TRUE(keys.contains(4ull * s.edge)) << s.edge;
        EXPECT_TRUE(keys.contains(4ull * s.edge + 1)) << s.edge;
    }
    EXPECT_GE(streets, 7u);
    std::set<std::pair<std::uint32_t, std::uint8_t>> crossed;
    for (const sl::StoepOversteek& c : net->crossings) {
        crossed.insert({c.junction, c.arm});
        EXPECT_EQ(net->edges[static_cast<std::size_t>(c.edge)].kind, sl::LINE_CROSSING);
    }
    std::size_t flagged = 0;
    for (const sg::Kruispunt& k : model->areas.kruispunten) {
        for (std::size_t i = 0; i < k.crossings.size(); ++i) {
            if (k.crossings[i] == 0) continue;
            ++flagged;
            EXPECT_TRUE(crossed.contains({k.key_node, static_cast<std::uint8_t>(i)}))
                << "junction " << k.key_node << " arm " << i;
        }
    }
    EXPECT_GE(flagged, 7u);  // four arms at the cross, three at the T

    // Footpath lines join the walk graph.
    std::size_t paths = 0;
    for (const sl::StoepRand& e : net->edges) paths += e.kind == sl::LINE_PATH;
    EXPECT_GE(paths, 3u);
    // Nodes stand on the ground plus the surface lift.
    for (const sl::StoepKnoop& k : net->nodes) {
        EXPECT_TRUE(k.height == 5.0f || k.height == 5.09f || k.height == 5.22f) << k.height;
    }
}

TEST(Stoepnet, SameInputGivesTheSameGraph) {
    const std::vector<sim::Road> roads = fixture_roads();
    const std::optional<sl::Stoepnet> a = sl::build_stoepnet(input_of(roads));
    const std::optional<sl::Stoepnet> b = sl::build_stoepnet(input_of(roads));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->nodes.size(), b->nodes.size());
    ASSERT_EQ(a->edges.size(), b->edges.size());
    for (std::size_t i = 0; i < a->nodes.size(); ++i) {
        EXPECT_EQ(a->nodes[i].x, b->nodes[i].x);
        EXPECT_EQ(a->nodes[i].y, b->nodes[i].y);
    }
    for (std::size_t i = 0; i < a->edges.size(); ++i) {
        EXPECT_EQ(a->edges[i].a, b->edges[i].a);
        EXPECT_EQ(a->edges[i].b, b->edges[i].b);
    }
}

TEST(Stoepnet, DegenerateInputsGiveAValidGraphOrNone) {
    EXPECT_FALSE(sl::build_stoepnet(input_of({})));

    // Six arms at one junction.
    std::vector<sim::Road> star;
    for (int k = 0; k < 3; ++k) {
        const double a = k * 3.14159265358979 / 3.0;
        star.push_back(road({{-80 * std::cos(a), -80 * std::sin(a)}, {80 * std::cos(a), 80 * std::sin(a)}}));
    }
    const std::optional<sl::Stoepnet> six = sl::build_stoepnet(input_of(star));
    ASSERT_TRUE(six);
    expect_valid(*six);
    EXPECT_FALSE(six->edges.empty());

    // One dead-end street alone.
    const std::vector<sim::Road> lone{road({{0, 0}, {50, 0}})};
    const std::optional<sl::Stoepnet> dead = sl::build_stoepnet(input_of(lone));
    ASSERT_TRUE(dead);
    expect_valid(*dead);
    EXPECT_TRUE(dead->crossings.empty());

    // No sidewalks anywhere: no strip, so the fallback flag.
    const std::vector<sim::Road> bare{road({{-50, 0}, {50, 0}}, "straat", 8.0, 0.0)};
    std::vector<sim::Road> bare_roads = bare;
    bare_roads[0].verge = 0.0;
    const std::optional<sl::Stoepnet> none = sl::build_stoepnet(input_of(bare_roads));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->fallback);

    // A road whose last point lies on the far side of the planet: that point
    // drops out of the streets, the rest of the city still gets its network.
    std::vector<sim::Road> far = fixture_roads();
    const sg::DVec3 up = fixture_frame().up;
    far[0].points.push_back({-up.x, -up.y, -up.z});
    far[0].points.push_back({-up.x, -up.y, -up.z});
    const std::optional<sl::Stoepnet> reach = sl::build_stoepnet(input_of(far));
    ASSERT_TRUE(reach);
    expect_valid(*reach);
    EXPECT_FALSE(reach->edges.empty());
}

TEST(Stoepnet, SidewalkZones) {
    struct Case {
        std::array<double, 4> edge;
        std::uint8_t cls;
        double width;
        std::array<double, 4> want;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 3, 4.0, {0.5125, 1.925, 1.2625, 0.3}},
        {{0, 0, 0, 0}, 2, 2.0, {0.0, 1.8, 0.0, 0.2}},
        {{0, 0, 0, 0}, 1, 3.0, {0.0, 3.0, 0.0, 0.0}},
        {{0, 0, 0, 0}, 5, 4.0, {0.0, 0.0, 3.5, 0.5}},
        {{1, 1, 1, 1}, 3, 2.0, {0.5, 0.5, 0.5, 0.5}},
        {{0, 0, 0, 0}, 4, 0.0, {0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        const std::array<double, 4> z = sl::sidewalk_zones(c.edge, c.cls, c.width);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(z[i], c.want[i], 1e-12) << int{c.cls} << " " << i;
    }
}

sl::Looplijn line(std::vector<Vec2> pts, std::vector<Vec2> anchors = {}, std::int32_t crossing = -1,
                  std::uint8_t closed = 0) {
    sl::Looplijn l;
    l.points = std::move(pts);
    l.anchors = std::move(anchors);
    l.crossing = crossing;
    l.closed = closed;
    return l;
}

sl::Stoepnet finish(std::vector<sl::Looplijn> lines, std::size_t crossings = 0) {
    sl::StoepnetBouw bouw;
    bouw.lines = std::move(lines);
    bouw.crossings.resize(crossings);
    const sl::StoepnetInvoer in = input_of({});
    return sl::finish_stoepnet(in, sl::StoepGrond{nullptr, fixture_frame()}, fixture_frame(), false,
                               std::move(bouw), {});
}

TEST(Stoepnet, SnappingMergesPointsWithinOnePointFiveCentimetres) {
    struct Case {
        const char* name;
        std::vector<sl::Looplijn> lines;
        std::size_t nodes;
        std::size_t edges;
    };
    const std::vector<Case> cases = {
        {"ends 1.49 cm apart share a node", {line({{1, 0}, {0, 0}}), line({{0.0149, 0}, {-1, 0}})}, 3, 2},
        {"ends 1.5 cm apart do not", {line({{1, 0}, {0, 0}}), line({{0.015, 0}, {-1, 0}})}, 4, 2},
        {"one point, anchors ignored", {line({{0, 0}}, {{1, 0}})}, 1, 0},
        {"all points on one node", {line({{0, 0}, {0.001, 0}, {0.002, 0}})}, 1, 0},
        {"retraced edge is not doubled", {line({{0, 0}, {1, 0}}), line({{1, 0}, {0, 0}})}, 2, 1},
        {"closed ring of four", {line({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}, -1, 1)}, 4, 4},
        {"anchor splits its segment", {line({{0, 0}, {2, 0}}, {{1, 0.2}})}, 3, 2},
    };
    for (const Case& c : cases) {
        const sl::Stoepnet n = finish(c.lines);
        EXPECT_EQ(n.nodes.size(), c.nodes) << c.name;
        EXPECT_EQ(n.edges.size(), c.edges) << c.name;
        expect_valid(n);
    }
    // The retraced edge keeps the first direction; the anchor keeps its own place.
    const sl::Stoepnet back = finish(cases[4].lines);
    EXPECT_EQ(back.edges[0].a, 0u);
    const sl::Stoepnet anchored = finish(cases[6].lines);
    EXPECT_FLOAT_EQ(anchored.nodes[anchored.edges[0].b].y, 0.2f);

    // Within reach of two nodes, the point takes the one met first in cell
    // order (node 0, in its own cell), not the nearer one (node 2).
    const sl::Stoepnet first = finish({line({{0, 0}, {0, 1}}), line({{0.025, 0}, {0.025, 1}}),
                                       line({{0.0126, 0}, {0.5, -1}})});
    ASSERT_EQ(first.edges.size(), 3u);
    EXPECT_EQ(first.edges[2].a, 0u);
}

TEST(Stoepnet, CrossingsWithoutAnEdgeCloseUp) {
    // Crossing 0 collapses onto one node; crossing 1 keeps its edge and becomes 0.
    const sl::Stoepnet n = finish({line({{0, 0}, {0.001, 0}}, {}, 0), line({{5, 0}, {9, 0}}, {}, 1)}, 2);
    ASSERT_EQ(n.crossings.size(), 1u);
    ASSERT_EQ(n.edges.size(), 1u);
    EXPECT_EQ(n.crossings[0].edge, 0);
    EXPECT_EQ(n.edges[0].crossing, 0);
}

// [SECTION] Buildings, plazas, places and seats

// A planet direction of a fixture-plane point.
sg::DVec3 dir_at(Vec2 p) { return fixture_frame().plane_to_dir(p); }

// The fixture-plane point of a network-plane point.
Vec2 to_fixture(const sl::Stoepnet& n, Vec2 p) { return *fixture_frame().dir_to_plane(n.frame.plane_to_dir(p)); }

Vec2 node_at(const sl::Stoepnet& n, std::uint32_t i) {
    return to_fixture(n, {n.nodes.at(i).x, n.nodes.at(i).y});
}

// A building at p whose front looks along `facing` (fixture plane).
sl::PandInvoer building(std::string name, Vec2 p, Vec2 facing, double size = 12.0, std::uint8_t kind = 0) {
    const sg::DVec3 d = dir_at(p);
    const sg::DVec3 ahead = dir_at(p + facing * 0.001);
    sg::DVec3 t = ahead - d;
    t = t - sg::dot(t, d) * d;
    return {std::move(name), d, sg::normalise(t), size, kind};
}

std::vector<sg::DVec3> dirs(std::vector<Vec2> pts) {
    std::vector<sg::DVec3> out;
    for (const Vec2 p : pts) out.push_back(dir_at(p));
    return out;
}

std::optional<std::size_t> source_with_key(const sl::Stoepnet& n, std::uint64_t key) {
    for (std::size_t i = 0; i < n.sources.size(); ++i) {
        if (n.sources[i].key == key) return i;
    }
    return std::nullopt;
}

TEST(Stoepnet, BuildingsGetDestinationsAndEntrancesOnTheirStreet) {
    const std::vector<sim::Road> roads = fixture_roads();
    sl::StoepnetInvoer in = input_of(roads);
    in.buildings = {
        building("Winkel", {30, -20}, {0, 1}, 8.0, 2),  // looks at the x street
        building("Achter", {30, -30}, {0, -1}),          // looks away from every street
        building("Ver", {0, 0}, {1, 0}),                 // moved beyond the horizon below
        building("Huis", {-30, 20}, {0, -1}, 100.0, 0),
    };
    in.buildings[2].position = {-fixture_frame().up.x, -fixture_frame().up.y, -fixture_frame().up.z};
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(in);
    ASSERT_TRUE(net);
    expect_valid(*net);
    EXPECT_EQ(components(*net), 1u);  // the entrance links hang on the lanes

    ASSERT_EQ(net->destinations.size(), 3u);
    EXPECT_EQ(net->destinations[0].name, "Winkel");
    EXPECT_EQ(net->destinations[1].entrance, -1);
    EXPECT_EQ(net->destinations[2].name, "Huis");
    EXPECT_EQ(net->destinations[0].capacity, 2u);
    EXPECT_EQ(net->destinations[2].capacity, 60u);
    EXPECT_EQ(net->typed_destinations, std::vector<std::uint32_t>{0});

    ASSERT_EQ(net->entrances.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const sl::StoepIngang& e = net->entrances[i];
        const std::uint32_t d = i == 0 ? 0u : 2u;
        EXPECT_EQ(e.destination, d);
        EXPECT_EQ(net->destinations[d].entrance, static_cast<std::int32_t>(i));
        // The facade lies on the street's far line, in front of the building.
        const Vec2 facade = node_at(*net, e.facade_node);
        const Vec2 walk = node_at(*net, e.walk_node);
        EXPECT_NEAR(facade.x, i == 0 ? 30.0 : -30.0, 0.05);
        EXPECT_GT(std::fabs(facade.y), std::fabs(walk.y));
        EXPECT_GT(std::fabs(facade.y), 5.0);
        EXPECT_LT(std::fabs(facade.y), 8.0);
        // The walk node is a node of the building-side lane; the link is kind 4.
        bool on_lane = false;
        bool linked = false;
        for (std::uint32_t k = net->node_edge_start[e.walk_node]; k < net->node_edge_start[e.walk_node + 1]; ++k) {
            const sl::StoepRand& r = net->edges[net->node_edges[k]];
            on_lane = on_lane || (r.kind == sl::LINE_SIDEWALK && r.lane == 2);
            linked = linked || (r.kind == sl::LINE_ENTRANCE && (r.a == e.facade_node || r.b == e.facade_node));
        }
        EXPECT_TRUE(on_lane && linked) << i;
        // The source counts the entrance and lists the destination.
        const sl::StoepBron& src = net->sources.at(e.source);
        EXPECT_EQ(src.entrances_by_kind[i == 0 ? 2 : 0], 1u);
        const auto first = net->source_destinations.begin() + net->source_destination_start[e.source];
        const auto last = net->source_destinations.begin() + net->source_destination_start[e.source + 1];
        EXPECT_NE(std::find(first, last, d), last);
        for (std::uint32_t k = net->source_edge_start[e.source]; k < net->source_edge_start[e.source + 1]; ++k) {
            EXPECT_NE(net->edges[net->source_edges[k]].kind, sl::LINE_ENTRANCE);
        }
    }
}

TEST(Stoepnet, BuildingCapacity) {
    struct Case {
        std::uint8_t kind;
        double size;
        std::uint16_t want;
    };
    const Case cases[] = {{2, 2.0, 2}, {0, 40.0, 40}, {0, 100.0, 60}, {0, 2.0, 4}, {1, 30.0, 15},
                          {1, 100.0, 40}, {3, 30.0, 10}, {3, 1.0, 3}, {2, 30.0, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(sl::building_capacity(c.kind, c.size), c.want) << int{c.kind} << " " << c.size;
    }
}

TEST(Stoepnet, SourcesHaveTheirCentreAndWalkLength) {
    const std::vector<sim::Road> roads = fixture_roads();
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(input_of(roads));
    ASSERT_TRUE(net);
    std::size_t checked = 0;
    for (std::size_t i = 0; i < net->sources.size(); ++i) {
        const sl::StoepBron& s = net->sources[i];
        if (s.kind != sl::SOURCE_SIDEWALK || s.road_class == 0) continue;
        // Along a straight sidewalk the walk length is its middle lane and the
        // rung-free connectors; the centre lies on the sidewalk.
        double lane1 = 0.0;
        for (std::uint32_t k = net->source_edge_start[i]; k < net->source_edge_start[i + 1]; ++k) {
            const sl::StoepRand& e = net->edges[net->source_edges[k]];
            if (e.lane == 1) lane1 += e.length;
        }
        EXPECT_GE(s.walk_length, lane1 - 1e-3);
        EXPECT_GT(lane1, 10.0);
        const Vec2 c = to_fixture(*net, {s.cx, s.cy});
        const double off = std::min({std::fabs(c.x), std::fabs(c.y), std::fabs(c.x - 60.0), std::fabs(c.y - 60.0)});
        EXPECT_GT(off, 4.0) << i;
        EXPECT_LT(off, 7.5) << i;
        ++checked;
    }
    EXPECT_GE(checked, 14u);
}

TEST(Stoepnet, SameNameDestinationsTakeTheLaterOne) {
    const std::vector<sim::Road> roads = fixture_roads();
    sl::StoepnetInvoer in = input_of(roads);
    in.buildings = {building("Huis", {30, -20}, {0, 1}), building("Huis", {30, 20}, {0, -1})};
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(in);
    ASSERT_TRUE(net);
    ASSERT_EQ(net->entrances.size(), 2u);
    EXPECT_EQ(net->entrances[0].destination, 1u);
    EXPECT_EQ(net->entrances[1].destination, 1u);
    EXPECT_EQ(net->destinations[1].entrance, 1);
    EXPECT_EQ(net->destinations[0].entrance, 0);  // the builder's own index stays
    EXPECT_TRUE(net->source_destination_start.back() == 2u);
}

TEST(Stoepnet, NoBuildingsGiveNoDestinations) {
    const std::vector<sim::Road> roads = fixture_roads();
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(input_of(roads));
    ASSERT_TRUE(net);
    EXPECT_TRUE(net->destinations.empty() && net->entrances.empty() && net->typed_destinations.empty());
    EXPECT_EQ(net->source_destination_start, std::vector<std::uint32_t>(net->sources.size() + 1, 0));
}

TEST(Stoepnet, RoadSideLinesOfTheFallback) {
    sim::Road lone = road({{0, 0}, {50, 0}}, "straat", 6.0, 0.5);
    sim::Road beyond = lone;
    for (auto& p : beyond.points) p = -p;
    sim::Road bent = road({{0, 20}, {10, 20}, {10, 20}, {20, 20}}, "laan", 6.0, 2.0);
    const std::vector<sim::Road> roads{beyond, lone, bent};
    sl::StoepnetBouw b;
    sl::road_side_lines(roads, fixture_frame(), b);
    ASSERT_EQ(b.sources.size(), 4u);
    ASSERT_EQ(b.lines.size(), 4u);
    EXPECT_EQ(b.sources[0].key, sl::ROAD_SIDE_KEY + 2);  // the skipped road still counts
    EXPECT_EQ(b.sources[1].key, sl::ROAD_SIDE_KEY + 3);
    EXPECT_EQ(b.sources[2].road_class, 4u);
    // 3 m of carriageway and at least 0.8 m of sidewalk: 3.8 m, left first.
    ASSERT_EQ(b.lines[0].points.size(), 2u);
    EXPECT_NEAR(b.lines[0].points[0].y, 3.8, 1e-9);
    EXPECT_NEAR(b.lines[1].points[1].y, -3.8, 1e-9);
    EXPECT_EQ(b.lines[0].lane, 1u);
    EXPECT_EQ(b.lines[1].source, 1u);
    // A repeated point has no direction: it stays on the centre line.
    ASSERT_EQ(b.lines[2].points.size(), 4u);
    EXPECT_NEAR(b.lines[2].points[0].y, 24.0, 1e-9);
    EXPECT_NEAR(b.lines[2].points[1].y, 24.0, 1e-9);

    // A whole city without sidewalks walks on such lines.
    std::vector<sim::Road> bare{road({{-50, 0}, {50, 0}}, "straat", 8.0, 0.0)};
    bare[0].verge = 0.0;
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(input_of(bare));
    ASSERT_TRUE(net);
    EXPECT_TRUE(net->fallback);
    ASSERT_EQ(net->sources.size(), 2u);
    EXPECT_EQ(net->sources[1].key, sl::ROAD_SIDE_KEY + 1);
    EXPECT_EQ(net->edges.size(), 2u);
    EXPECT_TRUE(net->spots.empty() && net->seats_a.empty());
}

sl::PleinInvoer plaza(std::string name, std::vector<Vec2> outline, std::vector<std::vector<Vec2>> paths = {},
                      std::vector<std::pair<Vec2, Vec2>> gates = {}) {
    sl::PleinInvoer p;
    p.name = std::move(name);
    p.outline = dirs(std::move(outline));
    for (auto& path : paths) p.paths.push_back(dirs(std::move(path)));
    for (const auto& [a, b] : gates) p.gates.emplace_back(dir_at(a), dir_at(b));
    return p;
}

// The done-when city: the fixture roads, four buildings and one plaza whose
// gate leads to its building's door.
TEST(Stoepnet, FixtureCityWithBuildingsAndAPlaza) {
    const std::vector<sim::Road> roads = fixture_roads();
    sl::StoepnetInvoer in = input_of(roads);
    in.buildings = {building("Markthal", {30, 25}, {0, -1}, 10.0, 2), building("Bakker", {-30, -20}, {0, 1}, 8.0, 2),
                    building("Woonblok", {-20, 75}, {1, 0}, 20.0, 0), building("Loods", {75, 40}, {-1, 0}, 16.0, 3)};
    const std::optional<sl::Stoepnet> first = sl::build_stoepnet(in);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->entrances.size(), 4u);
    const Vec2 door = node_at(*first, first->entrances[0].facade_node);

    // The gate leads from the hall's street door to a corner of the outline.
    const std::vector<Vec2> outline{{15, 15}, {30, 15}, {45, 15}, {45, 45}, {15, 45}, {15, 15}};
    in.plazas = {plaza("Markthal", outline, {{{15, 30}, {45, 30}}, {{20, 20}, {20.2, 20}}},
                       {{door, {30, 15}}})};
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(in);
    ASSERT_TRUE(net);
    expect_valid(*net);
    EXPECT_EQ(components(*net), 1u);
    // Golden counts of the fixture city (the leaning spots at the building
    // fronts add their anchors).
    EXPECT_EQ(net->nodes.size(), 920u);
    EXPECT_EQ(net->edges.size(), 986u);
    EXPECT_EQ(net->crossings.size(), 9u);
    EXPECT_EQ(net->entrances.size(), 4u);  // the hall keeps its street door

    const std::optional<std::size_t> src = source_with_key(*net, sl::PLAZA_KEY);
    ASSERT_TRUE(src);
    EXPECT_EQ(net->sources[*src].width, 1.5f);
    // Outline split where the path meets it; the short path dropped.
    std::size_t outline_edges = 0;
    std::size_t path_edges = 0;
    for (std::uint32_t k = net->source_edge_start[*src]; k < net->source_edge_start[*src + 1]; ++k) {
        const sl::StoepRand& e = net->edges[net->source_edges[k]];
        EXPECT_EQ(e.lane, 1u);
        outline_edges += e.kind == sl::LINE_SIDEWALK;
    }
    for (const sl::StoepRand& e : net->edges) {
        if (e.kind == sl::LINE_PATH && e.source == sl::NO_INDEX && std::fabs(node_at(*net, e.a).y - 30.0) < 0.01) {
            ++path_edges;
        }
    }
    EXPECT_EQ(outline_edges, 7u);  // five pieces, two split where the path ends
    EXPECT_EQ(path_edges, 1u);
    EXPECT_TRUE(std::all_of(net->edges.begin(), net->edges.end(), [&](const sl::StoepRand& e) {
        return e.kind != sl::LINE_PATH || std::fabs(node_at(*net, e.a).x - 20.0) > 0.01 ||
               std::fabs(node_at(*net, e.a).y - 20.0) > 0.01;
    }));

    // The same city again gives the same graph and records.
    const std::optional<sl::Stoepnet> again = sl::build_stoepnet(in);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->nodes.size(), net->nodes.size());
    for (std::size_t i = 0; i < net->nodes.size(); ++i) {
        EXPECT_EQ(again->nodes[i].x, net->nodes[i].x);
        EXPECT_EQ(again->nodes[i].y, net->nodes[i].y);
    }
    ASSERT_EQ(again->entrances.size(), net->entrances.size());
    for (std::size_t i = 0; i < net->entrances.size(); ++i) {
        EXPECT_EQ(again->entrances[i].facade_node, net->entrances[i].facade_node);
        EXPECT_EQ(again->entrances[i].walk_node, net->entrances[i].walk_node);
        EXPECT_EQ(again->entrances[i].destination, net->entrances[i].destination);
    }
    EXPECT_EQ(again->source_destinations, net->source_destinations);
}

TEST(Stoepnet, PlazasWithoutTheirBuildingOrOutline) {
    const std::vector<sim::Road> roads = fixture_roads();
    sl::StoepnetInvoer in = input_of(roads);
    in.buildings = {building("Hal", {150, 150}, {1, 1})};  // no street in front
    const std::size_t base = sl::build_stoepnet(in)->edges.size();
    // No building of that name: nothing at all, not even the paths.
    in.plazas = {plaza("Elders", {{15, 15}, {45, 15}}, {{{15, 30}, {45, 30}}}, {{{30, 10}, {30, 15}}})};
    EXPECT_EQ(sl::build_stoepnet(in)->edges.size(), base);
    // No outline: the path stays, no gate and no entrance.
    in.plazas = {plaza("Hal", {{15, 15}}, {{{15, 30}, {45, 30}}}, {{{30, 10}, {30, 15}}})};
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(in);
    EXPECT_EQ(net->edges.size(), base + 1);
    EXPECT_EQ(net->destinations[0].entrance, -1);
    EXPECT_FALSE(source_with_key(*net, sl::PLAZA_KEY));
}

TEST(Stoepnet, PlazaOutlinesLinkAcrossShortGaps) {
    const std::vector<sim::Road> roads = fixture_roads();
    struct Case {
        const char* name;
        double gap_start;
        double gap_end;
        double lateral;
        bool linked;
    };
    const Case cases[] = {
        {"10 m over the street", -5.0, 5.0, 0.0, true},
        {"20 m over the street", -10.0, 10.0, 0.0, false},
        {"offset sideways", -5.0, 5.0, 1.5, false},
    };
    for (const Case& c : cases) {
        sl::StoepnetInvoer in = input_of(roads);
        in.buildings = {building("A", {-30, 80}, {0, 1}), building("B", {30, 80}, {0, 1})};
        in.plazas = {plaza("A", {{-45, 30}, {c.gap_start, 30}}),
                     plaza("B", {{c.gap_end, 30 + c.lateral}, {45, 30 + c.lateral}})};
        const std::optional<sl::Stoepnet> net = sl::build_stoepnet(in);
        ASSERT_TRUE(net);
        const std::size_t a = *source_with_key(*net, sl::PLAZA_KEY);
        std::size_t edges = net->source_edge_start[a + 1] - net->source_edge_start[a];
        EXPECT_EQ(edges, c.linked ? 2u : 1u) << c.name;
    }
}

sl::PlaatsInvoer place(std::string kind, Vec2 at, std::vector<Vec2> polygon = {}) {
    sl::PlaatsInvoer p;
    p.kind_id = std::move(kind);
    p.position = dir_at(at);
    if (!polygon.empty()) p.polygons.push_back(dirs(std::move(polygon)));
    return p;
}

TEST(Stoepnet, MarketsGetTheRingTheGroundAllows) {
    const std::vector<sim::Road> roads = fixture_roads();
    struct Case {
        const char* kind;
        Vec2 at;
        float radius;
        bool made;
        std::uint8_t reached;
    };
    const Case cases[] = {
        {"vismarkt", {-30, 30}, 5.0f, true, 1},
        {"markt", {-30, 8.5}, 3.0f, true, 1},  // 5 m reaches the carriageway
        {"markt", {-30, 1}, 0.0f, true, 0},    // on the carriageway: no free way to it
        {"park", {-30, 30}, 5.0f, true, 1},    // park-like without a polygon
        {"Park", {-30, 30}, 0.0f, false, 0},   // only the exact ids
        {"parkje", {-30, 30}, 0.0f, false, 0},
    };
    for (const Case& c : cases) {
        sl::StoepnetInvoer in = input_of(roads);
        in.places = {place(c.kind, c.at)};
        const std::optional<sl::Stoepnet> net = sl::build_stoepnet(in);
        ASSERT_TRUE(net);
        expect_valid(*net);
        ASSERT_EQ(net->places.size(), c.made ? 1u : 0u) << c.kind;
        if (!c.made) continue;
        const sl::StoepPlaats& p = net->places[0];
        const bool market = c.kind[0] != 'p';
        EXPECT_EQ(p.kind, market ? 0u : 1u);
        EXPECT_EQ(p.radius, c.radius) << c.at.y;
        EXPECT_EQ(p.reached, c.reached) << c.at.y;
        EXPECT_EQ(p.ring_nodes.size(), c.radius > 0.0f && c.reached ? 12u : 0u);
        EXPECT_EQ(net->sources.at(p.source).key, sl::PLACE_KEY);
        EXPECT_EQ(net->sources.at(p.source).kind, market ? sl::SOURCE_MARKET : sl::SOURCE_PARK);
        EXPECT_EQ(components(*net), 1u) << c.at.y;
    }
    // The obstacle test blocks both rings.
    sl::StoepnetInvoer in = input_of(roads);
    in.places = {place("markt", {-30, 30})};
    in.obstacle = [](const sg::DVec3&) { return true; };
    const std::optional<sl::Stoepnet> blocked = sl::build_stoepnet(in);
    ASSERT_EQ(blocked->places.size(), 1u);
    EXPECT_EQ(blocked->places[0].radius, 0.0f);
    EXPECT_EQ(blocked->places[0].reached, 0u);
}

TEST(Stoepnet, ParksGetTheirOutlineGatesAndAccess) {
    const std::vector<sim::Road> roads = fixture_roads();
    sl::StoepnetInvoer in = input_of(roads);
    in.places = {place("park", {-30, -30}, {{-45, -15}, {-15, -15}, {-15, -45}, {-45, -45}, {-45, -15}}),
                 place("tuin", {-30, 30}, {{-30, 30}, {-30.1, 30}})};  // collapses: source only
    in.places[0].gates_2 = {{dir_at({-30, -14}), dir_at({-30, -20})}};
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(in);
    ASSERT_TRUE(net);
    expect_valid(*net);
    EXPECT_EQ(components(*net), 1u);
    ASSERT_EQ(net->places.size(), 1u);
    const sl::StoepPlaats& p = net->places[0];
    EXPECT_EQ(p.kind, 1u);
    EXPECT_EQ(p.reached, 1u);
    EXPECT_TRUE(p.ring_nodes.empty());
    EXPECT_NEAR(p.radius, 15.0 * std::sqrt(2.0), 0.05);
    ASSERT_TRUE(source_with_key(*net, sl::PLACE_KEY + 1));
    EXPECT_EQ(net->sources[*source_with_key(*net, sl::PLACE_KEY + 1)].kind, sl::SOURCE_PARK);
    // The outline is split at the gate's nearest point.
    std::size_t outline = 0;
    bool gate = false;
    for (const sl::StoepRand& e : net->edges) {
        if (e.kind != sl::LINE_OUTLINE) continue;
        ++outline;
        const Vec2 a = node_at(*net, e.a);
        gate = gate || (std::fabs(a.x + 30.0) < 0.01 && std::fabs(a.y + 15.0) < 0.01);
    }
    EXPECT_GE(outline, 5u);
    EXPECT_TRUE(gate);
}

sl::ZitplekStrook bench_strip(double length, std::uint8_t cls, double furniture = 1.2) {
    sl::ZitplekStrook s;
    s.kerb_start = {0, 0};
    s.kerb_end = {length, 0};
    s.far_start = {0, 4};
    s.far_end = {length, 4};
    s.normal = {0, 1};
    s.kerb = 0.3;
    s.furniture = furniture;
    s.walking = 4.0 - 0.3 - furniture - 0.5;
    s.frontage = 0.5;
    s.source = 7;
    s.road_class = cls;
    return s;
}

TEST(Stoepnet, StreetBenchesAndPlanters) {
    sl::ZitplekInvoer in;
    in.strips = {bench_strip(300, 4), bench_strip(300, 3, 0.75), bench_strip(19, 3), bench_strip(300, 1)};
    for (const std::size_t i : {1, 2, 3}) {
        for (Vec2* p : {&in.strips[i].kerb_start, &in.strips[i].kerb_end, &in.strips[i].far_start,
                        &in.strips[i].far_end}) {
            p->y += 100.0 * static_cast<double>(i);
        }
    }
    in.bench_points = {{10, 201}, {20, 201}};  // on the short strip only the first counts
    const sl::Zitplekken seats = sl::find_seats(in);
    std::vector<const sl::Bank*> avenue;
    std::size_t planters = 0;
    for (const sl::Bank& b : seats.banks) {
        ASSERT_TRUE(b.seat.planter == 1 || b.strip);
        if (b.seat.planter == 1) {
            ++planters;
            EXPECT_TRUE(b.access.empty());
            EXPECT_NEAR(b.seat.y, 0.3 + 0.88, 1e-5);
            continue;
        }
        EXPECT_NE(*b.strip, 1u);  // 0.75 m of furniture holds no bench
        EXPECT_NE(*b.strip, 3u);  // nor does an alley
        ASSERT_EQ(b.access.size(), 3u);
        const double y0 = 100.0 * static_cast<double>(*b.strip);
        EXPECT_NEAR(b.access[1].point.y - y0, 4.0 * 0.68, 1e-9);
        EXPECT_NEAR(b.seat.y - y0, 0.3 + 0.685, 1e-4);
        EXPECT_GT(b.seat.x, 8.0f);
        if (*b.strip == 0) avenue.push_back(&b);
        if (*b.strip == 2) EXPECT_NEAR(b.seat.x, 10.0, 1e-5);
    }
    // 284 m of avenue at 48 m: five or six benches, each with its planter.
    EXPECT_GE(avenue.size(), 5u);
    EXPECT_LE(avenue.size(), 6u);
    EXPECT_EQ(planters, avenue.size());
    for (std::size_t i = 1; i < avenue.size(); ++i) EXPECT_GE(avenue[i]->seat.x - avenue[i - 1]->seat.x, 4.0f);
    EXPECT_EQ(std::count_if(seats.banks.begin(), seats.banks.end(),
                            [](const sl::Bank& b) { return b.strip && *b.strip == 2; }),
              1);

    // The spot test: trees, entrances and crossings block their stretch.
    const sl::ZitplekStrook& s = in.strips[0];
    sl::ZitplekInvoer blocked = in;
    blocked.tree_points = {{50, 0.5}};
    EXPECT_FALSE(sl::bench_spot_free(blocked, s, 51.5, 0.38, 2.0, {}));
    EXPECT_TRUE(sl::bench_spot_free(blocked, s, 53.0, 0.38, 2.0, {}));
    blocked.tree_points.clear();
    blocked.crossing_segments = {{{100, -10}, {100, 0}}};
    EXPECT_FALSE(sl::bench_spot_free(blocked, s, 103.9, 0.38, 2.0, {}));
    EXPECT_TRUE(sl::bench_spot_free(blocked, s, 104.1, 0.38, 2.0, {}));
    blocked.entrance_points = {{{200, 4}, true}};
    EXPECT_FALSE(sl::bench_spot_free(blocked, s, 203.5, 0.38, 2.0, {}));

    // A shop door beside the strip: 32 m spacing, planters, and setting 1 near it.
    sl::ZitplekInvoer shop;
    shop.strips = {bench_strip(300, 3)};
    shop.entrance_points = {{{150, 4}, true}};
    const sl::Zitplekken near = sl::find_seats(shop);
    std::size_t benches = 0;
    for (const sl::Bank& b : near.banks) {
        if (b.seat.planter == 1) continue;
        ++benches;
        EXPECT_EQ(b.seat.setting, std::fabs(b.seat.x - 150.0f) < 20.0f ? 1u : 0u) << b.seat.x;
    }
    EXPECT_GE(benches, 8u);
    EXPECT_GT(near.banks.size(), benches);
}

// Leaning spots: at building fronts 0.28 m inside the far line facing the
// road, between 2.6 m and hw - 0.8 m from the facade point (none for a
// narrow building); at street furniture 0.27 m toward the far line facing
// away from the road, not near the strip's ends.
TEST(Stoepnet, LeaningSpotsAtFrontsAndFurniture) {
    sl::ZitplekInvoer in;
    in.strips = {bench_strip(300, 1)};  // an alley: no street benches to interfere
    for (int k = 0; k < 12; ++k) {
        const double a = 20.0 + 22.0 * k;
        in.entrance_points.push_back({{a, 4.0}, false});
        in.entrance_footprints.push_back({{a, 4.0}, 0, k < 6 ? 3.5 : 8.0});
    }
    const sl::Zitplekken fronts = sl::find_seats(in);
    ASSERT_FALSE(fronts.spots.empty()) << "wide fronts draw their sides with a chance of 0.6";
    for (const sl::Zitplek& z : fronts.spots) {
        EXPECT_EQ(z.seat.kind, 0u);
        EXPECT_NEAR(z.seat.y, 4.0 - 0.28, 1e-5);
        EXPECT_EQ(z.seat.facing_y, -1.0f);
        ASSERT_EQ(z.access.size(), 1u);
        EXPECT_EQ(z.access[0].lane, 2u);
        EXPECT_NEAR(z.access[0].point.y, 4.0 * 0.86, 1e-9);
        // The nearest front is a wide one (half width 8 m); narrow fronts
        // have no spots.
        const sl::IngangVoet* nearest = nullptr;
        for (const sl::IngangVoet& e : in.entrance_footprints) {
            if (!nearest || std::fabs(e.facade.x - z.seat.x) < std::fabs(nearest->facade.x - z.seat.x)) nearest = &e;
        }
        const double offset = std::fabs(nearest->facade.x - z.seat.x);
        EXPECT_EQ(nearest->half_width, 8.0);
        EXPECT_GE(offset, 2.6 - 1e-5);
        EXPECT_LE(offset, 8.0 - 0.8 + 1e-5);
    }

    sl::ZitplekInvoer furniture;
    furniture.strips = {bench_strip(300, 1)};
    for (int k = 0; k < 40; ++k) furniture.furniture_points.push_back({9.0 + 7.0 * k, 0.6});
    furniture.furniture_points.push_back({5.0, 0.6});   // too near the start
    furniture.furniture_points.push_back({150.5, 3.0});  // too far from the kerb
    const sl::Zitplekken leaning = sl::find_seats(furniture);
    ASSERT_FALSE(leaning.spots.empty());
    for (const sl::Zitplek& z : leaning.spots) {
        EXPECT_NEAR(z.seat.y, 0.6 + 0.27, 1e-5);
        EXPECT_EQ(z.seat.facing_y, 1.0f);
        EXPECT_EQ(z.access[0].lane, 0u);
        EXPECT_GE(z.seat.x, 8.0f);
        EXPECT_NE(z.seat.x, 150.5f);
    }
}

// Places: one bench or lying spot per gate; without gates, benches outside
// corners 0, 3, 6 and 9 of a 12-corner ring, and for a park-like place also
// lying spots outside corners 1, 4, 7 and 10 at 0.1 r + 1.6 m.
TEST(Stoepnet, PlaceSeatsAtGatesAndRoundTheRing) {
    sl::ZitplekInvoer in;
    in.is_free = [](Vec2) { return true; };
    sl::PlaatsView market;
    market.position = {100, 100};
    market.radius = 5.0;
    market.source = 3;
    for (int j = 0; j < 12; ++j) {
        const double a = 2.0 * 3.14159265358979 * j / 12.0;
        market.ring.push_back(Vec2{100, 100} + Vec2{std::cos(a), std::sin(a)} * 5.0);
    }
    sl::PlaatsView park = market;
    park.kind = 1;
    park.position = {300, 100};
    for (Vec2& p : park.ring) p = p + Vec2{200, 0};
    sl::PlaatsView gated;
    gated.kind = 1;
    gated.ring = market.ring;
    gated.gates = {{{0, 0}, {1, 0}, {0, 1}, false}, {{5, 0}, {0, 1}, {5, 1}, true}};
    in.place_views = {market, park, gated};
    const sl::Zitplekken seats = sl::find_seats(in);

    std::vector<const sl::Bank*> ring_benches;
    for (const sl::Bank& b : seats.banks) {
        EXPECT_EQ(b.seat.setting, 2u);
        EXPECT_FALSE(b.strip);
        if (b.seat.source == 3) ring_benches.push_back(&b);
    }
    ASSERT_EQ(ring_benches.size(), 8u) << "four per ring, market and park";
    const sl::Bank& first = *ring_benches[0];
    EXPECT_NEAR(first.seat.x, 105.7, 1e-4) << "0.7 m outside corner 0";
    EXPECT_EQ(first.seat.facing_x, -1.0f);
    EXPECT_NEAR(first.access[0].point.x, 105.0, 1e-9);
    std::size_t lying = 0;
    for (const sl::Zitplek& z : seats.spots) {
        EXPECT_EQ(z.seat.kind, 1u);
        if (z.seat.x > 200.0f) {
            ++lying;
            const double d = std::hypot(z.seat.x - 300.0, z.seat.y - 100.0);
            EXPECT_NEAR(d, 5.0 + 0.1 * 5.0 + 1.6, 1e-4);
        }
    }
    EXPECT_EQ(lying, 4u) << "a market gets no lying spots";
    // The gated place: one bench and one lying spot, at the gates.
    EXPECT_EQ(std::count_if(seats.banks.begin(), seats.banks.end(),
                            [](const sl::Bank& b) { return b.seat.x == 0.0f && b.seat.y == 0.0f; }),
              1);
    EXPECT_EQ(std::count_if(seats.spots.begin(), seats.spots.end(),
                            [](const sl::Zitplek& z) { return z.seat.x == 5.0f && z.seat.y == 0.0f; }),
              1);

    // Nothing is free: the ring seats are all withheld, the gates still count.
    in.is_free = [](Vec2) { return false; };
    const sl::Zitplekken none = sl::find_seats(in);
    EXPECT_EQ(none.banks.size() + none.spots.size(), 2u);
}

TEST(Stoepnet, BenchesOnAWideAvenueReachTheNetwork) {
    const std::vector<sim::Road> roads{road({{-150, 0}, {150, 0}}, "laan", 10.0, 5.0)};
    const std::optional<sl::Stoepnet> net = sl::build_stoepnet(input_of(roads));
    ASSERT_TRUE(net);
    expect_valid(*net);
    ASSERT_FALSE(net->seats_a.empty());
    for (const sl::StoepBank& b : net->seats_a) {
        if (b.planter == 1) {
            EXPECT_EQ(b.node, (std::array<std::int32_t, 3>{-1, -1, -1}));
            continue;
        }
        for (const std::int32_t n : b.node) {
            ASSERT_GE(n, 0);
            ASSERT_LT(static_cast<std::size_t>(n), net->nodes.size());
        }
        EXPECT_EQ(b.height, 5.22f);
    }
}

}  // namespace
