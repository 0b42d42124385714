// The planet road network: saved roads resolved against their types, decks
// that clear the terrain and level at junctions, the cell index, the road
// probes, and the ground standing on the decks.
#include "core/sim/road_network/road_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/base/vec.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_mesh.h"
#include "core/sim/clear_zones.h"
#include "core/sim/road_network/road_model.h"
#include "core/sim/site_grade.h"
#include "core/tests/support/tangent_plane.h"

namespace {

using glm::dvec3;
using mirt::core::PlanetGround;
namespace vec = mirt::core::vec;
namespace sim = mirt::core::sim;

constexpr double R = 1000.0;
constexpr double INF = std::numeric_limits<double>::infinity();

// The plane around which every fixture lies: x east, y north, metres.
const dvec3 CENTRE = vec::normalise(dvec3{0.3, 0.4, 0.8});

dvec3 at(double x, double y) { return mirt::test::tangent_point(CENTRE, R, x, y); }

sim::PlanetRodaRoad saved(std::vector<dvec3> pts, std::optional<std::string> kind = "straat",
                          std::optional<double> width = std::nullopt) {
    sim::PlanetRodaRoad r;
    for (const dvec3& p : pts) r.points.push_back({p.x, p.y, p.z});
    r.kind = std::move(kind);
    r.width = width;
    return r;
}

PlanetGround flat() {
    PlanetGround g;
    g.radius = R;
    return g;
}

// Rolling noise relief of +-12 m.
PlanetGround hilly() {
    PlanetGround g;
    g.radius = R;
    g.amplitude = 12.0;
    g.seed = 7;
    return g;
}

sim::PlanetRodaSettings settings() {
    sim::PlanetRodaSettings s;
    s.radius = R;
    s.grid_cell = 9.0;
    return s;
}

// Two streets crossing at the centre and a third one apart from them.
std::vector<sim::PlanetRodaRoad> three_roads() {
    return {saved({at(-60, 0), at(60, 0)}), saved({at(0, -60), at(0, 60)}), saved({at(-60, 90), at(60, 90)})};
}

// [SECTION] Road types and saved roads

TEST(RoadTypes, SavedRoadsTakeTheirTypeWidthsAndTheFirstTypeForUnknownKinds) {
    const auto types = sim::PlanetRodaRoadType::builtin_list();
    struct Case {
        const char* name;
        sim::PlanetRodaRoad road;
        const char* kind;
        double width, sidewalk, verge;
        bool dashed;
    };
    const Case cases[] = {
        {"avenue", saved({at(0, 0), at(10, 0)}, "laan"), "laan", 13.0, 3.2, 1.8, true},
        {"own width", saved({at(0, 0), at(10, 0)}, "laan", 9.0), "laan", 9.0, 3.2, 1.8, true},
        {"unknown kind", saved({at(0, 0), at(10, 0)}, "snelweg"), "straat", 8.0, 2.4, 1.1, true},
        {"no kind", saved({at(0, 0), at(10, 0)}, std::nullopt), "straat", 8.0, 2.4, 1.1, true},
        {"path", saved({at(0, 0), at(10, 0)}, "pad"), "pad", 3.6, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::Road r = sim::road_from_planet_roda_road(c.road, types);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.sidewalk, c.sidewalk);
        EXPECT_EQ(r.verge, c.verge);
        EXPECT_EQ(r.dashed, c.dashed);
        EXPECT_EQ(r.points.size(), 2u);
    }
    // A type with no sidewalk at all gives 0, like one with sidewalk 0.
    sim::PlanetRodaRoadType bare;
    bare.id = "kaal";
    bare.width = 6.0;
    EXPECT_EQ(sim::road_from_planet_roda_road(saved({at(0, 0), at(10, 0)}, "kaal"), std::vector{bare}).sidewalk, 0.0);
}

TEST(RoadTypes, ResolvingDropsRoadsOfOnePointAndRoundsCorners) {
    sim::PlanetRodaSettings s = settings();
    const std::vector<sim::PlanetRodaRoad> roads = {saved({at(0, 0)}), saved({at(0, 0), at(20, 0), at(20, 20)}, "pad")};
    const auto out = sim::resolve_planet_roda_roads(sim::roda_gen_context(s), roads);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, "pad");
    EXPECT_EQ(out[0].points.size(), 12u);  // three points, corners cut twice

    // The configuration's own types replace the built-in list.
    sim::PlanetRodaRoadType only;
    only.id = "enig";
    only.width = 5.0;
    s.road_types = {only};
    EXPECT_EQ(sim::resolve_planet_roda_roads(sim::roda_gen_context(s), roads)[0].kind, "enig");
}

TEST(RoadTypes, GridSizeFollowsTheCellSizeAndNeverDropsBelowFour) {
    sim::PlanetRodaSettings s = settings();
    EXPECT_EQ(sim::roda_gen_context(s).grid, 175);
    s.grid_cell = 1000.0;
    EXPECT_EQ(sim::roda_gen_context(s).grid, 4);
    EXPECT_GT(sim::roda_gen_context(s).cell_width, 0.0);
}

// [SECTION] Build

TEST(RoadNetworkBuild, ThreeRoadsTwoCrossingGiveOneJunctionAndDecksClearingTheTerrain) {
    const PlanetGround ground = hilly();
    const sim::RoadNetwork net = sim::RoadNetwork::build(ground, three_roads(), settings());
    ASSERT_EQ(net.roads.size(), 3u);
    ASSERT_EQ(net.junctions.size(), 1u);
    const sim::RoadJunction& j = net.junctions[0];
    EXPECT_EQ(j.degree, 4u);
    EXPECT_DOUBLE_EQ(j.radius, 4.0 + 1.5);
    EXPECT_LT(vec::angle_between(j.dir, at(0, 0)) * R, 0.01);
    EXPECT_EQ(net.cell_size, 16.0);

    // Segments come road by road and chain point to point.
    std::uint64_t road = 0;
    for (std::size_t i = 0; i < net.segments.size(); ++i) {
        const sim::RoadSegment& s = net.segments[i];
        ASSERT_GE(s.road, road);
        if (i > 0 && s.road == net.segments[i - 1].road) {
            EXPECT_EQ(s.a, net.segments[i - 1].b);
        }
        road = s.road;
        // Every segment is found from its own midpoint's cell.
        const auto list = net.segments_in_cell(vec::normalise(s.a + s.b));
        EXPECT_NE(std::find(list.begin(), list.end(), i), list.end());
    }

    // The deck clears the ground across the paved width and never climbs
    // more steeply than the grade limit.
    for (const sim::RoadSegment& s : net.segments) {
        const double P = net.roads[s.road].paved_half_width();
        const dvec3 t = vec::normalise(s.b - vec::dot(s.a, s.b) * s.a);
        const dvec3 side = vec::normalise(vec::cross(s.a, t));
        for (const double off : {-P, -0.5 * P, 0.0, 0.5 * P, P}) {
            const dvec3 q = vec::normalise(s.a + (off / R) * side);
            ASSERT_GE(s.height_a, net.ground_radius_at(q) - 1e-6) << "road " << s.road;
        }
        const double len = vec::angle_between(s.a, s.b) * R;
        EXPECT_LE(std::fabs(s.height_b - s.height_a), 0.18 * len + 1e-9);
        EXPECT_GE(s.reach, P + 3.0);
        EXPECT_LE(s.reach, P + 16.0);
    }

    // Near the junction both crossing roads stand at the junction level: the
    // highest ground round it plus 0.12 m, and the same for both.
    double ring = -INF;
    for (int k = 0; k < 24; ++k) {
        const double th = k * 3.141592653589793 / 12.0;
        ring = std::fmax(ring, net.ground_radius_at(at((j.radius + 4.0) * std::cos(th), (j.radius + 4.0) * std::sin(th))));
    }
    const auto deck_of = [&](std::uint64_t r, const dvec3& p) {
        for (const sim::RoadHit& h : net.hits(p)) {
            if (h.road == r) return h.segment.height_a + (h.segment.height_b - h.segment.height_a) * h.t;
        }
        return -INF;
    };
    EXPECT_GE(deck_of(0, at(0, 0)), ring + 0.12 - 1e-6);
    EXPECT_NEAR(deck_of(0, at(0, 0)), deck_of(1, at(0, 0)), 0.02);
}

TEST(RoadNetworkBuild, UnusableRoadsAreDroppedAndTheRestShiftDown) {
    std::vector<sim::PlanetRodaRoad> roads = {saved({at(0, 0)}), saved({at(0, 0), at(30, 0)}, "straat", 0.0),
                                              saved({at(0, 10), at(30, 10)}, "pad")};
    const sim::RoadNetwork net = sim::RoadNetwork::build(flat(), roads, settings());
    ASSERT_EQ(net.roads.size(), 1u);
    EXPECT_EQ(net.roads[0].kind, "pad");
    for (const sim::RoadSegment& s : net.segments) EXPECT_EQ(s.road, 0u);

    const sim::RoadNetwork none = sim::RoadNetwork::build(flat(), std::vector<sim::PlanetRodaRoad>{}, settings());
    EXPECT_TRUE(none.segments.empty());
    EXPECT_TRUE(none.cells.empty());
    EXPECT_FALSE(none.wegmodel.has_value());
}

TEST(RoadNetworkBuild, FlatLevelRoadHasTheSmallestApronAndSitsJustAboveTheGround) {
    const sim::RoadNetwork net = sim::RoadNetwork::build(flat(), std::vector{saved({at(-40, 0), at(40, 0)})}, settings());
    ASSERT_FALSE(net.segments.empty());
    for (const sim::RoadSegment& s : net.segments) {
        EXPECT_NEAR(s.height_a, R + 0.1, 1e-9);
        EXPECT_NEAR(s.reach, 7.5 + 3.0, 1e-9);
    }
}

TEST(RoadNetworkBuild, HousePadsLeaveTheDeckAloneWhileOtherSitesRaiseIt) {
    const auto deck_with = [](const std::string& id) {
        PlanetGround g = flat();
        auto grading = std::make_shared<mirt::core::SiteGrading>(sim::site_grading_new(R));
        mirt::core::GradedSite pad;
        pad.id = id;
        pad.centre = at(0, 0);
        pad.radius = 12.0;
        pad.falloff = 6.0;
        pad.level = R + 3.0;
        sim::add_site(*grading, pad);
        g.grading = grading;
        const sim::RoadNetwork net = sim::RoadNetwork::build(g, std::vector{saved({at(-40, 0), at(40, 0)})}, settings());
        return net.hits(at(0, 0)).at(0).segment.height_a;
    };
    EXPECT_NEAR(deck_with("pand:kavel-1"), R + 0.1, 1e-6);
    EXPECT_NEAR(deck_with("dienst:1"), R + 3.1, 1e-6);
}

// [SECTION] Profiles

TEST(RoadProfileLimitGrade, OnlyRaisesAndKeepsTheGradeLimit) {
    std::vector<dvec3> pts;
    for (int i = 0; i < 9; ++i) pts.push_back(at(i, 0));  // one metre apart
    const double N = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> in;
        std::vector<double> out;
    };
    const Case cases[] = {
        {"flat", {5, 5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {"two points", {0, 1}, {0.82, 1}},
        {"not a number stays", {0, N}, {0, N}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> h = c.in;
        sim::road_profile_limit_grade(pts, h, R);
        for (std::size_t i = 0; i < h.size(); ++i) {
            if (std::isnan(c.out[i])) {
                EXPECT_TRUE(std::isnan(h[i]));
            } else {
                EXPECT_NEAR(h[i], c.out[i], 1e-6);
            }
        }
    }
    // A spike ramps its neighbours up at the grade, itself untouched; a pit
    // is filled.
    std::vector<double> spike{0, 0, 0, 0, 4, 0, 0, 0, 0};
    sim::road_profile_limit_grade(pts, spike, R);
    EXPECT_DOUBLE_EQ(spike[4], 4.0);
    EXPECT_GE(spike[3], 4.0 - 0.18 - 1e-6);
    EXPECT_NEAR(spike[0], 4.0 - 4 * 0.18, 1e-4);  // the points lie about a metre apart
    std::vector<double> pit{3, 3, 3, 3, -5, 3, 3, 3, 3};
    sim::road_profile_limit_grade(pts, pit, R);
    EXPECT_GE(pit[4], 3.0 - 0.18 - 1e-6);
    for (const double h : pit) EXPECT_GE(h, 3.0 - 0.18 - 1e-6);
}

// [SECTION] Probes

// One straight street (8 m, sidewalks 2.4 m, verges 1.1 m) on flat ground,
// probed without its city road model.
sim::RoadNetwork plain_street() {
    sim::RoadNetwork net = sim::RoadNetwork::build(flat(), std::vector{saved({at(-50, 0), at(50, 0)})}, settings());
    net.wegmodel.reset();
    return net;
}

// Edges are ordered outward: verge <= sidewalk <= carriageway.
TEST(RoadProbe, SignedEdgeDistancesAcrossAStreet) {
    const sim::RoadNetwork net = plain_street();
    struct Case {
        double y;
        double carriageway, sidewalk, verge;
    };
    const Case cases[] = {
        {0.0, -4.0, -6.4, -7.5},
        {2.0, -2.0, -4.4, -5.5},
        {5.0, 1.0, -1.4, -2.5},
        {7.0, 3.0, 0.6, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const sim::RoadProbe p = net.probe(at(10, c.y), R);
        EXPECT_NEAR(p.carriageway, c.carriageway, 1e-3);
        EXPECT_NEAR(p.sidewalk, c.sidewalk, 1e-3);
        EXPECT_NEAR(p.verge, c.verge, 1e-3);
        EXPECT_LT(p.outer, 0.0);
        EXPECT_EQ(p.road, 0u);
    }
    // On the centre line the deck is the segment height + 0.19 (a kerbed road).
    EXPECT_NEAR(net.probe(at(10, 0), R).deck, R + 0.1 + 0.19, 1e-6);
    // Far away: nothing near, the deck is the fallback.
    const sim::RoadProbe far = net.probe(at(10, 200), 123.0);
    EXPECT_EQ(far.carriageway, INF);
    EXPECT_EQ(far.verge, INF);
    EXPECT_EQ(far.road, 0u);
    EXPECT_EQ(far.deck, 123.0);
    // At the apron's outer edge the deck is back at the fallback.
    const double reach = net.segments[0].reach;
    EXPECT_NEAR(net.probe(at(10, reach + 0.6), R - 1.0).deck, R - 1.0, 1e-5);
}

TEST(RoadProbe, WithTheCityRoadModelTheEdgesComeFromTheModel) {
    const sim::RoadNetwork net = sim::RoadNetwork::build(flat(), std::vector{saved({at(-50, 0), at(50, 0)})}, settings());
    ASSERT_TRUE(net.wegmodel.has_value());
    struct Case {
        double y;
        bool on_carriageway;
    };
    const Case cases[] = {{0.0, true}, {3.0, true}, {5.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const sim::RoadProbe p = net.probe(at(10, c.y), R);
        EXPECT_EQ(p.carriageway < 0.0, c.on_carriageway);
        EXPECT_LE(p.verge, p.sidewalk);
        EXPECT_LE(p.sidewalk, p.carriageway);
        EXPECT_LT(p.verge, 0.0);
    }
    EXPECT_NEAR(net.probe(at(10, 0), R).carriageway, -4.0, 0.05);
    EXPECT_NEAR(net.probe(at(10, 0), R).verge, -7.5, 0.05);
}

TEST(RoadProbe, RoadWithinSearchesRingsOfPoints) {
    const sim::RoadNetwork net = plain_street();
    const dvec3 p = at(10, 7.5 + 1.2);
    EXPECT_FALSE(net.road_within(p, 1.0));
    EXPECT_TRUE(net.road_within(p, 1.5));
    EXPECT_TRUE(net.within_margin(p, 1.0));
    EXPECT_FALSE(net.within_margin(p, 0.5));
    EXPECT_TRUE(net.covers_point(p, true));
    EXPECT_FALSE(net.covers_point(p, false));
}

TEST(RoadProbe, MarginTestCapsTheMarginBeyondThePavedEdgeUnlessAClearZoneIsNear) {
    const sim::RoadNetwork net = plain_street();
    const dvec3 p = at(10, 7.5 + 0.6 + 2.5);  // 2.5 m beyond the paved edge and its kerb
    EXPECT_FALSE(sim::within_road_margin_filtered(&net, nullptr, p, 3.0));
    auto zones = std::make_shared<sim::ClearZones>(
        sim::ClearZones::build(std::vector<dvec3>{at(10, 20)}, {}, {}, {}, 9.0, R));
    const sim::RoadFilter filter = sim::road_filter(zones, &net);
    ASSERT_EQ(filter.flags.size(), net.segments.size());
    EXPECT_TRUE(sim::within_road_margin_filtered(&net, &filter, p, 3.0));
    // Without a network only the clear zones answer.
    EXPECT_TRUE(sim::within_road_margin_filtered(nullptr, &filter, at(10, 20), 0.0));
    EXPECT_FALSE(sim::within_road_margin_filtered(nullptr, nullptr, at(10, 20), 0.0));
}

// [SECTION] Road model

sim::Road model_road(std::vector<dvec3> pts, double width) {
    sim::Road r;
    r.points = std::move(pts);
    r.kind = "straat";
    r.width = width;
    return r;
}

TEST(RoadModel, RefusesEmptyCancellingAndFarReachingRoads) {
    EXPECT_FALSE(sim::wegmodel_build(std::vector{model_road({at(0, 0), at(10, 0)}, 0.0)}, R));
    EXPECT_FALSE(sim::wegmodel_build(std::vector{model_road({at(0, 0)}, 4.0)}, R));
    const dvec3 x{1, 0, 0}, z{0, 0, 1};
    EXPECT_FALSE(sim::wegmodel_build(std::vector{model_road({x, z}, 4.0), model_road({-x, -z}, 4.0)}, R));
    // Two roads leaving x at +-a degrees: the centre stays on x.
    const auto reaching = [&](double deg) {
        const double a = deg * std::numbers::pi / 180.0;
        return std::vector{model_road({x, {std::cos(a), std::sin(a), 0.0}}, 4.0),
                           model_road({x, {std::cos(a), -std::sin(a), 0.0}}, 4.0)};
    };
    EXPECT_TRUE(sim::wegmodel_build(reaching(84.0), R));
    EXPECT_FALSE(sim::wegmodel_build(reaching(86.0), R));
}

TEST(RoadModel, RoadDistanceIsMinusOneOnTheRoadElseTheCentreLineDistance) {
    // A 2 m wide lane without sidewalks far from the model's centre, where
    // the plane stretches noticeably, and one through the centre.
    const std::optional<mirt::core::stadsgen::Wegmodel> m = sim::wegmodel_build(
        std::vector{model_road({at(-40, 0), at(40, 0)}, 2.0), model_road({at(-40, 300), at(40, 300)}, 2.0)}, R);
    ASSERT_TRUE(m);
    struct Case {
        double x, y, search, expected, tolerance;
    };
    const Case cases[] = {
        {5, 0.5, 3.0, -1.0, 0.0},      // on the lane, whatever the search
        {5, 0.5, 0.0, -1.0, 0.0},
        {5, 2.0, 3.0, 2.0, 0.02},      // 2 m from the centre line
        {5, 2.0, 1.5, 1.5, 0.0},       // beyond the search: the search itself
        {5, 150.0, 3.0, 3.0, 0.0},     // nothing near
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + " search " + std::to_string(c.search));
        EXPECT_NEAR(sim::road_distance(*m, at(c.x, c.y), c.search), c.expected, c.tolerance);
    }
    // Far out in the model's plane the answer is still metres on the ground.
    EXPECT_NEAR(sim::road_distance(*m, at(5, 302), 3.0), vec::angle_between(at(5, 302), at(5, 300)) * R, 0.01);
    // The far side of the planet is outside the model.
    EXPECT_EQ(sim::road_distance(*m, -at(5, 0), 3.0), 3.0);
    // The grid search agrees with a scan of every centre segment.
    for (double y = -6.0; y <= 6.0; y += 0.37) {
        const dvec3 d = at(17.3, 300.0 + y);
        const auto q = m->frame.dir_to_plane({d.x, d.y, d.z});
        ASSERT_TRUE(q);
        double best = INF;
        for (const auto& s : m->centre_segments) {
            const mirt::core::stadsgen::Vec2 a{s.x0, s.y0}, b{s.x1, s.y1};
            const double t = std::clamp(mirt::core::stadsgen::dot(*q - a, b - a) / mirt::core::stadsgen::dot(b - a, b - a), 0.0, 1.0);
            best = std::min(best, mirt::core::stadsgen::distance(*q, a + t * (b - a)));
        }
        const auto hit = m->nearest_centerline_point(*q, 8.0);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->first * (1.0 + mirt::core::stadsgen::dot(*q, *q) / (R * R)), best, 1e-9);
    }
}

// [SECTION] Ground over roads

TEST(GroundOverRoads, SurfaceStandsOnTheDeckAndRoutesJoinFarEnds) {
    PlanetGround ground = hilly();
    const double bare_centre = ground.surface_height_at(at(0, 30));
    auto net = std::make_shared<const sim::RoadNetwork>(sim::RoadNetwork::build(ground, three_roads(), settings()));
    ground.roads = net;
    struct Case {
        double x, y;
    };
    for (const Case& c : {Case{0, 30}, Case{-30, 0}, Case{25, 0.5}, Case{-20, 90}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const dvec3 p = at(c.x, c.y);
        const sim::RoadProbe probe = net->probe_on_ground(p);
        ASSERT_LE(probe.carriageway, 0.0);
        EXPECT_NEAR(ground.terrain_height_at(p) + R, probe.deck, 1e-9);
        EXPECT_NEAR(ground.surface_height_at(p), probe.deck + 0.09, 1e-9);
    }
    EXPECT_GE(ground.surface_height_at(at(0, 30)), bare_centre);
    EXPECT_TRUE(ground.on_road_or_park_path(at(0, 30), 0.0));
    EXPECT_TRUE(ground.is_unbuildable(at(0, 30)));
    EXPECT_FALSE(ground.on_road_or_park_path(at(30, 40), 0.0));

    // The route from the west end of one street to the north end of the
    // other runs through the junction.
    const std::vector<dvec3> route = net->navgraph.route(at(-60, 0), at(0, 60));
    ASSERT_GE(route.size(), 3u);
    EXPECT_LT(vec::angle_between(route.front(), at(-60, 0)) * R, 1e-6);
    EXPECT_LT(vec::angle_between(route.back(), at(0, 60)) * R, 1e-6);
    bool through = false;
    for (const dvec3& p : route) through = through || vec::angle_between(p, net->junctions[0].dir) * R < 0.05;
    EXPECT_TRUE(through);
}

TEST(GroundOverRoads, MeshRefinesAlongCentreLinesAndSiteRims) {
    PlanetGround ground = flat();
    EXPECT_EQ(mirt::core::ground_refinement_level(ground, at(10, 1)), 0);
    ground.roads = std::make_shared<const sim::RoadNetwork>(
        sim::RoadNetwork::build(ground, std::vector{saved({at(-50, 0), at(50, 0)})}, settings()));
    EXPECT_EQ(mirt::core::ground_refinement_level(ground, at(10, 1)), 2);
    EXPECT_EQ(mirt::core::ground_refinement_level(ground, at(10, 2.5)), 0);

    auto grading = std::make_shared<mirt::core::SiteGrading>(sim::site_grading_new(R));
    mirt::core::GradedSite pad;
    pad.id = "dienst:1";
    pad.centre = at(0, 40);
    pad.radius = 8.0;
    pad.falloff = 4.0;
    pad.level = R;
    sim::add_site(*grading, pad);
    ground.grading = grading;
    EXPECT_EQ(mirt::core::ground_refinement_level(ground, at(0, 40 + 9)), 2);
    EXPECT_EQ(mirt::core::ground_refinement_level(ground, at(0, 40)), 0);
}

TEST(GroundOverRoads, RoadMarginOfPlacementTests) {
    PlanetGround ground = flat();
    EXPECT_FALSE(ground.on_road_or_park_path(at(0, 0), 4.0));
    ground.roads = std::make_shared<const sim::RoadNetwork>(plain_street());
    struct Case {
        double y, margin;
        bool on;
    };
    // P = 7.5 m, so a margin of 0 reaches 8.5 m from the centre chord.
    const Case cases[] = {{8.49, 0.0, true}, {8.51, 0.0, false}, {8.51, -3.0, false}, {11.4, 3.0, true}, {12.4, 4.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(ground.on_road_or_park_path(at(10, c.y), c.margin), c.on);
    }
}

}  // namespace
