// The navigation graph: joining roads at crossings and ends, snapping,
// shortest paths and routes.
#include "core/sim/navgraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/vec.h"
#include "core/tests/support/tangent_plane.h"

namespace {

using glm::dvec3;
namespace vec = mirt::core::vec;
namespace sim = mirt::core::sim;

constexpr double R = 1000.0;
constexpr double SNAP = 0.05 / R;
constexpr double PI = 3.141592653589793;

// x east, y north in metres round a point of the sphere.
dvec3 at(double x, double y) { return mirt::test::tangent_point(vec::normalise(dvec3{0.2, 0.9, 0.3}), R, x, y); }

std::size_t degree_at(const sim::NavGraph& g, const dvec3& p) {
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        if (vec::angle_between(g.nodes[i], p) * R < 0.01) return g.adjacency[i].size();
    }
    return 0;
}

TEST(NavGraph, CrossingAndTeeJoinRoads) {
    const std::vector<std::vector<dvec3>> x{{at(-10, 0), at(10, 0)}, {at(0, -10), at(0, 10)}};
    const sim::NavGraph g = sim::NavGraph::build(x, SNAP, PI);
    EXPECT_EQ(g.nodes.size(), 5u);
    EXPECT_EQ(g.edges.size(), 4u);
    EXPECT_EQ(degree_at(g, at(0, 0)), 4u);

    const std::vector<std::vector<dvec3>> tee{{at(-10, 0), at(10, 0)}, {at(0, 0), at(0, 10)}};
    EXPECT_EQ(degree_at(sim::NavGraph::build(tee, SNAP, PI), at(0, 0)), 3u);

    // Identical roads add no second edge; roads of one point add nothing.
    const std::vector<std::vector<dvec3>> twice{{at(-10, 0), at(10, 0)}, {at(-10, 0), at(10, 0)}, {at(5, 5)}};
    const sim::NavGraph t = sim::NavGraph::build(twice, SNAP, PI);
    EXPECT_EQ(t.nodes.size(), 2u);
    EXPECT_EQ(t.edges.size(), 1u);
}

TEST(NavGraph, EndsWithinTheSnapShareANode) {
    struct Case {
        double gap;
        std::size_t nodes;
    };
    for (const Case c : {Case{0.03, 3}, Case{0.06, 4}}) {
        SCOPED_TRACE(c.gap);
        const std::vector<std::vector<dvec3>> lines{{at(-10, 0), at(0, 0)}, {at(c.gap, 0), at(0, 10)}};
        EXPECT_EQ(sim::NavGraph::build(lines, SNAP, PI).nodes.size(), c.nodes);
    }
}

TEST(NavGraph, LongEdgesAreSplitEvenly) {
    const std::vector<std::vector<dvec3>> line{{at(0, 0), at(30, 0)}};
    const sim::NavGraph g = sim::NavGraph::build(line, SNAP, 10.0 / R);
    EXPECT_EQ(g.nodes.size(), 4u);
    ASSERT_EQ(g.edges.size(), 3u);
    for (const sim::NavEdge& e : g.edges) EXPECT_NEAR(e.length, vec::angle_between(at(0, 0), at(30, 0)) / 3.0, 1e-15);
}

TEST(NavGraph, ShortestPathsAndRoutes) {
    // A square without its diagonal: two ways round.
    const std::vector<std::vector<dvec3>> square{{at(0, 0), at(10, 0), at(10, 10)}, {at(0, 0), at(0, 10), at(10, 10)}};
    const sim::NavGraph g = sim::NavGraph::build(square, SNAP, PI);
    ASSERT_EQ(g.nodes.size(), 4u);
    EXPECT_EQ(*g.shortest_path(2, 2), std::vector<std::uint64_t>{2});
    EXPECT_FALSE(g.shortest_path(0, 4).has_value());
    const auto path = g.shortest_path(0, 2);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->size(), 3u);
    EXPECT_EQ(path->front(), 0u);
    EXPECT_EQ(path->back(), 2u);

    const auto route = g.route(at(-1, 0), at(11, 10));
    ASSERT_EQ(route.size(), 5u);
    EXPECT_LT(vec::angle_between(route.front(), at(-1, 0)), 1e-7);
    EXPECT_LT(vec::angle_between(route.back(), at(11, 10)), 1e-7);

    const sim::NavGraph empty;
    EXPECT_EQ(empty.route(at(0, 0), at(5, 5)).size(), 2u);
    // Both ends snap to a node lying at `from`: the node is dropped.
    EXPECT_EQ(g.route(at(0, 0), at(0.001, 0)).size(), 2u);
}

TEST(ArcIntersection, CrossingsOnlyInsideBothArcs) {
    const auto x = sim::arc_intersection(at(-10, 0), at(10, 0), at(0, -10), at(0, 10));
    ASSERT_TRUE(x);
    EXPECT_LT(vec::angle_between(*x, at(0, 0)) * R, 1e-6);
    EXPECT_FALSE(sim::arc_intersection(at(-10, 0), at(10, 0), at(-5, 0), at(5, 0)));
    EXPECT_FALSE(sim::arc_intersection(at(-10, 0), at(-5, 0), at(0, -10), at(0, 10)));
}

}  // namespace
