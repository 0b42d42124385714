#pragma once
// The runtime part of the save document ("runtime"): stock, clock, city
// simulation, alchemy, gear and progress, with every member it does not know
// kept as JSON.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "save/blueprint.h"
#include "save/gear.h"
#include "save/herbs.h"
#include "save/json.h"
#include "save/record_types.h"
#include "save/roda_sim.h"
#include "save/settlement.h"

namespace mirt::save {

// Resource id -> amount; keys in ascending byte order.
using NumberMap = std::map<std::string, double>;

// The "runtime" object. Every member may be absent on reading: optional ones
// then hold nothing, lists are empty.
struct RuntimeState {
    std::optional<herbs::AlchemyState> alchemy;
    std::optional<NumberMap> stock;
    std::optional<double> research;
    std::vector<std::string> techs;  // ids of the techs researched
    std::optional<std::map<std::string, NumberMap>> upgrades;
    std::optional<double> clock;       // world clock, seconds of game time
    std::optional<std::int64_t> day;
    std::optional<std::array<double, 3>> playerDir;  // from the planet centre
    std::optional<roda::RodaSimSaveState> sim;  // the city simulation
    std::optional<BeschavingSave> beschaving;
    std::vector<Blueprint> blueprints;     // the player's designs
    std::vector<std::string> felledTrees;  // ids of trees felled by the player
    std::optional<::mirt::save::gear::Gear> gear;
    std::optional<VrachtSave> vracht;
    json::Object extras;  // every other member

    friend bool operator==(const RuntimeState&, const RuntimeState&) = default;
};

// "struct RuntimeState": an object only (straight from text a known key given
// twice fails). Written with the known members in declaration order
// ("alchemy", "beschaving", "gear" and "vracht" only when present, the other
// optional members as null), then the kept members.
const record::Record<RuntimeState>& record_table(const RuntimeState*);

}  // namespace mirt::save
