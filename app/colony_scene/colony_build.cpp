// The colony build: the stages that make a colony scene from the save and
// the city file, in their fixed order.
#include "app/colony_scene/colony_scene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "app/colony_scene/colony_config.h"
#include "app/colony_scene/colony_economy.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "core/sim/energy_economy.h"
#include "save/colony_people.h"
#include "save/farm_sim_save.h"
#include "save/record.h"
#include "save/roda_config.h"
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
    // 4. Catalogue stage (building catalogue, placed buildings, utility
    //    networks): joins with the building catalogue.
    // 5. Roster stage: the roster and the build prices; the residents'
    //    record, trees and water sources join with their models.
    core::sim::WorkforceState roster = roster_stage(save.cfg);
    auto energy_kind_table = core::sim::base_build_prices();
    // 6. Farm stage: the running farm, its research, the saved research
    //    levels (applied in step 10) and genetics; the building kinds join
    //    with the caller's building records.
    core::sim::FarmSim farm = save::farm::farm_sim_from_save(save.cfg.farm);
    core::sim::FarmConfig farm_research = colony_farm_research();
    const std::optional<TrackLevels> saved_levels = kept_section<TrackLevels>(save.cfg, "farming");
    const bool dna_scanner = kept_section<Genetica>(save.cfg, "genetica").value_or(Genetica{}).dnaScanner;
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
    scene->farm_research = std::move(farm_research);
    scene->dna_scanner = dna_scanner;
    scene->planet = world.planet;
    scene->day = day;
    scene->clock = clock;
    scene->day_length = DAY_LENGTH;

    // 10. Closing stage, second half: the saved research levels; the
    //     building status, post-build refresh and water fill join with their
    //     models. 11. The first HUD refresh joins with the HUD.
    if (saved_levels) apply_track_levels(scene->farm_research, *saved_levels);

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
