// The single-currency energy economy: configuration rules, stock conversion
// and build prices.
//
// Sections: [SECTION] Tables, [SECTION] Folding, [SECTION] Configuration,
// [SECTION] Stock conversion, [SECTION] Build prices
#include "core/sim/energy_economy.h"

#include "core/base/num.h"

namespace mirt::core::sim {

// [SECTION] Tables

namespace {

constexpr std::string_view DEFAULT_ENERGY = "energy";

// Energy per unit of each earlier resource.
struct LegacyFactor {
    std::string_view id;
    double energy;
};
constexpr LegacyFactor LEGACY_FACTORS[] = {
    {"credits", 0.5},
    {"mineral", 1.0},
    {"material", 1.0},
};

std::optional<double> legacy_factor(std::string_view id) {
    for (const auto& f : LEGACY_FACTORS) {
        if (f.id == id) return f.energy;
    }
    return std::nullopt;
}

// Recipes whose earlier-resource outputs are dropped rather than converted.
constexpr std::string_view FARM_RECIPES[] = {"farmRaw", "farm", "silo"};

// The colony's own production rules (per second); the energy resource is
// filled in at insertion.
struct BuiltinRecipe {
    std::string_view name;
    std::string_view input;  // empty: no inputs map
    double input_amount;
    double energy_out;
    std::string_view extra_out;  // empty: none
    double extra_amount;
};
constexpr BuiltinRecipe BUILTIN_RECIPES[] = {
    {"mine", "", 0.0, 1.2, "", 0.0},
    // A zero energy entry beside the mineral output, kept on purpose.
    {"mineshaft", "", 0.0, 0.0, "mineral", 0.2},
    {"i", "", 0.0, 0.5, "", 0.0},
    {"burner", "wood", 0.8, 3.2, "", 0.0},
    {"solar", "", 0.0, 1.6, "", 0.0},
    {"powerplant", "", 0.0, 3.2, "", 0.0},
};

// The lowest cap of the energy resource.
constexpr double ENERGY_CAP_FLOOR = 3000.0;

struct BasePrice {
    std::string_view kind;
    double base;
};
constexpr BasePrice BASE_PRICES[] = {
    {"biomass", 60},     {"clonebay", 70},         {"kapselstapel", 40},   {"cisterne", 50},
    {"voedseldepot", 40}, {"mine", 50},            {"silo", 60},           {"school", 80},
    {"waterpomp", 60},   {"slachterij", 70},       {"bioreactor", 120},    {"reservaat", 110},
    {"solar", 45},       {"power", 90},            {"lab", 200},           {"voertuigfabriek", 80},
    {"park", 50},        {"turret", 60},           {"watchtower", 70},     {"schildgenerator", 160},
    {"dronefab", 120},   {"rioolzuivering", 80},   {"colossus", 300},      {"cellbank", 140},
};

}  // namespace

// [SECTION] Folding

std::optional<CostMap> fold_legacy_amounts(const std::optional<CostMap>& map,
                                           std::string_view energy, bool drop) {
    if (!map) return std::nullopt;
    CostMap out;
    double sum = 0.0;
    for (const auto& [id, amount] : *map) {
        if (const auto factor = legacy_factor(id)) {
            if (!drop) sum += amount * *factor;
            continue;
        }
        out.emplace_hint(out.end(), id, amount);
    }
    if (sum > 0.0) {
        auto [it, inserted] = out.try_emplace(std::string(energy), 0.0);
        it->second += sum;
    }
    return out;
}

CostMap amount_map(std::initializer_list<std::pair<std::string_view, double>> pairs) {
    CostMap out;
    for (const auto& [id, amount] : pairs) out.insert_or_assign(std::string(id), amount);
    return out;
}

CostTable default_develop_cost(std::string_view energy) {
    CostTable t;
    t.emplace("default", amount_map({{energy, 16.0}}));
    t.emplace("r", amount_map({{energy, 10.0}}));
    t.emplace("c", amount_map({{energy, 16.0}}));
    t.emplace("i", amount_map({{energy, 20.0}}));
    return t;
}

CostTable default_level_up_cost(std::string_view energy) {
    CostTable t;
    t.emplace("default", amount_map({{energy, 24.0}}));
    return t;
}

// [SECTION] Configuration

EconomyConfig EconomyConfig::with_default_rules(EconomyConfig config,
                                                std::optional<std::string_view> energy_resource) {
    const std::string_view energy = energy_resource.value_or(DEFAULT_ENERGY);

    if (!config.recipes) config.recipes.emplace();
    RecipeTable& recipes = *config.recipes;
    for (auto& [name, rule] : recipes) {
        rule.inputs = fold_legacy_amounts(rule.inputs, energy, true);
        if (rule.inputs && rule.inputs->empty()) rule.inputs.reset();
        bool farm = false;
        for (std::string_view f : FARM_RECIPES) farm = farm || name == f;
        rule.outputs = fold_legacy_amounts(rule.outputs, energy, farm);
    }

    for (const BuiltinRecipe& b : BUILTIN_RECIPES) {
        RecipeDef rule;
        if (!b.input.empty()) rule.inputs = amount_map({{b.input, b.input_amount}});
        rule.outputs = b.extra_out.empty()
                           ? amount_map({{energy, b.energy_out}})
                           : amount_map({{energy, b.energy_out}, {b.extra_out, b.extra_amount}});
        recipes.insert_or_assign(std::string(b.name), std::move(rule));
    }

    config.developCost = default_develop_cost(energy);
    config.levelUpCost = default_level_up_cost(energy);

    if (config.start) {
        for (std::string_view id : legacy_resource_ids()) {
            if (auto it = config.start->find(id); it != config.start->end()) it->second = 0.0;
        }
    }

    for (ResourceDef& def : config.resources) {
        if (def.id != energy) continue;
        def.cap = def.cap ? num::max(*def.cap, ENERGY_CAP_FLOOR) : ENERGY_CAP_FLOOR;
        break;
    }
    return config;
}

// [SECTION] Stock conversion

double ColonyEconomy::convert_legacy_stock(std::optional<std::string_view> energy_resource) {
    const std::string_view energy = energy_resource.value_or(DEFAULT_ENERGY);
    double sum = 0.0;
    // "mineral" stays a resource of its own.
    for (std::string_view id : {std::string_view("credits"), std::string_view("material")}) {
        const double held = amount(id);
        if (!(held > 0.0)) continue;
        add(id, -held);
        sum += held * *legacy_factor(id);
    }
    if (sum > 0.0) add(energy, sum);
    return sum;
}

// [SECTION] Build prices

std::map<std::string, double, std::less<>> base_build_prices() {
    std::map<std::string, double, std::less<>> out;
    for (const auto& p : BASE_PRICES) out.emplace(std::string(p.kind), p.base);
    return out;
}

std::optional<double> colony_build_price(std::string_view kind, std::optional<double> fallback_base) {
    for (const auto& p : BASE_PRICES) {
        if (p.kind == kind) return num::max(p.base, 5.0 * num::round(1.2 * p.base / 5.0));
    }
    if (fallback_base && *fallback_base > 0.0) {
        return num::max(5.0 * num::round(0.6 * *fallback_base / 5.0), 20.0);
    }
    return std::nullopt;
}

}  // namespace mirt::core::sim
