// The ground's sand cover against the sea and the cold, the walkable height
// between graded pads that share one level, the relief-adjusted ground cover
// and the clearings.
#include "core/planet/planet_ground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/geometric.hpp>

#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"
#include "core/planet/planet_sites.h"

namespace {

using glm::dvec3;
using mirt::core::GradedSite;
using mirt::core::Planet;
using mirt::core::PlanetBiome;
using mirt::core::PlanetGround;

constexpr std::uint64_t N = 8;
constexpr double R = 1000.0;

// A ground of even height `h` that is desert everywhere, without bare rock.
PlanetGround desert(double h, std::optional<double> sea) {
    const std::size_t v = 6 * (N + 1) * (N + 1);
    PlanetGround g;
    g.radius = R;
    g.planet = std::make_shared<const Planet>(N, R, sea, std::vector<float>(v, static_cast<float>(h)),
                                              std::vector<PlanetBiome>(v, PlanetBiome{0, 255, 0, 0}),
                                              std::vector<std::uint8_t>{});
    return g;
}

// Directions spread over the sphere.
std::vector<dvec3> directions() {
    std::vector<dvec3> out;
    for (int i = 0; i < 60; ++i) {
        for (int j = 0; j < 120; ++j) {
            const double lat = -1.5 + 3.0 * i / 59.0, lon = 6.283185307179586 * j / 120.0;
            out.push_back({std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)});
        }
    }
    return out;
}

// [SECTION] Sand

TEST(GroundSand, BeginsTwoMetresAboveTheSeaAndIsWholeAtSeven) {
    const dvec3 p = mirt::core::DESERT_CENTRE;
    const double dry = desert(30.0, std::nullopt).sand_at(p);
    ASSERT_GT(dry, 0.0);
    struct Case {
        double height;  // above a sea at 10 m
        bool none, whole;
    };
    const Case cases[] = {
        {11.0, true, false}, {11.95, true, false}, {12.3, false, false}, {16.5, false, false},
        {17.0, false, true}, {25.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const double s = desert(c.height, 10.0).sand_at(p);
        if (c.none) {
            EXPECT_EQ(s, 0.0);
        } else if (c.whole) {
            EXPECT_DOUBLE_EQ(s, dry);
        } else {
            EXPECT_GT(s, 0.0);
            EXPECT_LT(s, dry);
        }
    }
}

TEST(GroundSand, WholeInTheMildBandsThinningInTheColdGoneInTheColdest) {
    const PlanetGround g = desert(30.0, std::nullopt);
    int mild = 0, thinning = 0, cold = 0;
    for (const dvec3& d : directions()) {
        const std::optional<double> band = mirt::core::climate_band_at(d);
        const double s = g.sand_at(d);
        if (!band || *band <= 0.6) {
            EXPECT_DOUBLE_EQ(s, 1.0) << (band ? *band : -1.0);
            mild += band ? 1 : 0;
        } else if (*band >= 0.88) {
            EXPECT_EQ(s, 0.0) << *band;
            ++cold;
        } else {
            EXPECT_GT(s, 0.0) << *band;
            EXPECT_LT(s, 1.0) << *band;
            ++thinning;
        }
    }
    // Each kind of band was met.
    EXPECT_GT(mild, 0);
    EXPECT_GT(thinning, 0);
    EXPECT_GT(cold, 0);
}

// [SECTION] Graded pads

// Two round pads of radius 3 m with 4 m of blend band, their centres 8 m
// apart along a great circle, both at `level`: between them the ground lies
// between the natural ground and the level, never beyond the level.
TEST(GroundPads, TwoPadsAtOneLevelLeaveNoDitchOrBankBetweenThem) {
    const dvec3 c = glm::normalize(dvec3{0.3, 0.2, 0.9});
    const dvec3 east = glm::normalize(glm::cross(dvec3{0, 1, 0}, c));
    const auto at = [&](double metres) {
        return glm::normalize(c * std::cos(metres / R) + east * std::sin(metres / R));
    };
    PlanetGround g;  // even ground at the radius
    g.radius = R;
    g.amplitude = 0.0;
    const double natural = g.terrain_height_at(at(4.0));

    for (const double level : {R - 2.0, R + 2.0}) {
        SCOPED_TRACE(level);
        auto grading = std::make_shared<mirt::core::SiteGrading>();
        grading->n = 1;
        grading->radius = R;
        for (const double x : {0.0, 8.0}) {
            GradedSite pad;
            pad.centre = at(x);
            pad.radius = 3.0;
            pad.falloff = 4.0;
            pad.level = level;
            grading->sites.push_back(pad);
        }
        for (std::uint32_t k = 0; k < 2; ++k) {
            for (const double x : {0.0, 4.0, 8.0}) {
                auto& bucket = grading->buckets[mirt::core::cube_cell_index(at(x), 1)];
                if (std::find(bucket.begin(), bucket.end(), k) == bucket.end()) bucket.push_back(k);
            }
        }
        g.grading = grading;
        const double lo = std::min(level - R, natural), hi = std::max(level - R, natural);
        for (double x = 0.0; x <= 8.0; x += 0.25) {
            const double h = g.terrain_height_at(at(x));
            EXPECT_GE(h, lo - 1e-9) << x;
            EXPECT_LE(h, hi + 1e-9) << x;
        }
        // On the pads the ground is the level.
        EXPECT_NEAR(g.terrain_height_at(at(0.0)), level - R, 1e-9);
    }
}

// [SECTION] Ground cover

// A planet of radius 100 m whose heights come from `height` (metres at a
// vertex direction) and whose desert channel is `desert` everywhere.
PlanetGround shaped(std::uint8_t desert, double (*height)(const dvec3&)) {
    constexpr std::uint64_t n = 64;
    const std::size_t v = 6 * (n + 1) * (n + 1);
    std::vector<float> heights(v);
    for (std::uint8_t f = 0; f < 6; ++f) {
        for (std::uint64_t j = 0; j <= n; ++j) {
            for (std::uint64_t i = 0; i <= n; ++i) {
                heights[f * (n + 1) * (n + 1) + j * (n + 1) + i] =
                    static_cast<float>(height(mirt::core::planet_vertex_dir(n, f, i, j)));
            }
        }
    }
    PlanetGround g;
    g.radius = 100.0;
    g.planet = std::make_shared<const Planet>(n, 100.0, std::nullopt, std::move(heights),
                                              std::vector<PlanetBiome>(v, PlanetBiome{0, desert, 0, 0}),
                                              std::vector<std::uint8_t>{});
    return g;
}

// Away from the desert region, where the sand is the channel's alone.
const dvec3 COVER_SPOT = -mirt::core::DESERT_CENTRE;

double flat(const dvec3&) { return 5.0; }
// Metres of arc from COVER_SPOT, squared and scaled: a bowl or a dome.
double bowl(const dvec3& d) {
    const double a = std::acos(std::clamp(glm::dot(d, COVER_SPOT), -1.0, 1.0)) * 100.0;
    return 0.02 * a * a;
}
double dome(const dvec3& d) { return -bowl(d); }

TEST(GroundCover, SandThinsInHollowsAndThickensOnRisesOnlyInsideItsBand) {
    PlanetGround none;
    none.radius = 100.0;
    EXPECT_EQ(none.ground_cover_at(COVER_SPOT), (std::array<double, 4>{0.0, 0.0, 0.0, 1.0}));

    struct Case {
        const char* name;
        std::uint8_t desert;
        double (*height)(const dvec3&);
        int sign;  // of ground cover minus base cover, in the sand weight
    };
    // Channel 112 gives sand about 0.28; 255 gives 1 and 0 gives 0, outside
    // the band where relief counts.
    const Case cases[] = {
        {"flat", 112, flat, 0},   {"bowl", 112, bowl, -1},   {"dome", 112, dome, +1},
        {"bowl, full sand", 255, bowl, 0}, {"bowl, no sand", 0, bowl, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanetGround g = shaped(c.desert, c.height);
        const std::array<double, 4> base = g.desert_cover_base_at(COVER_SPOT);
        const std::array<double, 4> cover = g.ground_cover_at(COVER_SPOT);
        for (int k = 1; k < 4; ++k) EXPECT_EQ(cover[k], base[k]);
        if (c.sign == 0) {
            EXPECT_NEAR(cover[0], base[0], 1e-12);
        } else {
            EXPECT_GT(base[0], 0.1);
            EXPECT_LT(base[0], 0.95);
            EXPECT_GT(c.sign * (cover[0] - base[0]), 0.01);
        }
    }
    // In a hollow sand loses four times what a rise of the same relief adds.
    const double base = shaped(112, flat).ground_cover_at(COVER_SPOT)[0];
    const double lost = base - shaped(112, bowl).ground_cover_at(COVER_SPOT)[0];
    const double gained = shaped(112, dome).ground_cover_at(COVER_SPOT)[0] - base;
    EXPECT_NEAR(lost / gained, 4.0, 1e-6);
}

TEST(GroundClearings, WholeAtTheCentreNoneBeyondTheRimAndLongerAlongTheStripe) {
    PlanetGround g;
    g.radius = R;
    const dvec3 c = glm::normalize(dvec3(0.3, 0.4, 0.8));
    EXPECT_EQ(g.clearing_factor(c), 0.0);
    g.clearings = std::make_shared<const std::vector<mirt::core::Clearing>>(
        std::vector<mirt::core::Clearing>{{c, 6.0}});
    const dvec3 e1 = mirt::core::STRIPE_FRAME.e1;
    const dvec3 along = glm::normalize(e1 - c * glm::dot(c, e1));
    const dvec3 across = glm::cross(c, along);
    const auto at = [&](const dvec3& t, double metres) {
        return glm::normalize(c * std::cos(metres / R) + t * std::sin(metres / R));
    };
    EXPECT_EQ(g.clearing_factor(c), 1.0);
    EXPECT_EQ(g.clearing_factor(at(across, 9.01)), 0.0);   // beyond h + 3
    EXPECT_EQ(g.clearing_factor(at(-along, 9.01)), 0.0);   // behind the centre as across
    EXPECT_EQ(g.clearing_factor(at(along, 7.8)), 1.0);     // 7.8 / 2.6 = 3 m: well inside
    EXPECT_EQ(g.clearing_factor(at(along, 23.5)), 0.0);    // 9.04 m
}

}  // namespace
