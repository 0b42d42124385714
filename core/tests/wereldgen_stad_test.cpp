// The world city's zone classes, its zone cells over the city area and the
// lots cut from them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/planet/planet.h"
#include "core/sim/cube_cells.h"
#include "core/sim/roda_lots.h"
#include "core/wereldgen/stad_zones.h"

namespace {

using namespace mirt::core::wereldgen;
namespace sim = mirt::core::sim;
namespace stadsgen = mirt::core::stadsgen;

Boundary circle(double r) {
    Boundary b{};
    for (std::size_t k = 0; k < BOUNDARY_POINTS; ++k) {
        const double t = 2.0 * std::numbers::pi * static_cast<double>(k) / BOUNDARY_POINTS;
        b[k] = {r * std::cos(t), r * std::sin(t)};
    }
    return b;
}

TEST(WereldgenStad, ZoneClassesAndBoundaryRadius) {
    Boundary b = circle(400.0);
    b[10] = 2.0 * b[10];
    const double k10 = 2.0 * std::numbers::pi * 10.0 / BOUNDARY_POINTS;
    EXPECT_NEAR(boundary_radius(b, k10), 800.0, 1e-9);
    EXPECT_NEAR(boundary_radius(b, -0.1), boundary_radius(b, 2.0 * std::numbers::pi - 0.1), 1e-9);

    const double a = 1.0;  // industry sector A
    const double bb = 4.0;
    const auto at = [](double d, double theta) { return stadsgen::Vec2{d * std::cos(theta), d * std::sin(theta)}; };
    const struct {
        stadsgen::Vec2 p;
        ZoneClass cls;
        std::uint8_t zone;
    } cases[] = {
        {at(100.0, a), ZoneClass::Core, 1},
        {at(200.0, a), ZoneClass::InnerRing, 1},
        {at(220.0, a), ZoneClass::IndustryA, 2},
        {at(300.0, bb + 0.4), ZoneClass::IndustryB, 2},
        {at(300.0, 2.5), ZoneClass::OuterRing, 0},
        {at(350.0, 2.5), ZoneClass::Edge, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zone_class(c.p, b, a, bb), c.cls) << c.p.x << "," << c.p.y;
        EXPECT_EQ(zone_of_class(zone_class(c.p, b, a, bb)), c.zone);
    }
    // Inside both sectors: A wins.
    EXPECT_EQ(zone_class(at(300.0, a), b, a, a), ZoneClass::IndustryA);
}

TEST(WereldgenStad, ResolutionOfTheWorldCityGrid) {
    EXPECT_EQ(world_city_config(1280.0).cells_per_face, 335);
    EXPECT_EQ(world_city_config(1000.0).cells_per_face, 262);
    EXPECT_EQ(world_city_config(3.0).cells_per_face, 4);
    const stadsgen::RodaLayoutConfig c = world_city_config(1000.0);
    EXPECT_EQ(c.grid_cell, 6.0);
    EXPECT_TRUE(c.roda_kit && c.street_measure);
    EXPECT_EQ(c.road_types.size(), 5u);
    EXPECT_FALSE(c.centre);
}

TEST(WereldgenStad, ZoneCellsCoverTheCityAreaAndGiveLots) {
    constexpr double R = 1000.0;
    CityZoneInput in;
    in.frame = stadsgen::SurfaceFrame::make({0.2, 0.3, 0.93}, R);
    in.boundary = circle(300.0);
    in.industry_angle_a = 0.0;
    in.industry_angle_b = std::numbers::pi;
    in.reserved_blocks = {{1, 1}};
    in.landing_dir = mirt::core::vec::normalise(glm::dvec3(0.2, 0.3, 0.93));
    in.landing_radius = 0.5;
    // Buildable ground except a high shelf south of y = -200.
    const stadsgen::SurfaceFrame frame = in.frame;
    in.ground_height = [frame](const glm::dvec3& d) {
        const auto p = frame.dir_to_plane({d.x, d.y, d.z});
        return p && p->y < -200.0 ? 30.0 : 10.0;
    };
    std::vector<sim::PlanetRodaRoad> roads;
    for (const double c : {-100.0, 100.0}) {
        sim::PlanetRodaRoad x, y;
        for (const double t : {-260.0, 260.0}) {
            const auto px = frame.plane_to_dir({t, c});
            const auto py = frame.plane_to_dir({c, t});
            x.points.push_back({px.x, px.y, px.z});
            y.points.push_back({py.x, py.y, py.z});
        }
        roads.push_back(x);
        roads.push_back(y);
    }
    in.roads = roads;

    const CityLots out = lay_city_zone_cells(in);
    ASSERT_FALSE(out.zone_cells.empty());
    const std::int64_t n = out.config.cells_per_face;
    const std::set<std::string> road_cells =
        sim::roda_road_cells(out.config.road_types, R, n, out.config.cell_width, roads);
    std::set<std::uint8_t> zones;
    std::set<std::string> ids;
    for (const CityZoneCell& z : out.zone_cells) {
        SCOPED_TRACE(z.id);
        const std::string key = sim::cube_cell_key(mirt::core::cube_cell_of_dir(z.dir, n));
        EXPECT_EQ(z.id, "z" + key);
        EXPECT_TRUE(ids.insert(z.id).second);
        EXPECT_FALSE(road_cells.contains(key));
        const stadsgen::Vec2 p = *frame.dir_to_plane({z.dir.x, z.dir.y, z.dir.z});
        EXPECT_GE(stadsgen::length(p), 70.0);
        EXPECT_LT(stadsgen::length(p), 300.0);
        EXPECT_GE(p.y, -200.0 - 10.0);  // the shelf is left out
        const bool reserved = std::floor(p.x / 96.0) == 1.0 && std::floor(p.y / 80.0) == 1.0;
        EXPECT_FALSE(reserved);
        zones.insert(z.zone);
    }
    EXPECT_EQ(zones, (std::set<std::uint8_t>{0, 1, 2}));
    EXPECT_FALSE(out.lots.empty());
    EXPECT_TRUE(out.config.centre);
    EXPECT_GT(out.config.extent, 0.02);
}

}  // namespace
