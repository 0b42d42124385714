// The sidewalk network builder: strips, corners, crossings and footpaths of a
// small street fixture snapped into one connected walk graph.
#include "core/stadsleven/stoepnet_bouw.h"

#include <gtest/gtest.h>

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

}  // namespace
