#pragma once
// The sidewalk network builder (stoepnet_bouw): one city's planet roads laid
// into its plane, cut into sidewalk strips with lanes and rungs, joined
// round the junction corners, tied across the carriageways by crossings and
// along the footpaths, and snapped into the walk graph of a Stoepnet.
//
// Sections: [SECTION] Input, [SECTION] Build record, [SECTION] Ground,
// [SECTION] Entry points

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsleven/stoepnet.h"
#include "core/stadsleven/zitplek.h"

namespace mirt::core::sim {
struct Road;
}

namespace mirt::core::stadsgen {
struct Wegmodel;
}

namespace mirt::core::stadsleven {

using stadsgen::DVec3;
using stadsgen::Vec2;

// [SECTION] Input

struct PandInvoer {
    std::string name;
    DVec3 position;  // planet point
    DVec3 facing;    // unit tangent at the position
    double size = 0.0;
    std::uint8_t kind = 0;
};

struct PlaatsInvoer {
    std::string kind_id;
    std::vector<std::vector<DVec3>> polygons;
    std::vector<std::pair<DVec3, DVec3>> gates_1;
    std::vector<std::pair<DVec3, DVec3>> gates_2;
    DVec3 position;
};

struct PleinInvoer {
    std::string name;
    std::vector<std::vector<DVec3>> paths;
    std::vector<std::pair<DVec3, DVec3>> gates;
    std::vector<DVec3> outline;
};

// Ground height in metres at a unit planet direction.
using HeightFn = std::function<double(const DVec3&)>;

struct StoepnetInvoer {
    std::vector<PandInvoer> buildings;
    std::vector<PlaatsInvoer> places;
    std::vector<DVec3> tree_points;
    std::vector<DVec3> furniture_points;
    std::vector<DVec3> bench_points;
    std::vector<PleinInvoer> plazas;
    std::span<const sim::Road> roads;
    HeightFn height;
    double planet_radius = 0.0;
    HeightFn height_2;  // optional
    std::function<bool(const DVec3&)> obstacle;  // optional: true when blocked
};

// [SECTION] Build record

struct Looplijn {
    std::vector<Vec2> points;
    std::vector<Vec2> anchors;  // where other lines meet this one
    std::uint32_t source = NO_INDEX;
    std::int32_t crossing = -1;
    std::uint8_t closed = 0;
    std::uint8_t kind = LINE_SIDEWALK;
    std::uint8_t lane = NO_LANE;
};

struct LijnBron {
    std::uint64_t key = 0;
    double width = 0.0;
    std::uint8_t road_class = 0;
    std::uint8_t kind = SOURCE_SIDEWALK;
};

// One sidewalk side of a street edge.
struct Stoepstrook {
    Vec2 kerb_start;  // p0
    Vec2 kerb_end;    // p1
    Vec2 far_start;   // p3, facing p0
    Vec2 far_end;     // p2, facing p1
    std::array<std::uint64_t, 3> lanes{};  // line indices at across 0.5, 0.68, 0.86
    Vec2 normal;                           // from the kerb toward the far side
    std::array<double, 4> zones{};         // frontage, walking, furniture, kerb
    std::uint32_t source = 0;
    std::uint8_t road_class = 0;
};

struct Stoepplek {
    Vec2 point;  // on the 0.68 lane
    Vec2 direction;
    Vec2 normal;
    std::uint32_t source = 0;
    double width = 0.0;
};

struct Oversteek {
    std::uint64_t line = 0;
    std::int32_t edge = -1;
    std::uint32_t junction = 0;
    std::uint8_t arm = 0;
    std::uint8_t square = 0;
    std::uint8_t type6 = 0;
    std::uint8_t arm_flag = 0;
};

// Where a building (or a plaza's building) is entered.
struct Ingang {
    Vec2 facade_point;  // on the strip's far line, or a plaza gate
    Vec2 walk_point;    // on the strip's 0.86 lane, or the gate's inner point
    std::uint32_t building = 0;  // index in the input's buildings
    std::uint32_t source = NO_INDEX;
    Vec2 outward;  // unit, facade to walk point
};

// A gate on a park-like place's outline.
struct PlaatsPoort {
    Vec2 point;
    Vec2 direction;  // unit, toward the gate's second point
    Vec2 nearest;    // on the outline
    std::uint8_t second_list = 0;
};

// A market or park-like place.
struct Plaats {
    std::optional<Vec2> access;  // the target of the access line
    std::vector<std::uint32_t> members;
    std::array<float, 2> position{};
    float radius = 0.0f;
    std::uint32_t source = NO_INDEX;
    std::uint8_t kind = 0;  // 0 market, 1 park-like
    std::uint8_t reached = 0;
    std::vector<Vec2> ring;  // a market's 12 corners
    std::vector<PlaatsPoort> gates;
};

struct StoepnetBouw {
    std::vector<Looplijn> lines;
    std::vector<LijnBron> sources;
    std::vector<Stoepstrook> strips;
    std::vector<Oversteek> crossings;
    std::vector<Stoepplek> spots;
    std::vector<Ingang> entrances;
    std::vector<Plaats> places;
    std::vector<Bank> seats_a;
    std::vector<Zitplek> seats_b;
};

// Key bases of plaza, place and fallback road-side sources.
constexpr std::uint64_t PLAZA_KEY = 0x3000000000000000ull;
constexpr std::uint64_t PLACE_KEY = std::uint64_t{1} << 63;
constexpr std::uint64_t ROAD_SIDE_KEY = 0x1000000000000000ull;

// Across-fractions of the three sidewalk and corner lanes.
constexpr std::array<double, 3> LANE_FRACTIONS = {0.5, 0.68, 0.86};

// Key of the source of a junction corner.
constexpr std::uint64_t corner_key(std::uint32_t junction, std::uint64_t arm) {
    return (std::uint64_t{1} << 63) + 256u * std::uint64_t{junction} + arm;
}

// The capacity of a building of this kind and size.
std::uint16_t building_capacity(std::uint8_t kind, double size);

// One walk line on each side of every road, parallel to its centre line,
// each with a source of its own; for a city without sidewalk strips.
void road_side_lines(std::span<const sim::Road> roads, const stadsgen::SurfaceFrame& frame,
                     StoepnetBouw& bouw);

// The four zone widths (frontage, walking, furniture, kerb) of a sidewalk of
// width `width`: the edge's own widths scaled to it, or defaults by class.
std::array<double, 4> sidewalk_zones(const std::array<double, 4>& edge_zones,
                                     std::uint8_t road_class, double width);

// [SECTION] Ground

// Surface kinds under a point.
constexpr std::uint8_t GROUND_ASPHALT = 0;
constexpr std::uint8_t GROUND_SIDEWALK = 1;
constexpr std::uint8_t GROUND_OFF_ROAD = 2;

// The ground under a sidewalk network: the road model's surfaces.
struct StoepGrond {
    const stadsgen::Wegmodel* model = nullptr;  // none: off road everywhere
    stadsgen::SurfaceFrame frame;

    std::uint8_t surface_kind(Vec2 p) const;
    // Ground height with 0.09 m on asphalt and 0.22 m on sidewalks.
    double height_at(Vec2 p, std::uint8_t kind, const HeightFn& h1, const HeightFn& h2) const;
    // Heights from a to b in increasing distance, with the surface changes
    // bracketed to 1 cm and bends refined.
    std::vector<ProfielPunt> height_profile(Vec2 a, Vec2 b, const HeightFn& h1,
                                            const HeightFn& h2) const;
};

// [SECTION] Entry points

// The city's walk network; none when the roads have no usable centre.
std::optional<Stoepnet> build_stoepnet(const StoepnetInvoer& input);

// Snaps the collected lines into nodes (points within 1.5 cm are one) and
// edges, and fills the network's tables.
Stoepnet finish_stoepnet(const StoepnetInvoer& input, const StoepGrond& ground,
                         const stadsgen::SurfaceFrame& frame, bool fallback, StoepnetBouw bouw,
                         std::vector<Bestemming> destinations);

}  // namespace mirt::core::stadsleven
