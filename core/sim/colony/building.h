#pragma once
// A building the player placed in the colony, with what its catalogue entry
// gives it: production, radius and the utility and amenity flags.

#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

struct ColonyBuilding {
    std::optional<double> bouw;  // build progress of the level under construction, 0..1
    std::string id;
    std::string kind;  // key of its definition in the building catalogue
    std::optional<std::string> production;  // "mineshaft", ...
    std::optional<std::uint32_t> floors;
    glm::dvec3 dir{};  // unit direction; zero when saved as zero
    double radius = 0.0;  // metres
    double yaw = 0.0;     // degrees about the local vertical
    bool utility = false;
    bool amenity = false;

    friend bool operator==(const ColonyBuilding&, const ColonyBuilding&) = default;
};

}  // namespace mirt::core::sim
