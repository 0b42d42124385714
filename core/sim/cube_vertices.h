#pragma once
// Vertices of the planet's cube grid: a vertex's direction, the canonical
// form of a vertex on or beyond a face edge, a one-cell step that wraps
// across face edges, and the strict reading of a "face:i:j" key.

#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/sim/cube_cells.h"

namespace mirt::core::sim {

// The unit direction of vertex (face, i, j) on a grid of n cells per face
// edge; i and j may lie beyond 0..n (a point on the face's plane past its
// edge). Faces above 5 count as face 5.
glm::dvec3 cube_face_direction(const CubeVertex& v, std::int64_t n);

// (face, i, j) itself when strictly inside the face; otherwise the grid
// vertex nearest to its direction, in the indices of the face that wins the
// largest-axis test (x faces before y before z on ties).
CubeVertex cube_vertex_wrap(std::int64_t face, std::int64_t i, std::int64_t j, std::int64_t n);

// The wrapped vertex at (i + di, j + dj).
CubeVertex cube_vertex_step(const CubeVertex& v, std::int64_t n, std::int64_t di, std::int64_t dj);

// The cell a "face:i:j" key names: exactly three parts, each a signed 64-bit
// decimal with optional surrounding white space and an optional sign, the
// face 0..5; nothing otherwise.
std::optional<CubeCell> parse_cube_key(std::string_view key);

}  // namespace mirt::core::sim
