#pragma once
// The colony's utility networks as saved: one JSON value holding each kind's
// lines as pairs of cell keys, the emergency hookups and the active flags.

#include <optional>
#include <utility>

#include "core/sim/utilities/net.h"
#include "save/json.h"

namespace mirt::save::utilities {

// The format version the writer writes.
inline constexpr std::uint64_t NUTSNET_VERSION = 2;

// {"versie": 2, "water"|"stroom"|"riool": {"pijpen": [[cell, cell], ...]},
//  "nood": {kind: [ids]}, "actief": {kind: bool}}, cells as "face:i:j".
json::Value nutsnet_save_value(const core::sim::Nutsnet& net);

// The networks of a saved value, and whether it carries a version of 2 or
// later. Never fails: what is missing or does not read is left empty.
std::pair<core::sim::Nutsnet, bool> nutsnet_from_save_value(const json::Value* value);

}  // namespace mirt::save::utilities
