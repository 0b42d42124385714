// The world city's zone classes, its zone cells over the city area and the
// lots cut from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "core/planet/planet.h"
#include "core/sim/cube_cells.h"
#include "core/sim/roda_lots.h"
#include "core/wereldgen/stad_grens.h"
#include "core/wereldgen/stad_straten.h"
#include "core/wereldgen/stad_zones.h"

namespace {

using namespace mirt::core::wereldgen;
namespace sim = mirt::core::sim;
namespace stadsgen = mirt::core::stadsgen;

constexpr double R = 1000.0;

CitySite site_with_seed(std::uint32_t seed) {
    CitySite s;
    s.radius = R;
    s.landing_dir = mirt::core::vec::normalise(glm::dvec3(0.2, 0.3, 0.93));
    s.landing_radius = 0.5;
    s.seed = seed;
    return s;
}

// Ground given by the plane point of the city at `site`.
GroundHeight plane_ground(const CitySite& site, std::function<double(stadsgen::Vec2)> f) {
    const stadsgen::SurfaceFrame frame = city_frame(site);
    return [frame, f = std::move(f)](const glm::dvec3& d) {
        const auto p = frame.dir_to_plane({d.x, d.y, d.z});
        return p ? f(*p) : std::numeric_limits<double>::quiet_NaN();
    };
}

void expect_point(stadsgen::Vec2 got, stadsgen::Vec2 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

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
    const CityAngles sectors{0.0, a, bb, 0.0};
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
        EXPECT_EQ(zone_class(c.p, b, sectors), c.cls) << c.p.x << "," << c.p.y;
        EXPECT_EQ(zone_of_class(zone_class(c.p, b, sectors)), c.zone);
    }
    // Inside both sectors: A wins.
    EXPECT_EQ(zone_class(at(300.0, a), b, CityAngles{0.0, a, a, 0.0}), ZoneClass::IndustryA);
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


TEST(WereldgenStad, HashesAndSeededAngles) {
    EXPECT_EQ(unit_from_bits(0), 0.0);
    EXPECT_LT(unit_from_bits(~0ull), 1.0);
    EXPECT_EQ(text_hash(""), 0xF8BB92C9E384CE09ull);
    EXPECT_EQ(hash_unit("", 0), unit_from_bits(0xF8BB92C9E384CE09ull ^ 0x5F9AD8F219598D16ull));
    EXPECT_NE(hash_unit("a", 1), hash_unit("a", 2));
    for (const std::uint32_t seed : {0u, 11u, 12345u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        const CityAngles a = city_angles(seed);
        const CityAngles again = city_angles(seed);
        EXPECT_EQ(a.grid, again.grid);
        EXPECT_EQ(a.industry_a, again.industry_a);
        EXPECT_EQ(a.industry_b, again.industry_b);
        EXPECT_EQ(a.boulevard, again.boulevard);
        EXPECT_GE(a.grid, 0.0);
        EXPECT_LT(a.grid, std::numbers::pi / 2.0);
        EXPECT_GE(a.industry_a, 0.0);
        EXPECT_LT(a.industry_a, 2.0 * std::numbers::pi);
        EXPECT_GE(a.industry_b - a.industry_a, 0.8 * std::numbers::pi - 1e-12);
        EXPECT_LT(a.industry_b - a.industry_a, 1.2 * std::numbers::pi);
        EXPECT_GE(a.boulevard - a.grid, 0.55 - 1e-12);
        EXPECT_LT(a.boulevard - a.grid, 0.8);
    }
    EXPECT_NE(city_angles(11).grid, city_angles(12).grid);
}

TEST(WereldgenStad, BoundaryRaysStopWhereTheGroundStops) {
    const CitySite site = site_with_seed(11);
    const struct {
        const char* name;
        std::function<double(double)> height;  // by distance from the centre
        double radius;
    } cases[] = {
        {"no buildable ground", [](double) { return 30.0; }, 270.0},
        {"buildable everywhere", [](double) { return 10.0; }, 600.0},
        {"too high beyond 398 m", [](double d) { return d < 398.0 ? 10.0 : 30.0; }, 382.0},
        {"a step beyond 298 m", [](double d) { return d < 298.0 ? 10.0 : 12.0; }, 282.0},
        {"the first sample is not tested",
         [](double d) { return d < 122.0 ? 6.5 : (d < 398.0 ? 7.2 : 30.0); }, 382.0},
        {"a ridge stops the ray for good",
         [](double d) { return d > 298.0 && d < 302.0 ? 30.0 : 10.0; }, 282.0},
    };
    const stadsgen::SurfaceFrame frame = city_frame(site);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Boundary b = cast_city_boundary(
            frame, plane_ground(site, [&](stadsgen::Vec2 p) { return c.height(stadsgen::length(p)); }));
        for (std::size_t k = 0; k < BOUNDARY_POINTS; ++k) {
            EXPECT_NEAR(stadsgen::length(b[k]), c.radius, 1e-9) << k;
            EXPECT_NEAR(stadsgen::angle_of(b[k]), std::remainder(boundary_ray_angle(k), 2.0 * std::numbers::pi),
                        1e-12);
        }
    }

    // One narrow dip on ray 0 (reach 182 m) pulls in its neighbours.
    const Boundary dip = cast_city_boundary(frame, plane_ground(site, [](stadsgen::Vec2 p) {
        return std::fabs(stadsgen::angle_of(p)) < 0.01 && stadsgen::length(p) >= 198.0 ? 30.0 : 10.0;
    }));
    const double near = 0.5 * (4.0 * 626.0 + 182.0) / 5.0 + 0.5 * 182.0;
    const std::pair<std::size_t, double> want[] = {{0, near},  {1, near},    {2, near},  {3, 404.0},
                                                   {4, 600.0}, {95, near},   {94, near}, {93, 404.0},
                                                   {92, 600.0}};
    for (const auto& [k, r] : want) EXPECT_NEAR(stadsgen::length(dip[k]), r, 1e-9) << k;
}

TEST(WereldgenStad, LandmarkBlocksLieInsideAndFarApart) {
    const CitySite site = site_with_seed(11);
    const GroundHeight flat = plane_ground(site, [](stadsgen::Vec2) { return 10.0; });
    const CitySites sites = lay_city_sites(site, flat);
    const CityAngles angles = city_angles(site.seed);
    const std::vector<BlockId> candidates = landmark_candidates(sites.boundary, angles);

    ASSERT_EQ(sites.landmark_blocks.size(), 6u);
    ASSERT_EQ(sites.free_block_ids.size(), 4u);
    ASSERT_EQ(sites.landmarks.size(), 7u);
    ASSERT_EQ(sites.free_blocks.size(), 4u);
    EXPECT_STREQ(sites.landmarks[0].name, "Zenith Plaza");
    expect_point(sites.landmarks[0].position, {0.0, 0.0});
    EXPECT_EQ(sites.landmarks[0].radius, 56.0);
    EXPECT_EQ(sites.landmarks[0].ground_height, 10.0);

    std::vector<BlockId> chosen = sites.landmark_blocks;
    chosen.insert(chosen.end(), sites.free_block_ids.begin(), sites.free_block_ids.end());
    const stadsgen::SurfaceFrame frame = city_frame(site);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        SCOPED_TRACE(i);
        const BlockId b = chosen[i];
        EXPECT_NE(std::find(candidates.begin(), candidates.end(), b), candidates.end());
        EXPECT_EQ(std::count(chosen.begin(), chosen.end(), b), 1);
        EXPECT_TRUE(sites.reserved(b));
        const stadsgen::Vec2 q = block_centre(b, angles.grid);
        // Every corner well inside the boundary.
        for (const double cx : {0.0, 1.0}) {
            for (const double cy : {0.0, 1.0}) {
                const stadsgen::Vec2 corner = grid_to_plane(
                    {96.0 * (static_cast<double>(b.row) + cx), 80.0 * (static_cast<double>(b.column) + cy)}, angles.grid);
                EXPECT_TRUE(stadsgen::point_in_ring(corner, sites.boundary));
            }
        }
        EXPECT_GE(std::fabs(stadsgen::length(q) - 178.0), 70.0);
        EXPECT_EQ(block_of(q, angles.grid), b);
        if (i < 6) {
            EXPECT_STREQ(sites.landmarks[i + 1].name, LANDMARK_NAMES[i]);
            expect_point(sites.landmarks[i + 1].position, q);
            expect_point(*frame.dir_to_plane({sites.landmarks[i + 1].dir.x, sites.landmarks[i + 1].dir.y,
                                              sites.landmarks[i + 1].dir.z}),
                         q, 1e-6);
        } else {
            expect_point(sites.free_blocks[i - 6].position, q);
        }
        if (i == 0) continue;
        // No candidate left lies farther from the blocks chosen before.
        const auto spread = [&](BlockId c) {
            double m = std::numeric_limits<double>::infinity();
            for (std::size_t j = 0; j < i; ++j) {
                m = std::min(m, stadsgen::distance(block_centre(c, angles.grid), block_centre(chosen[j], angles.grid)));
            }
            return m;
        };
        for (const BlockId c : candidates) {
            if (std::find(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(i + 1), c) !=
                chosen.begin() + static_cast<std::ptrdiff_t>(i + 1)) {
                continue;
            }
            EXPECT_LE(spread(c), spread(b));
        }
    }

    // Without buildable ground only the plaza is left.
    const CitySites bare = lay_city_sites(site, plane_ground(site, [](stadsgen::Vec2) { return 30.0; }));
    ASSERT_EQ(bare.landmarks.size(), 1u);
    EXPECT_STREQ(bare.landmarks[0].name, "Zenith Plaza");
    EXPECT_TRUE(bare.free_blocks.empty());
}

TEST(WereldgenStad, ClipSegmentToPolygon) {
    using stadsgen::Vec2;
    const std::vector<Vec2> square{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}};
    using Pieces = std::vector<std::pair<Vec2, Vec2>>;
    const struct {
        const char* name;
        Vec2 a, b;
        std::vector<Vec2> polygon;
        bool keep_inside;
        Pieces want;
    } cases[] = {
        {"inside", {2, 5}, {8, 5}, square, true, {{{2, 5}, {8, 5}}}},
        {"inside, outside kept", {2, 5}, {8, 5}, square, false, {}},
        {"crossing", {-5, 5}, {15, 5}, square, true, {{{0, 5}, {10, 5}}}},
        {"crossing, outside kept", {-5, 5}, {15, 5}, square, false, {{{-5, 5}, {0, 5}}, {{10, 5}, {15, 5}}}},
        {"along the bottom edge", {-5, 0}, {15, 0}, square, true, {{{0, 0}, {10, 0}}}},
        {"through two corners", {-5, -5}, {15, 15}, square, true, {{{0, 0}, {10, 10}}}},
        {"empty polygon, inside kept", {0, 0}, {1, 1}, {}, true, {}},
        {"empty polygon, outside kept", {0, 0}, {1, 1}, {}, false, {{{0, 0}, {1, 1}}}},
        {"a point inside", {5, 5}, {5, 5}, square, true, {{{5, 5}, {5, 5}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Pieces got = clip_segment_to_polygon(c.a, c.b, c.polygon, c.keep_inside);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            expect_point(got[i].first, c.want[i].first);
            expect_point(got[i].second, c.want[i].second);
        }
    }
}

TEST(WereldgenStad, GridStreetKindsAndTheCentralGap) {
    const Boundary b = circle(600.0);
    const CityAngles sectors{0.3, 1.0, 4.0, 0.9};
    const auto at = [](double d, double theta) { return stadsgen::Vec2{d * std::cos(theta), d * std::sin(theta)}; };
    const struct {
        stadsgen::Vec2 mid;
        std::int64_t line;
        const char* kind;
    } cases[] = {
        {at(200.0, 1.0), 1, "straat"},   {at(220.0, 1.0), 1, "industrie"}, {at(300.0, 4.3), -2, "industrie"},
        {at(300.0, 2.5), 1, "woonstraat"}, {at(590.0, 2.5), 1, "woonstraat"}, {at(100.0, 2.5), 1, "straat"},
        {at(300.0, 1.0), -3, "laan"},
    };
    for (const auto& c : cases) EXPECT_EQ(grid_street_kind(c.mid, c.line, b, sectors), c.kind) << c.line;

    // The central x line avoids the plaza: two avenue runs, clipped to the boundary.
    std::vector<PlaneRoad> roads;
    lay_grid_street({0.0, -640.0}, {0.0, 640.0}, 16, 0, [](std::int64_t s) { return s == 7 || s == 8; }, b, sectors,
                    roads);
    ASSERT_EQ(roads.size(), 2u);
    for (const PlaneRoad& r : roads) {
        EXPECT_EQ(r.kind, "laan");
        EXPECT_FALSE(r.width);
        ASSERT_EQ(r.points.size(), 2u);
    }
    EXPECT_NEAR(stadsgen::length(roads[0].points[0]), 600.0, 1.0);
    expect_point(roads[0].points[1], grid_to_plane({0.0, -80.0}, sectors.grid));
    expect_point(roads[1].points[0], grid_to_plane({0.0, 80.0}, sectors.grid));
    EXPECT_NEAR(stadsgen::length(roads[1].points[1]), 600.0, 1.0);
}

TEST(WereldgenStad, ClearanceWidensAwayFromTheCentre) {
    const auto types = sim::PlanetRodaRoadType::builtin_list();
    const double k100 = 1.0 + 100.0 * 100.0 / (R * R);
    const struct {
        const char* name;
        PlaneRoad road;
        double clearance;
    } cases[] = {
        // Radial from the centre: 1 at the centre, sqrt(k) across at 100 m.
        {"street from the centre", {{{0.0, 0.0}, {100.0, 0.0}}, std::nullopt, "straat"}, std::sqrt(k100) * 7.5},
        {"unknown kind is a street", {{{0.0, 0.0}, {100.0, 0.0}}, std::nullopt, "spoor"}, std::sqrt(k100) * 7.5},
        // Across the radius at 100 m, own width 17 with the avenue's walks:
        // the far end (k = 1.0101, cos^2 = 100/101) stretches most.
        {"avenue across", {{{100.0, 0.0}, {100.0, 10.0}}, 17.0, "laan"}, std::sqrt(1.0101 * 1.01) * 13.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RoadClearanceSegment> s = road_clearance_segments({&c.road, 1}, types, R);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_NEAR(s[0].clearance, c.clearance, 1e-12);
    }
}

// Every plane road meets the others: their pieces touch or cross.
bool roads_connected(const std::vector<PlaneRoad>& roads) {
    std::vector<std::size_t> parent(roads.size());
    std::iota(parent.begin(), parent.end(), 0u);
    const std::function<std::size_t(std::size_t)> root = [&](std::size_t i) {
        return parent[i] == i ? i : parent[i] = root(parent[i]);
    };
    const auto point_segment = [](stadsgen::Vec2 p, stadsgen::Vec2 a, stadsgen::Vec2 b) {
        const stadsgen::Vec2 ab = b - a;
        const double l2 = stadsgen::dot(ab, ab);
        const double t = l2 < 1e-18 ? 0.0 : std::clamp(stadsgen::dot(p - a, ab) / l2, 0.0, 1.0);
        return stadsgen::distance(p, a + t * ab);
    };
    const auto meet = [&](stadsgen::Vec2 a, stadsgen::Vec2 b, stadsgen::Vec2 c, stadsgen::Vec2 d) {
        const double d1 = stadsgen::cross(b - a, c - a);
        const double d2 = stadsgen::cross(b - a, d - a);
        const double d3 = stadsgen::cross(d - c, a - c);
        const double d4 = stadsgen::cross(d - c, b - c);
        if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) return true;
        return std::min({point_segment(a, c, d), point_segment(b, c, d), point_segment(c, a, b),
                         point_segment(d, a, b)}) < 1e-6;
    };
    for (std::size_t i = 0; i < roads.size(); ++i) {
        for (std::size_t j = i + 1; j < roads.size(); ++j) {
            if (root(i) == root(j)) continue;
            bool touch = false;
            for (std::size_t p = 0; p + 1 < roads[i].points.size() && !touch; ++p) {
                for (std::size_t q = 0; q + 1 < roads[j].points.size() && !touch; ++q) {
                    touch = meet(roads[i].points[p], roads[i].points[p + 1], roads[j].points[q], roads[j].points[q + 1]);
                }
            }
            if (touch) parent[root(i)] = root(j);
        }
    }
    for (std::size_t i = 0; i < roads.size(); ++i) {
        if (root(i) != root(0)) return false;
    }
    return true;
}

TEST(WereldgenStad, StreetPlanConnectsInsideTheBoundary) {
    for (const std::uint32_t seed : {11u, 4242u}) {
        SCOPED_TRACE(seed);
        const CitySite site = site_with_seed(seed);
        const CitySites sites = lay_city_sites(site, plane_ground(site, [](stadsgen::Vec2) { return 10.0; }));
        const CityAngles angles = city_angles(seed);
        const StreetPlan plan = lay_street_plan(site, sites);
        ASSERT_FALSE(plan.plane_roads.empty());
        ASSERT_EQ(plan.roads.size(), plan.plane_roads.size());
        EXPECT_TRUE(roads_connected(plan.plane_roads));
        EXPECT_TRUE(plan.model.has_value());

        const stadsgen::SurfaceFrame frame = city_frame(site);
        const std::set<std::string> kinds{"straat", "laan", "industrie", "woonstraat"};
        // Grid coordinates of a plane point.
        const auto grid_of = [&](stadsgen::Vec2 p) { return grid_to_plane(p, -angles.grid); };
        std::size_t pieces = 0;
        std::size_t lanes = 0;
        for (std::size_t i = 0; i < plan.plane_roads.size(); ++i) {
            const PlaneRoad& road = plan.plane_roads[i];
            EXPECT_TRUE(kinds.contains(road.kind));
            EXPECT_EQ(plan.roads[i].kind, road.kind);
            EXPECT_EQ(plan.roads[i].width, road.width);
            ASSERT_EQ(plan.roads[i].points.size(), road.points.size());
            for (std::size_t k = 0; k < road.points.size(); ++k) {
                const auto& d = plan.roads[i].points[k];
                expect_point(*frame.dir_to_plane({d[0], d[1], d[2]}), road.points[k], 1e-6);
                const stadsgen::Vec2 p = road.points[k];
                EXPECT_LE(stadsgen::length(p), boundary_radius(sites.boundary, stadsgen::angle_of(p)) + 1e-6);
            }
            pieces += road.points.size() - 1;
            // Nothing but the ring runs through the central plaza (streets
            // run along its sides).
            if (road.width && road.points.size() == 13) continue;
            for (std::size_t k = 0; k + 1 < road.points.size(); ++k) {
                const stadsgen::Vec2 g = grid_of(0.5 * (road.points[k] + road.points[k + 1]));
                EXPECT_FALSE(std::fabs(g.x) < 95.0 && std::fabs(g.y) < 79.0) << i;
            }
            // Lanes (through the middle of a block) stay out of the landmark
            // and free blocks.
            const stadsgen::Vec2 mid = 0.5 * (road.points[0] + road.points[1]);
            const double gx = grid_of(mid).x;
            if (road.kind == "woonstraat" && std::fabs(gx - 96.0 * std::floor(gx / 96.0) - 48.0) < 1e-6) {
                EXPECT_FALSE(sites.reserved(block_of(mid, angles.grid))) << i;
                ++lanes;
            }
        }
        EXPECT_GT(lanes, 0u);
        EXPECT_EQ(plan.segments.size(), pieces);
        for (const RoadClearanceSegment& s : plan.segments) EXPECT_GT(s.clearance, 0.0);
    }
}

struct LaidCity {
    CitySites sites;
    StreetPlan plan;
    CityLots lots;
};

// A city on buildable ground to 378 m, with a high shelf south of y = -200.
LaidCity lay_fixture_city(std::uint32_t seed) {
    const CitySite site = site_with_seed(seed);
    const GroundHeight ground = plane_ground(site, [](stadsgen::Vec2 p) {
        return p.y < -200.0 || stadsgen::length(p) >= 378.0 ? 30.0 : 10.0;
    });
    LaidCity c;
    c.sites = lay_city_sites(site, ground);
    c.plan = lay_street_plan(site, c.sites);
    c.lots = lay_city_zone_cells(site, ground, c.sites, c.plan.roads);
    return c;
}

TEST(WereldgenStad, ZoneCellsCoverTheCityAreaAndGiveLots) {
    const CitySite site = site_with_seed(11);
    const LaidCity city = lay_fixture_city(11);
    const CityLots& out = city.lots;
    const stadsgen::SurfaceFrame frame = city_frame(site);
    const CityAngles angles = city_angles(site.seed);
    ASSERT_FALSE(out.zone_cells.empty());
    const std::int64_t n = out.config.cells_per_face;
    const std::set<std::string> road_cells =
        sim::roda_road_cells(out.config.road_types, R, n, out.config.cell_width, city.plan.roads);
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
        EXPECT_TRUE(stadsgen::point_in_ring(p, city.sites.boundary));
        EXPECT_GE(p.y, -200.0);  // the shelf is left out
        EXPECT_FALSE(city.sites.reserved(block_of(p, angles.grid)));
        zones.insert(z.zone);
    }
    EXPECT_EQ(zones, (std::set<std::uint8_t>{0, 1, 2}));
    EXPECT_FALSE(city.sites.landmark_blocks.empty());
    EXPECT_FALSE(out.lots.empty());
    EXPECT_TRUE(out.config.centre);
    EXPECT_GT(out.config.extent, 0.02);
}

TEST(WereldgenStad, TheSameSeedLaysTheSameCity) {
    const LaidCity a = lay_fixture_city(11);
    const LaidCity b = lay_fixture_city(11);
    for (std::size_t k = 0; k < BOUNDARY_POINTS; ++k) EXPECT_EQ(a.sites.boundary[k], b.sites.boundary[k]);
    EXPECT_EQ(a.sites.landmark_blocks, b.sites.landmark_blocks);
    EXPECT_EQ(a.sites.free_block_ids, b.sites.free_block_ids);
    EXPECT_EQ(a.plan.roads, b.plan.roads);
    ASSERT_EQ(a.lots.zone_cells.size(), b.lots.zone_cells.size());
    for (std::size_t i = 0; i < a.lots.zone_cells.size(); ++i) {
        EXPECT_EQ(a.lots.zone_cells[i].id, b.lots.zone_cells[i].id);
        EXPECT_EQ(a.lots.zone_cells[i].zone, b.lots.zone_cells[i].zone);
    }
    ASSERT_EQ(a.lots.lots.size(), b.lots.lots.size());
    for (auto i = a.lots.lots.begin(), j = b.lots.lots.begin(); i != a.lots.lots.end(); ++i, ++j) {
        EXPECT_EQ(i->first, j->first);
        EXPECT_EQ(i->second.dir.x, j->second.dir.x);
        EXPECT_EQ(i->second.dir.y, j->second.dir.y);
        EXPECT_EQ(i->second.dir.z, j->second.dir.z);
    }
    const LaidCity other = lay_fixture_city(12);
    EXPECT_NE(other.plan.roads, a.plan.roads);
}

}  // namespace
