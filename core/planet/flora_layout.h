#pragma once
// Biome flora over the whole planet: the trees, shrubs, ground cover and
// driftwood of the desert edge, the southern cold band and the sea shore,
// scattered once in a deterministic pass over a cube-sphere grid.
//
// Sections: [SECTION] Kinds, [SECTION] Habitat, [SECTION] Placement

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core {

struct PlanetGround;

// [SECTION] Kinds

inline constexpr std::size_t FLORA_KINDS = 12;

// One flora kind's placement constants.
struct FloraKindRule {
    std::string_view name;
    std::uint8_t cluster_min;
    std::uint8_t cluster_max;
    double spread;        // m, cluster radius
    double spacing;       // m, to any plant placed before
    double clearance;     // m, asked of the spot test
    double sea_margin;    // m, lowest height above the sea
    double slope_limit;   // rise over 1.5 m
    double variant_factor;
    std::uint8_t variant_max;
    std::uint8_t priority;  // lower kinds claim space first
};
const FloraKindRule& flora_kind_rule(std::uint8_t kind);

// [SECTION] Habitat

// What a spot offers plants.
struct FloraHabitat {
    double sand = 0.0;      // relief-adjusted sand weight
    double raw_sand = 0.0;  // the desert field's sand weight
    double relief = 0.0;    // -1..1, positive in hollows
    double frost = 0.0;
    double snow = 0.0;
    double wet = 0.0;       // wet shore sand
    double beach = 0.0;
    double dune = 0.0;      // dune margin above the beach
    double bluff = 0.0;     // shore bluff
    double noise = 0.0;     // patch noise 0..1
};

// The habitat at unit direction d; without a planet only the patch noise.
FloraHabitat flora_env_sample(const PlanetGround& ground, const glm::dvec3& d);
// Plants of `kind` per 100 m² in a habitat; kinds above 11 count as 0.
double flora_density(std::uint8_t kind, const FloraHabitat& e);
// Whether `kind` may stand at d: high enough above the sea, buildable, off
// roads and clearings, clear of lakes, and flat enough.
bool flora_ground_ok(const PlanetGround& ground, const glm::dvec3& d, std::uint8_t kind);

// [SECTION] Placement

struct FloraPlacement {
    FloraHabitat habitat;
    glm::dvec3 dir{};      // unit direction
    glm::dvec3 forward{};  // unit tangent, the plant's heading
    double scale = 1.0;
    double random = 0.0;  // [0, 1)
    std::uint8_t variant = 0;
    std::uint8_t kind = 0;
};

// The caller's own test: may a plant with this clearance radius (m) stand
// at the unit direction?
using FloraSpotTest = std::function<bool(const glm::dvec3&, double)>;

// Every biome plant of the planet, kinds in priority order; empty without a
// planet. The same ground and test give the same list; a stricter test only
// removes plants.
std::vector<FloraPlacement> place_biome_flora(const PlanetGround& ground, const FloraSpotTest& spot_ok);

}  // namespace mirt::core
