// The demo city site: grid size, site frame, local points and roads.
#include "core/demo/site.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/sim/cube_vertices.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::demo;

TEST(DemoSite, CellsPerEdge) {
    struct Case {
        double radius, cell;
        std::int64_t n;
    };
    const Case cases[] = {
        {5000.0, 10.0, 785},  // 785.398...
        {1000.0, 10.0, 157},
        {1000.0, 0.0, 1570796},
        {1000.0, -3.0, 1570796},
        {10.0, 10.0, 4},  // 1.57 cells
        {30.0, 10.0, 5},
        {std::numeric_limits<double>::quiet_NaN(), 10.0, 4},
        {1e300, 1.0, INT64_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(demo_cells_per_edge(c.radius, c.cell), c.n) << c.radius << " " << c.cell;
}

TEST(DemoSite, FrameStandsOnTheSiteCorner) {
    constexpr double R = 5000.0;
    const stadsgen::SurfaceFrame f = demo_roda_frame(R, 4);
    const glm::dvec3 up{f.up.x, f.up.y, f.up.z};
    EXPECT_EQ(sim::cube_vertex_of_dir(up, 4), (sim::CubeVertex{2, 2, 1}));
    EXPECT_EQ(f.radius, R);
    // The forward axis heads along the grid line to (2, 2, 2).
    const glm::dvec3 next = sim::cube_face_direction({2, 2, 2}, 4);
    const stadsgen::DVec3 ahead = local_to_dir(f, 0.0, 1.0);
    const stadsgen::DVec3 nd{next.x, next.y, next.z};
    const stadsgen::DVec3 to_next = vec::normalise(nd - vec::dot(nd, f.up) * f.up);
    EXPECT_NEAR(vec::dot(to_next, f.forward), 1.0, 1e-12);
    EXPECT_GT(vec::dot(ahead, nd), vec::dot(f.up, nd));
    const stadsgen::DVec3 origin = local_to_dir(f, 0.0, 0.0);
    EXPECT_EQ(origin.x, f.up.x);
    EXPECT_EQ(origin.y, f.up.y);
    EXPECT_EQ(origin.z, f.up.z);
}

TEST(DemoSite, RoadsKeepTheirPointsInOrder) {
    const stadsgen::SurfaceFrame f = demo_roda_frame(5000.0, 785);
    const sim::PlanetRodaRoad same = make_planet_road(f, 3.0, 4.0, 3.0, 4.0, "straat");
    ASSERT_EQ(same.points.size(), 2u);
    EXPECT_EQ(same.points[0], same.points[1]);
    EXPECT_EQ(same.kind, "straat");
    EXPECT_FALSE(same.width.has_value());
    const sim::PlanetRodaRoad road = make_planet_road(f, -100.0, 0.0, 100.0, 0.0, "laan");
    const stadsgen::DVec3 west = local_to_dir(f, -100.0, 0.0);
    EXPECT_EQ(road.points[0], (std::array<double, 3>{west.x, west.y, west.z}));
    const std::array<double, 3>& east = road.points[1];
    const std::optional<stadsgen::Vec2> back = f.dir_to_plane({east[0], east[1], east[2]});
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->x, 100.0, 1e-9);
    EXPECT_NEAR(back->y, 0.0, 1e-9);
}

}  // namespace
