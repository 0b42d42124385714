#pragma once
// The saved walls ("murenV1", a kept member of the configuration part): one
// {"a", "b", "poort"} object per wall piece, "a" and "b" the "face:i:j" keys
// of its two grid vertices, in the wall map's order.

#include <string_view>

#include "core/sim/muren.h"
#include "save/json.h"

namespace mirt::save {

struct SaveCfg;

inline constexpr std::string_view MUREN_KEY = "murenV1";

// The saved form of the walls; the change counter is not saved.
json::Value muren_to_json(const core::sim::Muren& walls);

// The wall map of a saved value: empty unless an array; elements that are
// not objects with two readable, different keys in "a" and "b" are skipped;
// the gate flag is "poort" when that is a boolean, else false; a later piece
// between the same vertices replaces the earlier flag.
core::sim::WallMap read_wall_links(const json::Value& value);

// The colony's walls as saved in the configuration part (none saved: no
// walls), with the change counter at 0.
core::sim::Muren colony_walls(const SaveCfg& cfg);

// Stores the walls' saved form as the configuration's "murenV1".
void store_walls(SaveCfg& cfg, const core::sim::Muren& walls);

}  // namespace mirt::save
