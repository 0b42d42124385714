#pragma once
// The route of a line (utility line, wall) along the cube grid's edges
// between two grid vertices.

#include <cstdint>
#include <vector>

#include "core/sim/cube_cells.h"

namespace mirt::core::sim {

// The canonical vertices from `from` (as passed) towards `to`, one grid edge
// per step. On one face: the axis with the larger distance first (i on a
// tie), each leg at most `limit` steps, at most limit + 1 vertices. Across
// faces: greedy steps to the neighbour (+i, -i, +j, -j; the earlier on equal
// angles) closest in angle to `to`, stopping at `to`, when no neighbour is
// closer by more than 1e-12 rad, or after `limit` steps.
std::vector<CubeVertex> zone_cell_path(const CubeVertex& from, const CubeVertex& to, std::int64_t n,
                                       std::int64_t limit);

}  // namespace mirt::core::sim
