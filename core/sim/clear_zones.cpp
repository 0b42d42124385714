// Clear zones: building the set and the containment tests.
#include "core/sim/clear_zones.h"

#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

ClearZones ClearZones::build(std::span<const glm::dvec3> services, std::span<const glm::dvec3> extra,
                             std::span<const glm::dvec3> colonists, std::span<const ZoneCellInput> zones,
                             double cell_size, double radius) {
    ClearZones z;
    z.planet_radius = radius;
    for (const glm::dvec3& d : services) z.circles.push_back({d, 8.0});
    for (const glm::dvec3& d : extra) z.circles.push_back({d, 8.0});
    for (const glm::dvec3& d : colonists) z.circles.push_back({d, 5.0});
    const std::int64_t n = num::sat_cast<std::int64_t>(
        num::round(std::numbers::pi * radius * 0.5 / std::fmax(cell_size, 0.001)));
    z.n = static_cast<std::uint64_t>(std::max<std::int64_t>(n, 4));
    for (const ZoneCellInput& c : zones) {
        if (c.kind != ZONE_PASTURE) z.cells.insert(cube_cell_of_dir(c.dir, static_cast<std::int64_t>(z.n)));
    }
    return z;
}

bool ClearZones::cell_contains(const glm::dvec3& dir) const {
    if (cells.empty()) return false;
    return cells.contains(cube_cell_of_dir(dir, static_cast<std::int64_t>(n)));
}

bool ClearZones::contains(const glm::dvec3& dir, double m) const {
    const double R = planet_radius;
    if ((cells.empty() && circles.empty()) || !(R > 0.0)) return false;
    const glm::dvec3 d = vec::normalise(dir);
    for (const Circle& c : circles) {
        if (vec::angle_between(c.centre, d) * R <= c.radius + m) return true;
    }
    if (cells.empty()) return false;
    if (cell_contains(d)) return true;
    if (!(m > 0.0)) return false;
    const auto [e1, e2] = vec::dvec3_tangent_basis(d);
    for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4.0;
        const glm::dvec3 t = vec::normalise(std::cos(a) * e1 + std::sin(a) * e2);
        if (cell_contains(vec::normalise(std::cos(m / R) * d + std::sin(m / R) * t))) return true;
    }
    return false;
}

}  // namespace mirt::core::sim
