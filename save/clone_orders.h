#pragma once
// The clones' standing move orders ("cloneOrdersV1", a kept member of the
// runtime part): clone id in decimal text -> {"dir", "face", "goal",
// "moving"} or the array [dir, face, goal(, moving)].

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "core/sim/colony/clone_march.h"
#include "save/json.h"

namespace mirt::save {

inline constexpr std::string_view CLONE_ORDERS_KEY = "cloneOrdersV1";

// A signed 64-bit integer in JSON number syntax (no plus sign, no leading
// zeros, nothing after it); nothing otherwise.
std::optional<std::int64_t> parse_clone_id(std::string_view text);

// The orders of a saved value. All or nothing: a value that is not an
// object, or any key or order that does not read, gives no orders.
std::map<std::int64_t, core::sim::CloneMarch> read_clone_orders(const json::Value& value);

}  // namespace mirt::save
