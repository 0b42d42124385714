#pragma once
// Blocks (blokken) of a street graph: the faces of the graph, traced round
// its planar embedding, and the block outlines that follow the outer edges
// of the surrounding road corridors and the junctions' outer sidewalk lines.
// Also the simplicity test of plane polygons that the lot cutter shares.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kruispunt.h"

namespace mirt::core::stadsgen {

// One face of the street graph, walked with the face on the left.
struct GraafFace {
    // (edge id, forward): forward 1 runs from the edge's `from` to its `to`.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> half_edges;
    std::vector<Vec2> points;           // start point of each half-edge
    std::vector<std::uint32_t> nodes;   // start node of each half-edge
    double area = 0.0;  // > 0 bounded (counter-clockwise), < 0 the outside of a part
};

// Every face of the graph's alive edges, in the order found.
std::vector<GraafFace> trace_faces(const Graaf& graaf);

// The faces of trace_faces with an area above 1e-6, in the same order.
std::vector<GraafFace> bounded_faces(const Graaf& graaf);

// A piece of land enclosed by road corridors.
struct Blok {
    Polygon outline;  // inner blocks: counter-clockwise, at least 3 points
    // One per outline point: side i (point i to point i + 1, the last back to
    // 0) runs along the corridor of this edge.
    std::vector<std::optional<std::uint32_t>> side_edges;
    double area = 0.0;   // half the shoelace sum
    double scale = 1.0;  // the driver sets it from the block's centroid
    bool island = false; // made from a junction island
};

// Inner mode (outer false): the bounded faces' blocks with an area above
// 1 m^2 and a simple outline, then the junction islands' blocks. Outer mode:
// the faces walked round the outside of each connected part.
std::vector<Blok> build_blocks(const Graaf& graaf, std::span<const Kruispunt> kruispunten, bool outer);

// True when no two non-adjacent sides of the closed polygon cross properly
// (touching at or near the ends does not count); polygons of fewer than 4
// points are simple.
bool polygon_is_simple(std::span<const Vec2> points);

}  // namespace mirt::core::stadsgen
