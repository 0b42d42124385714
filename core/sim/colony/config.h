#pragma once
// The colony configuration as the city file carries it (ColonyConfig with its
// city-simulation, air, morale and agitation sections, every setting optional)
// and the colony simulation record made from it with the defaults filled in,
// and the saved stock and research put back into that record.

#include <optional>
#include <string>

#include "core/sim/colony/economy.h"
#include "core/sim/colony/tick.h"

namespace mirt::core::sim {

// The city-simulation section ("sim" in the city file), 13 settings.
struct RodaSimConfig {
    std::optional<double> homesPerLot;
    std::optional<double> jobsPerCommercial;
    std::optional<double> jobsPerIndustrial;
    std::optional<double> baseAttract;
    std::optional<double> developPerSec;
    std::optional<double> demandScale;
    std::optional<double> demandThreshold;
    std::optional<double> fillRate;
    std::optional<double> maxLevel;
    std::optional<double> levelUpSec;
    std::optional<double> taxPerResident;
    std::optional<double> taxPerJob;
    std::optional<double> startMoney;
};

// The "air" section; AirSettings holds its defaults.
struct AirConfig {
    std::optional<double> oxygenPower;
    std::optional<double> pollutionPerSource;
    std::optional<double> pollutionSaturation;
    std::optional<double> maxPollution;
    std::optional<double> scrubberValue;
    std::optional<double> adaptPerSec;
    std::optional<double> weakBelow;
    std::optional<double> minPopFactor;
};

// The "morale" section.
struct MoraleConfig {
    std::optional<double> adaptPerSec;
    std::optional<double> grumpyBelow;
    std::optional<double> minSpeed;
    std::optional<double> maxSpeed;
    std::optional<double> happyAbove;
    std::optional<double> minPopFactor;
};

// The "agitation" section; AgitationSettings holds its defaults.
struct AgiConfig {
    std::optional<double> perMineralRate;
    std::optional<double> perPowerPlant;
    std::optional<double> perMineIndustry;
    std::optional<double> adaptPerSec;
    std::optional<double> dormantUntil;
};

// The whole colony configuration. Absent settings stay absent here; the
// colony simulation record takes the defaults.
struct ColonyConfig {
    EconomyConfig economy;
    std::optional<RodaSimConfig> rodaSim;
    std::optional<AirConfig> air;
    std::optional<MoraleConfig> morale;
    std::optional<double> foodPerResident;      // default 0.0
    std::optional<std::string> foodResource;    // default "food"
    std::optional<std::string> waterResource;   // default "water"
    std::optional<double> waterPerResident;     // default 0.03
    std::optional<std::string> energyResource;  // default "energy"
    std::optional<double> energyPerBuilding;    // default 0.0
    std::optional<AgiConfig> agitation;
    std::optional<double> animalFoodPerSec;   // default 0.02
    std::optional<double> animalWaterPerSec;  // default 0.015
};

RodaSimSettings roda_sim_settings(const std::optional<RodaSimConfig>& config);
MoraleSettings morale_settings(const std::optional<MoraleConfig>& config);
std::optional<AirSettings> air_settings(const std::optional<AirConfig>& config);
std::optional<AgitationSettings> agitation_settings(const std::optional<AgiConfig>& config);

// The colony simulation record: the live economy (moved in) beside the
// settings of `config` (its economy section is not read), every absent one at
// its default; no air or agitation model without their sections.
ColonySim colony_sim_new(ColonyEconomy economy, const ColonyConfig& config);

// Puts saved amounts back: each resource of `stock` that the economy holds
// is moved to its saved amount within [0, cap] (others change nothing); the
// research progress becomes `research`.
void restore_runtime(ColonySim& sim, const CostMap& stock, double research);

}  // namespace mirt::core::sim
