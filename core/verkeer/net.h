#pragma once
// The lane network (verkeersnet = traffic network) of one city: road lanes
// along every street, kerbside parking spots, zebra crossings, and junctions
// (kruispunten) whose approaches (takken) are joined by junction lanes with
// conflict tables and, where signals stand, a signal plan. Flat lists linked
// by u32 indices, built once from the street graph and then read-only.
//
// Sections: [SECTION] Records, [SECTION] Building, [SECTION] Lane queries

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/panic.h"
#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/wegvlak.h"
#include "core/verkeer/regeling.h"

namespace mirt::core::verkeer {

using stadsgen::RoadClass;
using stadsgen::Vec2;

// [SECTION] Records

// The element at index i of a network list; an index out of range is a
// broken invariant of the network and stops the program.
template <class List>
auto& at_index(List& list, std::size_t i, const char* what) {
    if (i >= list.size()) {
        mirt::panic(std::string("verkeer: ") + what + " " + std::to_string(i) + " out of range");
    }
    return list[i];
}

// Speed limit of a road class, m/s (footpath 3 up to highway 22).
double speed_by_class(RoadClass c);

// Lane widths: a lane is at most this wide, a direction has 1 to 4 lanes,
// and a kerbside parking strip is 2.3 m wide.
constexpr double MAX_LANE_WIDTH = 3.1;
constexpr int MAX_LANES = 4;
constexpr double PARKING_WIDTH = 2.3;
// How one direction of a carriageway is divided: lanes, their width and
// whether a kerbside parking strip is left beside them.
struct LaneLayout {
    int lanes = 1;
    double width = 0.0;
    bool parking = false;
};
LaneLayout lane_layout(double carriageway, RoadClass c);

// A zebra crossing's extent along the road.
constexpr double CROSSING_DEPTH = 4.0;
// The road control kind of a signal-controlled junction.
constexpr std::uint8_t SIGNAL_CONTROL = 6;

// Movement kinds of a junction lane.
constexpr std::uint8_t TURN_STRAIGHT = 0;
constexpr std::uint8_t TURN_LEFT = 1;
constexpr std::uint8_t TURN_RIGHT = 2;
constexpr std::uint8_t TURN_U = 3;

// Where a lane that ends at a junction stops.
struct Stop {
    double position = 0.0;  // metres along the lane
    std::uint32_t junction = 0;
    std::uint8_t approach = 0;  // index of the junction's Tak
};

// A zebra crossing that cuts a lane: stop before stop_at, past it at clear_at
// (metres along the lane).
struct LaneCrossing {
    double stop_at = 0.0;
    std::uint32_t crossing = 0;
    double clear_at = 0.0;
};

// A lane along a street edge.
struct RoadLane {
    std::uint8_t lane_no = 0;  // 0 next to the centre line
    std::uint8_t lanes = 0;    // lanes in this direction
    std::uint8_t forward = 0;  // 1 from the edge's from-node to its to-node
    std::uint32_t edge = 0;
};

// A lane through a junction from one approach to another.
struct JunctionLane {
    std::uint8_t from_approach = 0;
    std::uint8_t to_approach = 0;
    std::uint8_t turn = 0;         // TURN_STRAIGHT, TURN_LEFT, TURN_RIGHT or TURN_U
    std::uint16_t turn_index = 0;  // its position in the junction's lanes
    std::uint32_t junction = 0;
};

struct Rijstrook {
    std::optional<Stop> stop;
    std::vector<Vec2> points;  // at least two
    std::vector<double> cum;   // cumulative length per point, first 0
    std::vector<std::uint32_t> successors;
    std::vector<std::uint32_t> predecessors;
    std::vector<LaneCrossing> crossings;
    std::optional<std::uint32_t> inner;         // same direction, one lane towards the centre line
    std::optional<std::uint32_t> outer;         // same direction, one lane towards the kerb
    double length = 0.0;                        // metres, the last of `cum`
    double speed_limit = 0.0;                   // m/s
    std::variant<RoadLane, JunctionLane> kind;  // index 0 a road lane, 1 a junction lane
    std::uint32_t index = 0;
    std::uint8_t industrial = 0;
    RoadClass road_class = RoadClass::Street;  // junction lanes: the lower of the two joined

    const JunctionLane* junction_lane() const { return std::get_if<JunctionLane>(&kind); }
    const RoadLane* road_lane() const { return std::get_if<RoadLane>(&kind); }

    // The point at s metres along the lane (clamped to 0..length) and the unit
    // direction of its segment there.
    std::pair<Vec2, Vec2> point_at(double s) const;
    // The distance along the lane of the lane point nearest to p (0 for a
    // lane of fewer than two points).
    double project(Vec2 p) const;
    // That distance and p's signed distance from the nearest segment,
    // positive on the segment's right (plus) side.
    std::pair<double, double> project_offset(Vec2 p) const;
    // That distance, and whether p lies within ON_LANE_REACH of the lane.
    std::pair<bool, double> on_lane_at(Vec2 p) const;
    bool is_junction_lane() const { return junction_lane() != nullptr; }
    // Whether `other` is the lane beside this one on either side.
    bool is_neighbour(std::uint32_t other) const { return inner == other || outer == other; }
};

// How near a point must be to count as on a lane, metres.
constexpr double ON_LANE_REACH = 2.7;

// One approach of a junction.
struct Tak {
    std::vector<std::uint32_t> incoming;  // lanes arriving along it, innermost first
    std::vector<std::uint32_t> outgoing;  // lanes leaving along it, innermost first
    Vec2 direction;                       // outward unit direction
    std::uint32_t edge = 0;
    std::uint8_t has_crossing = 0;  // a zebra crossing lies at this mouth
    RoadClass road_class = RoadClass::Street;
};

struct Kruispunt {
    std::vector<Tak> approaches;
    std::vector<std::uint32_t> lanes;  // junction lanes in the order made
    // Per junction lane, the positions in `lanes` it conflicts with at 2.7 m
    // and at 4.6 m clearance.
    std::vector<std::vector<std::uint16_t>> conflicts;
    std::vector<std::vector<std::uint16_t>> wide_conflicts;
    std::vector<std::uint32_t> crossings;  // zebra crossings at its mouths
    std::optional<Regeling> signal_plan;   // signal-controlled junctions with lanes
    Vec2 centre;
    std::uint32_t id = 0;      // its first graph node; seeds random choices
    std::uint8_t control = 0;  // road control kind; SIGNAL_CONTROL for signals
};

struct CrossingLane {
    double stop_at = 0.0;
    std::uint32_t lane = 0;
    double clear_at = 0.0;
};

struct Zebrapad {
    std::vector<CrossingLane> lanes;        // every lane of either direction of its edge
    std::optional<std::uint32_t> junction;  // the junction at whose mouth it lies
    Vec2 end_a;  // centre line ends across the carriageway; end_a right of forward
    Vec2 end_b;
    double depth = CROSSING_DEPTH;
    std::uint32_t index = 0;
    std::uint32_t edge = 0;
};

struct Parkeerplek {
    Vec2 position;
    Vec2 direction;  // travel direction of the lane beside it
    std::uint32_t edge = 0;
    std::uint32_t number = 0;  // even along the forward direction, odd along the backward one
};

struct VerkeersNet {
    std::vector<Rijstrook> lanes;
    std::vector<Kruispunt> junctions;
    std::vector<Zebrapad> crossings;
    std::vector<Parkeerplek> parking;

    // Lanes, parking and crossings per carriageway strip, then the junctions
    // in road-area order.
    static VerkeersNet build(const stadsgen::Graaf& graph, const stadsgen::Wegvlakken& areas);
};

// [SECTION] Building

// A city's lane network with what it was built from.
struct StadsVerkeersnet {
    stadsgen::Graaf graph;
    stadsgen::Wegvlakken road_areas;
    stadsgen::SurfaceFrame frame;
    VerkeersNet net;
};

// The lane network of a city's roads on a planet of `radius` metres; none
// when no road has two points, the roads' centre is degenerate, a point lies
// more than about 85 degrees from it, or no lane comes out.
std::optional<StadsVerkeersnet> build_traffic_net(std::span<const stadsgen::RoadInput> roads,
                                                  double radius);

// [SECTION] Lane queries

// The length of a polyline up to each of its points (first 0).
std::vector<double> cumulative_lengths(std::span<const Vec2> points);

// The point of segment ab nearest to p: its parameter (clamped to 0..1; a
// segment shorter than 1e-9 counts as its start), the point and its distance.
struct SegmentNearest {
    double t = 0.0;
    Vec2 point;
    double distance = 0.0;
};
SegmentNearest nearest_on_segment(Vec2 a, Vec2 b, Vec2 p);

// The nearest point on a road lane (junction lanes skipped): its distance
// along the lane, the lane, and the distance; the earlier lane wins ties.
struct LanePoint {
    double s = 0.0;
    std::uint32_t lane = 0;
    double distance = 0.0;
};
std::optional<LanePoint> nearest_lane_point(std::span<const Rijstrook> lanes, Vec2 p);

// The turn_index of every junction-lane successor of `lane`, in order.
std::vector<std::uint16_t> junction_turn_indices(std::span<const Rijstrook> lanes,
                                                 std::uint32_t lane);

}  // namespace mirt::core::verkeer
