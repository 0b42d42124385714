#pragma once
// The planet's road network: saved roads resolved and cut into straight deck
// segments with the deck radius at both ends, the junctions, the navigation
// graph, the city road model of the same roads, and a spatial index of the
// segments in 16 m cells; and the probes that answer where a direction lies
// relative to the roads and how high the deck is there.
//
// Sections: [SECTION] Records, [SECTION] Network, [SECTION] Build steps
//
// Heights are radii (metres from the planet's centre). A network is
// immutable once built and may be probed from any thread that holds it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "core/sim/navgraph.h"
#include "core/sim/road_network/road_types.h"
#include "core/stadsgen/wegmodel.h"

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::sim {

struct ClearZones;

// [SECTION] Records

// A straight deck piece between two successive profile points of one road.
struct RoadSegment {
    glm::dvec3 a{};  // unit direction
    glm::dvec3 b{};
    double height_a = 0.0;  // deck radius at a
    double height_b = 0.0;
    std::uint64_t road = 0;  // index into RoadNetwork::roads
    double reach = 0.0;      // P of its road plus an apron of 3..16 m
};

// A navigation-graph node where more than two road branches meet.
struct RoadJunction {
    glm::dvec3 dir{};
    double radius = 0.0;  // largest H + 1.5 of the roads passing within 0.15 m
    std::uint64_t degree = 0;
};

// Where a direction lies relative to the roads. Distances are signed metres
// (negative inside), +inf with no road near; with a road model the first
// three come from it and may be +-64.
struct RoadProbe {
    double carriageway = 0.0;
    double sidewalk = 0.0;
    double verge = 0.0;
    double outer = 0.0;  // distance past the nearest segment's reach
    double deck = 0.0;   // deck radius, never below the fallback
    std::uint64_t road = 0;
};

// The nearest segment of one road near a direction.
struct RoadHit {
    RoadSegment segment;
    std::uint64_t road = 0;
    double distance = 0.0;  // metres (chord)
    double t = 0.0;         // 0 at segment.a, 1 at segment.b
};

// A 16 m cell of the planet-centred frame.
struct RoadCellKey {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;
    bool operator==(const RoadCellKey&) const = default;
};

struct RoadCellHash {
    std::size_t operator()(const RoadCellKey& k) const;
};

// The clear zones that nature keeps out of, with one flag per segment of
// the ground's road network: set when the segment's midpoint lies within
// 18 m of a zone (empty when the zones or the network are empty).
struct RoadFilter {
    std::shared_ptr<const ClearZones> zones;
    std::vector<std::uint8_t> flags;
};

// [SECTION] Network

struct RoadNetwork {
    static constexpr double CELL_SIZE = 16.0;

    std::vector<Road> roads;
    std::vector<RoadSegment> segments;
    std::vector<RoadJunction> junctions;
    NavGraph navgraph;
    std::optional<stadsgen::Wegmodel> wegmodel;
    std::function<double(const glm::dvec3&)> ground;  // bare-ground radius
    std::unordered_map<RoadCellKey, std::vector<std::uint64_t>, RoadCellHash> cells;
    double radius = 0.0;
    double cell_size = CELL_SIZE;

    // Resolves the saved roads against the settings' road types and builds
    // the network over the ground (whose own roads and house pads are left
    // out of the heights). Unusable roads are dropped.
    static RoadNetwork build(const PlanetGround& ground, std::span<const PlanetRodaRoad> saved,
                             const PlanetRodaSettings& settings);
    // The same from roads already resolved.
    static RoadNetwork build_from_roads(const PlanetGround& ground, std::vector<Road> roads);

    double ground_radius_at(const glm::dvec3& dir) const;

    RoadCellKey cell_of(const glm::dvec3& dir) const;
    // The segment indices of dir's own cell (empty when none).
    std::span<const std::uint64_t> segments_in_cell(const glm::dvec3& dir) const;

    // At most one hit per road (its nearest segment within reach + 2 m), by
    // road index.
    std::vector<RoadHit> hits(const glm::dvec3& dir) const;
    double deck_height(const glm::dvec3& dir, std::span<const RoadHit> hits, double fallback) const;
    RoadProbe probe(const glm::dvec3& dir, double fallback) const;
    RoadProbe probe_on_ground(const glm::dvec3& dir) const;
    double deck_on_ground(const glm::dvec3& dir) const;

    // Within H + sidewalk + verge + 0.6 + margin of a segment of dir's cell.
    bool within_margin(const glm::dvec3& dir, double margin) const;
    // Within the paved width + 0.6 (or the reach) of a segment of dir's cell.
    bool covers_point(const glm::dvec3& dir, bool use_reach) const;
    // Whether any point within `radius` metres of dir lies on a road.
    bool road_within(const glm::dvec3& dir, double radius) const;
};

// Road margin test of the ground: the full margin near segments flagged by
// the filter, at most 1.5 m beyond the paved edge elsewhere; then the
// filter's clear zones.
bool within_road_margin_filtered(const RoadNetwork* network, const RoadFilter* filter, const glm::dvec3& dir,
                                 double margin);

// The filter of a clear-zone set over a network.
RoadFilter road_filter(std::shared_ptr<const ClearZones> zones, const RoadNetwork* network);

// [SECTION] Build steps

// Deck profile of one road: resampled centre line and a deck radius per point.
struct RoadProfile {
    std::vector<glm::dvec3> points;
    std::vector<double> heights;
};

// Points of at least two roads that a crossing brings to one height.
using CrossingGroup = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

using GroundFn = std::function<double(const glm::dvec3&)>;

// Raises heights so no step climbs or falls more than 0.18 per metre of arc,
// then smooths three times (1-2-1), only ever raising. More heights than
// points stops the program.
void road_profile_limit_grade(std::span<const glm::dvec3> points, std::span<double> heights, double radius);

std::vector<RoadJunction> road_junctions(const NavGraph& graph, std::span<const Road> roads, double radius);

std::vector<RoadProfile> road_profiles(std::span<const Road> roads, std::span<const RoadJunction> junctions,
                                       const GroundFn& ground, double radius);

std::vector<CrossingGroup> crossing_height_groups(const stadsgen::Wegmodel& model,
                                                  std::span<const RoadProfile> profiles, double radius);

void level_crossings(std::span<const CrossingGroup> groups, std::span<RoadProfile> profiles, double radius);

}  // namespace mirt::core::sim
