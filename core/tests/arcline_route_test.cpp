// Arcline route laying across the fixture city: stations on towers and in
// the open, detours round low buildings and bores through tall ones, the
// refusals and their texts, generated names, and the track path the line
// gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/arcline/omweg.h"
#include "core/arcline/pad.h"
#include "core/arcline/route.h"
#include "core/base/vec.h"
#include "core/tests/support/arcline_fixture.h"

namespace {

using namespace mirt::core::arcline;
using glm::dvec3;
using mirt::core::stadsgen::Vec2;
namespace vec = mirt::core::vec;

constexpr double R = 6000.0;

// The city of these tests: a 50 m tower on inner lot 2, low buildings on the
// rest of the inner block (12 m) and along the east road (15 m), a row of
// 60 m buildings along the north road, the other lots vacant.
double lot_height(std::size_t i) {
    if (i == 2) return 50.0;
    if (i <= 3) return 12.0;
    if (i >= 14 && i <= 16) return 15.0;
    if (i >= 7 && i <= 13) return 60.0;
    return 0.0;
}

const mirt::test::ArclineCity& city() {
    static const mirt::test::ArclineCity c = mirt::test::arcline_city(R, lot_height);
    return c;
}

Vec2 plane(const dvec3& d) { return *city().frame.dir_to_plane({d.x, d.y, d.z}); }
dvec3 dir_of(const Dir& d) { return {d[0], d[1], d[2]}; }
double metres(const dvec3& a, const dvec3& b) { return vec::angle_between(a, b) * R; }

const RouteBuilding& building(const std::string& name) {
    return *std::find_if(city().buildings.begin(), city().buildings.end(),
                         [&](const RouteBuilding& b) { return b.name == name; });
}

// Three clicks: open ground east-south-east of the city, beside the tower
// in the inner block, open ground north of the city.
const std::vector<Vec2> CLICKS{{120.0, -40.0}, {2.0, 13.0}, {0.0, 150.0}};

RouteResult lay(const std::vector<Vec2>& clicks, const std::vector<RouteBuilding>& buildings,
                std::vector<std::optional<std::string>> names = {}, std::vector<std::string> used = {}) {
    std::vector<dvec3> points;
    for (const Vec2 c : clicks) points.push_back(city().dir(c) * 3.0);  // any length will do
    return route_line("L1", points, names, buildings, R, 4, used);
}

const RouteResult& main_line() {
    static const RouteResult r = lay(CLICKS, city().buildings);
    return r;
}

// The anchors between two station zones.
std::vector<std::size_t> stretch(const Lijn& l, std::size_t from_station) {
    std::vector<std::size_t> out;
    const std::size_t a = l.stations[from_station].anker;
    const std::size_t b = l.stations[from_station + 1].anker;
    for (std::size_t k = a + 3; k + 3 <= b; ++k) out.push_back(k);
    return out;
}

TEST(ArclineRoute, ThreeClicksAcrossTheCity) {
    const RouteResult& r = main_line();
    EXPECT_FALSE(r.warning) << *r.warning;
    const Lijn& l = r.lijn;
    EXPECT_EQ(l.id, "L1");
    EXPECT_EQ(l.naam, "Arcline");
    ASSERT_EQ(l.stations.size(), 3u);

    // The middle click snapped onto the tower: a spire at its centre with
    // the five anchors of its platform inside it.
    const Station& spire = l.stations[1];
    EXPECT_EQ(spire.soort, StationSoort::Spire);
    EXPECT_EQ(spire.toren, "lot-2");
    EXPECT_LT(metres(dir_of(l.ankers[spire.anker].dir), building("lot-2").dir), 1e-6);
    ASSERT_TRUE(spire.bereik);
    EXPECT_EQ((*spire.bereik)[1] - (*spire.bereik)[0], 4u);
    for (std::size_t k = (*spire.bereik)[0]; k <= (*spire.bereik)[1]; ++k) EXPECT_DOUBLE_EQ(l.ankers[k].hoogte, 27.5);

    // The open-ground clicks stay where they were, as bridges: level
    // platforms of at least 9 m, lifted where the rail comes in higher.
    for (const std::size_t i : {0u, 2u}) {
        const Station& s = l.stations[i];
        EXPECT_EQ(s.soort, StationSoort::Bridge);
        EXPECT_FALSE(s.bereik);
        EXPECT_FALSE(s.toren);
        EXPECT_LT(metres(dir_of(l.ankers[s.anker].dir), city().dir(CLICKS[i])), 1e-3);
        EXPECT_GE(l.ankers[s.anker].hoogte, 9.0);
        EXPECT_EQ(l.ankers[s.anker - 1].hoogte, l.ankers[s.anker].hoogte);
        EXPECT_EQ(l.ankers[s.anker + 1].hoogte, l.ankers[s.anker].hoogte);
    }
    // Names: generated, by kind, never twice.
    EXPECT_TRUE(l.stations[0].naam.ends_with(" Gate"));
    EXPECT_TRUE(l.stations[1].naam.ends_with(" Spire"));
    EXPECT_TRUE(l.stations[2].naam.ends_with(" Gate"));
    EXPECT_NE(l.stations[0].naam, l.stations[2].naam);

    ASSERT_EQ(l.treinen.size(), 1u);
    EXPECT_EQ(l.treinen[0], (Trein{4, 0.0, 0.0, 1, 0, 7.0}));
    EXPECT_LE(r.max_grade, 0.3);
    EXPECT_GT(r.length, 250.0);
}

TEST(ArclineRoute, WeavesRoundTheLowBuildingsOfTheEastRoad) {
    const Lijn& l = main_line().lijn;
    const dvec3 a = dir_of(l.ankers[l.stations[0].anker + 1].dir);
    const dvec3 b = dir_of(l.ankers[l.stations[1].anker - 2].dir);
    double off_line = 0.0;
    for (const std::size_t k : stretch(l, 0)) {
        const dvec3 p = dir_of(l.ankers[k].dir);
        off_line = std::max(off_line, arc_distance(p, a, b, R));
        // Round, not over: no anchor stands on the east road's buildings.
        for (const char* name : {"lot-14", "lot-15", "lot-16"}) {
            EXPECT_GE(metres(p, building(name).dir), building(name).radius) << name << " anchor " << k;
        }
    }
    EXPECT_GT(off_line, 4.0);
    EXPECT_TRUE(std::none_of(l.doorvoeren.begin(), l.doorvoeren.end(), [](const std::string& n) {
        return n == "lot-14" || n == "lot-15" || n == "lot-16";
    }));
}

TEST(ArclineRoute, PassesThroughTheTallRowOfTheNorthRoad) {
    const Lijn& l = main_line().lijn;
    // The row spans the whole search grid: the rail bores through it.
    ASSERT_FALSE(l.doorvoeren.empty());
    for (const std::string& name : l.doorvoeren) {
        const RouteBuilding& b = building(name);
        EXPECT_EQ(b.height, 60.0) << name;
    }
    EXPECT_EQ(std::set<std::string>(l.doorvoeren.begin(), l.doorvoeren.end()).size(), l.doorvoeren.size());
    bool inside = false;
    for (const std::size_t k : stretch(l, 1)) {
        const dvec3 p = dir_of(l.ankers[k].dir);
        for (const std::string& name : l.doorvoeren) {
            if (metres(p, building(name).dir) < building(name).radius) {
                inside = true;
                EXPECT_LT(l.ankers[k].hoogte, 59.0);
            }
        }
    }
    EXPECT_TRUE(inside);
}

TEST(ArclineRoute, ClimbsOverALowBuildingItCannotAvoid) {
    // A 20 m block wider than the search grid under two bridges: the rail
    // stands at least 4 m above it wherever it passes near.
    const std::vector<RouteBuilding> block{{"blok", city().dir({0.0, 0.0}), 20.0, 120.0}};
    const RouteResult r = lay({{-100.0, 0.0}, {100.0, 0.0}}, block);
    bool over = false;
    for (const Anker& a : r.lijn.ankers) {
        if (metres(dir_of(a.dir), block[0].dir) < block[0].radius + 3.0) {
            over = true;
            EXPECT_GE(a.hoogte, 24.0);
        }
    }
    EXPECT_TRUE(over);
    EXPECT_TRUE(r.lijn.doorvoeren.empty());
}

TEST(ArclineRoute, OpenGroundGivesTheBridgeNodeChain) {
    const RouteResult r = lay({{-50.0, 0.0}, {50.0, 0.0}}, {});
    ASSERT_FALSE(r.warning) << *r.warning;
    const Lijn& l = r.lijn;
    ASSERT_EQ(l.stations.size(), 2u);
    EXPECT_EQ(l.stations[0].anker, 2u);
    EXPECT_EQ(l.stations[1].anker, l.ankers.size() - 3);
    // -26, -16, 0, +16 round the first, -16, 0, +16, +26 round the last.
    const double want[] = {-76.0, -66.0, -50.0, -34.0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(plane(dir_of(l.ankers[k].dir)).x, want[k], 0.01);
        EXPECT_NEAR(plane(dir_of(l.ankers[l.ankers.size() - 1 - k].dir)).x, -want[k], 0.01);
    }
    for (const Anker& a : l.ankers) {
        EXPECT_EQ(a.hoogte, a.hoogte < 10.0 ? 9.0 : 10.0);  // platforms 9 m, rail at least 10 m
        EXPECT_NEAR(plane(dir_of(a.dir)).y, 0.0, 1e-6);
    }
    EXPECT_NEAR(r.length, 152.0, 0.01);
}

TEST(ArclineRoute, RefusalsCarryThePlayersLine) {
    const RouteBuilding tower_a{"toren-a", city().dir({0.0, 0.0}), 50.0, 6.0};
    const RouteBuilding tower_b{"toren-b", city().dir({70.0, 0.0}), 110.0, 6.0};
    // Beside the platform but too far from the click to count as its tower.
    const RouteBuilding wall45{"hoog", city().dir({0.0, 12.5}), 45.0, 8.0};
    const struct {
        std::vector<Vec2> clicks;
        std::vector<RouteBuilding> buildings;
        std::string want;
    } cases[] = {
        {{{0.0, 0.0}}, {}, "Place at least two stations."},
        {{}, {}, "Place at least two stations."},
        {{{0.0, 0.0}, {50.0, 0.0}}, {}, "Stations too close (50 m, need 60 m)."},
        {{{0.0, 0.0}, {100.0, 0.0}}, {wall45}, "A platform would clip into a tall building. Place the station in open space or on a tower."},
        {{{0.0, 0.0}, {100.0, 0.0}}, {tower_a, {"naast", city().dir({10.0, 8.0}), 30.0, 4.0}},
         "A platform would clip into the building next to the tower. Pick another tower."},
        // The platform problem comes first; the spacing problem is dropped.
        {{{0.0, 0.0}, {40.0, 0.0}}, {wall45}, "A platform would clip into a tall building. Place the station in open space or on a tower."},
        // Platforms at 27.5 and 60.5 m inside their towers, whose zones
        // end 6 m apart.
        {{{0.0, 0.0}, {70.0, 0.0}}, {tower_a, tower_b}, "Too steep (550% grade, max 30%)."},
        // Plane points 2500 m apart lie 2465 m apart on the planet, plus
        // 26 m of lead at either end.
        {{{-1250.0, 0.0}, {1250.0, 0.0}}, {}, "Line too long (2517 m, max 2400 m)."},
    };
    for (const auto& c : cases) {
        const RouteResult r = lay(c.clicks, c.buildings);
        EXPECT_EQ(r.warning.value_or("none"), c.want);
        // A refused line is still laid in full.
        if (c.clicks.size() >= 2) {
            EXPECT_EQ(r.lijn.stations.size(), c.clicks.size());
        } else {
            EXPECT_TRUE(r.lijn.ankers.empty());
            EXPECT_TRUE(r.lijn.stations.empty());
            EXPECT_EQ(r.lijn.naam, "Arcline");
            EXPECT_EQ(r.length, 0.0);
        }
    }
    // The bridge beside the 45 m building keeps its platform at 40 m.
    const RouteResult clipped = lay({{0.0, 0.0}, {100.0, 0.0}}, {wall45});
    EXPECT_EQ(clipped.lijn.ankers[clipped.lijn.stations[0].anker].hoogte, 40.0);
}

TEST(ArclineRoute, TowerChoiceAndPlatformHeights) {
    const dvec3 at = city().dir({0.0, 0.0});
    const dvec3 far = city().dir({200.0, 0.0});
    const struct {
        std::vector<RouteBuilding> buildings;
        std::string tower;
        double platform;
    } cases[] = {
        {{{"t50", at, 50.0, 8.0}}, "t50", 27.5},
        {{{"t24", at, 24.0, 8.0}}, "t24", 14.0},
        {{{"t30", at, 30.0, 8.0}, {"t40", city().dir({3.0, 0.0}), 40.0, 8.0}}, "t40", 22.0},
        {{{"t40a", at, 40.0, 8.0}, {"t40b", city().dir({3.0, 0.0}), 40.0, 8.0}}, "t40b", 22.0},
        // Too low for a tower: a bridge 4 m above its roof.
        {{{"t23", at, 23.0, 8.0}}, "", 27.0},
        // A slim tower is found within 6 + 4 m of the click.
        {{{"slim", city().dir({9.5, 0.0}), 60.0, 1.0}}, "slim", 33.0},
    };
    for (const auto& c : cases) {
        std::vector<dvec3> points{at, far};
        const RouteResult r = route_line("x", points, {}, c.buildings, R, 4, {});
        const Station& s = r.lijn.stations[0];
        EXPECT_EQ(s.toren.value_or(""), c.tower);
        EXPECT_DOUBLE_EQ(r.lijn.ankers[s.anker].hoogte, c.platform) << c.tower;
    }
}

TEST(ArclineRoute, StationNames) {
    const dvec3 east{1.0, 0.0, 0.0};
    const dvec3 next = vec::normalise(dvec3(1.0, 0.0, 100.0 / R));
    auto names = [&](std::vector<std::optional<std::string>> given, std::vector<std::string> used) {
        const RouteResult r = route_line("n", {east, next}, given, {}, R, 4, used);
        return std::pair{r.lijn.stations[0].naam, r.lijn.stations[1].naam};
    };
    EXPECT_EQ(names({}, {}).first, "Thalos Gate");
    // A taken name moves on to the next base name.
    EXPECT_EQ(names({}, {"Thalos Gate"}).first, "Qeren Gate");
    // Given names are kept as they are, even empty or taken ones, and
    // block the generated ones after them.
    EXPECT_EQ(names({std::string("")}, {}).first, "");
    const auto [given, generated] = names({std::string("Thalos Gate"), std::nullopt}, {"Thalos Gate"});
    EXPECT_EQ(given, "Thalos Gate");
    EXPECT_NE(generated, "Thalos Gate");
    // All sixteen taken: the count of taken names is appended.
    std::vector<std::string> all;
    for (const char* b : {"Vessra", "Kaltor", "Orrin", "Thalos", "Qeren", "Ysolde", "Draven", "Coros", "Aveth",
                          "Maruun", "Selket", "Tiros", "Vantor", "Iskar", "Neveth", "Castor"}) {
        all.push_back(std::string(b) + " Gate");
    }
    EXPECT_EQ(names({}, all).first, "Thalos Gate 16");
    // The wagons 0 line: one car's platform, the train keeps 0.
    EXPECT_EQ(route_line("w", {east, next}, {}, {}, R, 0, {}).lijn.treinen[0].wagons, 0u);
}

TEST(ArclineRoute, TrackPathOfTheLineIsContinuous) {
    const Lijn& l = main_line().lijn;
    const Ground ground = [](const dvec3&) { return R; };
    const ArclinePad pad = l.build_pad(ground);
    ASSERT_EQ(pad.nodes.size(), l.ankers.size());
    // The rail runs through every anchor at its height.
    for (std::size_t i = 0; i < l.ankers.size(); ++i) {
        const dvec3 want = vec::normalise(dir_of(l.ankers[i].dir)) * (R + l.ankers[i].hoogte);
        EXPECT_LT(vec::length(pad.points[pad.nodes[i]] - want), 1e-3) << i;
    }
    // No gap and no kink: samples closer than the 0.5 m spacing, no slope
    // beyond the line's 30 % limit, no sudden turn between samples.
    double steepest = 0.0;
    double sharpest = 0.0;
    for (std::size_t i = 1; i < pad.points.size(); ++i) {
        const dvec3 d = pad.points[i] - pad.points[i - 1];
        EXPECT_LT(vec::length(d), 0.5);
        const dvec3 up = vec::normalise(pad.points[i]);
        const double rise = vec::length(pad.points[i]) - vec::length(pad.points[i - 1]);
        const double run = vec::length(d - vec::dot(d, up) * up);
        if (run > 1e-3) steepest = std::max(steepest, std::fabs(rise) / run);
        if (i >= 2) sharpest = std::max(sharpest, vec::angle_between(vec::normalise(d), vec::normalise(pad.points[i - 1] - pad.points[i - 2])));
    }
    EXPECT_LE(steepest, 0.3 + 1e-3);
    EXPECT_LT(sharpest, 0.05);
    // The stations sit on the pad in order.
    const std::vector<double> offsets = l.station_offsets(pad);
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    // Measured at rail height rather than on the ground, a little longer.
    EXPECT_GT(pad.total, main_line().length);
    EXPECT_LT(pad.total, main_line().length * 1.03);
}

}  // namespace
