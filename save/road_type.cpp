// Table of the road type record and the road settings of the configuration.

#include "save/road_type.h"

#include "core/planet/planet_ground.h"
#include "core/sim/road_network/road_network.h"
#include "save/record.h"
#include "save/roda_config.h"
#include "save/save_cfg.h"

namespace mirt::core::sim {

const save::record::Record<PlanetRodaRoadType>& record_table(const PlanetRodaRoadType*) {
    namespace record = save::record;
    using T = PlanetRodaRoadType;
    static const record::Record<T> rec{"struct PlanetRodaRoadType",
                                       {
                                           record::req("id", &T::id),
                                           record::req("label", &T::label),
                                           record::req("width", &T::width),
                                           record::opt("sidewalk", &T::sidewalk),
                                           record::opt("verge", &T::verge),
                                           record::opt("asphaltColor", &T::asphalt_color),
                                           record::opt("sidewalkColor", &T::sidewalk_color),
                                           record::opt("laneColor", &T::lane_color),
                                           record::opt("dashed", &T::dashed),
                                       }};
    return rec;
}

}  // namespace mirt::core::sim

namespace mirt::save {

core::sim::PlanetRodaSettings stadskit_road_settings(const core::PlanetGround& ground, const RodaConfig& config) {
    const auto flag = [&](std::string_view key) {
        const auto it = config.extra.find(key);
        return it != config.extra.end() && it->second.as_bool().value_or(false);
    };
    core::sim::PlanetRodaSettings s;
    s.road_types = config.road_types;
    s.radius = ground.radius;
    s.grid_cell = config.grid_cell;
    s.road_reach = config.road_reach;
    s.road_access_boost = config.road_access_boost;
    s.centrality_boost = config.centrality_boost;
    s.valid = true;
    s.stadskit = flag("stadskit");
    s.stadskit_straatmaat = flag("stadskitStraatmaat");
    return s;
}

core::sim::RoadNetwork build_road_network(const core::PlanetGround& ground, const SaveCfg& cfg,
                                          const RodaConfig& config) {
    return core::sim::RoadNetwork::build(ground, cfg.roads, stadskit_road_settings(ground, config));
}

}  // namespace mirt::save
