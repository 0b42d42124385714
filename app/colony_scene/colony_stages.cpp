// Build stages of the colony scene after the economy.
#include "app/colony_scene/colony_stages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <utility>

#include "core/base/text.h"
#include "core/base/vec.h"
#include "save/roda_config.h"
#include "save/runtime.h"
#include "save/save_cfg.h"
#include "save/utility_nets.h"

namespace mirt::app::colony_scene {

const std::string_view FOOD_DEPOT_DESCRIPTION =
    "Stores food and comes with a Water Reservoir alongside. Put clones on Water hauling (Tab): they fill "
    "their jugs at the nearest water vein and pour them in. The reservoir keeps stored harvest fresh and "
    "feeds your colony's water.";

namespace {

const std::string FOOD_DEPOT = "voedseldepot";
constexpr double MIN_GRID_CELL = 0.001;
constexpr std::int64_t MIN_CELLS_PER_FACE = 4;

glm::dvec3 to_glm(const Dir3& d) { return {d[0], d[1], d[2]}; }

}  // namespace

std::optional<core::sim::ColonyBuilding> colony_building_from_placed(
    const save::PlacedService& placed, const std::map<std::string, save::colony::ServiceDef>& catalogue) {
    const auto it = catalogue.find(placed.kind);
    if (it == catalogue.end()) return std::nullopt;
    const save::colony::ServiceDef& def = it->second;
    core::sim::ColonyBuilding b;
    b.bouw = placed.bouw;
    b.id = placed.id;
    b.kind = placed.kind;
    b.production = def.production;
    b.floors = placed.floors;
    b.dir = core::vec::normalise(to_glm(placed.dir));
    b.radius = def.radius;
    b.yaw = placed.yaw;
    b.utility = def.utility.value_or(false);
    b.amenity = def.amenity.value_or(false);
    return b;
}

CatalogueStage catalogue_stage(const save::SaveCfg& cfg, const save::RodaConfig& roda,
                               const std::vector<BuildingRecord>& records) {
    CatalogueStage out;
    // 1-3. The city file's definitions (dropped whole when one fails), then
    // the built-in ones for the kinds still missing.
    out.service_defs = save::colony::colony_service_table(roda.services);
    // 4. The food depot's description.
    if (const auto depot = out.service_defs.find(FOOD_DEPOT); depot != out.service_defs.end())
        depot->second.extra_keys.emplace("description", std::string(FOOD_DEPOT_DESCRIPTION));
    // 5. The placed buildings whose kind the catalogue has, in save order.
    for (const save::PlacedService& placed : cfg.placedServices)
        if (auto b = colony_building_from_placed(placed, out.service_defs)) out.colony_buildings.push_back(std::move(*b));
    // 6-7. The networks; without a current save every building is put on
    // emergency hookup on all three.
    const auto saved = cfg.extras.find("nutsnetten");
    auto [net, restored] = save::utilities::nutsnet_from_save_value(saved != cfg.extras.end() ? &saved->second : nullptr);
    if (!restored) {
        for (std::set<std::string>& ids : net.nood) {
            for (const BuildingRecord& r : records) ids.insert(r.id);
            for (const core::sim::ColonyBuilding& b : out.colony_buildings) ids.insert(b.id);
        }
    }
    // 8. The flag.
    out.utilities.has_buildings =
        std::any_of(net.nood.begin(), net.nood.end(), [](const auto& ids) { return !ids.empty(); });
    out.utilities.net = std::move(net);
    return out;
}

std::string tree_position_key(const Dir3& p) {
    return core::text::fixed(p[0], 4) + "," + core::text::fixed(p[1], 4) + "," + core::text::fixed(p[2], 4);
}

std::int64_t grid_cells_per_face(double radius, double grid_cell) {
    const double q = std::round(radius * std::numbers::pi / 2.0 / std::max(grid_cell, MIN_GRID_CELL));
    std::int64_t n = 0;
    if (q >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) n = std::numeric_limits<std::int64_t>::max();
    else if (q <= static_cast<double>(std::numeric_limits<std::int64_t>::min())) n = std::numeric_limits<std::int64_t>::min();
    else if (!std::isnan(q)) n = static_cast<std::int64_t>(q);
    return std::max(MIN_CELLS_PER_FACE, n);
}

ResidentState resident_state(const core::sim::WorkforceState& roster, double grid_cell) {
    ResidentState r;
    r.spacing = grid_cell * 0.5 + 0.5;
    r.has_home = std::any_of(roster.colonists.begin(), roster.colonists.end(),
                             [](const core::sim::Colonist& c) { return c.bewoning.thuis.has_value(); });
    return r;
}

WorldStage world_stage(const save::SaveCfg& cfg, const save::RuntimeState& runtime, const save::RodaConfig& roda,
                       const ColonyBuildWorld& world, double radius) {
    WorldStage out;
    // Trees: felled when the save lists the tree's position key.
    const std::set<std::string, std::less<>> felled(runtime.felledTrees.begin(), runtime.felledTrees.end());
    for (std::size_t i = 0; i < world.tree_positions.size(); ++i) {
        const Dir3& p = world.tree_positions[i];
        if (felled.contains(tree_position_key(p))) out.felled_trees.emplace(i, p);
        else out.standing_trees.emplace_back(i, p);
    }
    // Found water: the non-negative integers of the saved list.
    if (const auto it = cfg.extras.find("foundWater"); it != cfg.extras.end()) {
        if (const save::json::Array* list = it->second.as_array())
            for (const save::json::Value& v : *list)
                if (const auto index = v.as_u64()) out.found_water.insert(*index);
    }
    // Water sources: two per aquifer, then one near the start (which needs
    // the planet's size).
    static const std::vector<core::sim::Aquifer> NO_AQUIFERS;
    out.water_sources =
        core::sim::water_sources_from_aquifers(world.aquifers ? *world.aquifers : NO_AQUIFERS, out.found_water);
    if (radius > 0.0)
        core::sim::add_water_source_near(out.water_sources, to_glm(world.start_direction), radius, out.found_water);
    out.grid_cells_per_face = grid_cells_per_face(radius, roda.grid_cell);
    return out;
}

std::map<std::string, Dir3, std::less<>> named_place_positions(const std::vector<NamedPlace>& places) {
    std::map<std::string, Dir3, std::less<>> out;
    for (const NamedPlace& p : places) out.insert_or_assign(p.name, p.dir);
    return out;
}

bool has_pasture(const save::SaveCfg& cfg) {
    if (!cfg.pastures.empty()) return true;
    return std::any_of(cfg.zones.begin(), cfg.zones.end(), [](const save::PlanetRodaZoneCell& z) {
        return z.zone.value() == save::ZoneKindTable::Pasture;
    });
}

}  // namespace mirt::app::colony_scene
