#pragma once
// Roda (city) buildings as saved: each building's lot id, its use and its
// decay record, as kept in the city simulation's saved state.

#include <string>

#include "save/enum_text.h"
#include "save/record_types.h"

namespace mirt::save::roda {

// A building's decay. Levels are in decay units, 0 (sound) to 1 (ruined).
// Read from an object or an array; "v" and "leeftijd" are required. Written
// with "v", "leeftijd" and "vervallen" always, "evenwicht" only when set and
// each damage only when not 0.0.
struct Verval {
    double v = 0.0;            // decay level
    double leeftijd = 0.0;     // age in seconds of simulated time
    bool vervallen = false;    // derelict: set at v >= 0.55, cleared below 0.45
    bool evenwicht = false;    // the next decay step starts at the lot's target level
    double brandschade = 0.0;  // fire damage not yet repaired
    double stormschade = 0.0;  // storm damage not yet repaired

    friend bool operator==(const Verval&, const Verval&) = default;
};

// One building on a city lot.
struct PandSave {
    std::string id;  // the lot's id in the city simulation
    PandFunctie functie;
    Verval verval;  // absent on reading: the zero record

    friend bool operator==(const PandSave&, const PandSave&) = default;
};

// "struct Verval", "struct PandSave".
const record::Record<Verval>& record_table(const Verval*);
const record::Record<PandSave>& record_table(const PandSave*);

}  // namespace mirt::save::roda
