#pragma once
// The colony's walls (muren): wall pieces on the edges of the planet's cube
// grid, each joining two neighbouring grid vertices and some of them gates;
// closed wall loops laid from local-plane corners, and the queries of build
// mode and play (nearest edge, blocking, removal, the new edges of a drawn
// path).
//
// Distances are surface metres on the sphere of radius R.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/sim/cube_cells.h"
#include "core/stadsgen/geo.h"

namespace mirt::core::sim {

// A wall piece: two different grid vertices, the smaller (by face, i, j)
// first.
struct WallEdge {
    CubeVertex a;
    CubeVertex b;

    // The piece joining p and q, ordered; p and q must differ.
    static WallEdge between(const CubeVertex& p, const CubeVertex& q);

    friend auto operator<=>(const WallEdge&, const WallEdge&) = default;
};

// Wall piece -> gate flag (true: a gate, "poort"), ordered by a, then b.
using WallMap = std::map<WallEdge, bool>;

// The wall set.
struct Muren {
    WallMap edges;
    // Grows by one whenever a piece is added, removed or changes its gate
    // flag; not saved.
    std::uint64_t changes = 0;

    // Inserts the piece or replaces its gate flag.
    void set(const WallEdge& edge, bool gate);

    // Lays the closed loop c0 -> c1 -> c2 -> c3 -> c0 of local-plane corners
    // of `frame` on a grid of n cells per face edge. Each side follows the
    // grid path between the corners' nearest vertices; the up to three links
    // round the middle of a side are gates. A later loop over a piece
    // overwrites its gate flag.
    void add_loop(const stadsgen::SurfaceFrame& frame, std::int64_t n, const std::array<stadsgen::Vec2, 4>& corners);

    // The piece nearest to direction p among those at most `max` metres
    // away; the first in map order on equal distances.
    std::optional<WallEdge> nearest_edge_within(const glm::dvec3& p, std::int64_t n, double radius,
                                                double max) const;

    // Whether p lies within margin + 0.5 m of a piece whose first vertex lies
    // within 14 m of p. The second vertex is not tested against the 14 m.
    bool blocks_point(const glm::dvec3& p, double margin, std::int64_t n, double radius) const;

    // Removes the piece (given in stored order); true when it was there.
    bool remove_edge(const WallEdge& edge);
};

// The pieces along a vertex path that the set does not hold yet, in path
// order: zero-length steps skipped, a piece equal to the one before it
// dropped (repeats further apart stay).
std::vector<WallEdge> path_segments(const Muren& walls, std::span<const CubeVertex> path);

// R times the angle between p and the point of the straight chord A-B
// nearest to p (the chord parameter clamped to 0..1; 0 for a chord shorter
// than 1e-9).
double segment_surface_distance(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b, double radius);

}  // namespace mirt::core::sim
