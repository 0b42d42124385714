#pragma once
// Saved buildings of the city's lots: each building's lot id, its use and
// its decay record, as kept in the city simulation's saved state.

#include <string>
#include <vector>

#include "save/enum_text.h"
#include "save/json.h"

namespace mirt::save::record {
class Source;
}  // namespace mirt::save::record

namespace mirt::save::roda {

// A building's decay. Levels are in decay units, 0 (sound) to 1 (ruined).
struct Verval {
    double v = 0.0;            // decay level
    double leeftijd = 0.0;     // age in seconds of simulated time
    bool vervallen = false;    // derelict: set at v >= 0.55, cleared below 0.45
    bool evenwicht = false;    // the next decay step starts at the lot's target level
    double brandschade = 0.0;  // fire damage not yet repaired
    double stormschade = 0.0;  // storm damage not yet repaired

    // An object or an array; "v" and "leeftijd" are required.
    static json::Result<Verval> deserialize(const json::Value& v);

    friend bool operator==(const Verval&, const Verval&) = default;
};

// One building on a city lot.
struct PandSave {
    std::string id;  // the lot's id in the city simulation
    PandFunctie functie;
    Verval verval;  // absent on reading: the zero record

    // An array of PandSave records, in array order.
    static json::Result<std::vector<PandSave>> deserialize_list(const json::Value& v);

    friend bool operator==(const PandSave&, const PandSave&) = default;
};

// record::read of the two records ("struct Verval", "struct PandSave").
void read_json(record::Source& s, Verval& out);
void read_json(record::Source& s, PandSave& out);

// Compact JSON in declaration order. A Verval always has "v", "leeftijd" and
// "vervallen"; "evenwicht" only when set, each damage only when not 0.0.
void write_json(std::string& out, const Verval& v);
void write_json(std::string& out, const PandSave& p);

}  // namespace mirt::save::roda
