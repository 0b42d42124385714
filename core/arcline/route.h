#pragma once
// Arcline route laying: a whole line from the player's clicked station
// points, with stations snapped onto towers, platform heights, the anchors
// of the rail with its detours and climbs, station names and a first train,
// and the first problem that forbids building it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/arcline/lijn.h"
#include "core/arcline/omweg.h"

namespace mirt::core::arcline {

// What every arcline edit returns.
struct RouteResult {
    Lijn lijn;
    std::optional<std::string> warning;  // present: the line may not be built
    double length = 0.0;     // metres of rail from the first to the last anchor
    double max_grade = 0.0;  // steepest rise or fall between anchors, 0.3 = 30 %
};

// Lays the line `id` through the station points (any length; normalised).
// Never fails: problems come back as the warning, the line laid in full.
RouteResult route_line(const std::string& id, const std::vector<glm::dvec3>& points,
                       const std::vector<std::optional<std::string>>& names,
                       const std::vector<RouteBuilding>& buildings, double radius, std::uint32_t wagons,
                       const std::vector<std::string>& used_names);

// The height of the tallest building that a platform of the given half
// length, centred on the point along the tangent, would touch; 0 for none.
double platform_clearance(const glm::dvec3& centre, const glm::dvec3& tangent, double half_length,
                          const std::vector<RouteBuilding>& buildings, double radius);

}  // namespace mirt::core::arcline
