// Junction arms, corner curves, corner joining and the junction builder, on
// small hand-made graphs in an unprojected plane (widths are exact).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kruispunt.h"
#include "core/tests/support/stadsgen_fixture.h"

namespace {

using namespace mirt::core::stadsgen;
using mirt::test::expect_point;
using mirt::test::GraafBuilder;

constexpr double PI = std::numbers::pi;

KruispuntArm arm(Vec2 dir, double w, double length = 60.0, double side = 3.0) {
    KruispuntArm a;
    a.dir = dir;
    a.length = length;
    a.profile = street_profile(RoadClass::Street, w, side, 0.0);
    return a;
}

// [SECTION] Corner curves

TEST(StadsgenCorner, SampleArcSteps) {
    const struct {
        double degrees;
        bool ccw;
        std::size_t points;
    } cases[] = {{7.0, true, 0}, {90.0, true, 11}, {90.0, false, 33}, {180.0, true, 22}};
    for (const auto& c : cases) {
        const double a = c.degrees * PI / 180.0;
        const auto pts = sample_arc({1, 1}, {3, 1}, {1 + 2 * std::cos(a), 1 + 2 * std::sin(a)}, c.ccw);
        EXPECT_EQ(pts.size(), c.points) << c.degrees;
        for (const Vec2 p : pts) EXPECT_NEAR(distance(p, {1, 1}), 2.0, 1e-12);
    }
}

TEST(StadsgenCorner, OneArmIsAHalfCircleRoundTheNode) {
    const KruispuntArm a = arm({1, 0}, 8.0);
    const CornerCurve k = corner_curve(a, a, 4.0, 4.0, 4.8, 2 * PI, true);
    EXPECT_TRUE(k.has_arc);
    expect_point(k.centre, {0, 0});
    EXPECT_NEAR(k.radius, 4.0, 1e-12);
    EXPECT_NEAR(k.sweep, PI, 1e-12);
    ASSERT_EQ(k.points.size(), 24u);  // the two edge points and 22 between
    expect_point(k.points.front(), {0, 4});
    expect_point(k.points.back(), {0, -4});
    expect_point(k.points[12], {-4 * std::cos(PI / 46), -4 * std::sin(PI / 46)});
    EXPECT_EQ(k.cut_a, 0.0);
    EXPECT_EQ(k.cut_b, 0.0);
}

TEST(StadsgenCorner, RightAngleFillet) {
    const KruispuntArm a = arm({1, 0}, 6.0);  // h = 3
    const KruispuntArm b = arm({0, 1}, 8.0);  // h = 4
    const CornerCurve k = corner_curve(a, b, 3.0, 4.0, 2.0, PI / 2, true);
    ASSERT_TRUE(k.has_arc);
    expect_point(k.points.front(), {4 + 2, 3});
    expect_point(k.points.back(), {4, 3 + 2});
    expect_point(k.centre, {4 + 2, 3 + 2});
    EXPECT_NEAR(k.sweep, -PI / 2, 1e-12);
    EXPECT_EQ(k.points.size(), 13u);
    EXPECT_NEAR(k.cut_a, 6.0, 1e-12);
    EXPECT_NEAR(k.cut_b, 5.0, 1e-12);

    // Radius 0, as every sidewalk corner: the meeting point twice.
    const CornerCurve sharp = corner_curve(a, b, 3.0, 4.0, 0.0, PI / 2, false);
    EXPECT_FALSE(sharp.has_arc);
    ASSERT_EQ(sharp.points.size(), 2u);
    expect_point(sharp.points[0], {4, 3});
    expect_point(sharp.points[1], {4, 3});
    EXPECT_NEAR(sharp.cut_a, 4.0, 1e-12);
    EXPECT_NEAR(sharp.cut_b, 3.0, 1e-12);
}

TEST(StadsgenCorner, AcuteCornersPushTheCutsOut) {
    for (const double deg : {30.0, 10.0}) {
        const double a = deg * PI / 180.0;
        const CornerCurve k = corner_curve(arm({1, 0}, 8.0), arm({std::cos(a), std::sin(a)}, 8.0),
                                           4.0, 4.0, 2.0, a, true);
        const double want = (4.0 + 2.0) / std::tan(a / 2);
        EXPECT_NEAR(k.cut_a, want, 1e-9) << deg;
        EXPECT_NEAR(k.cut_b, want, 1e-9) << deg;
    }
}

TEST(StadsgenCorner, StraightCorners) {
    // Equal widths: a single point at the node.
    const CornerCurve same = corner_curve(arm({1, 0}, 8.0), arm({-1, 0}, 8.0), 4.0, 4.0, 4.8, PI, true);
    ASSERT_EQ(same.points.size(), 1u);
    expect_point(same.points[0], {0, 4});
    EXPECT_EQ(same.cut_a, 0.0);

    // 6 m into 8 m: the curb tapers over 3 m along the wider arm.
    const KruispuntArm a = arm({1, 0}, 6.0, 30.0);
    const KruispuntArm b = arm({-1, 0}, 8.0, 9.0);
    const CornerCurve taper = corner_curve(a, b, 3.0, 4.0, 3.6, PI, true);
    ASSERT_EQ(taper.points.size(), 2u);
    expect_point(taper.points[0], {0, 3});
    expect_point(taper.points[1], {-3, 4});
    EXPECT_EQ(taper.cut_a, 0.0);
    EXPECT_NEAR(taper.cut_b, 3.0, 1e-12);
    // No taper for a sidewalk corner, nor for widths within 5 cm.
    EXPECT_EQ(corner_curve(a, b, 3.0, 4.0, 0.0, PI, false).points.size(), 2u);
    EXPECT_EQ(corner_curve(a, b, 3.0, 4.0, 0.0, PI, false).cut_b, 0.0);
    EXPECT_EQ(corner_curve(a, b, 3.0, 3.04, 3.6, PI, true).cut_b, 0.0);
}

TEST(StadsgenCorner, OuterSideOfABendIsAnArcRoundTheNode) {
    const double a = 120.0 * PI / 180.0;
    // Going counter-clockwise from the arm at 120 degrees round to the one at 0.
    const CornerCurve k = corner_curve(arm({std::cos(a), std::sin(a)}, 8.0), arm({1, 0}, 8.0), 4.0,
                                       4.0, 4.8, 2 * PI - a, true);
    EXPECT_TRUE(k.has_arc);
    expect_point(k.centre, {0, 0});
    EXPECT_NEAR(k.radius, 4.0, 1e-12);
    EXPECT_NEAR(k.sweep, PI / 3, 1e-12);
    EXPECT_EQ(k.points.size(), 9u);
    EXPECT_EQ(k.cut_a, 0.0);
}

TEST(StadsgenCorner, RadiusIsCappedByAThirdOfTheShorterArm) {
    for (const auto& [scale, want] : {std::pair{1.0, 2.0}, std::pair{0.25, 1.5}}) {
        GraafBuilder b;
        const std::uint32_t c = b.node(0, 0);
        b.edge(c, b.node(6, 0), RoadClass::Street, 10.0);  // reach 6
        b.edge(c, b.node(0, 30), RoadClass::Street, 10.0);
        const std::uint32_t nodes[] = {c};
        const JunctionCornerTable t = JunctionCornerTable::build(b.g, nodes, scale);
        EXPECT_NEAR(t.corner(true, c, 0).radius, want, 1e-12) << scale;
    }
}

// [SECTION] Junctions

TEST(StadsgenKruispunt, NodeWithoutEdges) {
    GraafBuilder b;
    const std::uint32_t n = b.node(3, 4);
    const Kruispunt k = b.build({n});
    EXPECT_TRUE(k.arms.empty());
    EXPECT_TRUE(k.outline.empty());
    EXPECT_TRUE(k.markers.empty());
    EXPECT_TRUE(k.arcs.empty());
    EXPECT_EQ(k.kind, 1);
    EXPECT_EQ(k.key_node, n);
}

TEST(StadsgenKruispunt, DeadEndIsAHalfDisc) {
    GraafBuilder b;
    const std::uint32_t c = b.star({0});
    const Kruispunt k = b.build({c});
    ASSERT_EQ(k.arms.size(), 1u);
    EXPECT_EQ(k.setbacks[0], 0.0);
    EXPECT_EQ(k.kind, 1);
    EXPECT_FALSE(k.crossings[0]);
    ASSERT_EQ(k.outline.size(), 24u);
    expect_point(k.outline[0], {0, -4});
    expect_point(k.outline[1], {0, 4});
    EXPECT_NEAR(signed_area(k.outline), PI * 16 / 2, 0.2);
    EXPECT_EQ(k.corner_next_arm, (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(k.arcs.size(), 1u);
}

TEST(StadsgenKruispunt, StraightThroughHasNoArea) {
    GraafBuilder b;
    const Kruispunt k = b.build({b.star({0, 180})});
    ASSERT_EQ(k.arms.size(), 2u);
    EXPECT_EQ(k.setbacks, (std::vector<double>{0.0, 0.0}));
    EXPECT_TRUE(k.outline.empty());
    EXPECT_TRUE(k.corner_sidewalks[0].empty());
    EXPECT_TRUE(k.corner_sidewalks[1].empty());
    EXPECT_EQ(k.corner_curb_counts, (std::vector<std::uint64_t>{0, 0}));
    EXPECT_EQ(k.kind, 0);
}

TEST(StadsgenKruispunt, RightAngleBend) {
    GraafBuilder b;
    const Kruispunt k = b.build({b.star({0, 90})});
    ASSERT_EQ(k.arms.size(), 2u);
    for (const double s : k.setbacks) EXPECT_NEAR(s, 4.0 + 4.8, 1e-12);
    EXPECT_EQ(k.kind, 0);
    // The fillet (inner corner) and the quarter circle round the node.
    EXPECT_EQ(k.arcs.size(), 2u);
    EXPECT_GT(signed_area(k.outline), 0.0);
    // Arm cut points lie on the outline.
    for (std::size_t i = 0; i < 2; ++i) {
        const KruispuntArm& a = k.arms[i];
        const Vec2 cut = a.origin + k.setbacks[i] * a.dir + a.half_width() * right(a.dir);
        bool found = false;
        for (const Vec2 p : k.outline) found = found || distance(p, cut) < 1e-9;
        EXPECT_TRUE(found) << i;
    }
}

TEST(StadsgenKruispunt, TeeOfThreeStreets) {
    GraafBuilder b;
    const Kruispunt k = b.build({b.star({0, 90, 180})});
    ASSERT_EQ(k.arms.size(), 3u);
    for (const double s : k.setbacks) EXPECT_NEAR(s, 8.8, 1e-12);
    // The side opposite the stem is the straight edge line between the two
    // cut points, through the single edge point at the node.
    std::size_t on_edge = 0;
    for (const Vec2 p : k.outline) on_edge += std::fabs(p.y + 4.0) < 1e-9;
    EXPECT_EQ(on_edge, 3u);
    EXPECT_EQ(k.kind, 5);
}

TEST(StadsgenKruispunt, FourStreetsGetCrossingsAndMarkers) {
    GraafBuilder b;
    const Kruispunt k = b.build({b.star({0, 90, 180, 270})});
    ASSERT_EQ(k.arms.size(), 4u);
    EXPECT_EQ(k.kind, 5);
    EXPECT_EQ(k.crossings, (std::vector<std::uint8_t>{1, 1, 1, 1}));
    ASSERT_EQ(k.markers.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const KruispuntArm& a = k.arms[i];
        const JunctionMarker& m = k.markers[i];
        EXPECT_EQ(m.type, 2);
        EXPECT_EQ(m.edge, a.edge);
        expect_point({m.x, m.y}, a.origin + (8.8 + 4.6) * a.dir + 2.0 * left(a.dir));
        expect_point({m.facing_x, m.facing_y}, -1.0 * a.dir);
    }
    // Four fillets; each corner sidewalk starts with its curb line.
    EXPECT_EQ(k.arcs.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(k.corner_sidewalks[i].empty());
        EXPECT_GT(k.corner_curb_counts[i], 2u);
        EXPECT_EQ(k.corner_next_arm[i], (i + 1) % 4);
        EXPECT_NEAR(k.sidewalk_setbacks[i].left, 8.8, 1e-12);
    }
}

TEST(StadsgenKruispunt, AvenueThroughStreetsGetsPosts) {
    GraafBuilder b;
    const Kruispunt k = b.build({b.star(
        {0, 90, 180, 270}, {RoadClass::Avenue, RoadClass::Street, RoadClass::Avenue, RoadClass::Street})});
    EXPECT_EQ(k.kind, 6);
    ASSERT_EQ(k.markers.size(), 12u);
    for (std::size_t i = 0; i < 4; ++i) {
        const bool avenue = k.arms[i].road_class == RoadClass::Avenue;
        EXPECT_EQ(k.markers[3 * i].type, 2);
        EXPECT_EQ(k.markers[3 * i + 1].type, avenue ? 1 : 0);
        EXPECT_EQ(k.markers[3 * i + 2].type, 3);
        const Vec2 d = k.arms[i].dir;
        expect_point({k.markers[3 * i + 2].facing_x, k.markers[3 * i + 2].facing_y}, left(d));
    }
}

TEST(StadsgenKruispunt, KindsFromArmClasses) {
    using C = RoadClass;
    const struct {
        std::vector<C> classes;
        bool multi;
        std::uint8_t kind;
    } cases[] = {
        {{}, false, 1},
        {{C::Street}, false, 1},
        {{C::Highway, C::Highway}, false, 0},
        {{C::Path, C::Alley, C::Path}, false, 4},
        {{C::Local, C::Path, C::Path}, false, 3},
        {{C::Local, C::Alley, C::Alley}, false, 2},
        {{C::Street, C::Street, C::Alley}, false, 2},
        {{C::Highway, C::Avenue, C::Street}, false, 8},
        {{C::Highway, C::Street, C::Street}, false, 6},
        {{C::Street, C::Street, C::Street, C::Street, C::Street}, false, 7},
        {{C::Street, C::Street, C::Street, C::Street, C::Street}, true, 5},
        {{C::Local, C::Local, C::Local}, false, 4},
        {{C::Avenue, C::Local, C::Local}, false, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Kruispunt::junction_kind(c.classes, c.multi), c.kind) << c.classes.size();
    }
}

TEST(StadsgenKruispunt, CrossingFlagsByKind) {
    using C = RoadClass;
    const struct {
        std::vector<C> classes;
        std::uint8_t kind;
        std::size_t crossed;
        std::size_t markers;
    } cases[] = {
        {{C::Highway, C::Avenue, C::Street}, 8, 0, 0},
        {{C::Local, C::Path, C::Path}, 3, 1, 1},
        {{C::Local, C::Path, C::Local, C::Path}, 3, 1, 1},
        {{C::Local, C::Local, C::Local}, 4, 0, 0},
        {{C::Street, C::Street, C::Alley}, 2, 0, 0},
        {{C::Street, C::Street, C::Path}, 3, 1, 1},
        {{C::Street, C::Street, C::Highway, C::Alley}, 6, 2, 6},
    };
    for (const auto& c : cases) {
        GraafBuilder b;
        std::vector<double> degrees;
        for (std::size_t i = 0; i < c.classes.size(); ++i) degrees.push_back(90.0 * static_cast<double>(i));
        const Kruispunt k = b.build({b.star(degrees, c.classes)});
        EXPECT_EQ(k.kind, c.kind);
        std::size_t crossed = 0;
        for (std::size_t i = 0; i < k.arms.size(); ++i) {
            if (!k.crossings[i]) continue;
            ++crossed;
            EXPECT_GE(k.arms[i].road_class, C::Local);
            EXPECT_NE(k.arms[i].road_class, C::Highway);
        }
        EXPECT_EQ(crossed, c.crossed) << static_cast<int>(c.kind);
        EXPECT_EQ(k.markers.size(), c.markers) << static_cast<int>(c.kind);
    }
}

TEST(StadsgenKruispunt, TwoNodesOnAShortInnerEdge) {
    GraafBuilder b;
    const std::uint32_t p = b.node(0, 0);
    const std::uint32_t q = b.node(3, 0);
    const std::uint32_t inner = b.edge(p, q);
    b.edge(p, b.node(-40, 30));
    b.edge(p, b.node(-40, -30));
    b.edge(q, b.node(43, 30));
    b.edge(q, b.node(43, -30));
    const Kruispunt k = b.build({p, q});
    EXPECT_EQ(k.inner_edges, (std::vector<std::uint32_t>{inner}));
    ASSERT_EQ(k.arms.size(), 4u);
    EXPECT_TRUE(k.islands.empty());
    EXPECT_EQ(k.kind, 5) << "four streets round two nodes";
    EXPECT_GT(signed_area(k.outline), 0.0);
    for (std::size_t i = 0; i < 4; ++i) {
        // Boundary order: each corner's second arm is the next arm.
        EXPECT_EQ(k.corner_next_arm[i], (i + 1) % 4);
        EXPECT_NE(k.arms[i].edge, inner);
        EXPECT_GE(k.sidewalk_setbacks[i].left, k.setbacks[i]);
        EXPECT_GE(k.sidewalk_setbacks[i].right, k.setbacks[i]);
    }
    // The two fillets on each side of the 3 m inner edge overlap on it (their
    // cuts are 1.67 m each), so the meeting point of the outer arms' curb
    // lines joins them.
    for (const Vec2 want : {Vec2{1.5, 3.875}, Vec2{1.5, -3.875}}) {
        bool found = false;
        for (const Vec2 v : k.outline) found = found || distance(v, want) < 1e-9;
        EXPECT_TRUE(found) << want.y;
    }
}

TEST(StadsgenKruispunt, TriangleOfInnerEdgesEnclosesAnIsland) {
    GraafBuilder b;
    const std::vector<std::uint32_t> corners = b.triangle();
    // At full scale the fillets fill the whole inner triangle; the road-area
    // builder halves the radii before it merges such nodes.
    EXPECT_TRUE(b.build(corners, 1.0).islands.empty());
    const Kruispunt k = b.build(corners, 0.5);
    EXPECT_EQ(k.arms.size(), 3u);
    EXPECT_EQ(k.inner_edges.size(), 3u);
    ASSERT_EQ(k.islands.size(), 1u);
    const Polygon& ring = k.islands[0].curb_ring;
    EXPECT_LT(signed_area(ring), 0.0) << "island rings run clockwise";
    const Polygon triangle{b.g.pos(corners[0]), b.g.pos(corners[1]), b.g.pos(corners[2])};
    for (const Vec2 p : ring) EXPECT_TRUE(point_in_ring(p, triangle));
    // The sidewalk offset (2 + 2.5 m) is beyond the triangle's 3.46 m inradius.
    EXPECT_TRUE(k.islands[0].inner_ring.empty());
}

TEST(StadsgenKruispunt, CollectArmsStretchesWidthsInTheProjectedPlane) {
    GraafBuilder b;
    b.g.projected = true;
    b.g.frame.radius = 1000.0;
    const std::uint32_t c = b.node(500, 0);
    b.edge(c, b.node(600, 0));    // radial
    b.edge(b.node(500, 100), c);  // tangential, pointing at the node
    const std::uint32_t nodes[] = {c};
    const auto arms = Kruispunt::collect_arms(b.g, nodes).arms;
    ASSERT_EQ(arms.size(), 2u);
    EXPECT_NEAR(arms[0].profile.carriageway, 8.0 * std::sqrt(1.25), 1e-12);
    EXPECT_NEAR(arms[1].profile.carriageway, 8.0 * 1.25, 1e-12);
    expect_point(arms[1].dir, {0, 1});
}

}  // namespace
