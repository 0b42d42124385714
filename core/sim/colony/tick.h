#pragma once
// The colony's simulation state and its step: production, credited energy,
// agitation, upkeep, air, water, health, well-being, remedies, research and
// the colony's city step, in steps of at least 0.1 s.
//
// Sections: [SECTION] Neighbouring models, [SECTION] Settings,
// [SECTION] ColonySim, [SECTION] ColonyTickInput, [SECTION] Operations

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim/colony/economy.h"
#include "core/sim/colony_needs.h"
#include "core/sim/roda_sim_types.h"

namespace mirt::core::sim {

// [SECTION] Neighbouring models
//
// The colony's city simulation and its remedies are models of their own; the
// step reaches them through these two interfaces. A ColonySim without one
// behaves as if that model reported nothing (a zero summary, no city events,
// no remedy effects).

// Two hooks of the colony scene that the city step receives unchanged.
struct CitySceneHooks {
    std::function<std::array<std::uint8_t, 2>(std::string_view lot)> utility_state;
    std::function<std::optional<double>(std::string_view lot)> trade;
};

// What the step hands the city simulation. Each hook reaches the economy only
// while it runs; the city must not call one hook from inside another.
struct CityStepParams {
    const ResidentsFigures* residents = nullptr;  // given when not null
    double population_cap = 0.0;                 // infinity when nothing limits
    // Is the lot served by its utility networks?
    std::function<bool(std::string_view lot)> service_check;
    // May the city develop a lot of the zone kind (level-up false, level 1) or
    // raise one to `level` (level-up true)?
    std::function<bool(std::uint8_t zone, bool level_up, double level)> can_afford;
    // Pays for it; called right after a true can_afford.
    std::function<void(std::uint8_t zone, bool level_up, double level)> pay;
    // The condition of the condition-table entry `key`, when there is one.
    std::function<std::optional<double>(std::string_view key)> condition;
    CitySceneHooks scene;
    double low_condition_share = 0.0;  // share of condition entries below 0.5
};

class ColonyCity {
public:
    virtual ~ColonyCity() = default;
    virtual RodaSimSummary summary() const = 0;
    virtual std::vector<RodaSimEvent> step(double dt, const CityStepParams& params) = 0;
};

// The remedies' effects for a head count.
struct RemedyEffects {
    double health = 0.0;                // at most 0.08
    double wellbeing = 0.0;
    double research = 0.0;
    double pollution_protection = 0.0;
};

class ColonyRemedies {
public:
    virtual ~ColonyRemedies() = default;
    // Advances the alchemy clock and the doses for `heads` people.
    virtual void advance(double dt, bool lab, bool powered, std::uint32_t heads) = 0;
    // Starts a batch when one is due, paying it from the economy.
    virtual void restock(ColonyEconomy& economy, std::string_view water_resource,
                         std::string_view energy_resource, bool lab) = 0;
    virtual RemedyEffects effects(std::uint32_t heads) const = 0;
};

// [SECTION] Settings

// The "air" section. Defaults are those of the configuration.
struct AirSettings {
    double oxygenPower = 0.6;
    double pollutionPerSource = 0.02;
    double pollutionSaturation = 18.0;
    double maxPollution = 0.55;
    double scrubberValue = 0.035;  // not used by the step
    double adaptPerSec = 0.05;
    double weakBelow = 0.6;
    double minPopFactor = 0.35;
};

// The "agitation" section; the step uses perMineralRate and adaptPerSec.
struct AgitationSettings {
    double perMineralRate = 12.0;
    double perPowerPlant = 12.0;
    double perMineIndustry = 8.0;
    double adaptPerSec = 0.03;
    double dormantUntil = 40.0;
};

// The city-simulation section, handed to the colony's city model.
struct RodaSimSettings {
    double homesPerLot = 4.0;
    double jobsPerCommercial = 5.0;
    double jobsPerIndustrial = 6.0;
    double baseAttract = 8.0;
    double developPerSec = 0.6;
    double demandScale = 40.0;
    double demandThreshold = 0.05;
    double fillRate = 0.25;
    double maxLevel = 3.0;
    double levelUpSec = 40.0;
    double taxPerResident = 0.02;
    double taxPerJob = 0.03;
    double startMoney = 500.0;
};

// The "morale" section. The step follows well-being with adaptPerSec,
// grumpyBelow and minPopFactor through FoodState; the speeds and happyAbove
// are for the residents.
struct MoraleSettings {
    double adaptPerSec = 0.06;
    double grumpyBelow = 0.45;
    double minSpeed = 0.55;
    double maxSpeed = 1.15;
    double happyAbove = 0.8;
    double minPopFactor = 0.4;
};

// The colony's needs and how contentment (well-being) follows them.
struct FoodState {
    std::vector<Need> needs;   // the list of the last step
    double rate = 0.06;        // per second, toward the target
    double threshold = 0.45;   // below it the population cap shrinks
    double floor = 0.4;        // the cap factor at zero well-being
};

// One entry of the condition table, filled by the colony scene.
struct ConditionEntry {
    double condition = 1.0;  // 0 to 1
};

// [SECTION] ColonySim

struct ColonySim {
    ColonyEconomy economy;
    std::string energy_resource = "energy";
    std::string food_resource = "food";
    std::string water_resource = "water";
    double food_per_resident = 0.0;    // per second
    double water_per_resident = 0.03;  // per second, for residents beyond 30
    double energy_per_building = 0.0;  // per developed lot and second
    double animal_food_per_sec = 0.02;    // per farm animal
    double animal_water_per_sec = 0.015;  // per farm animal
    RodaSimSettings roda_settings;
    MoraleSettings morale;

    std::optional<AirSettings> air;
    double air_quality = 1.0;
    double air_target = 1.0;
    std::optional<AgitationSettings> agitation_settings;
    double agitation = 0.0;
    std::unique_ptr<ColonyRemedies> alchemy;
    std::optional<std::map<std::string, ConditionEntry, std::less<>>> condition_table;
    double health = 1.0;
    double health_base = 1.0;  // without remedies
    double water_pollution = 0.0;
    std::optional<FoodState> food_state;
    double wellbeing = 0.7;
    double wellbeing_target = 0.7;
    std::vector<ProductionItem> production_items;  // the last step's list, for display
    std::unique_ptr<ColonyCity> roda;
    double research_points = 0.0;
    double energy_produced = 0.0;  // credited, plus mine-shaft output
    double population_cap = std::numeric_limits<double>::infinity();  // nothing limits
    double tick_accumulator = 0.0;  // seconds not yet simulated
    double energy_credited = 0.0;   // since the last step
    double external_energy_rate = 0.0;  // the credited energy, smoothed, per second
    bool power_shortage = false;  // energy empty while the city has developed lots
    bool power_alert = false;     // power_shortage as of the end of the last call
};

// [SECTION] ColonyTickInput

// A developed city lot: its zone kind and effective level.
struct ZoneLot {
    std::uint8_t kind = 0;  // 0..2
    double level = 0.0;
};

// A placed building of the colony.
struct PlacedBuilding {
    std::string kind;
    bool worked = false;  // staffed, so `worked_efficiency` applies
};

// What the residents' update gathers for every call.
struct ColonyTickInput {
    ResidentsFigures residents;
    std::vector<ZoneLot> zone_lots;
    std::vector<PlacedBuilding> buildings;
    std::function<bool(std::string_view lot)> lot_service_check;
    double water_polluters = 0.0;
    std::array<double, 2> mineshaft_factors = {1.0, 1.0};
    double agitation_factor = 1.0;
    double worked_efficiency = 1.0;
    double energy_upkeep = 0.0;  // per second
    double oxygen_share = 1.0;   // 0..1
    double polluters = 0.0;      // besides industrial lots
    double early_housing_units = 0.0;  // 16 residents each while the colony is small
    double colonists = 0.0;
    double leisure = 0.0;  // for the needs
    double idle = 0.0;     // for the needs
    double schools = 0.0;
    double labs = 0.0;
    CitySceneHooks scene;
    double supply_coverage = 1.0;      // 0..1
    double sanitation_coverage = 1.0;  // 0..1
    bool has_water_pump = false;
    bool has_water_source = false;
    bool roda_boost = false;  // free development, no caps, 14x city speed
};

// [SECTION] Operations

// Play delivering energy: a positive, finite amount is added to the energy
// resource and counted toward the smoothed rate, clamped or not.
void credit_energy(ColonySim& sim, double amount);

}  // namespace mirt::core::sim
