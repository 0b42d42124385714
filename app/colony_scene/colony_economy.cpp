// The economy stage of the colony build.
#include "app/colony_scene/colony_economy.h"

#include <memory>
#include <utility>

#include "core/sim/colony/config.h"
#include "core/sim/colony/economy.h"
#include "core/sim/energy_economy.h"
#include "core/sim/roda_sim.h"
#include "save/roda_sim.h"
#include "save/runtime.h"

namespace mirt::app::colony_scene {

EconomyStage economy_stage(ColonyConfigRead read, const save::RuntimeState& runtime) {
    EconomyStage out;
    core::sim::ColonyConfig& config = read.config;
    const std::string& energy = read.energy_id;

    // 1. The economy, with the single-currency rules laid over the section.
    core::sim::ColonyEconomy economy = core::sim::ColonyEconomy::from_config(
        core::sim::EconomyConfig::with_default_rules(std::move(config.economy), energy));

    // 2. Labels by id; the economy already keeps the later of two equal ids.
    for (const auto& [id, def] : economy.resources) out.resource_labels.insert_or_assign(id, def.label);

    // 3. The simulation record with the configuration's settings.
    out.colony_sim = core::sim::colony_sim_new(std::move(economy), config);

    // 4. The colony's city simulation: the saved "sim" over a fresh one.
    core::sim::RodaSim city = core::sim::RodaSim::fresh(out.colony_sim.roda_settings);
    if (runtime.sim) {
        out.city_save = save::roda::to_sim(*runtime.sim);
        city.restore(*out.city_save);
    }
    out.colony_sim.roda = std::make_unique<core::sim::RodaColonyCity>(std::move(city));

    // 5-7. Stock, alchemy and research.
    core::sim::CostMap stock;
    if (runtime.stock) stock.insert(runtime.stock->begin(), runtime.stock->end());
    if (runtime.alchemy) out.alchemy = *runtime.alchemy;
    core::sim::restore_runtime(out.colony_sim, stock, runtime.research.value_or(0.0));

    // 8. Earlier resources into energy.
    out.colony_sim.economy.convert_legacy_stock(energy);

    // 9. Freight.
    if (runtime.vracht) out.vracht = *runtime.vracht;
    return out;
}

}  // namespace mirt::app::colony_scene
