#pragma once
// Road types and saved roads of the planet city, the road settings read from
// the city configuration, and the resolved `Road` that the road network
// keeps: a saved road with its type's widths, colours and lane marking.
//
// Across a road, from its centre line outward: carriageway to H = width / 2,
// sidewalk to H + sidewalk, verge to P = H + sidewalk + verge (metres).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::sim {

// One road type of the city configuration ("roadTypes").
struct PlanetRodaRoadType {
    std::string id;     // a saved road names its type by this
    std::string label;  // shown to the player
    double width = 0.0;                        // carriageway, metres
    std::optional<double> sidewalk;            // metres per side; none: no sidewalk
    std::optional<double> verge;               // metres per side; none: 0
    std::optional<std::string> asphalt_color;  // "#rrggbb" (sRGB), not checked
    std::optional<std::string> sidewalk_color;
    std::optional<std::string> lane_color;
    std::optional<bool> dashed;  // lane marking dashed; none: solid

    // "straat", "laan", "industrie", "woonstraat", "pad": the types when the
    // configuration lists none.
    static std::vector<PlanetRodaRoadType> builtin_list();

    friend bool operator==(const PlanetRodaRoadType&, const PlanetRodaRoadType&) = default;
};

// A road the player laid: its centre line from one end to the other.
struct PlanetRodaRoad {
    std::vector<std::array<double, 3>> points;  // directions, not necessarily unit
    std::optional<double> width;                // carriageway override, metres
    std::optional<std::string> kind;            // a road type's id

    friend bool operator==(const PlanetRodaRoad&, const PlanetRodaRoad&) = default;
};

// A saved road resolved against its road type.
struct Road {
    std::vector<glm::dvec3> points;  // centre line, unit directions, at least two
    std::string kind;                // id of the type it took
    std::optional<std::string> asphalt_color;
    std::optional<std::string> sidewalk_color;
    double width = 0.0;     // carriageway, metres
    double sidewalk = 0.0;  // per side, metres
    double verge = 0.0;     // per side, outside the sidewalk, metres
    bool dashed = false;

    double half_width() const { return 0.5 * width; }                    // H
    double paved_half_width() const { return 0.5 * width + sidewalk + verge; }  // P
};

// What the road network, lot sites and city art read of the configuration.
struct PlanetRodaSettings {
    std::vector<PlanetRodaRoadType> road_types;  // may be empty
    double radius = 0.0;                         // R of the ground, metres
    double grid_cell = 0.0;                      // metres
    std::int64_t road_reach = 0;                 // passed on to the city generator
    double road_access_boost = 0.0;
    double centrality_boost = 0.0;
    bool valid = true;
    bool stadskit = false;             // world flag "stadskit"
    bool stadskit_straatmaat = false;  // world flag "stadskitStraatmaat"
};

// What the city generator receives.
struct RodaGenContext {
    std::uint64_t slot = 0;
    PlanetRodaSettings settings;
    std::int64_t grid = 4;       // cells along one cube face edge, at least 4
    double cell_width = 0.0;     // metres of one grid cell
    double scale = 1.0;
};

// n = round((pi R / 2) / gridCell) (at least 4 once below 5) and the width
// of the cell at the middle of face 4.
RodaGenContext roda_gen_context(const PlanetRodaSettings& settings);

// One saved road with the first type whose id equals its kind (the first
// type of the list otherwise); `types` must not be empty. Corners are
// rounded by smooth_arc_polyline.
Road road_from_planet_roda_road(const PlanetRodaRoad& saved, std::span<const PlanetRodaRoadType> types);

// Every saved road of at least two points, in saved order, resolved against
// the context's road types or the built-in list when those are empty.
std::vector<Road> resolve_planet_roda_roads(const RodaGenContext& context, std::span<const PlanetRodaRoad> saved);

}  // namespace mirt::core::sim
