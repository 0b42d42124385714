#pragma once
// Spot searches on a world's sphere for placing things: open water near a
// habitat site, bush spacing and the widened lake caps. Each stops at the
// first element that meets its test; none allocates.
//
// Directions are unit vectors from the world's centre; distances along the
// surface are angle times the world's base radius (metres).

#include <span>

#include <glm/vec3.hpp>

#include "core/planet/planet.h"

namespace mirt::core {

// What a site test reads of the ground at a direction, in metres above the
// base radius.
class SiteWater {
public:
    virtual ~SiteWater() = default;
    virtual double ground_height(const glm::dvec3& dir) const = 0;
    virtual double water_level(const glm::dvec3& dir) const = 0;
};

// Probes 40 m from `site` along its tangents t1, t2, -t1, -t2 (in that
// order); true at the first probe whose ground is at most 0.4 m above its
// water level.
bool habitat_site_near_water(const SiteWater& ground, double radius, const glm::dvec3& site);

// True when a placed bush lies less than 4 m from the candidate along the
// surface; a bush exactly 4 m away does not count.
bool bush_spot_crowded(std::span<const glm::dvec3> bushes, double radius, const glm::dvec3& candidate);

// True when the direction lies within 1.1 times a lake's angular radius of
// its centre (exactly 1.1 times is outside; a cap of radius 0 holds nothing).
// The lake's water level plays no part.
bool inside_lake_cap(std::span<const PlanetFeature> lakes, const glm::dvec3& dir);

}  // namespace mirt::core
