// Road areas: junction fitting and merging, strips with sidewalks and
// crossing bands, projection widening and flattening, on hand-made graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kruispunt.h"
#include "core/stadsgen/wegvlak.h"
#include "core/tests/support/stadsgen_fixture.h"

namespace {

using namespace mirt::core::stadsgen;
using mirt::test::expect_point;
using mirt::test::GraafBuilder;

const RoadStrip* strip_of(const Wegvlakken& w, std::uint32_t edge) {
    for (const RoadStrip& s : w.strips) {
        if (s.edge == edge) return &s;
    }
    return nullptr;
}

TEST(StadsgenWegvlak, GraphWithoutAliveEdges) {
    GraafBuilder b;
    const std::uint32_t e = b.edge(b.node(0, 0), b.node(10, 0));
    b.g.edges[e].alive = 0;
    b.node(5, 5);
    const Wegvlakken w = build_wegvlakken(b.g);
    EXPECT_TRUE(w.kruispunten.empty());
    EXPECT_TRUE(w.strips.empty());
    EXPECT_TRUE(w.problems.empty());
    EXPECT_TRUE(w.flatten().empty());
}

TEST(StadsgenWegvlak, StraightStreetBetweenTwoDeadEnds) {
    GraafBuilder b;
    const std::uint32_t e = b.edge(b.node(0, 0), b.node(40, 0));
    const Wegvlakken w = build_wegvlakken(b.g);
    EXPECT_EQ(w.kruispunten.size(), 2u);
    ASSERT_EQ(w.strips.size(), 1u);
    const RoadStrip& s = w.strips[0];
    EXPECT_EQ(s.edge, e);
    EXPECT_EQ(s.setback_from, 0.0);
    EXPECT_EQ(s.setback_to, 0.0);
    ASSERT_EQ(s.carriageway.size(), 4u);
    expect_point(s.carriageway[0], {0, -4});
    expect_point(s.carriageway[1], {40, -4});
    expect_point(s.carriageway[2], {40, 4});
    expect_point(s.carriageway[3], {0, 4});
    // Seen from `from` toward `to`, the left side is +y.
    ASSERT_EQ(s.left_sidewalk.size(), 4u);
    expect_point(s.left_sidewalk[0], {0, 4});
    expect_point(s.left_sidewalk[2], {40, 7});
    expect_point(s.right_sidewalk[2], {40, -7});
    EXPECT_TRUE(s.crossings.empty()) << "dead ends ask for no crossing";
    EXPECT_TRUE(w.problems.empty());
}

TEST(StadsgenWegvlak, MissingSidesAndCarriageway) {
    const struct {
        const char* what;
        double w, side;
        bool carriageway, sidewalks;
    } cases[] = {
        {"no side allowance", 8.0, 0.0, true, false},
        {"negative side allowance", 8.0, -2.0, true, false},
        {"a path without carriageway", 0.0, 2.0, false, true},
    };
    for (const auto& c : cases) {
        GraafBuilder b;
        // A four-street crossing at the west end asks for crossing bands.
        const std::uint32_t x = b.node(0, 0);
        const std::uint32_t e = b.edge(x, b.node(40, 0), RoadClass::Street, c.w, c.side);
        b.edge(x, b.node(0, 40));
        b.edge(x, b.node(-40, 0));
        b.edge(x, b.node(0, -40));
        const Wegvlakken w = build_wegvlakken(b.g);
        const RoadStrip* s = strip_of(w, e);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->carriageway.empty(), !c.carriageway) << c.what;
        EXPECT_EQ(s->left_sidewalk.empty(), !c.sidewalks) << c.what;
        EXPECT_EQ(s->right_sidewalk.empty(), !c.sidewalks) << c.what;
        if (!c.carriageway) {
            EXPECT_TRUE(s->crossings.empty()) << c.what;
        }
        EXPECT_TRUE(w.problems.empty()) << c.what;
    }
}

// Two four-arm crossings joined by an east-west edge with `free` metres
// between their cut lines; the crossings' north-south roads have the given
// classes.
struct TwoCrossings {
    GraafBuilder b;
    std::uint32_t edge = 0;
    double setback = 8.8;  // half carriageway + corner radius of 8 m streets
};

TwoCrossings two_crossings(double free, RoadClass west, RoadClass east) {
    TwoCrossings t;
    GraafBuilder& b = t.b;
    const double len = 2 * t.setback + free;
    const std::uint32_t a = b.node(0, 0);
    const std::uint32_t c = b.node(len, 0);
    t.edge = b.edge(a, c);
    b.edge(a, b.node(-60, 0));
    b.edge(c, b.node(len + 60, 0));
    for (const auto& [n, cls] : {std::pair{a, west}, std::pair{c, east}}) {
        const Vec2 p = b.g.pos(n);
        b.edge(n, b.node(p.x, 60), cls);
        b.edge(n, b.node(p.x, -60), cls);
    }
    return t;
}

TEST(StadsgenWegvlak, CrossingBandsByFreeLengthAndKind) {
    using C = RoadClass;
    const struct {
        double free;
        C west, east;
        bool from_band, to_band;
    } cases[] = {
        {4.99, C::Street, C::Street, false, false},
        {5.01, C::Street, C::Street, true, false},
        {5.01, C::Street, C::Avenue, false, true},
        {5.01, C::Avenue, C::Avenue, true, false},
        {5.01, C::Avenue, C::Street, true, false},
        {8.99, C::Street, C::Street, true, false},
        {9.01, C::Street, C::Street, true, true},
        // The west crossing (highway meets avenue) asks for no band, so the
        // east end gets its band even on a short strip.
        {5.01, C::Highway, C::Street, false, true},
    };
    for (const auto& c : cases) {
        TwoCrossings t = two_crossings(c.free, c.west, c.east);
        if (c.west == C::Highway) {
            // Make the west crossing highway + avenue + two streets.
            t.b.g.edges[1].road_class = C::Avenue;
        }
        const Wegvlakken w = build_wegvlakken(t.b.g);
        const RoadStrip* s = strip_of(w, t.edge);
        ASSERT_NE(s, nullptr) << c.free;
        EXPECT_NEAR(s->setback_from, t.setback, 1e-9) << c.free;
        EXPECT_NEAR(s->setback_to, t.setback, 1e-9) << c.free;
        const std::size_t want = (c.from_band ? 1u : 0u) + (c.to_band ? 1u : 0u);
        ASSERT_EQ(s->crossings.size(), want) << c.free << " " << static_cast<int>(c.east);
        if (want == 1) {
            // A from-end band starts at the from cut line, a to-end band ends at the to one.
            const double x0 = s->crossings[0][0].x;
            EXPECT_NEAR(x0, c.from_band ? t.setback : t.setback + c.free - 4.0, 1e-9);
        }
        if (want > 0) {
            const Polygon& band = s->crossings[0];
            ASSERT_EQ(band.size(), 4u);
            expect_point(band[0] - band[3], {0, -8.0});
            EXPECT_NEAR(band[1].x - band[0].x, 4.0, 1e-9);
        }
    }
}

TEST(StadsgenWegvlak, ShortEdgeMergesItsJunctions) {
    GraafBuilder b;
    // Far ends first, so the two close nodes get the highest ids, and the
    // short edge runs from the later node to the earlier one.
    const std::uint32_t nw = b.node(-30, 30);
    const std::uint32_t sw = b.node(-30, -30);
    const std::uint32_t ne = b.node(32, 30);
    const std::uint32_t se = b.node(32, -30);
    const std::uint32_t west = b.node(0, 0);
    const std::uint32_t east = b.node(2, 0);
    const std::uint32_t shorty = b.edge(east, west);
    b.edge(west, nw);
    b.edge(west, sw);
    b.edge(east, ne);
    b.edge(east, se);
    const Wegvlakken w = build_wegvlakken(b.g);

    EXPECT_EQ(strip_of(w, shorty), nullptr);
    EXPECT_TRUE(w.problems.empty()) << "an edge inside a junction is no problem";
    EXPECT_EQ(w.strips.size(), 4u);
    ASSERT_EQ(w.kruispunten.size(), 5u);
    EXPECT_TRUE(std::is_sorted(w.kruispunten.begin(), w.kruispunten.end(),
                               [](const Kruispunt& x, const Kruispunt& y) {
                                   return x.key_node < y.key_node;
                               }));
    const Kruispunt& merged = w.kruispunten.back();
    EXPECT_EQ(merged.nodes, (std::vector<std::uint32_t>{west, east}));
    EXPECT_EQ(merged.key_node, west);
    EXPECT_EQ(merged.inner_edges, (std::vector<std::uint32_t>{shorty}));
    EXPECT_EQ(merged.arms.size(), 4u);
    EXPECT_FALSE(merged.outline.empty());
    // The strips start at the merged junction's setbacks.
    for (std::size_t i = 0; i < merged.arms.size(); ++i) {
        const RoadStrip* s = strip_of(w, merged.arms[i].edge);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->setback_from, merged.setbacks[i]);
    }
}

TEST(StadsgenWegvlak, ProjectedStripsAreWidened) {
    const struct {
        Vec2 to;
        double factor;
    } cases[] = {{{600, 0}, std::sqrt(1.25)}, {{500, 100}, 1.25}};
    for (const auto& c : cases) {
        GraafBuilder b;
        b.g.projected = true;
        b.g.frame.radius = 1000.0;
        b.edge(b.node(500, 0), b.node(c.to.x, c.to.y));
        const Wegvlakken w = build_wegvlakken(b.g);
        ASSERT_EQ(w.strips.size(), 1u);
        const Polygon& cw = w.strips[0].carriageway;
        EXPECT_NEAR(distance(cw[0], cw[3]), 8.0 * c.factor, 1e-9);
        const Polygon& side = w.strips[0].left_sidewalk;
        EXPECT_NEAR(distance(side[0], side[3]), 3.0 * c.factor, 1e-9);
    }
    GraafBuilder flat;
    flat.edge(flat.node(500, 0), flat.node(500, 100));
    const Wegvlakken w = build_wegvlakken(flat.g);
    const Polygon& cw = w.strips[0].carriageway;
    EXPECT_EQ(distance(cw[0], cw[3]), 8.0);
}

TEST(StadsgenWegvlak, FlattenOrderAndIslands) {
    GraafBuilder b;
    b.triangle();
    const Wegvlakken w = build_wegvlakken(b.g);
    // The triangle's edges cannot hold their sidewalks: its nodes merge.
    ASSERT_EQ(w.kruispunten.size(), 4u);
    const Kruispunt& tri = w.kruispunten[0];
    EXPECT_EQ(tri.nodes.size(), 3u);
    ASSERT_EQ(tri.islands.size(), 1u);
    EXPECT_EQ(w.strips.size(), 3u);

    const std::vector<Wegvlak> flat = w.flatten();
    ASSERT_FALSE(flat.empty());
    EXPECT_EQ(flat[0].kind, "asfalt");
    EXPECT_EQ(flat[0].outline.data(), tri.outline.data());
    ASSERT_EQ(flat[0].holes.size(), 1u);
    std::size_t i = 1;
    for (const Polygon& p : tri.corner_sidewalks) {
        if (p.empty()) continue;
        EXPECT_EQ(flat[i].kind, "stoep");
        EXPECT_EQ(flat[i].outline.data(), p.data());
        ++i;
    }
    EXPECT_EQ(flat[i].kind, "stoep");
    EXPECT_EQ(flat[i].outline.data(), tri.islands[0].curb_ring.data());
    EXPECT_TRUE(flat[i].holes.empty());
    EXPECT_EQ(flat[i].inner_ring.has_value(), !tri.islands[0].inner_ring.empty());
    // The strips come last: carriageway, left, right.
    const RoadStrip& last = w.strips.back();
    ASSERT_GE(flat.size(), 3u);
    EXPECT_EQ(flat[flat.size() - 3].outline.data(), last.carriageway.data());
    EXPECT_EQ(flat[flat.size() - 3].kind, "asfalt");
    EXPECT_EQ(flat[flat.size() - 1].outline.data(), last.right_sidewalk.data());
}

TEST(StadsgenWegvlak, FindJunctionArm) {
    GraafBuilder b;
    const std::uint32_t x = b.node(0, 0);
    const std::uint32_t e0 = b.edge(x, b.node(40, 0));
    const std::uint32_t e1 = b.edge(b.node(0, 40), x);
    std::vector<std::optional<Kruispunt>> junctions;
    junctions.emplace_back(Kruispunt::build(b.g, std::vector<std::uint32_t>{x}, 1.0));
    const std::unordered_map<std::uint32_t, std::size_t> groups{{x, 0}};
    for (const std::uint32_t e : {e0, e1}) {
        const auto hit = find_junction_arm(junctions, groups, x, e);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->first, 0u);
        EXPECT_EQ(junctions[0]->arms[hit->second].edge, e);
    }
    EXPECT_FALSE(find_junction_arm(junctions, groups, x, 99).has_value());
    EXPECT_FALSE(find_junction_arm(junctions, groups, 1, e0).has_value()) << "node without a group";
    junctions[0].reset();
    EXPECT_FALSE(find_junction_arm(junctions, groups, x, e0).has_value());
}

}  // namespace
