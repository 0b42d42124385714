#pragma once
// The grid cells a planet city's roads cover: each road's smoothed centre
// line, resampled along great circles, marks its cell and the cells beside
// it out to half the road's width and a quarter cell.

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/planet/planet.h"
#include "core/sim/road_network/road_types.h"

namespace mirt::core::sim {

// The cell keys ("face:i:j") of the cells that the roads cover on the grid of
// `cells_per_face` cells per face edge with cells of `cell_width` metres.
// Types are `road_types`, or the built-in list when that is empty. Every
// cell whose key is new to the set is also appended to `new_cells` when
// given, in the order found.
std::set<std::string> roda_road_cells(std::span<const PlanetRodaRoadType> road_types, double radius,
                                      std::int64_t cells_per_face, double cell_width,
                                      std::span<const PlanetRodaRoad> roads,
                                      std::vector<CubeCell>* new_cells = nullptr);

}  // namespace mirt::core::sim
