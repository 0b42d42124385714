#pragma once
// The colony's building definitions: one ServiceDef per building kind with
// its optional defence values and unlock requirement, read from the city
// configuration's building list, and the built-in definitions that fill the
// kinds the list lacks.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/sim/colony/requirement.h"
#include "save/json.h"
#include "save/record_types.h"

namespace mirt::save {
struct ServiceDef;
}  // namespace mirt::save

// Declared beside the records, where the record mapping finds them.
namespace mirt::core::sim {
const save::record::Record<BuildingReq>& record_table(const BuildingReq*);
const save::record::Record<Requirement>& record_table(const Requirement*);
}  // namespace mirt::core::sim

namespace mirt::save::colony {

// Defence values. Object or array [range, damage, cooldown, color].
struct ServiceDefense {
    double range = 0.0;
    double damage = 0.0;
    std::optional<double> cooldown;
    std::optional<std::string> color;

    friend bool operator==(const ServiceDefense&, const ServiceDefense&) = default;
};

// The unlock requirement of a kind and its buildings, as the simulation holds them.
using core::sim::BuildingReq;
using core::sim::Requirement;

// One building definition, keyed by its kind. Read from an object only;
// every key that names no field is kept in `extra_keys` (the build menu takes
// "description" from there).
struct ServiceDef {
    std::string kind;   // "school", "voedseldepot"
    std::string label;  // display name
    std::string proto;  // model id
    double radius = 0.0;  // range in metres
    std::optional<double> cost;
    std::optional<double> upkeep;
    std::optional<std::string> color;  // "#7fb6e0"
    std::optional<bool> utility;
    std::optional<bool> amenity;
    std::optional<bool> hub;
    std::optional<std::string> production;
    std::optional<ServiceDefense> defense;
    std::optional<double> agitation;
    std::optional<bool> woodDepot;
    std::optional<bool> berryDepot;
    std::optional<bool> waterDepot;
    std::optional<bool> butcher;
    std::optional<bool> bioConverter;
    std::optional<bool> reservaat;  // a reserve
    std::optional<bool> harvestDepot;
    std::optional<bool> irrigator;
    std::optional<bool> polluter;
    std::optional<bool> solar;
    std::optional<Requirement> req;
    json::Object extra_keys;

    friend bool operator==(const ServiceDef&, const ServiceDef&) = default;
};

// "struct ServiceDefense", "struct BuildingReq", "struct Requirement",
// "struct ServiceDef".
const record::Record<ServiceDefense>& record_table(const ServiceDefense*);
const record::Record<ServiceDef>& record_table(const ServiceDef*);

// The 15 built-in building definitions, in offer order.
std::vector<ServiceDef> builtin_service_defs();

// The colony's building table from the city configuration's building list:
// each entry becomes a definition (a later one of a kind replaces an earlier
// one); when any entry fails to read the whole list is dropped. Then every
// built-in definition whose kind is missing is added.
std::map<std::string, ServiceDef> colony_service_table(std::span<const save::ServiceDef> city);

}  // namespace mirt::save::colony
