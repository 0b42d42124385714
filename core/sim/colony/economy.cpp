// The colony's ledger: stock operations, lot prices and production.
//
// Sections: [SECTION] Helpers, [SECTION] Set-up, [SECTION] Stock,
// [SECTION] Prices, [SECTION] Production
#include "core/sim/colony/economy.h"

#include <cmath>
#include <limits>

#include "core/base/num.h"

namespace mirt::core::sim {

// [SECTION] Helpers

namespace {

constexpr double MAX_FINITE = std::numeric_limits<double>::max();

// The cap of a definition when it bounds the stock: positive (NaN is not).
std::optional<double> bounding_cap(const ResourceTable& resources, std::string_view id) {
    const auto it = resources.find(id);
    if (it == resources.end() || !it->second.cap) return std::nullopt;
    const double c = *it->second.cap;
    if (!(c > 0.0)) return std::nullopt;
    return c;
}

// The price entry of `zone_key`, else of "default", else nothing.
const CostMap* lot_price(const CostTable& table, std::string_view zone_key) {
    if (auto it = table.find(zone_key); it != table.end()) return &it->second;
    if (auto it = table.find("default"); it != table.end()) return &it->second;
    return nullptr;
}

// The factor u of an item whose recipe exists, or nothing when the item
// produces nothing: u <= 0, or not a finite number.
std::optional<double> item_factor(const ProductionItem& item) {
    double u = item.quantity.value_or(1.0);
    if (item.efficiency) u *= *item.efficiency;
    if (!(u > 0.0) || !std::isfinite(u)) return std::nullopt;
    return u;
}

// The share of the inputs of `dt` seconds at factor u that the stock
// covers, in [0, 1]; inputs with a need <= 0 do not limit.
double input_fraction(const CostMap& stock, const CostMap& inputs, double u, double dt) {
    double f = 1.0;
    for (const auto& [id, amount] : inputs) {
        const double need = amount * u * dt;
        if (!(need > 0.0)) continue;
        const auto it = stock.find(id);
        const double s = it == stock.end() ? 0.0 : it->second;
        const double r = s <= 0.0 ? 0.0 : num::min(s / need, 1.0);
        f = num::min(f, r);
    }
    return f;
}

}  // namespace

// [SECTION] Set-up

ColonyEconomy ColonyEconomy::from_config(const EconomyConfig& config) {
    ColonyEconomy e;
    for (const auto& def : config.resources) e.resources.insert_or_assign(def.id, def);
    if (config.recipes) e.recipes = *config.recipes;
    if (config.developCost) e.develop_costs = *config.developCost;
    if (config.levelUpCost) e.level_up_costs = *config.levelUpCost;
    for (const auto& [id, def] : e.resources) {
        double start = 0.0;
        if (config.start) {
            if (auto it = config.start->find(id); it != config.start->end()) start = it->second;
        }
        e.stock.insert_or_assign(id, start);
        clamp_to_cap(e.resources, e.stock, id);
    }
    return e;
}

// [SECTION] Stock

double ColonyEconomy::amount(std::string_view id) const {
    const auto it = stock.find(id);
    return it == stock.end() ? 0.0 : it->second;
}

double ColonyEconomy::resource_cap(std::string_view id) const {
    const auto it = resources.find(id);
    return it == resources.end() ? 0.0 : it->second.cap.value_or(0.0);
}

void ColonyEconomy::add(std::string_view id, double delta) {
    const auto it = stock.find(id);
    if (it == stock.end()) return;
    // A NaN delta would leave an amount behind that no later add or spend
    // could repair; an infinite one saturates in the clamp.
    if (std::isnan(delta)) return;
    it->second += delta;
    clamp_to_cap(resources, stock, id);
}

void ColonyEconomy::clamp_to_cap(const ResourceTable& resources, CostMap& stock,
                                 std::string_view id) {
    const auto it = stock.find(id);
    if (it == stock.end()) return;
    double& x = it->second;
    if (std::isnan(x)) x = 0.0;
    if (x > MAX_FINITE) x = MAX_FINITE;  // +inf
    const std::optional<double> c = bounding_cap(resources, id);
    if (c && *c < x) {
        x = *c;
    } else if (x < 0.0) {
        x = 0.0;
    }
}

bool ColonyEconomy::can_afford(const CostMap& price) const {
    for (const auto& [id, p] : price) {
        // A NaN or infinite price is never payable (a -inf entry would
        // otherwise raise the stock without bound).
        if (!std::isfinite(p)) return false;
        if (!(p <= amount(id))) return false;
    }
    return true;
}

bool ColonyEconomy::try_spend(const CostMap& price) {
    if (!can_afford(price)) return false;
    for (const auto& [id, p] : price) {
        const auto it = stock.find(id);
        if (it == stock.end()) continue;
        // A negative entry raises the stock without the cap; it saturates at
        // the largest finite amount.
        it->second = num::min(it->second - p, MAX_FINITE);
    }
    return true;
}

double ColonyEconomy::cap_of(std::string_view id) const {
    const auto it = resources.find(id);
    if (it == resources.end()) return 0.0;
    return it->second.cap.value_or(0.0);
}

// [SECTION] Prices

CostMap ColonyEconomy::develop_cost(std::string_view zone_key) const {
    const CostMap* p = lot_price(develop_costs, zone_key);
    return p ? *p : CostMap{};
}

CostMap ColonyEconomy::level_up_cost(std::string_view zone_key, double level) const {
    const CostMap* p = lot_price(level_up_costs, zone_key);
    if (!p) return {};
    // Steps to level 2 and below cost the table amount once; NaN counts so.
    const double factor = num::max(level - 1.0, 1.0);
    CostMap out = *p;
    for (auto& [id, amount] : out) amount *= factor;
    return out;
}

// [SECTION] Production

double ColonyEconomy::output_room(const ResourceTable& resources, const CostMap& stock,
                                  const std::optional<CostMap>& outputs, double scale) {
    double fraction = 1.0;
    if (!outputs) return fraction;
    for (const auto& [id, amount] : *outputs) {
        const std::optional<double> c = bounding_cap(resources, id);
        const double m = amount * scale;
        if (!(m > 0.0) || !c) continue;
        const auto it = stock.find(id);
        if (it == stock.end()) continue;
        const double room = num::max(*c - it->second, 0.0) / m;
        fraction = num::min(fraction, num::min(room, 1.0));
    }
    return fraction;
}

CostMap ColonyEconomy::run_recipes(const std::vector<ProductionItem>& items) const {
    CostMap result;
    for (const auto& [id, amount] : stock) result.emplace_hint(result.end(), id, 0.0);

    // result[id] += sign x amount x u x k, for the ids of the result only.
    const auto flow = [&result](const CostMap& side, double sign, double u, double k) {
        for (const auto& [id, amount] : side) {
            if (auto it = result.find(id); it != result.end()) it->second += sign * (amount * u * k);
        }
    };

    for (const ProductionItem& item : items) {
        const auto rule = recipes.find(item.kind);
        if (rule == recipes.end()) continue;
        const std::optional<double> u = item_factor(item);
        if (!u) continue;
        const RecipeDef& r = rule->second;
        if (r.inputs) {
            const double f = input_fraction(stock, *r.inputs, *u, 1.0);
            // A NaN room leaves the input fraction in charge.
            const double k = num::min(f, output_room(resources, stock, r.outputs, *u));
            if (!(k > 0.0)) continue;
            flow(*r.inputs, -1.0, *u, k);
            if (r.outputs) flow(*r.outputs, 1.0, *u, k);
        } else if (r.outputs) {
            flow(*r.outputs, 1.0, *u, 1.0);
        }
    }
    return result;
}

void ColonyEconomy::apply_building_production(double dt, const std::vector<ProductionItem>& items) {
    if (!(dt > 0.0) || !std::isfinite(dt)) return;
    for (const ProductionItem& item : items) {
        const auto rule = recipes.find(item.kind);
        if (rule == recipes.end()) continue;
        const std::optional<double> u = item_factor(item);
        if (!u) continue;
        const RecipeDef& r = rule->second;
        if (r.inputs) {
            const double f = input_fraction(stock, *r.inputs, *u, dt);
            const double k = num::min(f, output_room(resources, stock, r.outputs, dt * *u));
            if (!(k > 0.0)) continue;
            for (const auto& [id, amount] : *r.inputs) add(id, -amount * *u * k * dt);
            if (r.outputs) {
                for (const auto& [id, amount] : *r.outputs) add(id, amount * *u * k * dt);
            }
        } else if (r.outputs) {
            // No room check: each output is held to its cap by the clamp.
            for (const auto& [id, amount] : *r.outputs) add(id, amount * *u * dt);
        }
    }
}

}  // namespace mirt::core::sim
