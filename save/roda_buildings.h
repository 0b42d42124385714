#pragma once
// Roda (city) buildings as saved: each building's lot id, its use and its
// decay record, as kept in the city simulation's saved state.

#include <string>

#include "core/sim/roda_sim_types.h"
#include "save/enum_text.h"
#include "save/record_types.h"

namespace mirt::save::roda {

// A building's decay, the simulation's record. Read from an object or an
// array; "v" and "leeftijd" are required. Written with "v", "leeftijd" and
// "vervallen" always, "evenwicht" only when set and each damage only when
// not 0.0.
using Verval = core::sim::Verval;

// One building on a city lot.
struct PandSave {
    std::string id;  // the lot's id in the city simulation
    PandFunctie functie;
    Verval verval;  // absent on reading: the zero record

    friend bool operator==(const PandSave&, const PandSave&) = default;
};

// "struct PandSave".
const record::Record<PandSave>& record_table(const PandSave*);

}  // namespace mirt::save::roda

namespace mirt::core::sim {

// "struct Verval".
const save::record::Record<Verval>& record_table(const Verval*);

}  // namespace mirt::core::sim
