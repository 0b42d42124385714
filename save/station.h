#pragma once
// Saved form of the orbital stations: the station with its modules, rock
// chunks, processing jobs, damage, yard queue, crew and spacewalk records,
// and the orbital section "orbitalV1" that holds the station list.
//
// Sections:
//   [SECTION] Formats of the station model's records
//   [SECTION] Formats of the crew and spacewalk records
//   [SECTION] The orbital section
//
// Every record reads from an object or from an array of its values in field
// order; unknown keys are skipped (the orbital section keeps its own). A
// station is written with "werf" only while the yard queue holds an order,
// "crew" only while the crew is in use (HavenCrew::in_use) and "eva" only
// while a role is given or a worker is outside; a module without "slot"
// while it is 0; a crew without "houd" while none is held; a resident without
// "mess" while it is the default mess state.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/haven/crew.h"
#include "core/haven/eva.h"
#include "core/station/station.h"
#include "save/json.h"
#include "save/record_types.h"
#include "save/section.h"

//-----------------------------------------------------------------------------
// [SECTION] Formats of the station model's records
//-----------------------------------------------------------------------------

namespace mirt::core::station {

// A module kind by its name ("core", "dock-ring", ...), or {name: null}.
void read_json(save::record::Source& s, ModuleKind& out);
void write_json(save::record::Writer& w, const ModuleKind& k);

// "struct Station", "struct Module", "struct Brok", "struct Batch" (a
// processing job), "struct Yield", "struct StationSchade", "struct Wachtrij".
const save::record::Record<Station>& record_table(const Station*);
const save::record::Record<Module>& record_table(const Module*);
const save::record::Record<Brok>& record_table(const Brok*);
const save::record::Record<Verwerking>& record_table(const Verwerking*);
const save::record::Record<Yield>& record_table(const Yield*);
const save::record::Record<StationSchade>& record_table(const StationSchade*);
const save::record::Record<Wachtrij>& record_table(const Wachtrij*);

}  // namespace mirt::core::station

//-----------------------------------------------------------------------------
// [SECTION] Formats of the crew and spacewalk records
//-----------------------------------------------------------------------------

namespace mirt::core::haven {

// Enumerations by name, or {name: null}; written as the name.
void read_json(save::record::Source& s, BewonerBezig& out);
void read_json(save::record::Source& s, MessActiviteit& out);
void read_json(save::record::Source& s, ShuttleFase& out);
void read_json(save::record::Source& s, EvaTaak& out);
void write_json(save::record::Writer& w, const BewonerBezig& e);
void write_json(save::record::Writer& w, const MessActiviteit& e);
void write_json(save::record::Writer& w, const ShuttleFase& e);
void write_json(save::record::Writer& w, const EvaTaak& e);
void read_json(save::record::Source& s, EvaFase& out);
void write_json(save::record::Writer& w, const EvaFase& e);

// A target: an object with "soort" ("brok", "module", "romp", "dock") beside
// its fields, or an array of the name and then the fields. A module kind may
// be given by its value 0 to 9 as well.
void read_json(save::record::Source& s, Doel& out);
void write_json(save::record::Writer& w, const Doel& d);

// A mining order: [field number, rock id], exactly two items.
void read_json(save::record::Source& s, MijnBevel& out);
void write_json(save::record::Writer& w, const MijnBevel& m);

// "struct Last", "struct Eva" (its run-time state not saved),
// "struct Voorraad", "struct Shuttle", "struct Mess", "struct Baan",
// "struct Bewoner", "struct HavenCrew", "struct HavenEva".
const save::record::Record<Last>& record_table(const Last*);
const save::record::Record<Eva>& record_table(const Eva*);
const save::record::Record<Voorraad>& record_table(const Voorraad*);
const save::record::Record<Shuttle>& record_table(const Shuttle*);
const save::record::Record<Mess>& record_table(const Mess*);
const save::record::Record<Baan>& record_table(const Baan*);
const save::record::Record<Bewoner>& record_table(const Bewoner*);
const save::record::Record<HavenCrew>& record_table(const HavenCrew*);
const save::record::Record<HavenEva>& record_table(const HavenEva*);

}  // namespace mirt::core::haven

//-----------------------------------------------------------------------------
// [SECTION] The orbital section
//-----------------------------------------------------------------------------

namespace mirt::save::space {

// "orbitalV1": the stations, the next station id and the layout version
// (both 0 when missing), and every other member kept.
struct OrbitalSection {
    std::vector<core::station::Station> stations;
    std::uint32_t volgendId = 0;
    std::uint32_t versie = 0;
    json::Object extras;
};

// "struct Orbitaal": an object only.
const record::Record<OrbitalSection>& record_table(const OrbitalSection*);

// The compact written text of a section.
std::string section_text(const Section<OrbitalSection>& section);
// Reading never fails for a section: a value that does not read is kept.
void read_json(record::Source& s, Section<OrbitalSection>& out);
void write_json(record::Writer& w, const Section<OrbitalSection>& section);

// The orbital state of a stored section: no stations and "volgendId" 0 when
// it did not read. Axes are made orthonormal and the spacewalk state is
// repaired (HavenEva::after_load); a layout older than version 2
// has its modules placed again in list order (the first core on port 0,
// further cores dropped, others on the first free port of their kind or
// dropped); the version is then 2.
core::station::Orbitaal orbital_state(const Section<OrbitalSection>& section);

}  // namespace mirt::save::space
