#pragma once
// The world city's street plan: grid streets whose kind follows the zones,
// residential lanes through the outer blocks, the ring road, the boulevard
// and the boundary road; their planet roads, the clearance segments that
// keep buildings off them, and the road model built from them.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/sim/road_network/road_types.h"
#include "core/stadsgen/wegmodel.h"
#include "core/wereldgen/stad_grens.h"

namespace mirt::core::wereldgen {

// The pieces of the segment start-end inside the polygon (or outside it,
// keep_inside false), in order from the start, touching pieces joined.
std::vector<std::pair<Vec2, Vec2>> clip_segment_to_polygon(Vec2 start, Vec2 end, std::span<const Vec2> polygon,
                                                           bool keep_inside);

// A road of the city plane.
struct PlaneRoad {
    std::vector<Vec2> points;
    std::optional<double> width;  // own carriageway width, metres
    std::string kind;             // a built-in road type's id
};

// The kind of a grid street step by its midpoint (plane point): "laan" on
// every third line, otherwise by the zones.
std::string grid_street_kind(Vec2 mid, std::int64_t line, const Boundary& boundary, const CityAngles& angles);

// One grid line from start to end (grid points) in `steps` equal steps;
// skipped steps end a run, steps of one kind form a run, and each run,
// clipped to the boundary, adds its pieces longer than 20 m.
void lay_grid_street(Vec2 start, Vec2 end, std::int64_t steps, std::int64_t line,
                     const std::function<bool(std::int64_t)>& skip, const Boundary& boundary,
                     const CityAngles& angles, std::vector<PlaneRoad>& out);

struct StreetPlan {
    std::vector<PlaneRoad> plane_roads;  // grid streets, lanes, ring, boulevard, perimeter
    std::vector<sim::PlanetRodaRoad> roads;  // the same on the sphere
    std::vector<RoadClearanceSegment> segments;
    std::optional<stadsgen::Wegmodel> model;
};

// The plane roads of the city.
std::vector<PlaneRoad> lay_plane_roads(const CitySites& sites, const CityAngles& angles);

// Half-widths, stretched for the plane at distance from the centre, along
// every piece of the plane roads.
std::vector<RoadClearanceSegment> road_clearance_segments(std::span<const PlaneRoad> roads,
                                                          std::span<const sim::PlanetRodaRoadType> types,
                                                          double radius);

// One road record per planet road of two or more points, its type looked up
// by kind (the first type otherwise) and its corners rounded.
std::vector<sim::Road> road_records_from_roda_roads(std::span<const sim::PlanetRodaRoad> roads,
                                                    std::span<const sim::PlanetRodaRoadType> types);

// The whole street plan of the city at `site` with the sites already laid.
StreetPlan lay_street_plan(const CitySite& site, const CitySites& sites);

}  // namespace mirt::core::wereldgen
