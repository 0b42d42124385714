#pragma once
// Engineering materials with their densities, and the mass of one placed
// part (fixed by its definition, or sized for the plate and freight deck).

#include <optional>
#include <string_view>
#include <vector>

#include "core/sim/blueprint/design.h"

namespace mirt::core::sim {

struct Material {
    std::string_view id;
    std::string_view name;
    double density = 0.0;  // kg/m^3
};

// The 21 materials, steel first.
std::vector<Material> material_table();
// The density of the first row with this id; steel's 7850 for none or no match.
double material_density(std::optional<std::string_view> id);
// Kilograms of one placed part.
double part_mass(const PartPlacement& placement, const PartLookup& lookup);

}  // namespace mirt::core::sim
