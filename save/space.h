#pragma once
// Records of the space save: a station's processing batches and their
// yields, the crew shuttle with its freight, a resident's mess-hall state,
// the belt's saved rocks,
// where a craft is parked (Waar), and the tags of the records tagged by an
// inner "soort" key (spacewalk targets and movement steps).
//
// Sections:
//   [SECTION] Station processing, shuttle and mess
//   [SECTION] Belt rocks
//   [SECTION] Shared value pieces

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "save/enum_text.h"
#include "save/json.h"
#include "save/record_types.h"
#include "save/station.h"

namespace mirt::save::space {

//-----------------------------------------------------------------------------
// [SECTION] Station processing, shuttle and mess
//-----------------------------------------------------------------------------

// The station model's and crew's own records; their tables are in
// save/station.h. A processing job ("verwerking") is saved as "struct Batch";
// the shuttle leaves "eten" out at 0 and writes "pad" as null when none; the
// mess state is written with all six keys.
using Yield = core::station::Yield;
using Batch = core::station::Verwerking;
using Voorraad = core::haven::Voorraad;
using Shuttle = core::haven::Shuttle;
using Mess = core::haven::Mess;

//-----------------------------------------------------------------------------
// [SECTION] Belt rocks
//-----------------------------------------------------------------------------

// A belt rock saved whole (a fragment made in play). "uid", "kind", "pos"
// and "straal" are required; all seven keys are written.
struct BrokOpslag {
    std::uint32_t uid = 0;  // field id base + index, fragments from base + 500000
    BrokSoort kind;
    std::array<double, 3> pos{};  // in the frame of its field's place
    std::array<double, 3> vel{};  // m/s in that frame
    double straal = 0.0;          // radius, metres
    std::uint8_t vorm = 0;        // shape variant
    double schade = 0.0;          // damage taken

    friend bool operator==(const BrokOpslag&, const BrokOpslag&) = default;
};

// What play changed in the belt ("asteroidsV1"): generated rocks gone,
// damaged and moved, and the rocks saved whole. Every key defaults to empty.
// The pair lists hold two-item arrays [id, amount] and [id, point].
struct AsteroidsOpslag {
    std::vector<std::uint32_t> removed;
    std::vector<std::pair<std::uint32_t, double>> damage;
    std::vector<std::pair<std::uint32_t, std::array<double, 3>>> moved;
    std::vector<BrokOpslag> chunks;

    friend bool operator==(const AsteroidsOpslag&, const AsteroidsOpslag&) = default;
};

// "struct BrokOpslag", "struct AsteroidsOpslag".
const record::Record<BrokOpslag>& record_table(const BrokOpslag*);
const record::Record<AsteroidsOpslag>& record_table(const AsteroidsOpslag*);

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

void read_json(record::Source& s, Waar& out);
void write_json(record::Writer& w, const Waar& waar);
void read_json(record::Source& s, DoelTag& out);
void read_json(record::Source& s, StepTag& out);

// A module target's "kind": a module kind's name, {name: null}, or its
// position 0 to 9 as an integer.
void read_tagged_module_kind(record::Source& s, ModuleKind& out);

}  // namespace mirt::save::space
