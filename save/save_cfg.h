#pragma once
// The configuration part of the save document ("cfg"): what the player has
// placed and owns, with every member it does not know kept as JSON.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/sim/clear_zones.h"
#include "save/arcline.h"
#include "save/colony_people.h"
#include "save/farm_save.h"
#include "save/json.h"
#include "save/placed.h"
#include "save/record_types.h"
#include "save/moon_base.h"
#include "save/station.h"
#include "save/tamed.h"

namespace mirt::save {

// The "cfg" object. Every member may be absent on reading: lists are then
// empty and optional members hold nothing.
//
// The records of these lists and optional members are kept as their JSON
// values until their own formats are modelled; each comment names the record.
struct SaveCfg {
    std::vector<PlacedService> placedServices;  // ids made unique by Save::read
    std::vector<PlanetRodaZoneCell> zones;
    std::vector<PlanetRodaRoad> roads;
    std::optional<colony::Workforce> workforce;  // null when absent
    std::vector<PlacedBlueprint> placedBlueprints;
    std::vector<json::Value> playerObjects;     // any JSON values
    std::vector<TamedSave> tamed;
    std::optional<std::int64_t> tamedUidSeq;    // counter of owned-animal numbers
    std::optional<StarterCompanion> starterCompanion;
    std::optional<bool> starterCompanionGranted;
    std::vector<Pasture> pastures;
    std::vector<BreedProgramSave> breedPrograms;
    std::optional<arcline::Arcline> arcline;
    std::optional<farm::FarmSection> farm;   // the colony's farm
    std::optional<space::Section<space::OrbitalSection>> orbitalV1;  // the stations
    std::optional<space::Section<MaanBasisSection>> moonBaseV1;      // the moon base
    json::Object extras;                     // every other member

    friend bool operator==(const SaveCfg&, const SaveCfg&) = default;
};

// The clear zones of a world: 8 m discs round the placed services and the
// extra points and the non-pasture zone cells of a grid of about
// `cell_size` metres on a planet of radius R. The stored colonists carry no
// position, so they add no discs.
core::sim::ClearZones clear_zones_from_save_cfg(const SaveCfg& cfg, std::span<const glm::dvec3> extra,
                                                double cell_size, double radius);

// "struct SaveCfg": an object only (straight from text a known member given
// twice fails). Written with the members in declaration order ("workforce" as
// null when absent, the other optional members only when present), then the
// kept members. The farm and the versioned sections are each kept as stored when it does not read.
const record::Record<SaveCfg>& record_table(const SaveCfg*);

}  // namespace mirt::save
