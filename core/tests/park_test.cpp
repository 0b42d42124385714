// Parks: outline radius, paths, planting weight, the planet frame, the road
// limits and gap of an outline, and the ground's park tests.
#include "core/sim/park.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/base/vec.h"
#include "core/planet/planet_ground.h"
#include "core/sim/road_network/road_network.h"

namespace {

using glm::dvec2;
using glm::dvec3;
using mirt::core::PlanetGround;
namespace vec = mirt::core::vec;
namespace sim = mirt::core::sim;

constexpr double R = 1000.0;
constexpr double TAU = 2.0 * std::numbers::pi;
const dvec3 CENTRE = vec::normalise(dvec3{0.3, 0.4, 0.8});

sim::ParkOutline circle(dvec2 centre, double scale, double min = 0.7) {
    sim::ParkOutline o;
    o.centre = centre;
    o.scale = scale;
    o.min = min;
    return o;
}

// A round park of 14 m with a main path along x and a pond of 3 m at (0, 8).
sim::PlanetPark round_park() {
    sim::PlanetPark p;
    p.park.outline = circle({0, 0}, 14.0);
    p.park.paths.push_back({{{-14, 0}, {14, 0}}, 1.8});
    p.park.pond = circle({0, 8}, 3.0, 0.72);
    p.frame = sim::ParkFrame::at(CENTRE, R);
    return p;
}

TEST(Park, OutlineRadiusClampsAndFollowsTheLimitTable) {
    sim::ParkOutline wobbly = circle({0, 0}, 14.0);
    wobbly.harmonics.push_back({2.0, 0.5, 0.0});
    sim::ParkOutline limited = circle({0, 0}, 14.0);
    limited.limits.assign(72, 20.11);
    limited.limits[71] = 7.0;
    limited.limits[0] = 9.0;
    sim::ParkOutline high = circle({0, 0}, 14.0);
    high.limits.assign(72, 50.0);
    high.scale = 30.0;
    high.min = 1.3;
    struct Case {
        const char* name;
        const sim::ParkOutline& outline;
        double angle, radius;
    };
    const sim::ParkOutline plain = circle({0, 0}, 14.0);
    const Case cases[] = {
        {"no terms: the scale", plain, 1.0, 14.0},
        {"clamped to max", wobbly, std::numbers::pi / 4.0, 1.3 * 14.0},
        {"clamped to min", wobbly, 3.0 * std::numbers::pi / 4.0, 0.7 * 14.0},
        {"between the last and first limit", limited, 71.5 / 72.0 * TAU, 8.0},
        {"a negative angle wraps", limited, -0.5 / 72.0 * TAU, 8.0},
        {"limits are capped at 38.22", high, 0.3, 38.22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(sim::Park::outline_radius(c.outline, c.angle), c.radius, 1e-9);
    }
    const auto pts = sim::Park::outline_points(circle({1, 2}, 5.0), 4, 1.0);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_NEAR(pts[1].x, 1.0, 1e-12);
    EXPECT_NEAR(pts[1].y, 6.0, 1e-12);
}

TEST(Park, PointAlongPath) {
    const sim::ParkPath bent{{{0, 0}, {3, 0}, {3, 4}}, 1.0};
    const sim::ParkPath stalled{{{0, 0}, {3, 0}, {3, 0}, {3, 4}}, 1.0};
    struct Case {
        const char* name;
        const sim::ParkPath& path;
        double s;
        dvec2 point, tangent;
    };
    const Case cases[] = {
        {"before the start", bent, -1.0, {0, 0}, {1, 0}},
        {"on the first piece", bent, 2.0, {2, 0}, {1, 0}},
        {"on the second piece", bent, 5.0, {3, 2}, {0, 1}},
        {"past the end", bent, 9.0, {3, 4}, {0, 1}},
        {"a zero-length piece ends the walk", stalled, 5.0, {3, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::PathPoint p = sim::Park::point_along_path(c.path, c.s);
        EXPECT_NEAR(p.point.x, c.point.x, 1e-12);
        EXPECT_NEAR(p.point.y, c.point.y, 1e-12);
        EXPECT_NEAR(p.tangent.x, c.tangent.x, 1e-12);
        EXPECT_NEAR(p.tangent.y, c.tangent.y, 1e-12);
    }
}

TEST(Park, PlantingWeightAndFreeSpots) {
    sim::Park park = round_park().park;
    const auto smooth = [](double depth) {
        const double t = std::fmin(depth / 3.5, 1.0);
        return t * t * (3.0 - 2.0 * t);
    };
    struct Case {
        const char* name;
        dvec2 p;
        double weight;
    };
    const Case cases[] = {
        {"deep inside", {0, -7}, 1.0},
        {"on the outline", {0, -14}, 0.0},
        {"outside", {0, -15}, 0.0},
        {"1.5 m inside", {0, -12.5}, smooth(1.5)},
        {"0.1 m beyond the path edge", {4, 1.0}, 0.0},
        {"0.1 m off the pond", {0, 4.9}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(park.planting_weight(c.p), c.weight, 1e-12);
    }
    EXPECT_NEAR(park.path_clearance({4, 3}), 2.1, 1e-12);
    EXPECT_FALSE(park.is_free_spot({0, -11.4}));  // 2.6 m inside: not more than 2.6
    EXPECT_TRUE(park.is_free_spot({0, -11.3}));
    EXPECT_FALSE(park.is_free_spot({0, 5.5}));  // clear of the path, but in the pond
    park.trees.push_back({3.6, -11.3, 1.0, 0.0, 1, 0});
    EXPECT_FALSE(park.is_free_spot({0, -11.3}));
    EXPECT_TRUE(park.is_free_spot({-0.01, -11.3}));
    park.paths.clear();
    EXPECT_EQ(park.path_clearance({0, 0}), std::numeric_limits<double>::infinity());
}

TEST(Park, CatmullRomPassesThroughEveryPoint) {
    const std::vector<dvec2> two{{0, 0}, {5, 1}};
    EXPECT_EQ(sim::smooth_path_catmull_rom(two), two);
    const std::vector<dvec2> three{{0, 0}, {1, 0}, {3, 0}};
    const auto out = sim::smooth_path_catmull_rom(three);
    ASSERT_EQ(out.size(), 17u);
    for (const dvec2& p : out) EXPECT_NEAR(p.y, 0.0, 1e-12);
    EXPECT_EQ(out[8], three[1]);
    EXPECT_EQ(out[16], three[2]);
    const std::vector<dvec2> bend{{0, 0}, {2, 0}, {2, 2}, {4, 3}};
    const auto curve = sim::smooth_path_catmull_rom(bend);
    for (std::size_t i = 0; i < bend.size(); ++i) {
        EXPECT_NEAR(curve[8 * i].x, bend[i].x, 1e-12);
        EXPECT_NEAR(curve[8 * i].y, bend[i].y, 1e-12);
    }
}

TEST(Park, PathsSkirtThePond) {
    const sim::ParkOutline pond = circle({0, 0}, 3.0, 0.72);
    const std::vector<dvec2> through{{-10, 1}, {0, 1}, {10, 1}};
    EXPECT_EQ(sim::park_path_skirt_pond(through, nullptr, 1.8), through);
    const auto out = sim::park_path_skirt_pond(through, &pond, 1.8);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.front(), through.front());
    EXPECT_EQ(out.back(), through.back());
    EXPECT_NEAR(out[1].x, 0.0, 1e-12);  // pushed out to 3 + 1.5 m
    EXPECT_NEAR(out[1].y, 4.5, 1e-12);
    for (const dvec2& p : out) EXPECT_GE(std::hypot(p.x, p.y), 4.5 - 1e-9);

    // A path passing 0.1 m beyond the margin gets its midpoint, unmoved, and
    // nothing more.
    const std::vector<dvec2> past{{-4, 4.6}, {4, 4.6}};
    const std::vector<dvec2> refined{{-4, 4.6}, {0, 4.6}, {4, 4.6}};
    EXPECT_EQ(sim::park_path_skirt_pond(past, &pond, 1.8), refined);
}

// [SECTION] Roads round a park

sim::PlanetRodaRoad saved(const sim::ParkFrame& f, dvec2 a, dvec2 b) {
    sim::PlanetRodaRoad r;
    for (const dvec3& p : {f.direction(a), f.direction(b)}) r.points.push_back({p.x, p.y, p.z});
    r.kind = "straat";
    return r;
}

// A street along y = `y` across the park's plane, with or without the city
// road model.
PlanetGround street_ground(double y, bool model) {
    PlanetGround g;
    g.radius = R;
    sim::PlanetRodaSettings s;
    s.radius = R;
    s.grid_cell = 9.0;
    const sim::ParkFrame f = sim::ParkFrame::at(CENTRE, R);
    sim::RoadNetwork net = sim::RoadNetwork::build(g, std::vector{saved(f, {-80, y}, {80, y})}, s);
    if (!model) net.wegmodel.reset();
    g.roads = std::make_shared<const sim::RoadNetwork>(std::move(net));
    return g;
}

TEST(ParkRoads, LimitsStopTheOutlineShortOfARoad) {
    const sim::ParkFrame f = sim::ParkFrame::at(CENTRE, R);
    const sim::ParkOutline outline = circle({0, 0}, 14.0);
    PlanetGround bare;
    bare.radius = R;
    EXPECT_TRUE(sim::park_outline_road_limits(bare, f, outline).empty());
    EXPECT_FALSE(sim::park_nearest_road_gap(bare, f, outline));
    for (const bool model : {true, false}) {
        SCOPED_TRACE(model ? "road model" : "probe");
        // 12 m north: the paved ground begins within the outline.
        const auto table = sim::park_outline_road_limits(street_ground(12.0, model), f, outline);
        ASSERT_EQ(table.size(), 72u);
        EXPECT_EQ(table[18], 7.0);
        EXPECT_EQ(table[54], 20.11);
        for (std::size_t k = 0; k < 72; ++k) EXPECT_LE(table[k], 20.11);
        // The smoothing keeps every step to the next within 1.5 m of the mean.
        EXPECT_LE(table[17], 0.5 * (table[16] + table[18]) + 1.5 + 1e-12);
        const auto gap = sim::park_nearest_road_gap(street_ground(12.0, model), f, outline);
        ASSERT_TRUE(gap);
        EXPECT_EQ(gap->gap, 0.0);
    }
    // 25 m north: no limit; the paved edge, 7.5 m from the centre line, is
    // first met 3.5 m beyond the outline, due north.
    for (const bool model : {true, false}) {
        SCOPED_TRACE(model ? "road model" : "probe");
        const PlanetGround g = street_ground(25.0, model);
        EXPECT_TRUE(sim::park_outline_road_limits(g, f, outline).empty());
        const auto gap = sim::park_nearest_road_gap(g, f, outline);
        ASSERT_TRUE(gap);
        EXPECT_NEAR(gap->angle, TAU / 4.0, 1e-12);
        EXPECT_NEAR(gap->gap, 3.35, 1e-12);
    }
}

// [SECTION] Ground

TEST(ParkGround, PathsAndPondsAreOnTheWayAndThePlantedInsideIsUnbuildable) {
    PlanetGround ground;
    ground.radius = R;
    const sim::PlanetPark park = round_park();
    const auto at = [&](double x, double y) { return park.frame.direction({x, y}); };
    EXPECT_FALSE(ground.on_road_or_park_path(at(5, 0), 0.0));
    EXPECT_EQ(ground.park_planting_weight(at(0, -7)), 0.0);
    ground.parks = std::make_shared<const std::vector<sim::PlanetPark>>(std::vector{park});
    struct Case {
        const char* name;
        double x, y, margin;
        bool on;
    };
    const Case cases[] = {
        {"on the path", 5, 0, 0.0, true},
        {"0.1 m inside the path edge", 5, 0.8, 0.0, true},
        {"0.1 m beyond the path edge", 5, 1.0, 0.0, false},
        {"reached by the margin", 5, 1.0, 0.2, true},
        {"a negative margin shrinks the path", 5, 0.5, -0.5, false},
        {"in the pond", 0, 8, 0.0, true},
        {"0.5 m off the shore", 0, 11.5, 0.0, false},
        {"0.5 m off the shore, margin 1", 0, 11.5, 1.0, true},
        {"far away", 0, 45, 2.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ground.on_road_or_park_path(at(c.x, c.y), c.margin), c.on);
        EXPECT_EQ(park.on_path_or_pond(at(c.x, c.y), c.margin), c.on);
    }
    EXPECT_NEAR(ground.park_planting_weight(at(0, -7)), 1.0, 1e-9);
    EXPECT_TRUE(ground.is_unbuildable(at(0, -7)));      // deep in the planting
    EXPECT_TRUE(ground.is_unbuildable(at(0, -12.5)));   // weight about 0.39
    EXPECT_FALSE(ground.is_unbuildable(at(0, -13.0)));  // weight about 0.2
    EXPECT_TRUE(ground.is_unbuildable(at(3, 0)));       // the path
    EXPECT_FALSE(ground.is_unbuildable(at(0, 1.0)));    // 0.1 m beyond the path edge: no planting
    EXPECT_FALSE(ground.is_unbuildable(at(0, 30)));
}

}  // namespace
