#pragma once
// The colony scene: the colony's economy, people, farm and clock as built
// from the loaded save and the city file, and `colony_build`, which makes it.
//
// The build runs its stages in a fixed order (see colony_build.cpp); parts of
// the colony whose models the game does not have yet (building catalogue and
// utility networks, trees and water sources, mine and base life, walls and
// clone orders, the city simulation, the HUD) are not in the record until
// they are built.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/sim/colony/colonist.h"
#include "core/sim/colony/tick.h"
#include "core/sim/farm/farm_research.h"
#include "core/sim/farm/farm_sim.h"
#include "save/herbs.h"
#include "save/settlement.h"

namespace mirt::core {
class Planet;
}  // namespace mirt::core

namespace mirt::save {
struct Save;
struct RodaConfig;
}  // namespace mirt::save

namespace mirt::app::colony_scene {

// A unit direction from the planet centre.
using Dir3 = std::array<double, 3>;

// The colony scene, one per play world.
struct ColonyScene {
    // Economy and simulation.
    core::sim::ColonySim colony_sim;
    std::map<std::string, std::string, std::less<>> resource_labels;  // resource id -> label
    save::herbs::AlchemyState alchemy;  // the remedies' state, as saved
    save::VrachtSave vracht;            // the freight state, as saved
    std::map<std::string, double, std::less<>> energy_kind_table;  // building kind -> base price

    // Colonists.
    core::sim::WorkforceState roster;

    // Farm: the running farm as taken over from the save, its research
    // tracks with the saved levels, and the genetics switch.
    core::sim::FarmSim farm_sim;
    core::sim::FarmConfig farm_research;
    bool dna_scanner = false;

    // World.
    std::shared_ptr<const core::Planet> planet;

    // Clock and control.
    std::int64_t day = 1;           // counts from 1
    double clock = 0.0;             // seconds
    double day_length = 1200.0;     // seconds
    bool night = false;
    double hud_accumulator = 1.0;   // seconds; at 1.0 the first tick refreshes at once

    // HUD.
    std::optional<std::string> message;  // shown once by the frame, then cleared
    std::uint8_t last_step = 255;        // none
};

// What the play world hands the build besides the save and the city file.
// The named places, building records, tree positions and start direction
// join it with the stages that read them.
struct ColonyBuildWorld {
    std::shared_ptr<const core::Planet> planet;
};

// Builds the colony from the save and the city file; nothing when the city
// file's colony configuration is missing or does not read (logged by the
// reader). Every save section that is absent or does not read gives its
// empty state.
std::unique_ptr<ColonyScene> colony_build(const save::Save& save, const save::RodaConfig& roda,
                                          const ColonyBuildWorld& world);

}  // namespace mirt::app::colony_scene
