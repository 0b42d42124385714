// The colony's simulation step and the crediting of energy from play.
//
// Sections: [SECTION] Helpers, [SECTION] Crediting energy, [SECTION] Step
#include "core/sim/colony/tick.h"

#include <cmath>
#include <limits>

#include "core/base/num.h"

namespace mirt::core::sim {

// [SECTION] Helpers

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double MAX_FINITE = std::numeric_limits<double>::max();

// The shortest step; shorter frames accumulate.
constexpr double MIN_STEP = 0.1;

// Time constant of the smoothed credited-energy rate, seconds.
constexpr double CREDITED_RATE_SECONDS = 30.0;

// The city runs this much faster in boosted mode.
constexpr double BOOST_SPEED = 14.0;

std::optional<std::string_view> zone_key(std::uint8_t kind) {
    if (kind < 3) return ZONE_KEYS[kind];
    return std::nullopt;
}

// The energy entry of the flow of `items`; 0 when energy has no stock entry.
double energy_flow(const ColonyEconomy& economy, const std::vector<ProductionItem>& items,
                   std::string_view energy) {
    const CostMap flow = economy.run_recipes(items);
    const auto it = flow.find(energy);
    return it == flow.end() ? 0.0 : it->second;
}

// Moves `value` toward `target` by `share` of the gap.
double approach(double value, double target, double share) { return value + share * (target - value); }

// Shrinks the population cap while a smoothed value is below its threshold:
// factor floor + (1 - floor) x value / threshold.
void limit_cap(double& cap, double value, double threshold, double floor, double homes) {
    if (!(value < threshold)) return;
    const double q = threshold <= 0.0 ? 1.0 : value / threshold;
    const double f = floor + (1.0 - floor) * num::clamp(q, 0.0, 1.0);
    if (f < 1.0) cap = num::min(cap, f * homes);
}

}  // namespace

// [SECTION] Crediting energy

void credit_energy(ColonySim& sim, double amount) {
    // NaN and infinity would poison the smoothed rate for good.
    if (!(amount > 0.0) || !std::isfinite(amount)) return;
    sim.economy.add(sim.energy_resource, amount);
    sim.energy_credited = num::min(sim.energy_credited + amount, MAX_FINITE);
}

// [SECTION] Step

std::vector<RodaSimEvent> ColonyEconomy::tick(ColonySim& sim, double dt, const ColonyTickInput& in) {
    // 1. Step gate. A negative or non-finite frame time is not time.
    if (dt > 0.0 && std::isfinite(dt)) sim.tick_accumulator += dt;
    if (!(sim.tick_accumulator >= MIN_STEP)) {
        sim.power_alert = sim.power_shortage;
        return {};
    }
    const double T = sim.tick_accumulator;
    sim.tick_accumulator = 0.0;

    ColonyEconomy& eco = sim.economy;
    const std::string& energy = sim.energy_resource;
    const std::string& food = sim.food_resource;
    const std::string& water = sim.water_resource;
    const double R = in.residents.residents;

    // 2. Production list: city lots, then buildings.
    std::vector<ProductionItem> items;
    items.reserve(in.zone_lots.size() + in.buildings.size() + 1);
    for (const ZoneLot& lot : in.zone_lots) {
        const auto key = zone_key(lot.kind);
        if (!key) continue;  // not a zone kind: no recipe to run
        items.push_back(ProductionItem{lot.level, std::nullopt, std::string(*key)});
    }
    for (const PlacedBuilding& b : in.buildings) {
        double efficiency = b.worked ? in.worked_efficiency : 1.0;
        if (b.kind == "mineshaft") efficiency = efficiency * in.mineshaft_factors[0] * in.mineshaft_factors[1];
        items.push_back(ProductionItem{std::nullopt, efficiency, b.kind});
    }

    // 3. Production.
    eco.apply_building_production(T, items);

    // 4. Credited energy, smoothed into a rate.
    const double credited_rate = sim.energy_credited / num::max(T, 0.000001);
    sim.external_energy_rate +=
        num::min(T / CREDITED_RATE_SECONDS, 1.0) * (credited_rate - sim.external_energy_rate);
    sim.energy_produced += sim.energy_credited;
    sim.energy_credited = 0.0;

    // 5. Show the credited rate as mine output.
    const double per_mine =
        energy_flow(eco, {ProductionItem{std::nullopt, 1.0, "mine"}}, energy);
    if (per_mine > 0.0 && sim.external_energy_rate > 0.001) {
        items.push_back(ProductionItem{std::nullopt, sim.external_energy_rate / per_mine, "mine"});
    }

    // 6.
    sim.production_items = std::move(items);

    // 7. Agitation from mining.
    if (sim.agitation_settings) {
        std::vector<ProductionItem> mining, shafts;
        for (const ProductionItem& item : sim.production_items) {
            if (item.kind == "mineshaft") shafts.push_back(item);
            if (item.kind == "mineshaft" || item.kind == "mine") mining.push_back(item);
        }
        const double mine_rate = num::max(energy_flow(eco, mining, energy), 0.0);
        sim.energy_produced += num::max(energy_flow(eco, shafts, energy), 0.0) * T;
        const AgitationSettings& a = *sim.agitation_settings;
        sim.agitation += num::min(a.adaptPerSec * T, 1.0) *
                         (mine_rate * a.perMineralRate * in.agitation_factor - sim.agitation);
    }

    // 8. City summary.
    const RodaSimSummary S = sim.roda ? sim.roda->summary() : RodaSimSummary{};
    const double H = S.homes;

    // 9. Building energy.
    if (in.energy_upkeep > 0.0) eco.add(energy, -in.energy_upkeep * T);

    // 10. Food and the first cap: no growth while the food is gone.
    double cap = INF;
    if (sim.food_per_resident > 0.0) {
        eco.add(food, -sim.food_per_resident * in.residents.food_consumers * T);
        if (!(eco.amount(food) > 0.0)) cap = R;
    }

    // 11. Lot energy.
    if (sim.energy_per_building > 0.0) {
        const double L = S.residential_lots + S.commercial_lots + S.industrial_lots;
        eco.add(energy, -sim.energy_per_building * L * T);
        sim.power_shortage = eco.amount(energy) <= 0.0 && L > 0.0;
    }

    // 12. Air.
    if (sim.air) {
        const AirSettings& a = *sim.air;
        const double base = num::clamp(in.oxygen_share, 0.0, 1.0);
        const double P = num::max(S.industrial_lots + in.polluters, 0.0) * a.pollutionPerSource;
        const double saturation = a.pollutionSaturation * a.pollutionPerSource;
        const double pollution = saturation <= 0.0 ? 0.0 : P / (saturation + P) * a.maxPollution;
        sim.air_target = num::clamp(std::pow(base, a.oxygenPower) - pollution, 0.0, 1.0);
        sim.air_quality = num::clamp(
            approach(sim.air_quality, sim.air_target, num::min(a.adaptPerSec * T, 1.0)), 0.0, 1.0);
        limit_cap(cap, sim.air_quality, a.weakBelow, a.minPopFactor, H);
    }

    // 13. Water (the first 30 residents need none) and the small-colony caps.
    if (sim.water_per_resident > 0.0 && R > 30.0) {
        eco.add(water, -(R - 30.0) * sim.water_per_resident * T);
    }
    if (R < 20.0) cap = num::min(cap, 16.0 * in.early_housing_units);
    const bool has_water = in.has_water_pump || in.has_water_source;
    const bool water_ok = has_water && eco.amount(water) > 0.5;
    if (!water_ok) cap = num::min(cap, 30.0);

    // 14. Remedies.
    const std::uint32_t heads = num::sat_cast<std::uint32_t>(R);
    const bool lab = in.labs > 0.0;
    RemedyEffects E;
    if (sim.alchemy) {
        sim.alchemy->advance(T, lab, !sim.power_shortage, heads);
        sim.alchemy->restock(eco, water, energy, lab);
        E = sim.alchemy->effects(heads);
    }

    // 15. Water pollution, health and well-being's health share.
    const double m = T / 60.0;
    if (m > 0.0) {
        const double sources = num::max(in.water_polluters + S.industrial_lots + in.polluters, 0.0);
        const double w = num::clamp(sim.water_pollution, 0.0, 1.0);
        sim.water_pollution = num::clamp(w + sources * 0.012 * m - 0.06 * m * w, 0.0, 1.0);

        const double clean = num::clamp(1.0 - sim.water_pollution, 0.0, 1.0);
        const double wq = water_ok ? num::clamp(in.supply_coverage, 0.0, 1.0) : 0.0;
        double penalty = (1.0 - num::clamp(in.sanitation_coverage, 0.0, 1.0)) * 0.12;
        if (R > 0.0) penalty += num::clamp(in.residents.unsettled_residents / R, 0.0, 1.0) * 0.15;
        penalty = num::min(num::max(penalty, 0.0), 0.3);
        const double share = num::min(0.4 * m, 1.0);

        const double exposure = 1.0 - clean;
        const double hq =
            num::clamp(1.0 - (1.0 - num::min(num::max(E.pollution_protection, 0.0), 0.2)) * exposure, 0.0, 1.0);
        const double target = num::clamp(num::min(num::max(E.health, 0.0), 0.08) +
                                              (0.7 * wq + 0.3) * hq * 0.85 + 0.15 - penalty,
                                          0.0, 1.0);
        const double h = num::clamp(sim.health, 0.0, 1.0);
        sim.health = num::clamp(approach(h, target, share), 0.0, 1.0);

        const double base_target =
            num::clamp((0.7 * wq + 0.3) * clean * 0.85 + 0.15 - penalty, 0.0, 1.0);
        const double hb = num::clamp(sim.health_base, 0.0, 1.0);
        sim.health_base = num::clamp(approach(hb, base_target, share), 0.0, 1.0);
    } else {
        sim.water_pollution = num::clamp(sim.water_pollution, 0.0, 1.0);
        sim.health = num::clamp(sim.health, 0.0, 1.0);
        sim.health_base = num::clamp(sim.health_base, 0.0, 1.0);
    }

    // 16. The colony's needs and well-being.
    if (sim.food_state) {
        FoodState& fs = *sim.food_state;
        const double bonus = num::max(sim.health - sim.health_base, 0.0) * 0.4 + E.wellbeing;
        const double eaters = in.residents.food_consumers;
        NeedInputs needs;
        needs.food = eco.amount(food);
        needs.water = eco.amount(water);
        needs.housed = eaters;
        needs.population_a = R;
        needs.population_b = in.colonists;
        needs.air = sim.air ? sim.air_quality : 1.0;
        needs.leisure = in.leisure;
        needs.idle = in.idle;
        needs.run_down = eaters > 0.0 ? in.residents.unsettled_residents / eaters : 0.0;
        needs.has_water_source = has_water;
        needs.grid_down = sim.power_shortage;
        fs.needs = colony_needs(needs);

        double weighted = 0.0, weights = 0.0;
        for (const Need& n : fs.needs) {
            weighted += n.level * n.weight;
            weights += n.weight;
        }
        const double h = weights > 0.0 ? num::clamp(weighted / weights, 0.0, 1.0) : 1.0;
        sim.wellbeing_target = num::min(num::min(num::max(bonus, 0.0), 0.08) + h, 1.0);
        sim.wellbeing = num::clamp(
            approach(sim.wellbeing, sim.wellbeing_target, num::min(fs.rate * T, 1.0)), 0.0, 1.0);
        limit_cap(cap, sim.wellbeing, fs.threshold, fs.floor, H);
    }

    // 17. Boost.
    if (in.roda_boost) {
        sim.power_shortage = false;
        cap = INF;
    }

    // 18. Research.
    sim.research_points += (E.research + 1.0) *
                           (num::max(in.labs, 0.0) * 0.25 + num::max(in.schools, 0.0) * 0.06 +
                            num::max(R, 0.0) * 0.004) *
                           T;

    // 19.
    sim.population_cap = cap;

    // 20. City step, with the economy as its price hooks.
    std::vector<RodaSimEvent> events;
    if (sim.roda) {
        const bool boost = in.roda_boost;
        const auto price = [&eco](std::uint8_t zone, bool level_up, double level) {
            const std::string_view key = zone_key(zone).value_or("default");
            return level_up ? eco.level_up_cost(key, level) : eco.develop_cost(key);
        };
        CityStepParams p;
        p.residents = &in.residents;
        p.population_cap = cap;
        p.service_check = [&in, boost](std::string_view lot) {
            return boost || !in.lot_service_check || in.lot_service_check(lot);
        };
        p.can_afford = [&eco, price, boost](std::uint8_t zone, bool level_up, double level) {
            return boost || eco.can_afford(price(zone, level_up, level));
        };
        p.pay = [&eco, price, boost](std::uint8_t zone, bool level_up, double level) {
            if (!boost) eco.try_spend(price(zone, level_up, level));
        };
        p.condition = [&sim](std::string_view key) -> std::optional<double> {
            if (!sim.condition_table) return std::nullopt;
            const auto it = sim.condition_table->find(key);
            if (it == sim.condition_table->end()) return std::nullopt;
            return it->second.condition;
        };
        p.scene = in.scene;
        if (sim.condition_table && !sim.condition_table->empty()) {
            std::size_t low = 0;
            for (const auto& [key, entry] : *sim.condition_table) low += entry.condition < 0.5 ? 1 : 0;
            p.low_condition_share =
                static_cast<double>(low) / static_cast<double>(sim.condition_table->size());
        }
        events = sim.roda->step(boost ? BOOST_SPEED * T : T, p);
    }

    // 21.
    sim.power_alert = sim.power_shortage;
    return events;
}

}  // namespace mirt::core::sim
