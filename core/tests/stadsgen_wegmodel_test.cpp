// Road model: point classification, owners, curb and outline edges, nearest
// outline queries and the bucket grid, on hand-made road areas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/kruispunt.h"
#include "core/stadsgen/wegmodel.h"
#include "core/stadsgen/wegvlak.h"

namespace {

using namespace mirt::core::stadsgen;

constexpr double R = 1000.0;

Polygon square(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Polygon clockwise(Polygon p) { return {p.rbegin(), p.rend()}; }

Kruispunt junction(Polygon outline, std::vector<Polygon> corners = {},
                   std::vector<JunctionIsland> islands = {}) {
    Kruispunt k;
    k.outline = std::move(outline);
    k.corner_sidewalks = std::move(corners);
    k.islands = std::move(islands);
    return k;
}

RoadStrip strip(std::uint32_t edge, Polygon carriageway, Polygon left = {}, Polygon right = {}) {
    RoadStrip s;
    s.edge = edge;
    s.carriageway = std::move(carriageway);
    s.left_sidewalk = std::move(left);
    s.right_sidewalk = std::move(right);
    return s;
}

Wegmodel model(std::vector<Kruispunt> junctions, std::vector<RoadStrip> strips) {
    Wegvlakken w;
    w.kruispunten = std::move(junctions);
    w.strips = std::move(strips);
    return Wegmodel::build(SurfaceFrame::make({0, 0, 1}, R), Graaf{}, std::move(w));
}

TEST(StadsgenWegmodel, BoundaryPointsFollowTheCrossingRule) {
    RoadSurface s;
    s.outline = square(0, 0, 1, 1);
    s.max_x = s.max_y = 1.0;
    EXPECT_TRUE(s.contains(0.0, 0.5));
    EXPECT_FALSE(s.contains(1.0, 0.5));
    EXPECT_TRUE(s.contains(0.5, 0.0));
    EXPECT_FALSE(s.contains(0.5, 1.0));
    EXPECT_FALSE(s.contains(std::numeric_limits<double>::quiet_NaN(), 0.5));
    s.holes.push_back(square(0.25, 0.25, 0.75, 0.75));
    EXPECT_FALSE(s.contains(0.5, 0.5));

    const Wegmodel m = model({}, {strip(0, square(0, 0, 1, 1))});
    EXPECT_EQ(m.classify_point({0.0, 0.5}), POINT_ASFALT);
    EXPECT_EQ(m.classify_point({1.0, 0.5}), POINT_OFF_ROAD);
}

TEST(StadsgenWegmodel, IslandsAndTheirInnerRings) {
    const JunctionIsland with_ring{clockwise(square(-5, -5, 5, 5)), clockwise(square(-2, -2, 2, 2))};
    const JunctionIsland thin_ring{clockwise(square(-5, -5, 5, 5)), {{-2, 0}, {2, 0}}};
    const struct {
        JunctionIsland island;
        std::uint8_t at_centre;
    } cases[] = {{with_ring, POINT_OFF_ROAD}, {thin_ring, POINT_STOEP}};
    for (const auto& c : cases) {
        const Wegmodel m = model({junction(square(-10, -10, 10, 10), {}, {c.island})}, {});
        ASSERT_EQ(m.surfaces.size(), 2u);
        EXPECT_EQ(m.surfaces[0].holes.size(), 1u) << "the island is cut out of the asphalt";
        EXPECT_EQ(m.classify_point({7, 0}), POINT_ASFALT);
        EXPECT_EQ(m.classify_point({4, 0}), POINT_STOEP);
        EXPECT_EQ(m.classify_point({0, 0}), c.at_centre);
        EXPECT_EQ(m.owner_at({4, 0}), SurfaceOwner::junction(0));
    }
}

TEST(StadsgenWegmodel, AsphaltWinsOverSidewalkInAnyOrder) {
    // A corner sidewalk listed before the carriageway that overlaps it, and a
    // sidewalk listed after its carriageway that overlaps it.
    const Wegmodel m = model({junction(square(100, 100, 101, 101), {square(0, 0, 10, 10)})},
                             {strip(3, square(5, 0, 15, 10), square(12, 0, 20, 10))});
    EXPECT_EQ(m.classify_point({7, 5}), POINT_ASFALT);
    EXPECT_EQ(m.classify_point({13, 5}), POINT_ASFALT);
    EXPECT_EQ(m.classify_point({2, 5}), POINT_STOEP);
    EXPECT_EQ(m.classify_point({18, 5}), POINT_STOEP);
    EXPECT_EQ(m.classify_point({25, 5}), POINT_OFF_ROAD);
}

TEST(StadsgenWegmodel, OwnerIsTheFirstStripElseTheLastJunction) {
    const Wegmodel m = model({junction(square(0, 0, 10, 10)), junction(square(50, 0, 60, 10))},
                             {strip(7, square(5, 0, 15, 10)), strip(8, square(8, 0, 20, 10))});
    EXPECT_EQ(m.owner_at({2, 5}), SurfaceOwner::junction(0));
    EXPECT_EQ(m.owner_at({6, 5}), SurfaceOwner::strip(7));
    EXPECT_EQ(m.owner_at({9, 5}), SurfaceOwner::strip(7));
    EXPECT_EQ(m.owner_at({30, 5}), std::nullopt);

    // Two junction surfaces: the later one, whichever spans many grid cells.
    const Polygon big = square(-500, -500, 500, 500);
    const Polygon small = square(0, 0, 2, 2);
    for (const bool big_first : {true, false}) {
        const Wegmodel two = model({junction(big_first ? big : small), junction(big_first ? small : big)}, {});
        EXPECT_EQ(two.owner_at({1, 1}), SurfaceOwner::junction(1)) << big_first;
        EXPECT_EQ(two.owner_at({100, 100}), SurfaceOwner::junction(big_first ? 0 : 1));
    }
}

TEST(StadsgenWegmodel, SharedEdgesAreNeitherCurbNorOutline) {
    const struct {
        const char* what;
        Polygon second;
        std::size_t curbs;
        std::size_t outline;
    } cases[] = {
        {"same end points", square(10, 0, 20, 10), 6, 6},
        {"ends within 0.1 mm", {{10.00004, 0}, {20, 0}, {20, 10}, {10, 10.00003}}, 6, 6},
        // A vertex in the middle of the shared side: the pieces stay curb
        // edges, but paved ground lies on both sides of them.
        {"split differently", {{10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 5}}, 9, 6},
    };
    for (const auto& c : cases) {
        const Wegmodel m = model({junction(square(0, 0, 10, 10))}, {strip(0, c.second)});
        EXPECT_EQ(m.curb_edges.size(), c.curbs) << c.what;
        EXPECT_EQ(m.outline_edges.size(), c.outline) << c.what;
        for (const Segment& s : m.outline_edges) {
            const bool on_shared_side = std::fabs(s.x0 - 10.0) < 1e-3 && std::fabs(s.x1 - 10.0) < 1e-3;
            EXPECT_FALSE(on_shared_side) << c.what;
        }
    }
    // Between asphalt and sidewalk: a curb edge, but no outline edge.
    const Wegmodel m = model({}, {strip(0, square(0, 0, 10, 10), square(0, 10, 10, 13))});
    EXPECT_EQ(m.curb_edges.size(), 4u);
    EXPECT_EQ(m.outline_edges.size(), 6u);
    std::size_t stoep = 0;
    for (const SurfaceKind k : m.outline_kinds) stoep += k == SurfaceKind::Stoep;
    EXPECT_EQ(stoep, 3u);
}

TEST(StadsgenWegmodel, NearestOutlinePointCorrectsForTheStretch) {
    const struct {
        Vec2 centre;
        double radius;
        bool found;
        double distance;
    } cases[] = {
        {{0, 0}, 6.0, true, 5.0},
        {{0, 0}, 4.9, false, 0.0},
        // 500 m out the plane is stretched by 1.25: 5 plane metres are 4 on the planet.
        {{500, 0}, 4.1, true, 4.0},
        {{500, 0}, 3.9, false, 0.0},
    };
    for (const auto& c : cases) {
        const Vec2 o = c.centre;
        const Wegmodel m = model({}, {strip(0, square(o.x - 5, o.y - 20, o.x + 5, o.y + 20))});
        const auto hit = m.nearest_outline_point(o, c.radius);
        ASSERT_EQ(hit.has_value(), c.found) << o.x << " " << c.radius;
        if (hit) {
            EXPECT_NEAR(hit->first, c.distance, 1e-9);
            EXPECT_NEAR(std::fabs(hit->second.x - o.x), 5.0, 1e-9);
            EXPECT_NEAR(hit->second.y, o.y, 1e-9);
        }
    }
    const Wegmodel m = model({}, {strip(0, square(-5, -20, 5, 20))});
    const auto on_edge = m.nearest_outline_point({5, 3}, 0.0);
    ASSERT_TRUE(on_edge.has_value());
    EXPECT_EQ(on_edge->first, 0.0);
    // A huge search radius stays cheap and finds the nearest side.
    const auto far = m.nearest_outline_point({0, 300}, 1e12);
    ASSERT_TRUE(far.has_value());
    EXPECT_NEAR(far->second.y, 20.0, 1e-9);
}

TEST(StadsgenWegmodel, QueriesByPlanetDirection) {
    const Wegmodel m = model({}, {strip(0, square(-5, -20, 5, 20))});
    const SurfaceFrame& f = m.frame;
    // 3 plane metres, 8 m from the centre where the plane is stretched by 1 + 8^2/R^2.
    const double stretch = 1.0 + 64.0 / (R * R);
    EXPECT_NEAR(m.outline_distance(7.0 * f.plane_to_dir({8, 0}), 10.0), 3.0 / stretch, 1e-9);
    EXPECT_EQ(m.outline_distance(f.plane_to_dir({40, 0}), 10.0), 10.0);
    EXPECT_EQ(m.outline_distance({1, 0, 0}, 10.0), 10.0) << "90 degrees from the centre";

    const auto off = m.nearest_outline_direction(f.plane_to_dir({8, 0}), 5.0);
    ASSERT_TRUE(off.has_value());
    EXPECT_NEAR(off->first, 3.0 / stretch, 1e-9);
    const auto back = f.dir_to_plane(off->second);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->x, 5.0, 1e-9);
    EXPECT_NEAR(back->y, 0.0, 1e-9);
    EXPECT_FALSE(m.nearest_outline_direction(f.plane_to_dir({0, 0}), 50.0).has_value())
        << "on the road";
    EXPECT_FALSE(m.nearest_outline_direction({0, 0, -1}, 50.0).has_value());
}

TEST(StadsgenWegmodel, EmptyModelAnswersOffRoad) {
    // Degenerate polygons are skipped.
    const Wegmodel m = model({junction({{0, 0}, {1, 1}})}, {strip(0, {})});
    EXPECT_TRUE(m.surfaces.empty());
    EXPECT_EQ(m.classify_point({0, 0}), POINT_OFF_ROAD);
    EXPECT_FALSE(m.owner_at({0, 0}).has_value());
    EXPECT_FALSE(m.nearest_outline_point({0, 0}, 100.0).has_value());
    EXPECT_EQ(m.outline_distance({0, 0, 1}, 2.0), 2.0);
}

TEST(StadsgenWegmodel, LongDiagonalStrip) {
    // 4 km from corner to corner: its box covers a million 4 m cells.
    const double h = 4.0 / std::sqrt(2.0);
    const Polygon cw{{-2000 + h, -2000 - h}, {2000 + h, 2000 - h}, {2000 - h, 2000 + h}, {-2000 - h, -2000 + h}};
    const Wegmodel m = model({}, {strip(0, cw)});
    for (const double t : {-1900.0, -3.0, 0.0, 777.7, 1999.0}) {
        EXPECT_EQ(m.classify_point({t, t}), POINT_ASFALT) << t;
        EXPECT_EQ(m.classify_point({t + 10, t - 10}), POINT_OFF_ROAD) << t;
    }
    const auto hit = m.nearest_outline_point({1010, 1000}, 10.0);
    ASSERT_TRUE(hit.has_value());
    const double stretch = 1.0 + (1010.0 * 1010.0 + 1000.0 * 1000.0) / (R * R);
    EXPECT_NEAR(hit->first * stretch, 10 / std::sqrt(2.0) - 4.0, 1e-6);
}

TEST(StadsgenWegmodel, BucketGridListsItemsInIndexOrder) {
    BucketGrid g;
    EXPECT_TRUE(g.empty());
    g.insert(0, -1000, -1000, 1000, 1000);  // many cells
    g.insert(1, 1, 1, 2, 2);
    g.insert(2, 5, 5, 4, 4);  // an inverted box is listed nowhere
    g.insert(3, -2000, 0, 2000, 0.5);
    g.insert(4, 0, 0, 3.9, 3.9);
    std::vector<std::uint64_t> got;
    g.visit({0, 0}, [&](std::uint64_t i) {
        got.push_back(i);
        return true;
    });
    EXPECT_EQ(got, (std::vector<std::uint64_t>{0, 1, 3, 4}));
    got.clear();
    g.visit({-200, 0}, [&](std::uint64_t i) {
        got.push_back(i);
        return true;
    });
    EXPECT_EQ(got, (std::vector<std::uint64_t>{0, 3}));
    EXPECT_EQ(BucketGrid::cell_of(-0.1), -1);
    EXPECT_EQ(BucketGrid::cell_of(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(BucketGrid::cell_of(1e300), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
