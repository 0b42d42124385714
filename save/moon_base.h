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
#include "core/sim/colony/colonist.h"
#include "save/enum_text.h"
#include "save/json.h"
#include "save/record_types.h"
#include "save/station.h"

namespace mirt::save {

// One building of the moon base. Every key but "printS" is required; all
// seven are written.
struct Gebouw {
    std::uint32_t id = 0;  // handed out from the base's "volgendeId"
    MaanGebouwSoort soort;
    std::array<double, 3> dir{};  // from the moon's centre
    double draai = 0.0;           // turn about the local up axis
    double voet = 0.0;            // footprint radius, metres
    double print = 0.0;           // progress 0 (begun) .. 1 (finished)
    double printS = 0.0;          // print duration; not above 0: the kind's default

    friend bool operator==(const Gebouw&, const Gebouw&) = default;
};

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

// "struct Gebouw", "struct Crewlid", "struct Crew", "struct Maanbasis".
const record::Record<Gebouw>& record_table(const Gebouw*);
const record::Record<Crewlid>& record_table(const Crewlid*);
const record::Record<MaanCrew>& record_table(const MaanCrew*);
const record::Record<MaanBasisSection>& record_table(const MaanBasisSection*);

namespace space {

std::string section_text(const Section<MaanBasisSection>& section);
void read_json(record::Source& s, Section<MaanBasisSection>& out);
void write_json(record::Writer& w, const Section<MaanBasisSection>& section);

}  // namespace space

}  // namespace mirt::save
