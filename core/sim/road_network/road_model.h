#pragma once
// The city road model (wegmodel) of planet roads: building it from the
// road network's roads, and the planet-side questions asked of it: distance
// to the road, edge probes with distances corrected for the flat plane, the
// road piece or crossing under a point, and the distance to the nearest
// centre line.

#include <cstdint>
#include <optional>
#include <span>

#include <glm/vec3.hpp>

#include "core/sim/road_network/road_types.h"
#include "core/stadsgen/wegmodel.h"

namespace mirt::core::sim {

// The model in the plane touching the planet at the roads' centre; none when
// no road of positive width and two or more points takes part, when their
// points cancel out, or when a point lies more than about 85 degrees from
// the centre.
std::optional<stadsgen::Wegmodel> wegmodel_build(std::span<const Road> roads, double radius);
// The model of the roads in a given frame; points the frame cannot project
// (more than about 85 degrees from its centre) are left out of the streets.
stadsgen::Wegmodel wegmodel_in_frame(std::span<const Road> roads, const stadsgen::SurfaceFrame& frame);

// -1 on a road surface, else the distance in metres to the nearest centre
// line up to `search`, and `search` beyond it or outside the model's frame.
double road_distance(const stadsgen::Wegmodel& model, const glm::dvec3& dir, double search);

// Where a direction lies in the model: region 0 carriageway, 1 sidewalk
// only, 2 outside, with signed distances to the kerb and the walk's outer
// edge (negative on the inner side) when one lies within 24 m.
struct RoadModelProbe {
    bool has_kerb = false;
    double kerb_distance = 0.0;
    bool has_edge = false;
    double edge_distance = 0.0;
    std::uint8_t region = stadsgen::POINT_OFF_ROAD;
};

RoadModelProbe probe_edges(const stadsgen::Wegmodel& model, const glm::dvec3& dir);

struct SegmentDistance {
    bool found = false;
    double distance = 0.0;  // metres on the sphere
};

// The nearest listed segment within rings of 4 m cells around q (up to six
// rings out, 24 m at most), its flat distance turned into a distance on the
// sphere for the plane of scale s.
SegmentDistance nearest_segment_in_cells(std::span<const stadsgen::Segment> segments,
                                         const stadsgen::BucketGrid& grid, stadsgen::Vec2 q, double scale);

// What holds a plane point: a road piece (graph edge) or a crossing
// (junction index).
struct ModelPlace {
    enum class Kind : std::uint8_t { Piece, Crossing };
    Kind kind = Kind::Piece;
    std::uint64_t index = 0;
};

std::optional<ModelPlace> locate(const stadsgen::Wegmodel& model, stadsgen::Vec2 q);

// The road index of a road piece.
std::uint64_t piece_road(const stadsgen::Wegmodel& model, std::uint64_t piece);

// The distance to the nearest centre line within `max`, else `max` (also
// outside the model's frame).
double centerline_distance(const stadsgen::Wegmodel& model, const glm::dvec3& dir, double max);

}  // namespace mirt::core::sim
