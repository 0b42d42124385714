// Street graph: street profiles, snapping, crossing splits, shared edges and
// the projection stretch of edge profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/tests/support/stadsgen_fixture.h"

namespace {

using namespace mirt::core::stadsgen;
using mirt::test::alive_edges;
using mirt::test::road;

constexpr double R = 2000.0;

SurfaceFrame test_frame() { return SurfaceFrame::make({0, 0, 1}, R); }

TEST(StadsgenProfile, DividesTheSideAllowanceByClass) {
    const struct {
        RoadClass c;
        double sidewalk, verge;
        double outer, walk, green, curb;
    } cases[] = {
        {RoadClass::Street, 3.0, 1.0, 0.5125, 1.925, 1.2625, 0.3},
        {RoadClass::Street, 2.5, 0.0, 0.0, 2.25, 0.0, 0.25},
        {RoadClass::Local, 1.5, 0.5, 0.0, 1.8, 0.0, 0.2},
        {RoadClass::Avenue, 10.0, 2.0, 2.7666666666666666, 6.7333333333333333, 2.0, 0.5},
        {RoadClass::Highway, 0.5, 0.5, 0.0, 0.0, 0.75, 0.25},
        {RoadClass::Highway, 2.0, 1.0, 0.0, 0.0, 2.5, 0.5},
        {RoadClass::Path, 1.0, 0.5, 0.0, 1.5, 0.0, 0.0},
        {RoadClass::Alley, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0},
        {RoadClass::Street, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {RoadClass::Street, -3.0, 1.0, 0.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const StreetProfile p = street_profile(c.c, 8.0, c.sidewalk, c.verge);
        const std::string what = std::to_string(static_cast<int>(c.c)) + " " + std::to_string(c.sidewalk);
        EXPECT_NEAR(p.outer_strip, c.outer, 1e-12) << what;
        EXPECT_NEAR(p.sidewalk, c.walk, 1e-12) << what;
        EXPECT_NEAR(p.verge, c.green, 1e-12) << what;
        EXPECT_NEAR(p.curb, c.curb, 1e-12) << what;
        EXPECT_EQ(p.side_allowance, c.sidewalk + c.verge) << "kept unclamped: " << what;
        EXPECT_EQ(p.carriageway, 8.0);
    }
}

TEST(StadsgenProfile, CornerReachIsClamped) {
    EXPECT_EQ(street_profile(RoadClass::Street, 1.0, 0, 0).corner_reach, 1.5);
    EXPECT_NEAR(street_profile(RoadClass::Street, 8.0, 0, 0).corner_reach, 4.8, 1e-12);
    EXPECT_EQ(street_profile(RoadClass::Street, 20.0, 0, 0).corner_reach, 9.0);
}

TEST(StadsgenGraaf, CrossingSplitsTheFirstRoad) {
    const SurfaceFrame f = test_frame();
    const Graaf g = Graaf::from_roads(f, std::vector{road(f, {{-50, 0}, {50, 0}}),
                                                     road(f, {{0, -50}, {0, 50}})});
    EXPECT_EQ(g.nodes.size(), 5u);
    ASSERT_EQ(g.edges.size(), 5u);
    EXPECT_EQ(alive_edges(g).size(), 4u);
    EXPECT_EQ(g.edges[0].alive, 0) << "the first road's edge is retired";
    const Vec2 centre = g.pos(g.edges[1].to);
    EXPECT_NEAR(centre.x, 0.0, 1e-9);
    EXPECT_NEAR(centre.y, 0.0, 1e-9);
    for (const GraafEdge* e : alive_edges(g)) {
        if (e->road == 0) {
            EXPECT_EQ(e->parent, std::optional<std::uint32_t>(0));
        } else {
            EXPECT_FALSE(e->parent.has_value());
        }
        EXPECT_EQ(e->id, static_cast<std::uint32_t>(e - g.edges.data()));
    }
    EXPECT_EQ(g.edges_at(g.edges[1].to).size(), 4u);
}

TEST(StadsgenGraaf, RoadEndSnapsOntoANearbyRoadButIsNotExtended) {
    const SurfaceFrame f = test_frame();
    const struct {
        double gap;
        std::size_t nodes, edges;
    } cases[] = {{0.8, 4, 3}, {1.2, 4, 2}};
    for (const auto& c : cases) {
        const Graaf g = Graaf::from_roads(
            f, std::vector{road(f, {{-50, 0}, {50, 0}}), road(f, {{10, c.gap}, {10, 50}})});
        EXPECT_EQ(g.nodes.size(), c.nodes) << c.gap;
        EXPECT_EQ(alive_edges(g).size(), c.edges) << c.gap;
        if (c.edges == 3) {
            // A T: the first road was split at the nearest point.
            const Vec2 t = g.pos(2);
            EXPECT_NEAR(t.x, 10.0, 1e-9);
            EXPECT_NEAR(t.y, 0.0, 1e-9);
            EXPECT_EQ(g.edges_at(2).size(), 3u);
        }
    }
}

TEST(StadsgenGraaf, CrossingNearAnEdgeEndReusesTheEnd) {
    const SurfaceFrame f = test_frame();
    const Graaf g = Graaf::from_roads(
        f, std::vector{road(f, {{-50, 0}, {50, 0}}), road(f, {{49.7, -50}, {49.7, 50}})});
    EXPECT_EQ(g.nodes.size(), 4u) << "no node at the crossing itself";
    EXPECT_EQ(g.edges[0].alive, 1) << "the first road is not split";
    EXPECT_EQ(g.edges_at(1).size(), 3u) << "the second road runs through the first's end";
}

TEST(StadsgenGraaf, SameRoadTwiceAddsNoEdges) {
    const SurfaceFrame f = test_frame();
    const struct {
        const char* what;
        RoadInput second;
        RoadClass want_class;
        double want_width;
    } cases[] = {
        {"same direction, narrower local", road(f, {{-50, 0}, {50, 0}}, "woonstraat", 6.0, 1.0, 0.0),
         RoadClass::Street, 8.0},
        {"reversed, wider avenue", road(f, {{50, 0}, {-50, 0}}, "laan", 12.0, 3.0, 1.0),
         RoadClass::Avenue, 12.0},
        // Same half-width (4 + 3 = 5 + 2): the first profile stays.
        {"reversed, equal corridor", road(f, {{50, 0}, {-50, 0}}, "laan", 10.0, 2.0, 0.0),
         RoadClass::Avenue, 8.0},
    };
    for (const auto& c : cases) {
        const Graaf g = Graaf::from_roads(f, std::vector{road(f, {{-50, 0}, {50, 0}}), c.second});
        ASSERT_EQ(g.edges.size(), 1u) << c.what;
        const GraafEdge& e = g.edges[0];
        EXPECT_EQ(e.road_class, c.want_class) << c.what;
        EXPECT_EQ(e.profile.carriageway, c.want_width) << c.what;
        EXPECT_EQ(e.from, 0u) << c.what;
        EXPECT_EQ(e.road, 0u) << c.what;
    }
}

TEST(StadsgenGraaf, RoadIsRoutedThroughANodeItPassesClosely) {
    const SurfaceFrame f = test_frame();
    const Graaf g = Graaf::from_roads(
        f, std::vector{road(f, {{0, 0.7}, {0, 30}}), road(f, {{-50, 0}, {50, 0}})});
    EXPECT_EQ(g.nodes.size(), 4u);
    EXPECT_EQ(alive_edges(g).size(), 3u);
    EXPECT_EQ(g.edges_at(0).size(), 3u);
}

TEST(StadsgenGraaf, SkippedRoadsStillCountForTheRoadIndex) {
    const SurfaceFrame f = test_frame();
    RoadInput behind = road(f, {{-50, 0}, {50, 0}});
    for (DVec3& p : behind.points) p = -1.0 * p;
    RoadInput no_width = road(f, {{-50, 0}, {50, 0}});
    no_width.carriageway_width = 0.0;
    const Graaf g = Graaf::from_roads(
        f, std::vector{behind, road(f, {{5, 5}}), no_width, road(f, {{0, -50}, {0, 50}})});
    ASSERT_EQ(g.edges.size(), 1u);
    EXPECT_EQ(g.edges[0].road, 3u);
    EXPECT_EQ(g.nodes.size(), 2u);
}

TEST(StadsgenGraaf, SplitEdgeAndNearestEdgePoint) {
    Graaf g;
    g.nodes = {{0, 0, 0, 1}, {10, 0, 1, 1}, {10, 10, 2, 1}};
    g.edges = {{std::nullopt, {}, 0, 0, 1, 7, 1, RoadClass::Avenue},
               {std::nullopt, {}, 1, 1, 2, 8, 1, RoadClass::Street}};
    // Equally near both edges: the first in list order wins.
    const auto hit = g.nearest_edge_point({10.5, -0.5}, 1.0);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->first, 0u);
    EXPECT_FALSE(g.nearest_edge_point({5, 1.01}, 1.0).has_value());

    EXPECT_EQ(g.split_edge(0, {0.49, 0}), 0u);
    EXPECT_EQ(g.split_edge(0, {9.6, 0}), 1u);
    EXPECT_EQ(g.edges.size(), 2u) << "a split near an end changes nothing";
    const std::uint32_t n = g.split_edge(0, {4, 0});
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(g.edges[0].alive, 0);
    ASSERT_EQ(g.edges.size(), 4u);
    EXPECT_EQ(g.edges[2].from, 0u);
    EXPECT_EQ(g.edges[2].to, 3u);
    EXPECT_EQ(g.edges[3].from, 3u);
    EXPECT_EQ(g.edges[3].to, 1u);
    for (const GraafEdge* e : {&g.edges[2], &g.edges[3]}) {
        EXPECT_EQ(e->parent, std::optional<std::uint32_t>(0));
        EXPECT_EQ(e->road, 7u);
        EXPECT_EQ(e->road_class, RoadClass::Avenue);
    }
    EXPECT_EQ(g.edges_at(1), (std::vector<std::uint32_t>{1, 3}));
}

TEST(StadsgenGraaf, EdgeProfileIsStretchedAcrossTheEdge) {
    Graaf g;
    g.projected = true;
    g.frame.radius = 1000.0;
    g.nodes = {{500, 0, 0, 1}, {600, 0, 1, 1}, {500, 100, 2, 1}, {0, 0, 3, 1}, {0, 10, 4, 1}};
    StreetProfile p = street_profile(RoadClass::Street, 8.0, 2.0, 1.0);
    g.edges = {{std::nullopt, p, 0, 0, 1, 0, 1, RoadClass::Street},
               {std::nullopt, p, 1, 0, 2, 0, 1, RoadClass::Street},
               {std::nullopt, p, 2, 3, 4, 0, 1, RoadClass::Street}};
    const struct {
        std::uint32_t edge;
        Vec2 at;
        double factor;
    } cases[] = {
        {0, {500, 0}, std::sqrt(1.25)},  // radial
        {1, {500, 0}, 1.25},             // across the radial direction
        {2, {0, 0}, 1.0},                // at the centre
    };
    for (const auto& c : cases) {
        const StreetProfile q = g.edge_profile_at(c.edge, c.at);
        EXPECT_NEAR(q.carriageway, 8.0 * c.factor, 1e-12) << c.edge;
        EXPECT_NEAR(q.side_allowance, 3.0 * c.factor, 1e-12) << c.edge;
        EXPECT_NEAR(q.sidewalk, p.sidewalk * c.factor, 1e-12) << c.edge;
    }
    g.projected = false;
    EXPECT_EQ(g.edge_profile_at(1, {500, 0}).carriageway, 8.0);
}

}  // namespace
