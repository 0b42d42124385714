// Spot searches for water near a habitat site, bush spacing and lake caps.
#include "core/planet/spot_searches.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/base/vec.h"

namespace mirt::core {

namespace {

constexpr double WATER_PROBE_REACH = 40.0;  // metres from the site
constexpr double WATER_PROBE_SLACK = 0.4;   // ground this far above the water still counts as water
constexpr double BUSH_SPACING = 4.0;        // metres
constexpr double LAKE_CAP_WIDENING = 1.1;

}  // namespace

bool habitat_site_near_water(const SiteWater& ground, double radius, const glm::dvec3& site) {
    const auto [t1, t2] = vec::dvec3_tangent_basis(site);
    const double step = WATER_PROBE_REACH / radius;
    const std::array<glm::dvec3, 4> offsets{t1, t2, -t1, -t2};
    return std::any_of(offsets.begin(), offsets.end(), [&](const glm::dvec3& t) {
        const glm::dvec3 probe = vec::normalise(site + t * step);
        return ground.ground_height(probe) <= ground.water_level(probe) + WATER_PROBE_SLACK;
    });
}

bool bush_spot_crowded(std::span<const glm::dvec3> bushes, double radius, const glm::dvec3& candidate) {
    return std::any_of(bushes.begin(), bushes.end(), [&](const glm::dvec3& q) {
        return vec::angle_between(q, candidate) * radius < BUSH_SPACING;
    });
}

bool inside_lake_cap(std::span<const PlanetFeature> lakes, const glm::dvec3& dir) {
    return std::any_of(lakes.begin(), lakes.end(), [&](const PlanetFeature& lake) {
        // Clamped so that rounding past 1 cannot put a direction inside a cap of radius 0.
        const double c = std::min(vec::dot(lake.dir, dir), 1.0);
        return c > std::cos(LAKE_CAP_WIDENING * lake.angular_radius);
    });
}

}  // namespace mirt::core
