#pragma once
// The world city's zone cells and lots: the zone classes of places in the
// city plane, and the phase that covers the city area inside its boundary
// with painted grid cells and lets the city generator cut the lots.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/sim/road_network/road_types.h"
#include "core/stadsgen/geo.h"
#include "core/stadsgen/spel.h"

namespace mirt::core::wereldgen {

using stadsgen::Vec2;

// The city boundary: point k on the ray at angle 2 pi k / 96.
inline constexpr std::size_t BOUNDARY_POINTS = 96;
using Boundary = std::array<Vec2, BOUNDARY_POINTS>;

enum class ZoneClass : std::uint8_t {
    Core = 0,
    InnerRing = 1,
    OuterRing = 2,
    Edge = 3,
    IndustryA = 4,
    IndustryB = 5,
};

// The boundary radius at plane angle theta, between the two rays around it.
double boundary_radius(const Boundary& boundary, double theta);

// theta lies within s of phi, the difference wrapped into a half turn.
bool within_sector(double theta, double phi, double s);

// The class of the plane point p.
ZoneClass zone_class(Vec2 p, const Boundary& boundary, double industry_angle_a, double industry_angle_b);

// The city generator's zone of a class: core and inner ring 1, industry 2,
// everything else 0.
std::uint8_t zone_of_class(ZoneClass c);

// What the zone-cell phase reads of the earlier phases.
struct CityZoneInput {
    stadsgen::SurfaceFrame frame;  // the city plane at the landing basin
    Boundary boundary{};
    double grid_angle = 0.0;
    double industry_angle_a = 0.0;
    double industry_angle_b = 0.0;
    // (row, column) of the landmark blocks and the free blocks.
    std::vector<std::pair<std::int64_t, std::int64_t>> reserved_blocks;
    glm::dvec3 landing_dir{0.0, 0.0, 1.0};
    double landing_radius = 0.0;  // radians
    std::function<double(const glm::dvec3&)> ground_height;  // metres above the base sphere
    std::span<const sim::PlanetRodaRoad> roads;
};

struct CityZoneCell {
    std::string id;  // "z" + the cell key
    glm::dvec3 dir{};  // the cell's centre
    std::uint8_t zone = 0;
};

struct CityLots {
    stadsgen::RodaLayoutConfig config;
    std::vector<CityZoneCell> zone_cells;  // in scan order
    stadsgen::RodaLots lots;
};

// The settings of a world city of radius R: the built-in road types, cells of
// 6 m, road reach 2, boosts 0.22 and 0.34, the city kit and street measure.
stadsgen::RodaLayoutConfig world_city_config(double radius);

// The zone cells of the city area and the lots the city generator cuts.
CityLots lay_city_zone_cells(const CityZoneInput& input);

}  // namespace mirt::core::wereldgen
