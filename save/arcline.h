#pragma once
// The arcline network as the configuration part keeps it: lines with their
// track anchors, stations and trains.

#include "core/arcline/lijn.h"
#include "save/enum_text.h"
#include "save/record_types.h"

namespace mirt::save::arcline {

// The records are the simulation's own.
using core::arcline::Anker;
using core::arcline::Arcline;
using core::arcline::Bereik;
using core::arcline::Dir;
using core::arcline::Lijn;
using core::arcline::Station;
using core::arcline::Trein;

}  // namespace mirt::save::arcline

namespace mirt::core::arcline {

// A station kind by its name ("spire", "bridge", "ground"), or {name: null}.
void read_json(save::record::Source& s, StationSoort& out);
void write_json(save::record::Writer& w, const StationSoort& k);

// "struct Anker", "struct Station", "struct Trein", "struct Lijn", "struct
// Arcline". Indexes read as "usize", "richting" as "i8". "id", "naam" and
// "ankers" of a line are required; "doorvoeren" is written only when not
// empty.
const save::record::Record<Anker>& record_table(const Anker*);
const save::record::Record<Station>& record_table(const Station*);
const save::record::Record<Trein>& record_table(const Trein*);
const save::record::Record<Lijn>& record_table(const Lijn*);
const save::record::Record<Arcline>& record_table(const Arcline*);

}  // namespace mirt::core::arcline
