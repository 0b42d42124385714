#pragma once
// The sidewalk network (stoepnet) of one city: the walk graph of nodes and
// edges in the city plane with the sources, crossings, destinations and
// entrances it serves, its places and seats, the ground heights under it, and its start-offset
// lookup tables. Read only once built.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/stadsgen/geo.h"

namespace mirt::core::stadsleven {

// "None" for u32 indices.
constexpr std::uint32_t NO_INDEX = 0xFFFFFFFFu;

// Line kinds carried by walk lines and network edges.
constexpr std::uint8_t LINE_SIDEWALK = 0;  // sidewalk lane, plaza outline, road-side line
constexpr std::uint8_t LINE_CORNER = 1;    // corner lane or corner connector
constexpr std::uint8_t LINE_RUNG = 2;      // rung across a sidewalk
constexpr std::uint8_t LINE_CROSSING = 3;  // road crossing
constexpr std::uint8_t LINE_ENTRANCE = 4;  // entrance link
constexpr std::uint8_t LINE_PATH = 5;      // footpath and other paths
constexpr std::uint8_t LINE_OUTLINE = 6;   // place outline, market ring

// Lane byte of a line that is none of the three sidewalk lanes.
constexpr std::uint8_t NO_LANE = 255;

// Source kinds.
constexpr std::uint8_t SOURCE_SIDEWALK = 0;  // sidewalk side or plaza
constexpr std::uint8_t SOURCE_CORNER = 1;
constexpr std::uint8_t SOURCE_MARKET = 2;
constexpr std::uint8_t SOURCE_PARK = 3;

struct StoepKnoop {
    float x = 0.0f;
    float y = 0.0f;
    float height = 0.0f;  // ground height with the surface offset
};

struct StoepRand {
    std::uint32_t a = 0;  // nodes, in the direction the line runs
    std::uint32_t b = 0;
    float length = 0.0f;
    std::uint32_t source = NO_INDEX;
    std::int32_t crossing = -1;
    std::uint8_t lane = NO_LANE;
    std::uint8_t kind = LINE_SIDEWALK;
};

struct StoepBron {
    std::uint64_t key = 0;
    float cx = 0.0f;
    float cy = 0.0f;
    std::array<std::uint16_t, 4> entrances_by_kind{};
    float walk_length = 0.0f;
    float width = 0.0f;
    std::uint8_t road_class = 0;
    std::uint8_t kind = SOURCE_SIDEWALK;
};

struct StoepOversteek {
    std::int32_t edge = -1;  // the network edge on the crossing
    std::uint32_t junction = 0;
    std::uint8_t arm = 0;
    std::uint8_t square = 0;  // the arm lies across the junction's first arm
    std::uint8_t type6 = 0;   // the junction is of kind 6
    std::uint8_t arm_flag = 0;
};

// A building people walk to.
struct Bestemming {
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    // The last entrance that leads here, -1 for none. When every entrance of
    // the building was dropped for want of a node it still holds the
    // builder's own index: check that entrances[entrance].destination names
    // this destination before using it.
    std::int32_t entrance = -1;
    std::uint16_t capacity = 0;
    std::uint8_t kind = 0;
};

struct StoepIngang {
    std::array<float, 2> outward{};
    std::uint32_t destination = 0;
    std::uint32_t facade_node = 0;
    std::uint32_t walk_node = 0;
    std::uint32_t source = NO_INDEX;
};

struct StoepPlek {
    std::array<float, 2> direction{};
    std::array<float, 2> normal{};
    std::uint32_t node = 0;
    std::uint32_t source = NO_INDEX;
    float width = 0.0f;
};

// A market or park-like place; `ring_nodes` are the nodes of a reached
// market's ring.
struct StoepPlaats {
    std::vector<std::uint32_t> ring_nodes;
    std::array<float, 2> position{};
    float radius = 0.0f;
    std::uint32_t source = NO_INDEX;
    std::uint8_t kind = 0;  // 0 market, 1 park-like
    std::uint8_t reached = 0;
};

// A bench or planter; nodes of its access points, -1 for none.
struct StoepBank {
    float x = 0.0f;
    float y = 0.0f;
    float facing_x = 0.0f;
    float facing_y = 0.0f;
    float height = 0.0f;
    std::uint32_t source = 0;
    std::array<std::int32_t, 3> node{-1, -1, -1};
    std::uint8_t setting = 0;  // 0 street, 1 street near a shop entrance, 2 place
    std::uint8_t planter = 0;
};

// A leaning (kind 0) or lying (kind 1) spot.
struct StoepZitplek {
    float x = 0.0f;
    float y = 0.0f;
    float facing_x = 0.0f;
    float facing_y = 0.0f;
    float height = 0.0f;
    std::uint32_t source = 0;
    std::int32_t node = -1;
    std::uint8_t kind = 0;
};

struct ProfielPunt {
    float distance = 0.0f;  // from the edge's node a
    float height = 0.0f;
};

// Free width beside an edge's midpoint; left is the side of (-dy, dx).
struct EdgeClearance {
    float left = 0.0f;
    float right = 0.0f;
};

struct Stoepnet {
    std::vector<StoepKnoop> nodes;
    std::vector<StoepRand> edges;
    std::vector<StoepBron> sources;
    std::vector<StoepOversteek> crossings;
    std::vector<Bestemming> destinations;
    std::vector<StoepIngang> entrances;
    std::vector<StoepPlek> spots;
    std::vector<StoepPlaats> places;
    std::vector<StoepBank> seats_a;
    std::vector<StoepZitplek> seats_b;
    std::vector<std::uint32_t> node_edge_start;
    std::vector<std::uint32_t> node_edges;
    std::vector<std::uint32_t> source_edge_start;
    std::vector<std::uint32_t> source_edges;
    std::vector<std::uint32_t> source_destination_start;
    std::vector<std::uint32_t> source_destinations;
    std::vector<std::uint32_t> typed_destinations;
    std::vector<std::uint32_t> edge_profile_start;
    std::vector<ProfielPunt> edge_profile;
    std::vector<EdgeClearance> edge_clearance;
    stadsgen::SurfaceFrame frame;
    bool fallback = false;  // no sidewalk strip existed
};

}  // namespace mirt::core::stadsleven
