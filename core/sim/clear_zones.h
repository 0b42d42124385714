#pragma once
// Clear zones: discs around placed services, colonists and given points, and
// the zoned planet-city grid cells other than pasture, that scattered nature
// keeps out of.

#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/planet/planet.h"

namespace mirt::core::sim {

// A zoned grid cell as the configuration keeps it: its centre direction and
// zone kind (4 is pasture, which clears nothing).
struct ZoneCellInput {
    glm::dvec3 dir{};
    std::uint8_t kind = 0;
};

inline constexpr std::uint8_t ZONE_PASTURE = 4;

struct ClearZones {
    struct Circle {
        glm::dvec3 centre{};  // unit direction
        double radius = 0.0;  // metres
    };
    std::vector<Circle> circles;
    std::set<CubeCell> cells;
    std::uint64_t n = 4;  // cells per cube face edge
    double planet_radius = 0.0;

    // Discs of 8 m round every service and extra point and of 5 m round
    // every colonist (in that order), and the non-pasture zone cells of a
    // grid of about `cell_size` metres.
    static ClearZones build(std::span<const glm::dvec3> services, std::span<const glm::dvec3> extra,
                            std::span<const glm::dvec3> colonists, std::span<const ZoneCellInput> zones,
                            double cell_size, double radius);

    // Whether dir lies within `margin` metres of a disc or a zoned cell (the
    // cells sampled at eight points at that distance).
    bool contains(const glm::dvec3& dir, double margin) const;
    bool cell_contains(const glm::dvec3& dir) const;
};

}  // namespace mirt::core::sim
