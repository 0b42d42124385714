#pragma once
// The moon base as saved ("moonBaseV1"): its buildings with kind, place,
// footprint and print progress, the next building id, the stock, and the
// crew with its members and shuttle.
//
// Every record reads from an object or from an array of its values in field
// order; unknown keys are skipped, but for the section's own, which are kept.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/haven/crew.h"
#include "core/maan/basis.h"
#include "core/sim/colony/colonist.h"
#include "save/enum_text.h"
#include "save/json.h"
#include "save/record_types.h"
#include "save/station.h"

namespace mirt::core::maan {

// The kind by its name ("habitat", ...) or {name: null}.
void read_json(save::record::Source& s, MaanGebouwSoort& out);
void write_json(save::record::Writer& w, const MaanGebouwSoort& k);

// "struct Gebouw".
const save::record::Record<Gebouw>& record_table(const Gebouw*);

}  // namespace mirt::core::maan

namespace mirt::save {

// One building of the moon base, the base model's own record. Every key but
// "printS" is required; all seven are written, the kind by its name.
using Gebouw = core::maan::Gebouw;

// A member of the moon base's crew. "kolonist", "dir" and "fwd" are
// required; all seven keys are written, "huis" and "werk" as null when none.
struct Crewlid {
    core::sim::Colonist kolonist;
    std::array<double, 3> dir{};  // from the moon's centre
    std::array<double, 3> fwd{};  // facing
    CrewStaat staat;
    double t = 0.0;                     // timer of the state
    std::optional<std::uint32_t> huis;  // building lived in
    std::optional<std::uint32_t> werk;  // building worked at

    friend bool operator==(const Crewlid&, const Crewlid&) = default;
};

// The moon base's crew; every key defaults, "doel" is written as null.
struct MaanCrew {
    std::vector<Crewlid> leden;
    core::haven::Shuttle shuttle;
    std::optional<std::uint32_t> doel;  // chosen crew size; none: automatic
    bool nuSturen = false;              // shuttle asked for now
    double klok = 0.0;                  // seconds since the shuttle was last sent

    friend bool operator==(const MaanCrew&, const MaanCrew&) = default;
};

// "moonBaseV1"; every key defaults, other members are kept.
struct MaanBasisSection {
    std::vector<Gebouw> gebouwen;
    std::uint32_t volgendeId = 0;
    core::haven::Voorraad voorraad;
    MaanCrew crew;
    json::Object extras;

    friend bool operator==(const MaanBasisSection&, const MaanBasisSection&) = default;
};

// "struct Crewlid", "struct Crew", "struct Maanbasis".
const record::Record<Crewlid>& record_table(const Crewlid*);
const record::Record<MaanCrew>& record_table(const MaanCrew*);
const record::Record<MaanBasisSection>& record_table(const MaanBasisSection*);

namespace space {

std::string section_text(const Section<MaanBasisSection>& section);
void read_json(record::Source& s, Section<MaanBasisSection>& out);
void write_json(record::Writer& w, const Section<MaanBasisSection>& section);

}  // namespace space

}  // namespace mirt::save
