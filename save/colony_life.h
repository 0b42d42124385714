#pragma once
// The colony's mine ("mineRocksV1") and base life ("levenV1") sections: the
// field tables of their records, read from an object or an array in field
// order.

#include <optional>

#include "core/sim/colony/life.h"
#include "save/json.h"
#include "save/record_types.h"

namespace mirt::core::sim {

// "struct RockBlock", "struct RockField", "struct MijnSave", "struct Hulp",
// "struct Jong", "struct Bosstapel", "struct Ader", "struct LevenSave".
const save::record::Record<RockBlock>& record_table(const RockBlock*);
const save::record::Record<RockField>& record_table(const RockField*);
const save::record::Record<MineState>& record_table(const MineState*);
const save::record::Record<Hulp>& record_table(const Hulp*);
const save::record::Record<Jong>& record_table(const Jong*);
const save::record::Record<Bosstapel>& record_table(const Bosstapel*);
const save::record::Record<Ader>& record_table(const Ader*);
const save::record::Record<BaseLife>& record_table(const BaseLife*);

// Saved by name: "Steen", "Erts"; "Drager", "Bosbouwer", "Prospector",
// "Wichelaar"; "Zoeken", "Heen", "Werken", "Terug", "Afleveren", "Rusten";
// "Erts", "Water".
void read_json(save::record::Source& s, RockSoort& out);
void read_json(save::record::Source& s, HulpRol& out);
void read_json(save::record::Source& s, HulpFase& out);
void read_json(save::record::Source& s, AderSoort& out);
void write_json(save::record::Writer& w, const RockSoort& v);
void write_json(save::record::Writer& w, const HulpRol& v);
void write_json(save::record::Writer& w, const HulpFase& v);
void write_json(save::record::Writer& w, const AderSoort& v);

}  // namespace mirt::core::sim

namespace mirt::save::colony {

// The section's state; the empty state when the value is absent or any part
// of it does not read.
core::sim::MineState mine_state_from(const json::Value* section);
core::sim::BaseLife base_life_from(const json::Value* section);

}  // namespace mirt::save::colony
