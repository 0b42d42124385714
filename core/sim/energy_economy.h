#pragma once
// The single-currency energy economy: folding the earlier resources
// ("credits", "mineral", "material") into energy, the built-in recipes and
// city-lot prices, and the energy price of every colony building kind.
// `EconomyConfig::with_default_rules` and `ColonyEconomy::convert_legacy_stock`
// (declared with their records) are defined here too.

#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/sim/colony/economy.h"

namespace mirt::core::sim {

// The earlier resources, in this order.
constexpr std::array<std::string_view, 3> legacy_resource_ids() {
    return {"credits", "mineral", "material"};
}

// Copies `map` without the earlier resources; unless `drop` is set their
// energy value is added to the entry of `energy` (created when missing) when
// it sums above 0. An absent map gives an absent result.
std::optional<CostMap> fold_legacy_amounts(const std::optional<CostMap>& map,
                                           std::string_view energy, bool drop);

// An amount map from (id, amount) pairs; a later pair replaces an earlier one.
CostMap amount_map(std::initializer_list<std::pair<std::string_view, double>> pairs);

// The built-in city-lot prices in the energy resource `energy`.
CostTable default_develop_cost(std::string_view energy);
CostTable default_level_up_cost(std::string_view energy);

// Building kind -> base price in energy (24 kinds).
std::map<std::string, double, std::less<>> base_build_prices();

// The energy price of a building kind: from the base table when the kind is
// in it, else from the caller's positive fallback base; absent otherwise.
std::optional<double> colony_build_price(std::string_view kind, std::optional<double> fallback_base);

}  // namespace mirt::core::sim
