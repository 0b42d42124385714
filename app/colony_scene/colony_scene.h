#pragma once
// The colony scene: the colony's economy and city, buildings and utility
// networks, people, farm, trees and water, and clock as built from the loaded
// save and the city file, and `colony_build`, which makes it.
//
// The build runs its stages in a fixed order (see colony_build.cpp). Parts of
// the colony whose models the game does not have yet (ranch and mechanics,
// hunger tuning, the HUD) are not in the record until they are built.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/sim/colony/building.h"
#include "core/sim/colony/clone_march.h"
#include "core/sim/colony/colonist.h"
#include "core/sim/colony/life.h"
#include "core/sim/colony/tick.h"
#include "core/sim/colony/water_sources.h"
#include "core/sim/farm/farm_research.h"
#include "core/sim/farm/farm_sim.h"
#include "core/sim/muren.h"
#include "core/sim/roda_sim.h"
#include "core/sim/utilities/net.h"
#include "save/colony_buildings.h"
#include "save/herbs.h"
#include "save/placed.h"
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

// The scene's random generator state at build (advanced with the MMIX
// constants by the per-tick code).
inline constexpr std::uint64_t RNG_SEED = 0x2545F4914F6CDD1DULL;

// The utility networks and whether any building sits in a hookup set.
struct UtilityState {
    core::sim::Nutsnet net;
    bool has_buildings = false;
};

// The city status of one caller building with an amount above 0.
struct BuildingStatusEntry {
    std::string id;
    std::uint8_t kind = 0;
    std::optional<core::sim::BuildingStatus> status;  // none when the city has no building there
};

// The residents' record as the build leaves it: the rest of its lists, maps
// and texts start empty and belong to the residents' per-tick update.
struct ResidentState {
    double spacing = 5.0;   // grid cell * 0.5 + 0.5, metres
    bool has_home = false;  // some colonist has a home
};

// Fill levels of the water sources, with what the per-tick water code reads.
struct WaterFill {
    std::vector<double> levels;  // one per water source, 1.0 full
    std::shared_ptr<const std::vector<core::sim::Aquifer>> aquifers;
    double water_cap = 0.0;  // the water resource's cap; 0 without one
    // Counters of the per-tick water update; 0 at build.
    std::uint64_t ticks = 0;
    std::uint32_t refills = 0;
};

// The colony scene, one per play world.
struct ColonyScene {
    // Economy and simulation.
    core::sim::ColonySim colony_sim;
    std::map<std::string, std::string, std::less<>> resource_labels;  // resource id -> label
    save::herbs::AlchemyState alchemy;  // the remedies' state, as saved
    save::VrachtSave vracht;            // the freight state, as saved
    std::map<std::string, double, std::less<>> energy_kind_table;  // building kind -> base price
    // The saved city, put back over the lots by the first lot sync (the
    // city has no lots before the zoning lists them).
    std::optional<core::sim::RodaSavedState> city_save;
    bool roda_inputs_changed = false;  // set by every lot sync

    // Buildings and networks.
    std::map<std::string, save::colony::ServiceDef> service_defs;  // the catalogue, by kind
    std::vector<core::sim::ColonyBuilding> colony_buildings;        // in save order
    UtilityState utilities;
    std::vector<BuildingStatusEntry> building_status;
    std::vector<Dir3> building_positions;  // one per caller building record
    std::vector<std::pair<std::uint8_t, double>> building_kinds;  // one per caller building record
    std::set<std::string> excluded_building_ids;  // left out by the per-tick code
    std::set<std::string> unlocked_techs;
    core::sim::Muren walls;  // "murenV1"
    // Standing move orders by clone id ("cloneOrdersV1"); the march
    // update's walking state joins with it.
    std::map<std::int64_t, core::sim::CloneMarch> clone_move_orders;

    // Colonists.
    core::sim::WorkforceState roster;
    ResidentState resident_state;

    // Farm: the running farm as taken over from the save, its research
    // tracks with the saved levels, and the genetics switch.
    core::sim::FarmSim farm_sim;
    core::sim::FarmConfig farm_research;
    bool dna_scanner = false;

    // Mine and base life, as saved; their runtime state joins with their
    // per-tick update.
    core::sim::MineState mine_state;
    core::sim::BaseLife base_life;

    // Forestry values: the defaults with 2.0 and 5.0 in the fifth and sixth.
    std::array<double, 7> forest_tuning{};
    double logs_delivered = 0.0;  // logs delivered to the Biomass

    // World and water.
    std::shared_ptr<const core::Planet> planet;
    double planet_radius = 0.0;  // metres
    std::int64_t grid_cells_per_face = 4;
    std::vector<save::PlanetRodaZoneCell> zone_cells;
    std::map<std::string, Dir3, std::less<>> named_place_positions;
    std::vector<std::pair<std::size_t, Dir3>> standing_trees;  // tree index, position; in tree order
    std::map<std::size_t, Dir3> felled_trees;                  // tree index -> position
    core::sim::FoundWater found_water;
    std::vector<core::sim::WaterSource> water_sources;  // in index order
    WaterFill water_fill;

    // Clock and control.
    std::int64_t day = 1;           // counts from 1
    double clock = 0.0;             // seconds
    double day_length = 1200.0;     // seconds
    bool night = false;
    std::uint64_t rng_state = RNG_SEED;
    bool road_drawn = false;     // the save has roads
    bool zones_painted = false;  // the save has zone cells
    bool has_pasture = false;    // a pasture, or a zone cell of pastureland
    double hud_accumulator = 1.0;   // seconds; at 1.0 the first tick refreshes at once

    // HUD.
    std::optional<std::string> message;  // shown once by the frame, then cleared
    std::uint8_t last_step = 255;        // none
};

// A named place of the world.
struct NamedPlace {
    std::string name;
    Dir3 dir{};  // unit direction
};

// A building of the world (not one the player placed).
struct BuildingRecord {
    std::string id;
    Dir3 pos{};
    std::uint8_t kind = 0;
    double amount = 0.0;
};

// What the play world hands the build besides the save and the city file.
struct ColonyBuildWorld {
    std::shared_ptr<const core::Planet> planet;
    std::vector<NamedPlace> named_places;
    std::vector<BuildingRecord> building_records;
    std::vector<Dir3> tree_positions;  // a tree's index is its place here
    Dir3 start_direction{0.0, 1.0, 0.0};  // one water source is placed near it
    std::shared_ptr<const std::vector<core::sim::Aquifer>> aquifers;  // none: no aquifers
};

// Builds the colony from the save and the city file; nothing when the city
// file's colony configuration is missing or does not read (logged by the
// reader). Every save section that is absent or does not read gives its
// empty state.
std::unique_ptr<ColonyScene> colony_build(const save::Save& save, const save::RodaConfig& roda,
                                          const ColonyBuildWorld& world);

// Brings the colony city's lots in line with the zoning and marks the city
// inputs changed; the first call also puts the saved city back over the new
// lots. The events of both, in that order.
std::vector<core::sim::RodaSimEvent> refresh_roda_sim_inputs(ColonyScene& scene,
                                                             std::vector<core::sim::ZoningLot> lots);

// The city's state to save: until the first lot sync has put the saved lots
// back, those lots with the city's current population and money.
core::sim::RodaSavedState city_save_state(const ColonyScene& scene);

// Replaces the building status list with the city's status of every caller
// building whose amount is above 0.
void refresh_building_status(ColonyScene& scene, const std::vector<BuildingRecord>& records);

}  // namespace mirt::app::colony_scene
