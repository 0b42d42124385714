#pragma once
// Triangles (driehoek) of the paving: polygons with holes cut into triangles,
// and triangles halved until no edge is longer than 2 m.

#include <array>
#include <span>
#include <vector>

#include "core/stadsgen/geo.h"

namespace mirt::core::stadsgen {

using Driehoek = std::array<Vec2, 3>;

// The polygon minus its holes as counter-clockwise triangles over its own and
// the holes' points. Repeated points (1e-7 m, also at the closing end) are
// dropped first; fewer than 3 points or an area below 1e-9 give none.
std::vector<Driehoek> triangulate_polygon(std::span<const Vec2> polygon,
                                          std::span<const std::vector<Vec2>> holes);

// Appends the triangle, halved at the middle of its longest edge (the first
// of equal edges) until no edge is longer than 2 m; orientation kept.
void split_long_triangle(const Driehoek& tri, std::vector<Driehoek>& out);

}  // namespace mirt::core::stadsgen
