#pragma once
// What the save keeps of the colony's city simulation: population, money,
// the development level of each lot and the saved buildings of the lots.

#include <string>
#include <utility>
#include <vector>

#include "save/json.h"
#include "save/roda_buildings.h"

namespace mirt::save::record {
class Source;
}  // namespace mirt::save::record

namespace mirt::save::roda {

// A lot's id and its development level.
using LotLevel = std::pair<std::string, double>;

// The runtime part's "sim" record. "population", "money" and "lots" are
// required; "panden" may be absent (no buildings).
struct RodaSimSaveState {
    double population = 0.0;
    double money = 0.0;
    std::vector<LotLevel> lots;     // in the simulation's lot order
    std::vector<PandSave> panden;

    // An object or an array ("struct RodaSimSaveState").
    static json::Result<RodaSimSaveState> deserialize(const json::Value& v);

    friend bool operator==(const RodaSimSaveState&, const RodaSimSaveState&) = default;
};

// record::read of the record, on either path.
void read_json(record::Source& s, RodaSimSaveState& out);

// Compact JSON in declaration order; "panden" is left out when empty.
void write_json(std::string& out, const RodaSimSaveState& st);

}  // namespace mirt::save::roda
