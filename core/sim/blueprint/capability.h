#pragma once
// Force elements of a design (wings, fins, propellers, jets, floats, hover
// pads with their pose) and the capability checklist the editor shows.

#include <string>
#include <vector>

#include "core/sim/blueprint/blueprint.h"

namespace mirt::core::sim {

struct ForceElement {
    std::string name;  // the placement's id, or "kracht-" + its index
    double magnitude = 0.0;
    BpVec3 at{};
    BpVec3 normal{};   // R * x for a fin, R * y otherwise
    BpVec3 forward{};  // R * z
    BpVec3 size{};
    double coefficient = 0.0;
    ForceKind kind = ForceKind::Wing;

    friend bool operator==(const ForceElement&, const ForceElement&) = default;
};

// The placements whose definition has a force, in order.
std::vector<ForceElement> force_elements(const std::vector<PartPlacement>& parts, const PartLookup& lookup);

struct ChecklistLine {
    std::string text;
    std::string label;
    bool ok = false;

    friend bool operator==(const ChecklistLine&, const ChecklistLine&) = default;
};

}  // namespace mirt::core::sim
