#pragma once
// The world city's zone cells and lots: the phase that covers the city area
// inside its boundary with painted grid cells by zone class and lets the city
// generator cut the lots along the street plan.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/sim/road_network/road_types.h"
#include "core/stadsgen/spel.h"
#include "core/wereldgen/stad_grens.h"

namespace mirt::core::wereldgen {

// The city generator's zone of a class: core and inner ring 1, industry 2,
// everything else 0.
std::uint8_t zone_of_class(ZoneClass c);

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

// The zone cells of the city area inside the boundary, off the roads of the
// street plan, the landmark and free blocks and unbuildable ground, and the
// lots the city generator cuts from them along those roads.
CityLots lay_city_zone_cells(const CitySite& site, const GroundHeight& ground, const CitySites& sites,
                             std::span<const sim::PlanetRodaRoad> roads);

}  // namespace mirt::core::wereldgen
