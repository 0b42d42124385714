#pragma once
// The colony's water sources: two beside each of the world's aquifers and
// one near the start, each marked when the player has found it.

#include <cstdint>
#include <set>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

// An aquifer of the world: its unit direction and its spread (radians).
struct Aquifer {
    glm::dvec3 dir{};
    double spread = 0.0;
};

struct WaterSource {
    glm::dvec3 dir{};  // unit direction
    bool found = false;

    friend bool operator==(const WaterSource&, const WaterSource&) = default;
};

using FoundWater = std::set<std::uint64_t>;

// Two sources per aquifer, in aquifer order: for aquifer k, sources 2k and
// 2k + 1 lie 1.35 spreads from its direction, a quarter turn apart.
std::vector<WaterSource> water_sources_from_aquifers(const std::vector<Aquifer>& aquifers, const FoundWater& found);

// Appends one source 34 m along the surface from `start` on a planet of
// `radius` metres.
void add_water_source_near(std::vector<WaterSource>& sources, const glm::dvec3& start, double radius,
                           const FoundWater& found);

}  // namespace mirt::core::sim
