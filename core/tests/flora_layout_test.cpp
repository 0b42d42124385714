// Biome flora: densities by habitat, and the planet-wide scatter's
// determinism, biomes, spacing and refused spots.
#include "core/planet/flora_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include <glm/geometric.hpp>

#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"
#include "core/planet/planet_ground.h"

namespace {

using glm::dvec3;
using mirt::core::FloraHabitat;
using mirt::core::FloraPlacement;
using mirt::core::PlanetGround;

constexpr double R = 200.0;

// Open ground everywhere at 20 m above a sea at 0 m (too high for any
// shore): the desert and the cold band come from the planet's own fields.
PlanetGround open_planet() {
    constexpr std::uint64_t n = 16;
    const std::size_t v = 6 * (n + 1) * (n + 1);
    PlanetGround g;
    g.radius = R;
    g.planet = std::make_shared<const mirt::core::Planet>(
        n, R, 0.0, std::vector<float>(v, 20.0f), std::vector<mirt::core::PlanetBiome>(v, {255, 0, 0, 0}),
        std::vector<std::uint8_t>{});
    return g;
}

const std::vector<FloraPlacement>& open_flora() {
    static const std::vector<FloraPlacement> flora =
        mirt::core::place_biome_flora(open_planet(), [](const dvec3&, double) { return true; });
    return flora;
}

double metres(const dvec3& a, const dvec3& b) { return std::acos(std::clamp(glm::dot(a, b), -1.0, 1.0)) * R; }

bool same(const FloraPlacement& a, const FloraPlacement& b) {
    return std::memcmp(&a.habitat, &b.habitat, sizeof a.habitat) == 0 && a.dir == b.dir && a.forward == b.forward &&
           a.scale == b.scale && a.random == b.random && a.variant == b.variant && a.kind == b.kind;
}

TEST(FloraDensity, EachHabitatGrowsItsOwnKinds) {
    FloraHabitat savanna;
    savanna.sand = savanna.raw_sand = 0.45;
    FloraHabitat scrub;
    scrub.sand = scrub.raw_sand = 0.7;
    FloraHabitat hollow = savanna;
    hollow.relief = 0.6;
    FloraHabitat cold;
    cold.frost = 0.2;
    cold.noise = 1.0;
    FloraHabitat tundra;
    tundra.frost = 0.7;
    tundra.noise = 1.0;
    FloraHabitat dune;
    dune.dune = 1.0;
    FloraHabitat beach;
    beach.beach = 1.0;
    FloraHabitat meadow;
    meadow.noise = 1.0;
    struct Case {
        const char* name;
        FloraHabitat e;
        std::set<int> kinds;  // the kinds with a positive density
    };
    const Case cases[] = {
        {"savanna", savanna, {0, 3}},
        {"dry scrub", scrub, {3}},
        {"savanna hollow", hollow, {0, 2, 3}},
        {"cold forest", cold, {4}},
        {"tundra", tundra, {6, 7, 8}},
        {"dune", dune, {9}},
        {"beach", beach, {11}},
        {"meadow", meadow, {}},
    };
    for (const Case& c : cases) {
        std::set<int> growing;
        for (int k = 0; k < 12; ++k) {
            if (mirt::core::flora_density(static_cast<std::uint8_t>(k), c.e) > 0.0) growing.insert(k);
        }
        EXPECT_EQ(growing, c.kinds) << c.name;
    }
    EXPECT_EQ(mirt::core::flora_density(12, savanna), mirt::core::flora_density(0, savanna));
}

TEST(FloraLayout, NothingWithoutAPlanet) {
    PlanetGround g;
    g.radius = R;
    EXPECT_TRUE(mirt::core::place_biome_flora(g, [](const dvec3&, double) { return true; }).empty());
}

TEST(FloraLayout, TheSamePlanetGivesTheSamePlants) {
    const std::vector<FloraPlacement>& a = open_flora();
    const std::vector<FloraPlacement> b =
        mirt::core::place_biome_flora(open_planet(), [](const dvec3&, double) { return true; });
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(same(a[i], b[i])) << i;
}

// Savanna trees and dry shrubs grow on sand, conifers and crooked wood in
// the cold, nothing on the open northern meadow; every plant keeps its
// spacing and stands well above the sea.
TEST(FloraLayout, PlantsFollowTheirBiomesAndKeepTheirSpacing) {
    const std::vector<FloraPlacement>& flora = open_flora();
    std::set<int> kinds;
    int last_priority = -1;
    for (const FloraPlacement& p : flora) {
        kinds.insert(p.kind);
        const auto& rule = mirt::core::flora_kind_rule(p.kind);
        EXPECT_GE(rule.priority, last_priority);  // trees claim space first
        last_priority = rule.priority;
        EXPECT_NEAR(glm::length(p.dir), 1.0, 1e-12);
        EXPECT_NEAR(glm::dot(p.forward, p.dir), 0.0, 1e-9);
        EXPECT_NEAR(glm::length(p.forward), 1.0, 1e-9);
        EXPECT_GT(mirt::core::flora_density(p.kind, p.habitat), 0.0);
        EXPECT_LT(p.dir.y, 0.83) << "no desert or cold north of 0.82";
        if (p.kind <= 3) {
            EXPECT_GT(p.habitat.sand, 0.1) << int(p.kind);
        }
        if (p.kind >= 4 && p.kind <= 7) {
            EXPECT_GT(p.habitat.frost, 0.04) << int(p.kind);
        }
        if (p.kind >= 9) ADD_FAILURE() << "shore kind " << int(p.kind) << " away from any shore";
        EXPECT_LT(p.random, 1.0);
        EXPECT_LE(p.variant, rule.variant_max);
    }
    EXPECT_TRUE(kinds.contains(0) || kinds.contains(1));
    EXPECT_TRUE(kinds.contains(4));
    for (std::size_t a = 0; a < flora.size(); ++a) {
        for (std::size_t b = a + 1; b < flora.size(); ++b) {
            const double need = std::fmax(mirt::core::flora_kind_rule(flora[a].kind).spacing,
                                          mirt::core::flora_kind_rule(flora[b].kind).spacing);
            const double d = metres(flora[a].dir, flora[b].dir);
            if (d < need) ADD_FAILURE() << "plants " << a << " and " << b << " stand " << d << " m apart";
        }
    }
}

// The spot test hears each kind's clearance; where it refuses no plant
// stands, and far from the refused area the plants are the same.
TEST(FloraLayout, RefusedSpotsStayEmpty) {
    const std::vector<FloraPlacement>& open = open_flora();
    ASSERT_FALSE(open.empty());
    const dvec3 centre = open[open.size() / 2].dir;
    std::set<double> clearances;
    const auto refused = [&](const dvec3& d) { return metres(d, centre) < 25.0; };
    const std::vector<FloraPlacement> fenced =
        mirt::core::place_biome_flora(open_planet(), [&](const dvec3& d, double clearance) {
            clearances.insert(clearance);
            return !refused(d);
        });
    EXPECT_TRUE(std::includes(std::set<double>{0.25, 0.3, 0.4, 0.5}.begin(), std::set<double>{0.25, 0.3, 0.4, 0.5}.end(),
                              clearances.begin(), clearances.end()));
    EXPECT_LT(fenced.size(), open.size());
    for (const FloraPlacement& p : fenced) EXPECT_FALSE(refused(p.dir));
    // Far from the fence (beyond any cluster's spread and spacing) nothing moves.
    const auto far = [&](const FloraPlacement& p) { return metres(p.dir, centre) > 25.0 + 2.0 * 13.0 + 2.6; };
    std::vector<const FloraPlacement*> a, b;
    for (const FloraPlacement& p : open) {
        if (far(p)) a.push_back(&p);
    }
    for (const FloraPlacement& p : fenced) {
        if (far(p)) b.push_back(&p);
    }
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(same(*a[i], *b[i])) << i;
}

}  // namespace
