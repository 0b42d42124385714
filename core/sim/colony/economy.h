#pragma once
// The colony's ledger: resource definitions, production recipes, city-lot
// prices and the stock, with the capped add, exact can-afford and
// all-or-nothing spend that the whole game pays and credits through, and the
// production of buildings and lots.
//
// Sections: [SECTION] Records, [SECTION] ColonyEconomy
//
// Amounts are f64 and never rounded here. Every map is ordered by the bytes of
// its string keys and walked in that order.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim/roda_sim_types.h"

namespace mirt::core::sim {

struct ColonySim;
struct ColonyTickInput;

// [SECTION] Records

// Resource id -> amount: prices, upkeep, recipe sides and production flows.
using CostMap = std::map<std::string, double, std::less<>>;

// One stockable resource.
struct ResourceDef {
    std::string id;                   // "energy", "wood", "mineral", ...
    std::string label;                // display name
    std::optional<std::string> icon;  // display icon name
    // Upper bound of the stock; absent, 0, negative or NaN means unbounded.
    std::optional<double> cap;
};

// The production rule of one building or zone kind, per unit and second.
// An absent inputs map differs from an empty one: only rules with an inputs
// map are held back by the room under their outputs' caps.
struct RecipeDef {
    std::optional<CostMap> inputs;   // "in"
    std::optional<CostMap> outputs;  // "out"
};

using ResourceTable = std::map<std::string, ResourceDef, std::less<>>;
using RecipeTable = std::map<std::string, RecipeDef, std::less<>>;
// Zone key ("r", "c", "i" or "default") -> price.
using CostTable = std::map<std::string, CostMap, std::less<>>;

// The economy section of the colony configuration. Its reader lives with
// the colony scene's configuration; the amending rules in
// core/sim/energy_economy.cpp.
struct EconomyConfig {
    std::vector<ResourceDef> resources;          // in document order
    std::optional<CostMap> start;                // starting stock
    std::optional<RecipeTable> recipes;          // producer name -> rule
    std::optional<CostTable> developCost;        // zone key -> price of developing a lot
    std::optional<CostTable> levelUpCost;        // zone key -> price of one level step

    // Makes any configuration fit the single-currency energy economy (the
    // earlier resources folded into energy, the built-in recipes and lot
    // prices put in place, the energy cap lifted). `energy_resource` absent
    // means "energy". Defined in core/sim/energy_economy.cpp.
    static EconomyConfig with_default_rules(EconomyConfig config,
                                            std::optional<std::string_view> energy_resource);
};

// One producing unit: a placed building, a developed city lot or the mines.
// Its factor u = (quantity, or 1) x (efficiency, when present).
struct ProductionItem {
    std::optional<double> quantity;    // city lots carry their effective level
    std::optional<double> efficiency;  // buildings carry their staffing or mine factor
    std::string kind;                  // key into the recipes: building kind or zone key
};

// [SECTION] ColonyEconomy

// Zone kind index -> the one-letter key of the recipes and the lot prices.
inline constexpr std::string_view ZONE_KEYS[3] = {"r", "c", "i"};

struct ColonyEconomy {
    ResourceTable resources;   // resource id -> definition
    RecipeTable recipes;       // building or zone kind -> rule
    CostTable develop_costs;   // zone key -> price of developing one lot
    CostTable level_up_costs;  // zone key -> price of one level step
    // Resource id -> amount. Holds an entry for every resource play may
    // touch; no operation below creates one.
    CostMap stock;

    // The economy of an amended configuration: the resource table by id (a
    // later definition of an id replaces an earlier one), the recipes and lot
    // prices, and a stock entry for every defined resource at its start
    // amount (0 without one, held to [0, cap]); start amounts of undefined ids
    // are ignored.
    static ColonyEconomy from_config(const EconomyConfig& config);

    // -- stock ------------------------------------------------------------

    // The stock amount of `id`; 0.0 without an entry.
    double amount(std::string_view id) const;
    // The cap of `id` in the resource table; 0.0 without an entry or a cap.
    double resource_cap(std::string_view id) const;

    // Adds `delta` (either sign) to the entry of `id` and holds it to
    // [0, cap]; nothing happens without an entry. A NaN delta is ignored and
    // a sum beyond the largest finite value saturates there, so every amount
    // stays a finite number.
    void add(std::string_view id, double delta);

    // Holds the entry of `id` to [0, cap] (a cap of 0 or below means no upper
    // bound); nothing happens without an entry. A NaN amount becomes 0 and
    // an infinite one the largest finite amount (then the cap).
    static void clamp_to_cap(const ResourceTable& resources, CostMap& stock, std::string_view id);

    // True when every price entry is at most the stock amount (exact, an
    // unknown id counting as 0). An empty price is affordable; a price with a
    // non-finite entry never is.
    bool can_afford(const CostMap& price) const;

    // All or nothing: when the price is affordable, subtracts every entry
    // from its stock entry (ids without one are skipped; the cap is not
    // applied) and returns true; otherwise changes nothing.
    bool try_spend(const CostMap& price);

    // The cap of `id`; 0.0 when the resource is unknown or has no cap.
    double cap_of(std::string_view id) const;

    // The price of developing one lot of the zone key: its own entry, else
    // the "default" entry, else nothing (free).
    CostMap develop_cost(std::string_view zone_key) const;

    // The price of raising a lot of the zone key to `level`: the table
    // amount (same fallbacks) times max(level - 1, 1).
    CostMap level_up_cost(std::string_view zone_key, double level) const;

    // -- production -------------------------------------------------------

    // The fraction in [0, 1] of `outputs` x `scale` that still fits under
    // the caps. Outputs without a stock entry, a positive cap or a positive
    // amount never limit.
    static double output_room(const ResourceTable& resources, const CostMap& stock,
                              const std::optional<CostMap>& outputs, double scale);

    // The per-second flow of every stock resource that `items` would cause,
    // judged against the current stock (read, never written). Holds exactly
    // the stock's ids.
    CostMap run_recipes(const std::vector<ProductionItem>& items) const;

    // Moves resources for a step of `dt` seconds, item after item, each
    // seeing the stock the earlier ones left. Nothing for dt <= 0.
    void apply_building_production(double dt, const std::vector<ProductionItem>& items);

    // -- conversions and the step (defined in their own modules) ----------

    // Turns a loaded stock of "credits" and "material" into energy once;
    // returns the energy credited. Defined in core/sim/energy_economy.cpp.
    double convert_legacy_stock(std::optional<std::string_view> energy_resource);

    // The colony's simulation step; returns the city events of the step.
    // Defined in core/sim/colony/tick.cpp.
    static std::vector<RodaSimEvent> tick(ColonySim& sim, double dt, const ColonyTickInput& input);
};

}  // namespace mirt::core::sim
