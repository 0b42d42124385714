#pragma once
// The game-facing side of the city generator: the street-and-block driver
// that turns a city's roads and painted zone cells into lots placed on the
// planet, the lot probes it uses, and `build_roda`, the entry through which
// the rest of the game obtains a city's lots with its centre and extent.
//
// Set STADSGEN_DEBUG to any text to get the stage summary and the rejection
// counts on standard error.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/planet/planet.h"
#include "core/sim/clear_zones.h"
#include "core/sim/road_network/road_types.h"
#include "core/stadsgen/geo.h"
#include "core/stadsgen/wegvlak.h"

namespace mirt::core::stadsgen {

using sim::PlanetRodaRoad;
using sim::PlanetRodaRoadType;
// A painted cell: its direction and zone (0 residential, 1 commercial,
// 2 industrial make lots; 3 field and 4 pasture do not).
using ZoneCell = sim::ZoneCellInput;

// Zone codes of a grid cell besides the painted zones 0 to 2.
constexpr std::uint8_t ZONE_ROAD_CELL = 255;
constexpr std::uint8_t ZONE_UNPAINTED = 254;

// A city's layout settings.
struct RodaLayoutConfig {
    std::optional<DVec3> centre;  // written by build_roda
    std::vector<PlanetRodaRoadType> road_types;  // empty: the built-in types
    double planet_radius = 0.0;   // metres
    double grid_cell = 9.0;       // metres
    std::int64_t road_reach = 2;  // carried for the city's other users
    double road_access_boost = 0.0;
    double centrality_boost = 0.0;
    bool roda_kit = false;        // "stadskit"
    bool street_measure = false;  // "stadskitStraatmaat"
    std::int64_t cells_per_face = 4;  // N
    double cell_width = 0.0;      // metres of one grid cell
    double extent = 1.0;          // radians from the centre to the farthest lot; written by build_roda
};

// One lot of a generated city.
struct RodaLot {
    std::optional<double> size;  // metres along its street
    std::string id;              // "Ck" + the key of its gevel's fine cell
    DVec3 dir;                   // unit, the lot's centre
    DVec3 facing;                // unit tangent at dir towards its street
    double weight = 1.0;
    std::uint8_t zone = 0;       // 0 to 2
};

// Lots by id, in byte order of the ids.
using RodaLots = std::map<std::string, RodaLot>;

struct StreetGenInput {
    std::span<const ZoneCell> zones;
    std::span<const PlanetRodaRoad> roads;
    std::span<const PlanetRodaRoadType> road_types;  // never empty
    double planet_radius = 0.0;
    std::int64_t cells_per_face = 4;
    double cell_width = 0.0;
    const std::set<std::string>* road_cells = nullptr;  // keys of the cells the roads cover
    bool roda_kit = false;
    bool street_measure = false;
};

// The lots of the city; empty when the roads give no usable frame. Never
// fails.
RodaLots run_street_generator(const StreetGenInput& input);

// The settings as the callers fill them from the city's road settings:
// centre absent, extent 1, N from the grid cell (at least 4) and the width of
// the cell at the middle of face 4.
RodaLayoutConfig roda_layout_config(const sim::PlanetRodaSettings& settings);

// The lots of the city from its settings, zone cells and roads; writes the
// centre and the extent back into the settings. Never fails.
RodaLots build_roda(RodaLayoutConfig& config, std::span<const ZoneCell> zones, std::span<const PlanetRodaRoad> roads);

// [SECTION] Probes

// Whether the plane point lies on the road area: inside its outline by the
// even-odd rule, outside its islands' curb rings and its inner ring.
bool wegvlak_contains(const Wegvlak& area, Vec2 p);

// A flattened road area with its bounding box.
struct RoadSurfaceBox {
    Wegvlak area;
    double min_x = 0.0;
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
};

// What the lot probes read: the zone paint, the road cells and the road
// surfaces in the city's frame.
struct LotProbes {
    SurfaceFrame frame;
    std::int64_t cells_per_face = 4;
    std::unordered_map<std::string, std::uint8_t> zone_map;
    const std::set<std::string>* road_cells = nullptr;
    std::vector<RoadSurfaceBox> surfaces;
    // Surfaces by the 16 m buckets their boxes overlap; boxes too large or
    // not finite are kept in `unbucketed` and always tested.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> buckets;
    std::vector<std::uint32_t> unbucketed;

    // Fills the buckets from `surfaces`.
    void index_surfaces();

    // The painted zone (0 to 2) of the direction's cell, else ZONE_ROAD_CELL
    // for a road cell, else ZONE_UNPAINTED.
    std::uint8_t zone_at(DVec3 dir) const;
    // The zone map holds 2 for the cell under the plane point.
    bool wide_lot_zone(Vec2 p) const;
    // The first painted zone of the cell or its four neighbours, in the order
    // (0, 0), (1, 0), (-1, 0), (0, 1), (0, -1); ZONE_ROAD_CELL when none.
    std::uint8_t nearest_zone_around(const CubeCell& cell) const;
    // The plane point lies on a road surface.
    bool on_road(Vec2 p) const;
    // No sample of the boundary of the rectangle of half size a along the
    // tangent t and b across it, centred at c, lies on a road surface.
    bool footprint_clear_of_roads(DVec3 c, DVec3 t, double a, double b) const;
};

}  // namespace mirt::core::stadsgen
