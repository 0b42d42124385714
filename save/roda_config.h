#pragma once
// Roda (city) configuration "roda.json" of the planet city: grid and zone
// sizes, the service catalogue, the road types, prototype lists, and every
// further key kept as JSON (among them the colony's "economy" section).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "save/json.h"
#include "save/record_types.h"
#include "save/road_type.h"

namespace mirt::save {

// One service of the city catalogue. Object form only; unknown keys are kept
// in `extra` (built-in services carry "upkeep" and "color" there).
struct ServiceDef {
    std::string kind;   // building kind; placed buildings name their service by it
    std::string proto;  // model prototype
    std::string label;
    double radius = 0.0;
    double cost = 0.0;
    std::optional<bool> utility;
    std::optional<bool> amenity;
    std::optional<std::string> production;
    json::Object extra;  // every other key, by key; a repeated key keeps its later value
};

// Object form only. Every named key has a default.
struct RodaConfig {
    std::vector<ServiceDef> services;
    std::vector<PlanetRodaRoadType> road_types;  // empty: the built-in road types
    std::optional<std::string> building_kit;
    double radius = 0.0;
    double grid_cell = 9.0;  // metres per cube-grid cell edge
    double zone_radius = 13.0;
    double lot_depth = 6.0;
    std::int64_t road_reach = 2;  // grid steps from a road cell; below 1: road cells only
    double road_access_boost = 0.22;
    double centrality_boost = 0.34;
    double building_hp = 60.0;
    std::map<std::string, std::vector<std::string>> protos;
    std::map<std::string, std::vector<std::vector<std::string>>> variants;
    double day_length = 120.0;  // seconds
    json::Object extra;  // every other key, by key; a repeated key keeps its later value
};

// Read only from text: "struct ServiceDef", "struct RodaConfig".
const record::Record<ServiceDef>& record_table(const ServiceDef*);
const record::Record<RodaConfig>& record_table(const RodaConfig*);

// Reads the whole text of "roda.json": one object, white space around it.
// Errors read "roda.json: " + the reader's text with its line and column.
core::Result<RodaConfig> read_roda_config(std::string_view text);

}  // namespace mirt::save
