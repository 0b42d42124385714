#pragma once
// The economy stage of the colony build: the live economy from the colony
// configuration, the colony simulation record, and the economy's part of the
// save put back (stock, research, alchemy, freight), with the earlier
// resources turned into energy.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/colony_scene/colony_config.h"
#include "core/sim/colony/tick.h"
#include "core/sim/roda_sim.h"
#include "save/herbs.h"
#include "save/settlement.h"

namespace mirt::save {
struct RuntimeState;
}  // namespace mirt::save

namespace mirt::app::colony_scene {

// What the economy stage makes, moved into the scene at assembly.
struct EconomyStage {
    core::sim::ColonySim colony_sim;
    std::map<std::string, std::string, std::less<>> resource_labels;
    save::herbs::AlchemyState alchemy;
    save::VrachtSave vracht;
    // The saved city, for the scene to restore its developed lots once its
    // zoning has listed them (the city has no lots yet at this stage).
    std::optional<core::sim::RodaSavedState> city_save;
};

// Runs the stage on a completed configuration. Cannot fail: absent parts of
// the runtime keep their defaults (no stock, research 0, the default
// alchemy record, empty freight).
EconomyStage economy_stage(ColonyConfigRead read, const save::RuntimeState& runtime);

}  // namespace mirt::app::colony_scene
