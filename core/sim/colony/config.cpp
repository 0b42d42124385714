// Defaults of the colony configuration, the colony simulation record made
// from it and the restore of its saved amounts.
#include "core/sim/colony/config.h"

#include <utility>

namespace mirt::core::sim {

namespace {

// Lays the present settings of `from` over `to`, member by member.
void take(double& to, const std::optional<double>& from) {
    if (from) to = *from;
}

}  // namespace

RodaSimSettings roda_sim_settings(const std::optional<RodaSimConfig>& config) {
    RodaSimSettings s;
    if (!config) return s;
    const RodaSimConfig& c = *config;
    take(s.homesPerLot, c.homesPerLot);
    take(s.jobsPerCommercial, c.jobsPerCommercial);
    take(s.jobsPerIndustrial, c.jobsPerIndustrial);
    take(s.baseAttract, c.baseAttract);
    take(s.developPerSec, c.developPerSec);
    take(s.demandScale, c.demandScale);
    take(s.demandThreshold, c.demandThreshold);
    take(s.fillRate, c.fillRate);
    take(s.maxLevel, c.maxLevel);
    take(s.levelUpSec, c.levelUpSec);
    take(s.taxPerResident, c.taxPerResident);
    take(s.taxPerJob, c.taxPerJob);
    take(s.startMoney, c.startMoney);
    return s;
}

MoraleSettings morale_settings(const std::optional<MoraleConfig>& config) {
    MoraleSettings s;
    if (!config) return s;
    const MoraleConfig& c = *config;
    take(s.adaptPerSec, c.adaptPerSec);
    take(s.grumpyBelow, c.grumpyBelow);
    take(s.minSpeed, c.minSpeed);
    take(s.maxSpeed, c.maxSpeed);
    take(s.happyAbove, c.happyAbove);
    take(s.minPopFactor, c.minPopFactor);
    return s;
}

std::optional<AirSettings> air_settings(const std::optional<AirConfig>& config) {
    if (!config) return std::nullopt;
    AirSettings s;
    const AirConfig& c = *config;
    take(s.oxygenPower, c.oxygenPower);
    take(s.pollutionPerSource, c.pollutionPerSource);
    take(s.pollutionSaturation, c.pollutionSaturation);
    take(s.maxPollution, c.maxPollution);
    take(s.scrubberValue, c.scrubberValue);
    take(s.adaptPerSec, c.adaptPerSec);
    take(s.weakBelow, c.weakBelow);
    take(s.minPopFactor, c.minPopFactor);
    return s;
}

std::optional<AgitationSettings> agitation_settings(const std::optional<AgiConfig>& config) {
    if (!config) return std::nullopt;
    AgitationSettings s;
    const AgiConfig& c = *config;
    take(s.perMineralRate, c.perMineralRate);
    take(s.perPowerPlant, c.perPowerPlant);
    take(s.perMineIndustry, c.perMineIndustry);
    take(s.adaptPerSec, c.adaptPerSec);
    take(s.dormantUntil, c.dormantUntil);
    return s;
}

ColonySim colony_sim_new(ColonyEconomy economy, const ColonyConfig& config) {
    ColonySim sim;
    sim.economy = std::move(economy);
    sim.energy_resource = config.energyResource.value_or("energy");
    sim.food_resource = config.foodResource.value_or("food");
    sim.water_resource = config.waterResource.value_or("water");
    take(sim.food_per_resident, config.foodPerResident);
    take(sim.water_per_resident, config.waterPerResident);
    take(sim.energy_per_building, config.energyPerBuilding);
    take(sim.animal_food_per_sec, config.animalFoodPerSec);
    take(sim.animal_water_per_sec, config.animalWaterPerSec);
    sim.roda_settings = roda_sim_settings(config.rodaSim);
    sim.morale = morale_settings(config.morale);
    sim.air = air_settings(config.air);
    sim.agitation_settings = agitation_settings(config.agitation);
    FoodState food;
    food.rate = sim.morale.adaptPerSec;
    food.threshold = sim.morale.grumpyBelow;
    food.floor = sim.morale.minPopFactor;
    sim.food_state = std::move(food);
    return sim;
}

void restore_runtime(ColonySim& sim, const CostMap& stock, double research) {
    for (const auto& [id, saved] : stock) sim.economy.add(id, saved - sim.economy.amount(id));
    sim.research_points = research;
}

}  // namespace mirt::core::sim
