#pragma once
// The template world generator: the five files a new save slot starts from.
//
// Everything here is a pure function of the seed, so the same seed gives the
// same bytes on every run.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/planet/planet.h"

namespace mirt::tools::worldgen {

// Size of the template planet. A new slot copies the whole template folder,
// so the grid stays moderate (about 1 MB of terrain).
inline constexpr std::uint64_t RESOLUTION = 128;
inline constexpr double RADIUS = 1000.0;  // metres
inline constexpr double SEA_LEVEL = 0.0;  // metres above the base radius
inline constexpr std::uint64_t DEFAULT_SEED = 7;

// Where a new player stands.
inline constexpr glm::dvec3 SPAWN_DIR{0.0, 1.0, 0.0};

// The planet with every byte layer (bare rock, rock wall, refinement).
core::Planet make_planet(std::uint64_t seed);

// "planet-terrain.bin" of the planet.
std::vector<std::uint8_t> terrain_file(const core::Planet& planet);

// "placements.json": trees and shrubs by biome, and the crash site's wreck
// near the spawn.
std::string placements_json(const core::Planet& planet, std::uint64_t seed);

// "roda.json": the city configuration with the colony's economy.
std::string roda_json();

// "wildlife.json": the wildlife settings and the species, homed on dry land
// of the planet.
std::string wildlife_json(const core::Planet& planet);

// "save.json": the empty template save.
std::string save_json();

}  // namespace mirt::tools::worldgen
