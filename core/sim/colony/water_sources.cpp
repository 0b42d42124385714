// The colony's water sources around the aquifers and near the start.
#include "core/sim/colony/water_sources.h"

#include <cmath>

#include "core/base/vec.h"

namespace mirt::core::sim {

namespace {

constexpr double SPREAD_ANGLE = 1.35;  // source angle per unit of an aquifer's spread
constexpr double NEAR_START_M = 34.0;

}  // namespace

std::vector<WaterSource> water_sources_from_aquifers(const std::vector<Aquifer>& aquifers, const FoundWater& found) {
    std::vector<WaterSource> out;
    out.reserve(2 * aquifers.size());
    for (const Aquifer& a : aquifers) {
        const double theta = SPREAD_ANGLE * a.spread;
        const auto [t, u] = vec::dvec3_tangent_basis(a.dir);
        for (const glm::dvec3& side : {t, u}) {
            const std::uint64_t index = out.size();
            out.push_back({vec::normalise(a.dir * std::cos(theta) + side * std::sin(theta)), found.contains(index)});
        }
    }
    return out;
}

void add_water_source_near(std::vector<WaterSource>& sources, const glm::dvec3& start, double radius,
                           const FoundWater& found) {
    const double theta = NEAR_START_M / radius;
    const glm::dvec3 t = vec::dvec3_tangent_basis(start).first;
    const std::uint64_t index = sources.size();
    sources.push_back({vec::normalise(start * std::cos(theta) + t * std::sin(theta)), found.contains(index)});
}

}  // namespace mirt::core::sim
