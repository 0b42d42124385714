#pragma once
// The colony configuration read from the city file's extra keys: the record
// tables of ColonyConfig and its sections, the assembly and reading of the
// configuration, and the completion of the colony's resource list.

#include <optional>
#include <string>
#include <utility>

#include "core/sim/colony/config.h"
#include "save/record_types.h"

namespace mirt::save {
struct RodaConfig;
}  // namespace mirt::save

// Declared beside the records, where the record mapping finds them. Read
// only; each reads from an object or an array of its values in field order.
namespace mirt::core::sim {
const save::record::Record<ResourceDef>& record_table(const ResourceDef*);
const save::record::Record<RecipeDef>& record_table(const RecipeDef*);
const save::record::Record<EconomyConfig>& record_table(const EconomyConfig*);
const save::record::Record<RodaSimConfig>& record_table(const RodaSimConfig*);
const save::record::Record<AirConfig>& record_table(const AirConfig*);
const save::record::Record<MoraleConfig>& record_table(const MoraleConfig*);
const save::record::Record<AgiConfig>& record_table(const AgiConfig*);
const save::record::Record<ColonyConfig>& record_table(const ColonyConfig*);
}  // namespace mirt::core::sim

namespace mirt::app::colony_scene {

// The configuration with the energy resource id it names.
struct ColonyConfigRead {
    core::sim::ColonyConfig config;
    std::string energy_id;  // "energyResource" when it is a string, else "energy"
};

// Reads the colony configuration from the city file's extra keys: nothing
// (and no log line) without "economy"; nothing and the error line
// "kolonie-config: " + the reader's text when any value does not fit. The
// city file's "sim" is read as the city-simulation section.
std::optional<ColonyConfigRead> colony_config_from_roda_file(const save::RodaConfig& roda);

// Completes the resource list: "water" (label "Water", cap "waterCap" when
// that is a number, else 240), "alloy" and "mineral" appended when missing,
// in that order; a listed "mineral" is relabelled "Minerals"; absent recipes
// become an empty map.
void complete_resources(core::sim::EconomyConfig& economy, const save::RodaConfig& roda);

}  // namespace mirt::app::colony_scene
