#pragma once
// Records of the space save: a station's processing batches and their
// yields, the crew shuttle with its freight, a resident's mess-hall state,
// where a craft is parked (Waar), and the tags of the records tagged by an
// inner "soort" key (spacewalk targets and movement steps).
//
// Sections:
//   [SECTION] Station processing
//   [SECTION] Shuttle and mess
//   [SECTION] Shared value pieces

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "save/enum_text.h"
#include "save/json.h"
#include "save/record_types.h"

namespace mirt::save::space {

//-----------------------------------------------------------------------------
// [SECTION] Station processing
//-----------------------------------------------------------------------------

// Amounts of the three station resources; every key required.
struct Yield {
    double energie = 0.0;
    double materiaal = 0.0;
    double water = 0.0;

    friend bool operator==(const Yield&, const Yield&) = default;
};

// A rock being worked by a processing module (the station's "verwerking"
// list, oldest first); every key required.
struct Batch {
    ModuleKind module = ModuleKind::Kind::Smelter;
    Yield rest;          // output not yet handed over
    double tRest = 0.0;  // seconds of processing left

    friend bool operator==(const Batch&, const Batch&) = default;
};

//-----------------------------------------------------------------------------
// [SECTION] Shuttle and mess
//-----------------------------------------------------------------------------

// Freight aboard a shuttle; every key defaults to 0.
struct Voorraad {
    double energie = 0.0;
    double materiaal = 0.0;
    double water = 0.0;

    friend bool operator==(const Voorraad&, const Voorraad&) = default;
};

// A crew's shuttle. Every key defaults: {} is a shuttle waiting at the
// colony with nothing aboard. "eten" is left out when exactly 0; "pad" is
// written as null when there is none.
struct Shuttle {
    ShuttleFase fase;
    double t = 0.0;  // seconds in the current phase
    // The colonists aboard, each a colonist record (an object or an array)
    // kept as its JSON value until the colonist record is modelled here.
    std::vector<json::Value> aanBoord;
    Voorraad vracht;
    double eten = 0.0;
    std::optional<std::uint32_t> pad;  // landing pad in use

    friend bool operator==(const Shuttle&, const Shuttle&) = default;
};

// A resident's mess-hall state. Every key defaults; written with all six
// keys ("plek" and "met" as null when absent). The resident record leaves
// it out when it equals Mess{} (a NaN time counts as different).
struct Mess {
    MessActiviteit doe;
    std::optional<std::uint8_t> plek;  // seat 0..15
    std::optional<std::int64_t> met;   // colonist id of the companion
    double sinds = 0.0;                // crew clock at which "doe" began
    std::uint8_t rang = 0;             // place in the serving line
    double maal = 0.0;                 // crew clock of the current meal

    friend bool operator==(const Mess&, const Mess&) = default;
};

//-----------------------------------------------------------------------------
// [SECTION] Shared value pieces
//-----------------------------------------------------------------------------

// Where a craft is parked: at home, on the Moon, or on another body of the
// star system (`n`: its place in the system's list). Read from "thuis",
// {"thuis":null}, {"maan":n} or {"planeet":n}; written the same way.
// Holders leave the key out at home.
struct Waar {
    enum Kind : std::uint8_t { Thuis, Maan, Planeet };
    Kind kind = Thuis;
    std::size_t n = 0;  // 0 at home

    friend bool operator==(const Waar&, const Waar&) = default;
};

// The variant tags of the records tagged by their "soort" key. The tag must
// be a JSON string naming one of them (case-sensitive).
enum class DoelTag : std::uint8_t { Brok, Module, Romp, Dock };
enum class StepTag : std::uint8_t { Draai, Schuif };

// "struct Yield", "struct Batch", "struct Voorraad", "struct Shuttle",
// "struct Mess".
const record::Record<Yield>& record_table(const Yield*);
const record::Record<Batch>& record_table(const Batch*);
const record::Record<Voorraad>& record_table(const Voorraad*);
const record::Record<Shuttle>& record_table(const Shuttle*);
const record::Record<Mess>& record_table(const Mess*);

void read_json(record::Source& s, Waar& out);
void write_json(record::Writer& w, const Waar& waar);
void read_json(record::Source& s, DoelTag& out);
void read_json(record::Source& s, StepTag& out);

// A module target's "kind": a module kind's name, {name: null}, or its
// position 0 to 9 as an integer.
void read_tagged_module_kind(record::Source& s, ModuleKind& out);

}  // namespace mirt::save::space
