// The colony build: the stages that make a colony scene from the save and
// the city file, in their fixed order.
#include "app/colony_scene/colony_scene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>
#include <string_view>
#include <utility>

#include "app/colony_scene/colony_config.h"
#include "app/colony_scene/colony_economy.h"
#include "app/colony_scene/colony_stages.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "core/planet/planet.h"
#include "core/sim/energy_economy.h"
#include "save/clone_orders.h"
#include "save/colony_life.h"
#include "save/colony_people.h"
#include "save/farm_sim_save.h"
#include "save/muren.h"
#include "save/record.h"
#include "save/roda_config.h"
#include "save/runtime.h"
#include "save/save_doc.h"

namespace mirt::app::colony_scene {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::colony_scene";

constexpr double DAY_LENGTH = 1200.0;  // seconds

// The genetics section: {"dnaScanner": bool} or [bool].
struct Genetica {
    bool dnaScanner = false;
};

const save::record::Record<Genetica>& record_table(const Genetica*) {
    static const save::record::Record<Genetica> rec{"struct Genetica",
                                                    {save::record::def("dnaScanner", &Genetica::dnaScanner)}};
    return rec;
}

// Saved levels of the four farm research tracks.
using TrackLevels = std::array<std::uint64_t, 4>;

// The value of a kept cfg key read as T; nothing when absent or unreadable.
template <class T>
std::optional<T> kept_section(const save::SaveCfg& cfg, std::string_view key) {
    const auto it = cfg.extras.find(key);
    if (it == cfg.extras.end()) return std::nullopt;
    save::json::Result<T> read = save::record::from_value<T>(it->second);
    if (!read) return std::nullopt;
    return std::move(*read);
}

// A kept runtime key's value, or nothing.
const save::json::Value* runtime_section(const save::RuntimeState& runtime, std::string_view key) {
    const auto it = runtime.extras.find(key);
    return it == runtime.extras.end() ? nullptr : &it->second;
}

// The colony's research record: growth time 60, yield 2, truck speed 6.8.
core::sim::FarmConfig colony_farm_research() {
    core::sim::FarmConfig overrides;
    overrides.ripen_time = 60.0;
    overrides.yield_factor = 2.0;
    overrides.truck_speed = 6.8;
    return core::sim::FarmConfig::with_research(overrides);
}

// Each track's level becomes the saved one, at most its number of techs.
void apply_track_levels(core::sim::FarmConfig& research, const TrackLevels& levels) {
    if (!research.tracks) return;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::optional<core::sim::FarmTrack>& track = (*research.tracks)[i];
        if (track) track->level = std::min<std::uint64_t>(track->techs.size(), levels[i]);
    }
}

// A roster that does not read gives the empty roster.
core::sim::WorkforceState roster_stage(const save::SaveCfg& cfg) {
    save::json::Result<core::sim::WorkforceState> roster = save::colony::colony_roster_from(cfg.workforce);
    if (!roster) return core::sim::restore_roster(std::nullopt);
    return std::move(*roster);
}

}  // namespace

std::unique_ptr<ColonyScene> colony_build(const save::Save& save, const save::RodaConfig& roda,
                                          const ColonyBuildWorld& world) {
    // 1. Colony configuration.
    std::optional<ColonyConfigRead> read = colony_config_from_roda_file(roda);
    if (!read) return nullptr;
    // 2. Resource list completion.
    complete_resources(read->config.economy, roda);
    // 3. Economy stage.
    EconomyStage economy = economy_stage(std::move(*read), save.runtime);
    // 4. Catalogue stage: the building catalogue, the placed buildings and
    //    the utility networks.
    CatalogueStage catalogue = catalogue_stage(save.cfg, roda, world.building_records);
    // 5. Roster stage: the roster, the residents' record, trees, water
    //    sources, grid resolution and build prices.
    core::sim::WorkforceState roster = roster_stage(save.cfg);
    ResidentState residents = resident_state(roster, roda.grid_cell);
    const double radius = world.planet ? world.planet->radius() : 0.0;
    WorldStage world_parts = world_stage(save.cfg, save.runtime, roda, world, radius);
    auto energy_kind_table = core::sim::base_build_prices();
    // 6. Farm stage: the running farm, its research, the saved research
    //    levels (applied in step 10), genetics and the building kinds.
    core::sim::FarmSim farm = save::farm::farm_sim_from_save(save.cfg.farm);
    core::sim::FarmConfig farm_research = colony_farm_research();
    const std::optional<TrackLevels> saved_levels = kept_section<TrackLevels>(save.cfg, "farming");
    const bool dna_scanner = kept_section<Genetica>(save.cfg, "genetica").value_or(Genetica{}).dnaScanner;
    std::vector<std::pair<std::uint8_t, double>> building_kinds;
    for (const BuildingRecord& r : world.building_records) building_kinds.emplace_back(r.kind, r.amount);
    // 7. Mine and base life.
    core::sim::MineState mine = save::colony::mine_state_from(runtime_section(save.runtime, "mineRocksV1"));
    core::sim::BaseLife base_life = save::colony::base_life_from(runtime_section(save.runtime, "levenV1"));
    // 8. Closing stage, first half.
    auto places = named_place_positions(world.named_places);
    std::vector<Dir3> building_positions;
    for (const BuildingRecord& r : world.building_records) building_positions.push_back(r.pos);
    // 8.1 Walls.
    core::sim::Muren walls = save::colony_walls(save.cfg);
    std::array<double, 7> forest = core::sim::forest_tuning_resolve();
    forest[4] = 2.0;
    forest[5] = 5.0;
    const std::int64_t day = save.runtime.day && *save.runtime.day >= 2 ? *save.runtime.day : 1;
    const double clock = save.runtime.clock.value_or(0.0);
    // Ranch ("veehouders") and mechanics ("mechanics"): join with their models.
    const bool pasture = has_pasture(save.cfg);
    std::set<std::string> techs(save.runtime.techs.begin(), save.runtime.techs.end());
    // 8.2 The drone factory and the clones' standing move orders.
    if (const auto it = save.cfg.extras.find("droneFabUnlocked");
        it != save.cfg.extras.end() && it->second.as_bool() == true) {
        techs.insert("dronefab");
    }
    const save::json::Value* orders = runtime_section(save.runtime, save::CLONE_ORDERS_KEY);
    std::map<std::int64_t, core::sim::CloneMarch> clone_orders =
        orders != nullptr ? save::read_clone_orders(*orders) : std::map<std::int64_t, core::sim::CloneMarch>{};

    // 9. Assembly.
    auto scene = std::make_unique<ColonyScene>();
    scene->colony_sim = std::move(economy.colony_sim);
    scene->walls = std::move(walls);
    scene->clone_move_orders = std::move(clone_orders);
    scene->resource_labels = std::move(economy.resource_labels);
    scene->alchemy = std::move(economy.alchemy);
    scene->vracht = std::move(economy.vracht);
    scene->energy_kind_table = std::move(energy_kind_table);
    scene->city_save = std::move(economy.city_save);
    scene->service_defs = std::move(catalogue.service_defs);
    scene->colony_buildings = std::move(catalogue.colony_buildings);
    scene->utilities = std::move(catalogue.utilities);
    scene->building_positions = std::move(building_positions);
    scene->building_kinds = std::move(building_kinds);
    scene->unlocked_techs = std::move(techs);
    scene->roster = std::move(roster);
    scene->resident_state = residents;
    scene->farm_sim = std::move(farm);
    scene->farm_research = std::move(farm_research);
    scene->dna_scanner = dna_scanner;
    scene->mine_state = std::move(mine);
    scene->base_life = std::move(base_life);
    scene->forest_tuning = forest;
    scene->planet = world.planet;
    scene->planet_radius = radius;
    scene->grid_cells_per_face = world_parts.grid_cells_per_face;
    scene->zone_cells = save.cfg.zones;
    scene->named_place_positions = std::move(places);
    scene->standing_trees = std::move(world_parts.standing_trees);
    scene->felled_trees = std::move(world_parts.felled_trees);
    scene->found_water = std::move(world_parts.found_water);
    scene->water_sources = std::move(world_parts.water_sources);
    scene->day = day;
    scene->clock = clock;
    scene->day_length = DAY_LENGTH;
    scene->road_drawn = !save.cfg.roads.empty();
    scene->zones_painted = !save.cfg.zones.empty();
    scene->has_pasture = pasture;

    // 10. Closing stage, second half: building status, the saved research
    //     levels and the water fill. The post-build refresh of the per-lot
    //     data joins with the lot data it derives.
    refresh_building_status(*scene, world.building_records);
    if (saved_levels) apply_track_levels(scene->farm_research, *saved_levels);
    scene->water_fill = WaterFill{std::vector<double>(scene->water_sources.size(), 1.0), world.aquifers,
                                  scene->colony_sim.economy.resource_cap(scene->colony_sim.water_resource), 0, 0};
    // 11. The first HUD refresh joins with the HUD.

    // 12. Summary.
    const core::sim::ColonyEconomy& eco = scene->colony_sim.economy;
    const auto found = std::count_if(scene->water_sources.begin(), scene->water_sources.end(),
                                     [](const core::sim::WaterSource& w) { return w.found; });
    MIRT_INFO(LOG_TARGET,
              "kolonie: {} diensten, {} klonen, {} bomen, {} aquifers ({} gevonden), voorraad "
              "energie {} hout {} voedsel {}",
              scene->colony_buildings.size(), scene->roster.colonists.size(), scene->standing_trees.size(),
              scene->water_sources.size(), found,
              core::text::fixed(eco.amount(scene->colony_sim.energy_resource), 0),
              core::text::fixed(eco.amount("wood"), 0),
              core::text::fixed(eco.amount(scene->colony_sim.food_resource), 0));
    return scene;
}

}  // namespace mirt::app::colony_scene
