// The colony scene's operations on its city: the lot sync with the saved
// city put back, and the status of the world's buildings.
#include "app/colony_scene/colony_scene.h"

#include <utility>

namespace mirt::app::colony_scene {

namespace {

core::sim::RodaSim* city_of(ColonyScene& scene) {
    auto* city = dynamic_cast<core::sim::RodaColonyCity*>(scene.colony_sim.roda.get());
    return city != nullptr ? &city->sim() : nullptr;
}

const core::sim::RodaSim* city_of(const ColonyScene& scene) {
    const auto* city = dynamic_cast<const core::sim::RodaColonyCity*>(scene.colony_sim.roda.get());
    return city != nullptr ? &city->sim() : nullptr;
}

}  // namespace

std::vector<core::sim::RodaSimEvent> refresh_roda_sim_inputs(ColonyScene& scene,
                                                             std::vector<core::sim::ZoningLot> lots) {
    scene.roda_inputs_changed = true;
    core::sim::RodaSim* city = city_of(scene);
    if (city == nullptr) return {};
    std::vector<core::sim::RodaSimEvent> events = city->sync_lots(std::move(lots));
    if (scene.city_save) {
        // Population and money were put back at build and may have moved
        // since; only the lots come from the save now.
        core::sim::RodaSavedState saved = std::move(*scene.city_save);
        saved.population = city->population;
        saved.money = city->money;
        std::vector<core::sim::RodaSimEvent> restored = city->restore(saved);
        events.insert(events.end(), std::make_move_iterator(restored.begin()), std::make_move_iterator(restored.end()));
        scene.city_save.reset();
    }
    return events;
}

core::sim::RodaSavedState city_save_state(const ColonyScene& scene) {
    const core::sim::RodaSim* city = city_of(scene);
    if (city == nullptr) return scene.city_save.value_or(core::sim::RodaSavedState{});
    if (!scene.city_save) return city->save_state();
    core::sim::RodaSavedState state = *scene.city_save;
    state.population = city->population;
    state.money = city->money;
    return state;
}

void refresh_building_status(ColonyScene& scene, const std::vector<BuildingRecord>& records) {
    const core::sim::RodaSim* city = city_of(scene);
    std::vector<BuildingStatusEntry> list;
    for (const BuildingRecord& r : records) {
        if (!(r.amount > 0.0)) continue;
        list.push_back({r.id, r.kind, city != nullptr ? city->building_status(r.id) : std::nullopt});
    }
    scene.building_status = std::move(list);
}

}  // namespace mirt::app::colony_scene
