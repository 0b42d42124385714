// The colony build: the stages that make a colony scene from the save and
// the city file, in their fixed order.
#include "app/colony_scene/colony_scene.h"

#include <utility>

#include "app/colony_scene/colony_config.h"
#include "app/colony_scene/colony_economy.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "core/sim/energy_economy.h"
#include "save/colony_people.h"
#include "save/farm_sim_save.h"
#include "save/roda_config.h"
#include "save/save_doc.h"

namespace mirt::app::colony_scene {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::colony_scene";

constexpr double DAY_LENGTH = 1200.0;  // seconds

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
    // 4. Catalogue stage (building catalogue, placed buildings, utility
    //    networks): joins with the building catalogue.
    // 5. Roster stage: the roster and the build prices; the residents'
    //    record, trees and water sources join with their models.
    core::sim::WorkforceState roster = roster_stage(save.cfg);
    auto energy_kind_table = core::sim::base_build_prices();
    // 6. Farm stage: the running farm; research levels, genetics and the
    //    building kinds join with the farm research.
    core::sim::FarmSim farm = save::farm::farm_sim_from_save(save.cfg.farm);
    // 7. Mine and base life: join with their models.
    // 8. Closing stage, first half: the clock.
    const std::int64_t day = save.runtime.day && *save.runtime.day >= 2 ? *save.runtime.day : 1;
    const double clock = save.runtime.clock.value_or(0.0);

    // 9. Assembly.
    auto scene = std::make_unique<ColonyScene>();
    scene->colony_sim = std::move(economy.colony_sim);
    scene->resource_labels = std::move(economy.resource_labels);
    scene->alchemy = std::move(economy.alchemy);
    scene->vracht = std::move(economy.vracht);
    scene->energy_kind_table = std::move(energy_kind_table);
    scene->roster = std::move(roster);
    scene->farm_sim = std::move(farm);
    scene->planet = world.planet;
    scene->day = day;
    scene->clock = clock;
    scene->day_length = DAY_LENGTH;

    // 10. Closing stage, second half, and 11. the first HUD refresh: join
    //     with the building status, the farm research and the HUD.

    // 12. Summary.
    // Buildings, trees and water sources count 0 until their stages exist.
    const core::sim::ColonyEconomy& eco = scene->colony_sim.economy;
    MIRT_INFO(LOG_TARGET,
              "kolonie: {} diensten, {} klonen, {} bomen, {} aquifers ({} gevonden), voorraad "
              "energie {} hout {} voedsel {}",
              0, scene->roster.colonists.size(), 0, 0, 0,
              core::text::fixed(eco.amount(scene->colony_sim.energy_resource), 0),
              core::text::fixed(eco.amount("wood"), 0),
              core::text::fixed(eco.amount(scene->colony_sim.food_resource), 0));
    return scene;
}

}  // namespace mirt::app::colony_scene
