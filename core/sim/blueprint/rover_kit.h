#pragma once
// The rover kit: the fifteen part definitions a ground rover is assembled
// from (chassis, wheels, suspension, drive, battery, seats, panels, bed,
// lamps, scanner, mounting plate).

#include <string_view>
#include <vector>

#include "core/sim/blueprint/part_catalog.h"

namespace mirt::core::sim {

// The template with id "rover-" + key, the kit key, the texts, size,
// category and mass set and no mounting space; all else as the template has it.
PartDef kit_part(std::string_view key, std::string_view name, PartCategory category, double mass,
                 BpVec3 size, std::string_view description, PartDef tmpl);

// The fifteen kit parts, chassis first, plate last.
std::vector<PartDef> rover_kit_parts();

}  // namespace mirt::core::sim
