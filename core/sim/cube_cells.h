#pragma once
// Cells of the planet-city cube grid: the nearest grid vertex of a
// direction, cell centres, corners and widths, neighbours across face edges,
// the distinct cells around a cell, and the cell text key.
//
// Each face is cut into n x n cells with an equal-angle mapping: grid
// coordinate k on a face is the ratio tan((k / n x 2 - 1) x pi/4).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/planet/planet.h"

namespace mirt::core::sim {

// A grid vertex: (face, i, j) with 0 <= i, j <= n; vertex (i, j) is the
// low-i, low-j corner of cell (i, j).
using CubeVertex = CubeCell;

// The unit direction at real grid coordinates (ki, kj) of a face; faces
// other than 0..4 count as face 5. Coordinates 0 and n lie exactly on the
// face's edges.
glm::dvec3 cube_grid_direction(std::int64_t face, double ki, double kj, std::int64_t n);

// The grid vertex nearest a direction (rounding halves away from zero).
CubeVertex cube_vertex_of_dir(const glm::dvec3& dir, std::int64_t n);

glm::dvec3 cube_cell_center_dir(const CubeCell& cell, std::int64_t n);

// Corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1).
std::array<glm::dvec3, 4> cube_cell_corners(const CubeCell& cell, std::int64_t n);

// Metres between the middles of the cell's two edges across its i axis.
double cube_cell_width_m(const CubeCell& cell, std::int64_t n, double radius);

// The cell at offset (di, dj): the same face while both indices stay in
// 0..n-1, else the cell holding the centre the offset cell would have on the
// face extended past its edge.
CubeCell cube_cell_neighbor_center(const CubeCell& cell, std::int64_t di, std::int64_t dj, std::int64_t n);

// The distinct cells within r steps in i and j, row by row (dj outer, di
// inner, each from -r to r); empty for r < 0.
std::vector<CubeCell> cube_cells_around(const CubeCell& cell, std::int64_t r, std::int64_t n);

// "face:i:j" in decimal.
std::string cube_cell_key(const CubeCell& cell);

// The cell a text key names; a missing or unreadable part reads as 0.
CubeCell cube_cell_from_key(std::string_view key);

// True when some direction of the list lies within 34 m (on a sphere of
// `radius` metres) of `dir`.
bool any_point_within_34m(std::span<const glm::dvec3> points, const glm::dvec3& dir, double radius);

}  // namespace mirt::core::sim
