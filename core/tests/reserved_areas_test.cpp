// Reserved ground: caps, cap groups, blocking shapes and the ground's
// unbuildable test over them.
#include "core/sim/obstacles/reserved_areas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/base/vec.h"
#include "core/planet/planet_ground.h"
#include "core/sim/obstacles/shape_set.h"
#include "core/tests/support/tangent_plane.h"

namespace {

using glm::dvec3;
namespace vec = mirt::core::vec;
namespace sim = mirt::core::sim;

constexpr double R = 1000.0;
constexpr double INF = std::numeric_limits<double>::infinity();
const dvec3 CENTRE = vec::normalise(dvec3{0.3, 0.4, 0.8});

dvec3 at(double x, double y) { return mirt::test::tangent_point(CENTRE, R, x, y); }

// The direction `m` metres of arc along the tangent x from CENTRE.
dvec3 arc(double m) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(CENTRE);
    return std::cos(m / R) * CENTRE + std::sin(m / R) * e1;
}

TEST(ShapeSet, DistanceToCapsBoxesAndCorridors) {
    sim::ShapeSet set;
    set.radius = R;
    EXPECT_EQ(set.distance(CENTRE, 100.0), INF);
    sim::Shape cap;
    cap.anchor = CENTRE;
    cap.radius = 5.0;
    cap.bound_radius = 5.0;
    set.shapes.push_back(cap);
    EXPECT_EQ(set.distance(arc(4.0), 0.0), 0.0);
    EXPECT_NEAR(set.distance(arc(8.0), 10.0), 3.0, 1e-9);
    EXPECT_EQ(set.distance(arc(8.0), 1.0), INF);  // bound 5 + reach 1 does not reach

    sim::ShapeSet boxes;
    boxes.radius = R;
    sim::Shape box;
    box.kind = sim::ShapeKind::Box;
    box.anchor = at(0, 100);
    const auto [u, v] = vec::dvec3_tangent_basis(box.anchor);
    box.axis_u = u;
    box.axis_v = v;
    box.half_u = 4.0;
    box.half_v = 2.0;
    box.bound_radius = std::hypot(4.0, 2.0);
    boxes.shapes.push_back(box);
    EXPECT_EQ(boxes.distance(box.anchor, 0.0), 0.0);
    EXPECT_NEAR(boxes.distance(vec::normalise(box.anchor + (7.0 / R) * u), 10.0), 3.0, 1e-3);

    boxes.add_segment_chain(std::vector{at(-50, -50), at(50, -50)}, 2.0, sim::SHAPE_ARCLINE_TRACK);
    ASSERT_EQ(boxes.shapes.size(), 2u);
    EXPECT_EQ(boxes.distance(at(10, -51.5), 0.0), 0.0);
    EXPECT_NEAR(boxes.distance(at(10, -55), 10.0), 3.0, 0.02);  // plane metres run a little long
    const std::uint8_t track[] = {sim::SHAPE_ARCLINE_TRACK};
    const sim::ShapeSet only = boxes.filter_categories(track);
    ASSERT_EQ(only.shapes.size(), 1u);
    EXPECT_EQ(only.shapes[0].kind, sim::ShapeKind::Segment);
    boxes.add_segment_chain(std::vector{at(0, 0)}, 2.0, 5);
    EXPECT_EQ(boxes.shapes.size(), 2u);
}

TEST(ReservedAreas, CapsGroupsAndShapes) {
    sim::ReservedAreas areas;
    areas.radius = R;
    EXPECT_FALSE(areas.contains(CENTRE));
    // A point exactly on a cap's rim is outside.
    areas.caps.push_back({CENTRE, vec::dot(CENTRE, arc(5.0))});
    EXPECT_FALSE(areas.contains(arc(5.0)));
    EXPECT_TRUE(areas.contains(arc(4.9)));

    areas.add_cap_group({});
    EXPECT_TRUE(areas.cap_groups.empty());
    const sim::CapItem items[] = {{at(100, 0), 3.0}, {at(140, 0), 6.0}, {at(120, 30), 2.0}};
    areas.add_cap_group(items);
    ASSERT_EQ(areas.cap_groups.size(), 1u);
    const sim::CapGroup& g = areas.cap_groups[0];
    // Every member lies within the bounding cap.
    for (const sim::CapItem& i : items) {
        for (int k = 0; k < 8; ++k) {
            const double a = k * 0.785398;
            const auto [e1, e2] = vec::dvec3_tangent_basis(i.dir);
            const dvec3 rim = vec::normalise(i.dir + (0.999 * i.radius / R) * (std::cos(a) * e1 + std::sin(a) * e2));
            EXPECT_TRUE(g.bound.contains(rim));
            EXPECT_TRUE(areas.contains(rim));
        }
    }
    EXPECT_TRUE(areas.contains(at(140, 5.9)));
    EXPECT_FALSE(areas.contains(at(120, 0)));  // inside the bounding cap, in no member

    // A bounding angle beyond pi passes every direction to the members.
    sim::ReservedAreas wide;
    wide.radius = R;
    const sim::CapItem around[] = {{{1, 0, 0}, 3000.0}, {{0, 1, 0}, 10.0}};
    wide.add_cap_group(around);
    EXPECT_EQ(wide.cap_groups[0].bound.cosine, -1.0);
    EXPECT_TRUE(wide.contains({0, 0, -1}));
    EXPECT_FALSE(wide.contains({-1, 0, 0}));

    auto shapes = std::make_shared<sim::ShapeSet>();
    shapes->radius = R;
    shapes->add_segment_chain(std::vector{at(0, -40), at(0, 40)}, 1.0, sim::SHAPE_SERVICE);
    areas.set_shapes(shapes);
    EXPECT_TRUE(areas.contains(at(0.5, 20)));
    EXPECT_FALSE(areas.contains(at(1.5, 20)));
}

TEST(ReservedAreas, GroundRefusesReservedSpots) {
    mirt::core::PlanetGround ground;
    ground.radius = R;
    EXPECT_FALSE(ground.is_unbuildable(CENTRE));
    auto areas = std::make_shared<sim::ReservedAreas>();
    areas->radius = R;
    areas->caps.push_back({CENTRE, std::cos(5.0 / R)});
    ground.reserved = areas;
    EXPECT_TRUE(ground.is_unbuildable(arc(4.0)));
    EXPECT_FALSE(ground.is_unbuildable(arc(6.0)));
    EXPECT_FALSE(ground.on_road_or_park_path(arc(4.0), 0.0));
}

}  // namespace
