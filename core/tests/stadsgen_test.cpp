// The city generator's road stages end to end: surface frame, road classes,
// a '#' of four roads from the planet to the road model, and degenerate input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kruispunt.h"
#include "core/stadsgen/wegmodel.h"
#include "core/stadsgen/wegvlak.h"
#include "core/tests/support/stadsgen_fixture.h"

namespace {

using namespace mirt::core::stadsgen;
using mirt::test::alive_edges;
using mirt::test::hash_roads;

constexpr double R = 2000.0;
const double QNAN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

SurfaceFrame test_frame() { return SurfaceFrame::make({0.3, 0.8, -0.5}, R); }

// Roads come from the planet as points of mixed length: each is seven times
// as long as the one before it.
constexpr double LENGTH_STEP = 7.0;

RoadInput road(const SurfaceFrame& f, std::vector<Vec2> pts, std::string type = "straat",
               double w = 8.0, double sidewalk = 2.0, double verge = 1.0) {
    return mirt::test::road(f, std::move(pts), std::move(type), w, sidewalk, verge, LENGTH_STEP);
}

void expect_near3(DVec3 a, DVec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

// [SECTION] Surface frame

TEST(StadsgenFrame, AxesOfTheDocumentedCases) {
    const struct {
        DVec3 centre;
        std::optional<DVec3> heading;
        DVec3 up, forward, right;
    } cases[] = {
        {{0, 1, 0}, DVec3{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, std::nullopt, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 1, 0}, std::nullopt, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        // A heading along up falls back to the world axis.
        {{0, 1, 0}, DVec3{0, 5, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        // Only the radius sets the scale, not the centre's length.
        {{0, 0, 1000}, std::nullopt, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        const SurfaceFrame f = SurfaceFrame::make(c.centre, 5000.0, c.heading);
        expect_near3(f.up, c.up);
        expect_near3(f.forward, c.forward);
        expect_near3(f.right, c.right);
        EXPECT_EQ(f.radius, 5000.0);
    }
}

TEST(StadsgenFrame, RightHandedForAnyCentre) {
    for (const DVec3 c : {DVec3{0.3, 0.8, -0.5}, DVec3{-1, 0.001, 0}, DVec3{0, -1, 0}}) {
        const SurfaceFrame f = SurfaceFrame::make(c, R);
        const DVec3 rf = cross(f.right, f.forward);
        expect_near3(rf, f.up);
        EXPECT_NEAR(dot(f.right, f.forward), 0.0, 1e-15);
        EXPECT_NEAR(length(f.right), 1.0, 1e-15);
    }
}

TEST(StadsgenFrame, PlaneToPlanetRoundTrip) {
    const SurfaceFrame f = test_frame();
    const Vec2 points[] = {{0, 0}, {123.4, -567.8}, {-1500, 2200}, {0.001, 1e-6}, {20000, -3000}};
    for (const Vec2 p : points) {
        const auto back = f.dir_to_plane(f.plane_to_dir(p));
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(back->x, p.x, 1e-9) << p.x << "," << p.y;
        EXPECT_NEAR(back->y, p.y, 1e-9) << p.x << "," << p.y;
    }
    expect_near3(f.plane_to_dir({0, 0}), f.up);
}

TEST(StadsgenFrame, CutOffNearEightyFiveDegrees) {
    const SurfaceFrame f = SurfaceFrame::make({0, 0, 1}, R);
    auto at_degrees = [](double deg) {
        const double a = deg * std::numbers::pi / 180.0;
        return DVec3{std::sin(a), 0.0, std::cos(a)};
    };
    EXPECT_TRUE(f.dir_to_plane(at_degrees(85.0)).has_value());
    EXPECT_FALSE(f.dir_to_plane(at_degrees(86.0)).has_value());
    EXPECT_FALSE(f.dir_to_plane({0, 0, -1}).has_value());
    EXPECT_FALSE(f.dir_to_plane({QNAN, 0, 1}).has_value());
}

TEST(StadsgenFrame, ZeroCentreGivesZeroAxes) {
    const SurfaceFrame f = SurfaceFrame::make({0, 0, 0}, R);
    for (const DVec3 v : {f.up, f.right, f.forward}) {
        EXPECT_EQ(v.x, 0.0);
        EXPECT_EQ(v.y, 0.0);
        EXPECT_EQ(v.z, 0.0);
    }
    EXPECT_FALSE(f.dir_to_plane({0, 0, 1}).has_value());
}

// [SECTION] Road class

TEST(StadsgenRoadClass, ExactNames) {
    const struct {
        const char* name;
        RoadClass want;
    } cases[] = {
        {"laan", RoadClass::Avenue},      {"Laan", RoadClass::Street},
        {"laan ", RoadClass::Street},     {"straat", RoadClass::Street},
        {"industrie", RoadClass::Street}, {"woonstraat", RoadClass::Local},
        {"pad", RoadClass::Path},         {"voetpad", RoadClass::Path},
        {"steeg", RoadClass::Alley},      {"alley", RoadClass::Alley},
        {"wijkstraat", RoadClass::Local}, {"boulevard", RoadClass::Avenue},
        {"snelweg", RoadClass::Highway},  {"motorway", RoadClass::Highway},
        {"", RoadClass::Street},          {"pa", RoadClass::Street},
    };
    for (const auto& c : cases) EXPECT_EQ(road_class_from_name(c.name), c.want) << c.name;
}

// [SECTION] The '#' of four roads

std::vector<std::uint32_t> nodes_with_arms(const Graaf& g, std::size_t arms) {
    std::vector<std::uint32_t> out;
    for (const GraafNode& n : g.nodes) {
        if (g.edges_at(n.id).size() == arms) out.push_back(n.id);
    }
    return out;
}

TEST(StadsgenHash, GraphHasFourCrossings) {
    const SurfaceFrame f = test_frame();
    const Graaf g = Graaf::from_roads(f, hash_roads(f, LENGTH_STEP));
    EXPECT_TRUE(g.projected);
    EXPECT_EQ(g.nodes.size(), 12u);
    EXPECT_EQ(alive_edges(g).size(), 12u);

    const auto crossings = nodes_with_arms(g, 4);
    ASSERT_EQ(crossings.size(), 4u);
    for (const std::uint32_t n : crossings) {
        const Vec2 p = g.pos(n);
        EXPECT_NEAR(std::fabs(p.x), 30.0, 1e-6);
        EXPECT_NEAR(std::fabs(p.y), 30.0, 1e-6);
    }
    EXPECT_EQ(nodes_with_arms(g, 1).size(), 8u);

    // The first two roads were split twice each: their pieces name the
    // retired edge they came from, and keep its road index.
    for (const GraafEdge& e : g.edges) {
        if (e.alive == 1 && e.parent) {
            EXPECT_EQ(g.edges[*e.parent].alive, 0);
            EXPECT_EQ(e.road, g.edges[*e.parent].road);
        }
        if (e.road >= 2) {
            EXPECT_FALSE(e.parent.has_value()) << "the crossing roads are never split";
        }
    }
}

TEST(StadsgenHash, SharedStretchMergesIntoTheExistingEdge) {
    const SurfaceFrame f = test_frame();
    std::vector<RoadInput> roads = hash_roads(f, LENGTH_STEP);
    const Graaf plain = Graaf::from_roads(f, roads);
    // A wider avenue along the southern road between the two crossings, and
    // the northern road again, reversed.
    roads.push_back(road(f, {{-30, -30}, {30, -30}}, "laan", 10.0, 3.0, 1.0));
    roads.push_back(road(f, {{80, 30}, {-80, 30}}, "woonstraat", 6.0, 1.0, 0.0));
    const Graaf g = Graaf::from_roads(f, roads);
    EXPECT_EQ(g.nodes.size(), plain.nodes.size());
    EXPECT_EQ(g.edges.size(), plain.edges.size());

    int avenues = 0;
    for (const GraafEdge& e : g.edges) {
        if (e.alive != 1) continue;
        if (e.road_class == RoadClass::Avenue) {
            ++avenues;
            EXPECT_EQ(e.road, 0u) << "a merged edge keeps its first road";
            EXPECT_EQ(e.profile.carriageway, 10.0);
            EXPECT_NEAR(g.pos(e.from).y, -30.0, 1e-6);
        } else {
            // The narrower local street took neither class nor profile.
            EXPECT_EQ(e.road_class, RoadClass::Street);
            EXPECT_EQ(e.profile.carriageway, 8.0);
        }
    }
    EXPECT_EQ(avenues, 1);
}

struct HashModel {
    Graaf graph;
    Wegvlakken areas;
};

HashModel hash_areas() {
    const SurfaceFrame f = test_frame();
    HashModel m{Graaf::from_roads(f, hash_roads(f, LENGTH_STEP)), {}};
    m.areas = build_wegvlakken(m.graph);
    return m;
}

TEST(StadsgenHash, RoadAreasHaveFourJunctionsAndTheirStrips) {
    const HashModel m = hash_areas();
    const Wegvlakken& a = m.areas;
    EXPECT_TRUE(a.problems.empty());

    std::size_t four_arm = 0;
    for (const Kruispunt& k : a.kruispunten) {
        if (k.arms.size() == 4) {
            ++four_arm;
            EXPECT_EQ(k.kind, 5);  // four streets
            EXPECT_EQ(k.nodes.size(), 1u);
            EXPECT_FALSE(k.outline.empty());
            EXPECT_GT(signed_area(k.outline), 0.0) << "counter-clockwise";
            for (std::size_t i = 0; i < 4; ++i) {
                // Half carriageway plus the corner radius (0.6 x 8 m), both
                // widened by about 0.03 % by the plane's stretch 42 m out.
                EXPECT_NEAR(k.setbacks[i], 4.0 + 4.8, 0.005);
                EXPECT_TRUE(k.crossings[i]);
                EXPECT_FALSE(k.corner_sidewalks[i].empty());
            }
            EXPECT_EQ(k.markers.size(), 4u);
        } else {
            ASSERT_EQ(k.arms.size(), 1u);
            EXPECT_EQ(k.kind, 1);  // dead end
            EXPECT_EQ(k.setbacks[0], 0.0);
        }
    }
    EXPECT_EQ(four_arm, 4u);
    EXPECT_EQ(a.kruispunten.size(), 12u);
    EXPECT_TRUE(std::is_sorted(a.kruispunten.begin(), a.kruispunten.end(),
                               [](const Kruispunt& x, const Kruispunt& y) {
                                   return x.key_node < y.key_node;
                               }));

    ASSERT_EQ(a.strips.size(), 12u);
    std::size_t between = 0;
    for (const RoadStrip& s : a.strips) {
        EXPECT_EQ(s.carriageway.size(), 4u);
        EXPECT_EQ(s.left_sidewalk.size(), 4u);
        EXPECT_EQ(s.right_sidewalk.size(), 4u);
        const bool inner = s.setback_from > 0.0 && s.setback_to > 0.0;
        if (inner) {
            ++between;
            // 60 m between the crossings leaves 42.4 m: a band at each end.
            EXPECT_EQ(s.crossings.size(), 2u);
        } else {
            // The dead end asks for no band; the crossing's end gets one.
            EXPECT_EQ(s.crossings.size(), 1u);
        }
    }
    EXPECT_EQ(between, 4u);

    std::size_t asfalt = 0;
    std::size_t stoep = 0;
    for (const Wegvlak& v : a.flatten()) {
        (v.kind == "asfalt" ? asfalt : stoep) += 1;
        EXPECT_GE(v.outline.size(), 3u);
    }
    EXPECT_EQ(asfalt, 12u + 12u);
    EXPECT_EQ(stoep, 4u * 4u + 8u + 2u * 12u);
}

TEST(StadsgenHash, ClassifyPoint) {
    HashModel m = hash_areas();
    const SurfaceFrame f = test_frame();
    const Wegmodel model = Wegmodel::build(f, std::move(m.graph), std::move(m.areas));
    const struct {
        Vec2 p;
        std::uint8_t want;
        const char* what;
    } cases[] = {
        {{-30, -30}, POINT_ASFALT, "crossing centre"},
        {{0, -30}, POINT_ASFALT, "mid street"},
        {{0, -26.5}, POINT_ASFALT, "inside the crossing band's lane"},
        {{0, -24.5}, POINT_STOEP, "strip sidewalk"},
        {{-60, 35.5}, POINT_STOEP, "sidewalk of an overhang"},
        {{-24, -24}, POINT_STOEP, "corner sidewalk behind the curb arc"},
        {{-22, -22}, POINT_OFF_ROAD, "block corner"},
        {{0, 0}, POINT_OFF_ROAD, "block centre"},
        {{0, -22.5}, POINT_OFF_ROAD, "just beyond the sidewalk"},
        {{-81, -30}, POINT_ASFALT, "the dead end's half disc"},
        {{-85, -30}, POINT_STOEP, "the dead end's half ring"},
        {{-88, -30}, POINT_OFF_ROAD, "beyond the dead end"},
        {{500, 500}, POINT_OFF_ROAD, "far away"},
    };
    for (const auto& c : cases) EXPECT_EQ(model.classify_point(c.p), c.want) << c.what;

    EXPECT_FALSE(model.curb_edges.empty());
    EXPECT_EQ(model.outline_kinds.size(), model.outline_edges.size());
    // Every outline edge lies where the paved ground ends: beside it, one
    // side is off the road.
    for (const Segment& s : model.outline_edges) {
        const Vec2 a{s.x0, s.y0};
        const Vec2 b{s.x1, s.y1};
        const Vec2 n = (0.05 / distance(a, b)) * left(b - a);
        const Vec2 mid = 0.5 * (a + b);
        EXPECT_TRUE(model.classify_point(mid + n) == POINT_OFF_ROAD ||
                    model.classify_point(mid - n) == POINT_OFF_ROAD);
    }
}

// [SECTION] Degenerate input

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Every coordinate the stages produced is finite.
void expect_all_finite(const Wegmodel& m, const std::string& what) {
    for (const GraafNode& n : m.graph.nodes) {
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y)) << what;
    }
    auto ring = [&](std::span<const Vec2> pts) {
        for (const Vec2& p : pts) EXPECT_TRUE(finite(p)) << what;
    };
    for (const Kruispunt& k : m.areas.kruispunten) {
        ring(k.outline);
        for (const auto& p : k.corner_sidewalks) ring(p);
        for (const auto& p : k.corner_outer_lines) ring(p);
        for (const auto& i : k.islands) {
            ring(i.curb_ring);
            ring(i.inner_ring);
        }
        for (const double s : k.setbacks) EXPECT_TRUE(std::isfinite(s)) << what;
        for (const auto& s : k.sidewalk_setbacks) {
            EXPECT_TRUE(std::isfinite(s.left) && std::isfinite(s.right)) << what;
        }
        for (const auto& mk : k.markers) EXPECT_TRUE(finite({mk.x, mk.y})) << what;
        for (const auto& a : k.arcs) {
            EXPECT_TRUE(finite({a.centre_x, a.centre_y}) && std::isfinite(a.radius) &&
                        std::isfinite(a.sweep))
                << what;
        }
    }
    for (const RoadStrip& s : m.areas.strips) {
        ring(s.carriageway);
        ring(s.left_sidewalk);
        ring(s.right_sidewalk);
        for (const auto& c : s.crossings) ring(c);
    }
    for (const Segment& s : m.outline_edges) EXPECT_TRUE(finite({s.x0, s.y0}) && finite({s.x1, s.y1}));
}

TEST(StadsgenDegenerate, NeverCrashesNorLeavesNonFiniteCoordinates) {
    const SurfaceFrame f = test_frame();
    auto rays = [&](int count, bool through) {
        std::vector<RoadInput> out;
        for (int i = 0; i < count; ++i) {
            const double a = 2.0 * std::numbers::pi * i / (through ? 2 * count : count);
            const Vec2 tip{60.0 * std::cos(a), 60.0 * std::sin(a)};
            out.push_back(road(f, {through ? -1.0 * tip : Vec2{0, 0}, tip}));
        }
        return out;
    };
    auto with = [&](RoadInput r, auto change) {
        change(r);
        return std::vector<RoadInput>{r};
    };
    const RoadInput plain = road(f, {{-50, 0}, {50, 0}});

    const struct Case {
        std::string what;
        std::vector<RoadInput> roads;
        int nodes;         // graph nodes, or -1
        int edges;         // alive edges, or -1
        int max_arms;      // arms of the busiest junction, or -1
        int kruispunten;   // junction areas, or -1
        int strips;        // road strips, or -1
    } cases[] = {
        {"zero-length road", {road(f, {{5, 5}, {5, 5}})}, 1, 0, 0, 0, 0},
        {"one point", {road(f, {{5, 5}})}, 0, 0, 0, 0, 0},
        {"no points", {road(f, {})}, 0, 0, 0, 0, 0},
        {"coincident roads", {plain, plain}, 2, 1, 1, 2, 1},
        {"coincident roads, reversed", {plain, road(f, {{50, 0}, {-50, 0}})}, 2, 1, 1, 2, 1},
        {"road doubling back on itself", {road(f, {{-50, 0}, {50, 0}, {-50, 0}})}, 2, 1, 1, 2, 1},
        {"self-crossing road", {road(f, {{-50, 0}, {50, 0}, {0, 50}, {0, -50}})}, 5, 5, 4, 5, 5},
        {"eight arms from one point", rays(8, false), 9, 8, 8, 9, 8},
        {"eight arms from four roads through one point", rays(4, true), 9, 8, 8, 9, 8},
        {"sixteen arms", rays(16, false), 17, 16, 16, -1, -1},
        // Corners of 5 degrees push every setback beyond the arms' ends.
        {"seventy arms", rays(70, false), 71, 70, -1, -1, -1},
        {"crossing at one degree",
         {road(f, {{-200, 0}, {200, 0}}), road(f, {{-100, -1.745}, {100, 1.745}})}, 5, 4, -1, -1, -1},
        {"near-parallel neighbour half a metre off snaps onto it",
         {plain, road(f, {{-50, 0.5}, {50, 0.5}})}, 2, 1, 1, 2, 1},
        {"behind the planet", {with(plain, [](RoadInput& r) {
             for (DVec3& p : r.points) p = -1.0 * p;
         })},
         0, 0, 0, 0, 0},
        {"a point that is not a number", {with(plain, [](RoadInput& r) {
             r.points.insert(r.points.begin() + 1, DVec3{QNAN, 0, 0});
         })},
         2, 1, 1, 2, 1},
        {"an infinite point", {with(plain, [](RoadInput& r) {
             r.points.push_back(DVec3{INF, 1, 1});
         })},
         2, 1, 1, 2, 1},
        {"zero carriageway", {with(plain, [](RoadInput& r) { r.carriageway_width = 0; })}, 0, 0, 0, 0, 0},
        {"NaN carriageway", {with(plain, [](RoadInput& r) { r.carriageway_width = QNAN; })}, 0, 0, 0, 0, 0},
        {"infinite carriageway", {with(plain, [](RoadInput& r) { r.carriageway_width = INF; })}, 0, 0, 0, 0, 0},
        {"NaN sidewalk", {with(plain, [](RoadInput& r) { r.sidewalk_width = QNAN; })}, 0, 0, 0, 0, 0},
        {"negative sidewalk", {with(plain, [](RoadInput& r) { r.sidewalk_width = -5; })}, 2, 1, 1, 2, 1},
        {"zero side allowance", {with(plain, [](RoadInput& r) { r.sidewalk_width = r.verge_width = 0; })},
         2, 1, 1, 2, 1},
        {"very short street", {road(f, {{0, 0}, {1.5, 0}})}, 2, 1, 1, -1, -1},
        {"huge carriageway", {with(plain, [](RoadInput& r) { r.carriageway_width = 1e6; })}, 2, 1, 1, -1, -1},
    };
    for (const Case& c : cases) {
        Graaf g = Graaf::from_roads(f, c.roads);
        if (c.nodes >= 0) {
            EXPECT_EQ(g.nodes.size(), static_cast<std::size_t>(c.nodes)) << c.what;
        }
        if (c.edges >= 0) {
            EXPECT_EQ(alive_edges(g).size(), static_cast<std::size_t>(c.edges)) << c.what;
        }
        Wegvlakken areas = build_wegvlakken(g);
        if (c.max_arms >= 0) {
            std::size_t most = 0;
            for (const Kruispunt& k : areas.kruispunten) most = std::max(most, k.arms.size());
            EXPECT_EQ(most, static_cast<std::size_t>(c.max_arms)) << c.what;
        }
        if (c.kruispunten >= 0) {
            EXPECT_EQ(areas.kruispunten.size(), static_cast<std::size_t>(c.kruispunten)) << c.what;
        }
        if (c.strips >= 0) {
            EXPECT_EQ(areas.strips.size(), static_cast<std::size_t>(c.strips)) << c.what;
        }
        const Wegmodel m = Wegmodel::build(f, std::move(g), std::move(areas));
        expect_all_finite(m, c.what);
        for (const Vec2 p : {Vec2{0, 0}, Vec2{10, 0.2}, Vec2{-49, 0}}) {
            EXPECT_LE(m.classify_point(p), POINT_OFF_ROAD) << c.what;
        }
    }
}

TEST(StadsgenDegenerate, EightArmJunctionIsOneKindSevenJunction) {
    const SurfaceFrame f = test_frame();
    std::vector<RoadInput> roads;
    for (int i = 0; i < 8; ++i) {
        const double a = std::numbers::pi / 4.0 * i;
        roads.push_back(road(f, {{0, 0}, {60.0 * std::cos(a), 60.0 * std::sin(a)}}));
    }
    const Graaf g = Graaf::from_roads(f, roads);
    const Wegvlakken areas = build_wegvlakken(g);
    const Kruispunt* centre = nullptr;
    for (const Kruispunt& k : areas.kruispunten) {
        if (k.arms.size() == 8) centre = &k;
    }
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->kind, 7);
    // 45-degree corners: (half width + radius) / tan(22.5 degrees).
    const double want = (4.0 + 4.8) / std::tan(std::numbers::pi / 8.0);
    for (const double s : centre->setbacks) EXPECT_NEAR(s, want, 1e-6);
    EXPECT_TRUE(areas.problems.empty());
}

}  // namespace
