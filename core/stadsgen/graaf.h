#pragma once
// The street graph (graaf) of a generated city: roads given on the planet
// become nodes and directed road edges in the city plane, with crossings
// split and shared stretches merged. Also the road class of a road type id
// and the street profile that divides a road's side allowance.
//
// Sections: [SECTION] Road class, [SECTION] Street profile, [SECTION] Graph

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"

namespace mirt::core::stadsgen {

// [SECTION] Road class

// Ordinal road class; a higher value is a more important road.
enum class RoadClass : std::uint8_t {
    Path = 0,
    Alley = 1,
    Local = 2,
    Street = 3,
    Avenue = 4,
    Highway = 5,
};

// Exact, case-sensitive match of the whole kind text; anything unknown
// (the empty text included) is a Street.
RoadClass road_class_from_name(std::string_view kind);

// [SECTION] Street profile

// How a road's cross-section is divided, metres. The first four add up to
// max(side_allowance, 0) (all 0 when that is not above 1e-9). Half the
// carriageway plus side_allowance is the half-width of the road's corridor.
struct StreetProfile {
    double outer_strip = 0.0;
    double sidewalk = 0.0;
    double verge = 0.0;
    double curb = 0.0;
    double carriageway = 0.0;
    double side_allowance = 0.0;  // sidewalk width + verge width, not clamped
    double corner_reach = 0.0;    // 0.6 x carriageway clamped to [1.5, 9]

    // Every width multiplied by s.
    StreetProfile scaled(double s) const;
    double corridor_half_width() const { return 0.5 * carriageway + side_allowance; }
};

StreetProfile street_profile(RoadClass road_class, double carriageway, double sidewalk,
                             double verge);

// [SECTION] Graph

struct GraafNode {
    double x = 0.0;  // plane metres
    double y = 0.0;
    std::uint32_t id = 0;     // its index in the node list
    std::uint8_t alive = 1;   // node scans skip nodes whose flag is not 1
};

struct GraafEdge {
    std::optional<std::uint32_t> parent;  // the edge split to make this one
    StreetProfile profile;
    std::uint32_t id = 0;    // its index in the edge list
    std::uint32_t from = 0;  // in the direction of the road that first made it
    std::uint32_t to = 0;
    std::uint32_t road = 0;  // index of the input road that first made it
    std::uint8_t alive = 1;  // 0 once split; the edge stays as a tombstone
    RoadClass road_class = RoadClass::Street;  // highest of the roads sharing it
};

// One road as it comes from the planet.
struct RoadInput {
    std::vector<DVec3> points;  // any length; only their directions are used
    std::string type_id;
    double carriageway_width = 0.0;
    double sidewalk_width = 0.0;
    double verge_width = 0.0;
};

// The planar road network of one city. Ids are list indices and never change.
struct Graaf {
    bool projected = false;  // the plane is a gnomonic projection of the sphere
    SurfaceFrame frame;
    std::vector<GraafNode> nodes;
    std::vector<GraafEdge> edges;
    double snap_radius = 1.0;      // a road point takes a node or edge point this near
    double extension_reach = 0.0;  // road ends are never extended at 0
    double split_snap = 1.0;       // a split nearer than half this to an end reuses it
    double sharp_angle = 20.0;

    // Projects the roads into the frame's plane and inserts them in order
    // (the road index is the position in `roads`, skipped roads included).
    // Points beyond the frame's cut-off are dropped; roads left with fewer
    // than 2 points, or without a positive finite carriageway, or with a
    // sidewalk or verge width that is not finite, are skipped.
    static Graaf from_roads(const SurfaceFrame& frame, std::span<const RoadInput> roads);

    Vec2 pos(std::uint32_t node) const;

    // The alive edges with `node` as an end, in edge-list order.
    std::vector<std::uint32_t> edges_at(std::uint32_t node) const;

    // The nearest point on an alive edge within `radius`; the first edge in
    // list order wins ties.
    std::optional<std::pair<std::uint32_t, Vec2>> nearest_edge_point(Vec2 p, double radius) const;

    // Splits edge `edge` at p and returns the new node, or returns the edge's
    // end when p lies within half of split_snap of it (edge unchanged).
    std::uint32_t split_edge(std::uint32_t edge, Vec2 p);

    // Inserts one road's plane points; returns its edge chain in order.
    std::vector<std::uint32_t> insert_road(std::span<const Vec2> points, RoadClass road_class,
                                           const StreetProfile& profile, std::uint32_t road);

    // The edge's profile as measured on the planet at plane point p: every
    // width stretched by the gnomonic plane's scale across the edge there.
    StreetProfile edge_profile_at(std::uint32_t edge, Vec2 p) const;
};

}  // namespace mirt::core::stadsgen
