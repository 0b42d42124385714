#pragma once
// The build stages of the colony scene after the economy: the building
// catalogue with the placed buildings and the utility networks, the
// residents' record, trees and water sources, the grid resolution, and the
// small readings of the closing stage.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/colony_scene/colony_scene.h"

namespace mirt::save {
struct SaveCfg;
struct RuntimeState;
struct RodaConfig;
}  // namespace mirt::save

namespace mirt::app::colony_scene {

// The 227-character text a food depot without a description of its own gets.
extern const std::string_view FOOD_DEPOT_DESCRIPTION;

// The catalogue, the placed buildings and the utility networks.
struct CatalogueStage {
    std::map<std::string, save::colony::ServiceDef> service_defs;
    std::vector<core::sim::ColonyBuilding> colony_buildings;
    UtilityState utilities;
};

CatalogueStage catalogue_stage(const save::SaveCfg& cfg, const save::RodaConfig& roda,
                               const std::vector<BuildingRecord>& records);

// A placed building with its catalogue entry's values; nothing when the
// catalogue lacks its kind.
std::optional<core::sim::ColonyBuilding> colony_building_from_placed(
    const save::PlacedService& placed, const std::map<std::string, save::colony::ServiceDef>& catalogue);

// The trees, water sources and grid resolution.
struct WorldStage {
    std::vector<std::pair<std::size_t, Dir3>> standing_trees;
    std::map<std::size_t, Dir3> felled_trees;
    core::sim::FoundWater found_water;
    std::vector<core::sim::WaterSource> water_sources;
    std::int64_t grid_cells_per_face = 4;
};

WorldStage world_stage(const save::SaveCfg& cfg, const save::RuntimeState& runtime, const save::RodaConfig& roda,
                       const ColonyBuildWorld& world, double radius);

// A tree's position key: x, y and z with four decimals, joined by commas.
std::string tree_position_key(const Dir3& p);

// Cells along a cube face edge: the nearest whole number to R pi / 2 over
// the cell size (at least 0.001), at least 4.
std::int64_t grid_cells_per_face(double radius, double grid_cell);

// The residents' record for the restored roster.
ResidentState resident_state(const core::sim::WorkforceState& roster, double grid_cell);

// Names to positions; of two places with one name the later wins.
std::map<std::string, Dir3, std::less<>> named_place_positions(const std::vector<NamedPlace>& places);

// A pasture, or a zone cell of pastureland.
bool has_pasture(const save::SaveCfg& cfg);

}  // namespace mirt::app::colony_scene
