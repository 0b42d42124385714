#pragma once
// Junction (kruispunt) geometry: the arms of a group of street-graph nodes,
// the curb and sidewalk corner curves between neighbouring arms, and the
// junction record built from them (setbacks, carriageway outline, corner
// sidewalks, islands, kind, crossing flags and markers).
//
// Sections: [SECTION] Arms and corners, [SECTION] Corner table,
// [SECTION] Junction

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"

namespace mirt::core::stadsgen {

// [SECTION] Arms and corners

// An alive edge at a node whose other end lies outside the node set it was
// collected for. Widths of the profile are stretched for the projection.
struct KruispuntArm {
    Vec2 origin;  // the node's position
    Vec2 dir;     // unit, towards the far end; (0, 0) when the ends coincide
    StreetProfile profile;
    double length = 0.0;  // straight distance to the far end
    std::uint32_t edge = 0;
    std::uint32_t node = 0;
    RoadClass road_class = RoadClass::Street;

    double half_width() const { return 0.5 * profile.carriageway; }
};

// The corner line between an arm and the next one, from the first arm's side
// to the second arm's side.
struct CornerCurve {
    bool has_arc = false;
    Vec2 centre;              // arc centre (only with has_arc)
    double radius = 0.0;      // from the centre to the first arc point
    double start_angle = 0.0;
    double sweep = 0.0;       // signed; negative runs clockwise
    std::vector<Vec2> points;
    double cut_a = 0.0;  // along the first arm, where the corner leaves its edge line
    double cut_b = 0.0;  // the same along the second arm
};

// The corner between arms a and b (b following a counter-clockwise round
// their node) at the given offsets from the arms' centre lines: a fillet of
// `radius`, a width taper (curb corners only), an arc round the node, or a
// straight link. `angle` is the turn from a to b in (0, 2 pi].
CornerCurve corner_curve(const KruispuntArm& a, const KruispuntArm& b, double off_a, double off_b,
                         double radius, double angle, bool curb);

// The interior points of the arc about c from p to q (ends excluded), in
// steps of at most 8 degrees; the radius blends from |p - c| to |q - c|.
std::vector<Vec2> sample_arc(Vec2 c, Vec2 p, Vec2 q, bool counter_clockwise);

// [SECTION] Corner table

// A (node id, arm index) pair naming the corner after that arm.
using CornerStep = std::pair<std::uint32_t, std::size_t>;

// Per group node: its arms in angle order and, per arm, the curb and the
// sidewalk corner between it and the next arm.
struct JunctionCornerTable {
    struct Entry {
        std::vector<KruispuntArm> arms;
        std::vector<CornerCurve> curb;
        std::vector<CornerCurve> sidewalk;
    };
    std::map<std::uint32_t, Entry> entries;

    static JunctionCornerTable build(const Graaf& graaf, std::span<const std::uint32_t> nodes,
                                     double radius_scale);

    // The node's entry; a node outside the table is an internal error.
    const Entry& entry(std::uint32_t node) const;
    const CornerCurve& corner(bool curb, std::uint32_t node, std::size_t arm) const;
};

struct JoinedCorners {
    std::vector<Vec2> points;
    double cut_first = 0.0;
    double cut_last = 0.0;
};

// Joins the corners met along a walk of steps (consecutive steps linked by an
// inner edge) into one line, merging corners that overlap on a short edge.
JoinedCorners join_corners(const JunctionCornerTable& table, std::span<const CornerStep> steps,
                           bool curb);

// [SECTION] Junction

// The class of a junction, 0 to 8 (see Kruispunt::junction_kind).
using JunctionKind = std::uint8_t;

struct JunctionIsland {
    Polygon curb_ring;   // clockwise
    Polygon inner_ring;  // outer sidewalk edge; empty when it failed its checks
};

// Marker types: 2 at the crossing band's end in the middle of the inbound
// half; 0 (1 for avenues and highways) a post beyond the band; 3 a post
// before the setback on the right. Posts occur only at kind 6.
struct JunctionMarker {
    double x = 0.0;
    double y = 0.0;
    double facing_x = 0.0;
    double facing_y = 0.0;
    std::uint32_t edge = 0;
    std::uint8_t type = 0;
};

struct CornerArc {
    double centre_x = 0.0;
    double centre_y = 0.0;
    double radius = 0.0;
    double start_angle = 0.0;
    double sweep = 0.0;
};

// Left and right sidewalk setback of an arm, seen from the junction.
struct SidewalkSetback {
    double left = 0.0;
    double right = 0.0;
};

// One junction: a group of graph nodes with its arms and geometry.
struct Kruispunt {
    std::vector<std::uint32_t> nodes;
    std::vector<std::uint32_t> inner_edges;  // ascending
    std::vector<KruispuntArm> arms;          // boundary order
    std::vector<double> setbacks;            // per arm, >= 0
    std::vector<SidewalkSetback> sidewalk_setbacks;  // per arm, each >= the setback
    std::vector<std::uint8_t> crossings;     // per arm: gets a crossing band
    Polygon outline;                         // counter-clockwise; empty when degenerate
    std::vector<Polygon> corner_sidewalks;   // per corner; empty when degenerate
    std::vector<std::vector<Vec2>> corner_outer_lines;
    std::vector<std::uint64_t> corner_next_arm;
    std::vector<JunctionIsland> islands;
    std::vector<JunctionMarker> markers;
    std::vector<std::uint64_t> corner_curb_counts;
    std::vector<CornerArc> arcs;
    std::uint32_t key_node = 0;
    JunctionKind kind = 1;

    // Builds the junction of `nodes` (non-empty, valid ids); the scale
    // multiplies the corner radii only.
    static Kruispunt build(const Graaf& graaf, std::span<const std::uint32_t> nodes,
                           double radius_scale);

    struct Arms {
        std::vector<KruispuntArm> arms;          // by angle about the group's centre
        std::vector<std::uint32_t> inner_edges;  // ascending
    };
    static Arms collect_arms(const Graaf& graaf, std::span<const std::uint32_t> nodes);

    // Whether arm i (modulo the node's arm count) of a table node leads out of
    // the group (its far end has no table entry).
    static bool leads_out(const Graaf& graaf, const JunctionCornerTable& table,
                          std::uint32_t node, std::size_t i);

    // Crosses the inner edge of arm a + 1 to its far end: that node and the
    // index of its arm on the same edge.
    static CornerStep cross_over(const Graaf& graaf, const JunctionCornerTable& table,
                                 std::uint32_t node, std::size_t a);

    // The kind from the arms' classes: 0 two arms, 1 dead end or none,
    // 2 one or two town roads, 3 the same with a path, 4 minor, 5 street,
    // 6 avenue, 7 five or more town roads at one node, 8 highway meets avenue.
    static JunctionKind junction_kind(std::span<const RoadClass> classes, bool multi_node);

    // From arm i's left offset line at cut_i, through the points, to arm j's
    // right offset line at cut_j; near-repeated points (1e-6) are dropped.
    static std::vector<Vec2> corner_line(std::span<const KruispuntArm> arms, std::size_t i,
                                         std::size_t j, std::span<const Vec2> points,
                                         double off_a, double off_b, double cut_i, double cut_j);
};

}  // namespace mirt::core::stadsgen
