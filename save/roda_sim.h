#pragma once
// Roda (city) simulation as saved: population, money, the development level
// of each lot and the saved buildings of the lots.

#include <string>
#include <utility>
#include <vector>

#include "save/record_types.h"
#include "save/roda_buildings.h"

namespace mirt::core::sim {
struct RodaSavedState;
}  // namespace mirt::core::sim

namespace mirt::save::roda {

// A lot's id and its development level.
using LotLevel = std::pair<std::string, double>;

// The runtime part's "sim" record, an object or an array. "population",
// "money" and "lots" are required; "panden" may be absent (no buildings) and
// is written only when not empty.
struct RodaSimSaveState {
    double population = 0.0;
    double money = 0.0;
    std::vector<LotLevel> lots;     // in the simulation's lot order
    std::vector<PandSave> panden;

    friend bool operator==(const RodaSimSaveState&, const RodaSimSaveState&) = default;
};

// "struct RodaSimSaveState".
const record::Record<RodaSimSaveState>& record_table(const RodaSimSaveState*);

// The saved state as the city simulation takes it, and back.
core::sim::RodaSavedState to_sim(const RodaSimSaveState& saved);
RodaSimSaveState from_sim(const core::sim::RodaSavedState& state);

}  // namespace mirt::save::roda
