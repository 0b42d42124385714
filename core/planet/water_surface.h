#pragma once
// Water at a point of the planet: the sea inside its cap where the ground
// lies below sea level and no sea ice covers it, or the first lake whose cap
// and level hold the point, with the surface as a distance from the
// planet's centre.

#include <cstdint>

#include <glm/vec3.hpp>

#include "core/planet/ocean_shore.h"

namespace mirt::core {

struct PlanetGround;

enum class WaterKind : std::uint8_t { Lake = 0, Sea = 1, None = 2 };

struct WaterSurface {
    WaterKind kind = WaterKind::None;
    double level = 0.0;  // radius of the surface; undefined for None
};

// The water at a unit direction. Without a planet there is none. Waves add
// the sea's wave offset at `time`.
WaterSurface water_surface_at(const PlanetGround& ground, const glm::dvec3& dir, bool waves = false,
                              double time = 0.0);

// True when water of either kind (without waves) lies more than `depth`
// above the walkable ground at the direction.
bool water_deeper_than(const PlanetGround& ground, const glm::dvec3& dir, double depth);

}  // namespace mirt::core
