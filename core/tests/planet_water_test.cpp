// The fixed planet sites and the water surface query.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "core/base/vec.h"

#include "core/planet/fixed_sites.h"
#include "core/planet/planet_fields.h"
#include "core/planet/planet_ground.h"
#include "core/planet/water_surface.h"

namespace {

using namespace mirt::core;

TEST(FixedSites, DirectionsAndFramesAreUnitAndTangent) {
    EXPECT_NEAR(glm::distance(sea_centre(), SEA_CENTRE), 0.0, 1e-15);
    EXPECT_NEAR(glm::distance(desert_centre(), DESERT_CENTRE), 0.0, 1e-15);
    EXPECT_NEAR(ring_centre().x, -0.5017087194241238, 1e-15);
    for (const auto& [c, e, n] : {std::tuple{sea_centre(), sea_east(), sea_north()},
                                  std::tuple{ring_centre(), ring_east(), ring_north()}}) {
        EXPECT_NEAR(glm::dot(e, c), 0.0, 1e-15);
        EXPECT_NEAR(glm::dot(n, c), 0.0, 1e-15);
        EXPECT_EQ(e.y, 0.0);
        EXPECT_NEAR(glm::length(n), 1.0, 1e-15);
    }
    const SiteFrame& f = desert_frame();
    EXPECT_NEAR(glm::length(f.u), 1.0, 1e-15);
    EXPECT_NEAR(glm::dot(f.u, f.v), 0.0, 1e-15);
    EXPECT_NEAR(glm::dot(f.u, desert_centre()), 0.0, 1e-15);
    EXPECT_NEAR(glm::distance(f.u, STRIPE_FRAME.e1), 0.0, 1e-12) << "the strata frame is the same frame";
    EXPECT_DOUBLE_EQ(RING_CAP_COS, std::cos(0.5));
}

// A 320 m planet with ground `height` everywhere, a sea at 3 m and lakes.
PlanetGround planet_ground(float height) {
    PlanetGround g;
    g.radius = 320.0;
    auto planet = std::make_shared<Planet>(1, 320.0, 3.0, std::vector<float>(24, height),
                                           std::vector<PlanetBiome>(24), std::vector<std::uint8_t>{});
    const glm::dvec3 far = -sea_centre();
    planet->features.push_back(PlanetFeature{far, 0.2, 2.0, 10.0});
    planet->features.push_back(PlanetFeature{far, 0.4, 2.0, 20.0});
    g.planet = std::move(planet);
    return g;
}

glm::dvec3 from_sea(double angle) { return std::cos(angle) * sea_centre() + std::sin(angle) * sea_east(); }

TEST(WaterSurface, SeaLakesAndDryLandByTheirStrictBounds) {
    const PlanetGround low = planet_ground(0.0f);
    const double g = low.surface_height_at(from_sea(0.5)) - 320.0;
    ASSERT_NEAR(g, 0.0, 1e-9) << "flat ground away from any formation";
    struct Case {
        glm::dvec3 dir;
        WaterKind kind;
        double level;
    };
    const glm::dvec3 far = -sea_centre();
    const glm::dvec3 tilt = vec::normalise(far + 0.3 * sea_east());
    const Case cases[] = {
        {from_sea(0.5), WaterKind::Sea, 323.0},
        {from_sea(1.349), WaterKind::Sea, 323.0},
        {from_sea(1.351), WaterKind::None, 0.0},
        {far, WaterKind::Lake, 330.0},   // both lakes hold it: the first wins
        {tilt, WaterKind::Lake, 340.0},  // only the wider one
    };
    for (const Case& c : cases) {
        const WaterSurface w = water_surface_at(low, c.dir);
        EXPECT_EQ(w.kind, c.kind);
        if (c.kind != WaterKind::None) {
            EXPECT_DOUBLE_EQ(w.level, c.level);
        }
    }
    const PlanetGround at_sea_level = planet_ground(3.0f);
    EXPECT_EQ(water_surface_at(at_sea_level, from_sea(0.5)).kind, WaterKind::None) << "strictly below";
    EXPECT_EQ(water_surface_at(PlanetGround{}, from_sea(0.5)).kind, WaterKind::None) << "no planet";
    EXPECT_TRUE(water_deeper_than(low, from_sea(0.5), 2.9));
    EXPECT_FALSE(water_deeper_than(low, from_sea(0.5), 3.0));
}

}  // namespace
