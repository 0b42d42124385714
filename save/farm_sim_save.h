#pragma once
// The running farm (core::sim::FarmSim) made from the configuration's farm
// member, and the farm written back in its saved form.

#include <optional>

#include "core/sim/farm/farm_sim.h"
#include "save/farm_save.h"

namespace mirt::save::farm {

// The running farm: the saved farm taken over (farm_take_over), else a fresh
// one; the step's own fields (crop switches, water shortage) start empty.
core::sim::FarmSim farm_sim_from_save(const std::optional<FarmSection>& section);

// The farm in its saved form, every optional member that the take-over
// fills written.
FarmSave farm_save_of(const core::sim::FarmSim& farm);

}  // namespace mirt::save::farm
