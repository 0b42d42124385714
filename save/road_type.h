#pragma once
// One road type of the planet city, as the city configuration lists them
// under "roadTypes", and the road settings read from that configuration.

#include "core/sim/road_network/road_types.h"
#include "save/record_types.h"

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::sim {
struct RoadNetwork;
}

namespace mirt::core::sim {

// "struct PlanetRodaRoadType": read from an object (keys in any order, others
// dropped) or from an array of the values in field order, of which the first
// three are required.
const save::record::Record<PlanetRodaRoadType>& record_table(const PlanetRodaRoadType*);

}  // namespace mirt::core::sim

namespace mirt::save {

using PlanetRodaRoadType = core::sim::PlanetRodaRoadType;

struct RodaConfig;
struct SaveCfg;

// The configuration's road types, grid cell and generator values, R of the
// ground, and the world flags "stadskit" and "stadskitStraatmaat": set only
// when the configuration keeps that key with the value true.
core::sim::PlanetRodaSettings stadskit_road_settings(const core::PlanetGround& ground, const RodaConfig& config);

// The road network of the configuration part's "roads" over the ground,
// typed by the city configuration.
core::sim::RoadNetwork build_road_network(const core::PlanetGround& ground, const SaveCfg& cfg,
                                          const RodaConfig& config);

}  // namespace mirt::save
