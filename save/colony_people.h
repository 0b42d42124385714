#pragma once
// Saved forms of the colony's people: the person (persoon) with its genome
// (genoom), sex and origin, the colonist with its home and workplace
// (bewoning) and stomach (maag), the colony's roster, and the configuration's
// stored workforce, whose colonists keep their job as free text.
//
// Sections:
//   [SECTION] Formats of the simulation's records
//   [SECTION] Stored workforce
//
// Every record reads from an object or from an array of its values in field
// order; unknown keys are skipped. Written as objects:
//   Persoon   "ouders", "lijn", "familie" only when present
//   Colonist  "persoon" only when present, "bewoning" only when not the
//             default, "maag" only when "honger" or "leegDagen" is not 0
//   Bewoning  "thuis", "werkplek" when present, "geenStadswerk" only when true
//   Maag      "honger" always, "leegDagen" only when not 0

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim/colony/colonist.h"
#include "core/sim/honger.h"
#include "core/sim/people/persoon.h"
#include "save/json.h"
#include "save/record_types.h"

//-----------------------------------------------------------------------------
// [SECTION] Formats of the simulation's records
//-----------------------------------------------------------------------------

// Declared beside the records, where the record mapping finds them.
namespace mirt::core::sim {

// Geslacht "man" / "vrouw", Oorsprong "kloon" / "geboren": the name, or an
// object {name: null}. ColonistJob: any string, by job_from_name.
void read_json(save::record::Source& s, Geslacht& out);
void read_json(save::record::Source& s, Oorsprong& out);
void read_json(save::record::Source& s, ColonistJob& out);
void write_json(save::record::Writer& w, const Geslacht& g);
void write_json(save::record::Writer& w, const Oorsprong& o);
void write_json(save::record::Writer& w, const ColonistJob& j);

// "struct Genoom", "struct Persoon", "struct Bewoning", "struct Maag",
// "struct Colonist" (colony form: "task" required), "struct WorkforceState".
const save::record::Record<Genoom>& record_table(const Genoom*);
const save::record::Record<Persoon>& record_table(const Persoon*);
const save::record::Record<Bewoning>& record_table(const Bewoning*);
const save::record::Record<Maag>& record_table(const Maag*);
const save::record::Record<Colonist>& record_table(const Colonist*);
const save::record::Record<WorkforceState>& record_table(const WorkforceState*);

}  // namespace mirt::core::sim

//-----------------------------------------------------------------------------
// [SECTION] Stored workforce
//-----------------------------------------------------------------------------

namespace mirt::save::colony {

// A colonist as the configuration stores it: the colony's record with the
// job kept as the text read (written as null when none).
struct CfgColonist {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> task;
    std::optional<core::sim::Persoon> persoon;
    core::sim::Bewoning bewoning;
    core::sim::Maag maag;

    friend bool operator==(const CfgColonist&, const CfgColonist&) = default;
};

// The configuration's "workforce".
struct Workforce {
    std::vector<CfgColonist> colonists;

    friend bool operator==(const Workforce&, const Workforce&) = default;
};

// "struct Colonist" (stored form: "task" optional), "struct Workforce".
const record::Record<CfgColonist>& record_table(const CfgColonist*);
const record::Record<Workforce>& record_table(const Workforce*);

// The field number of a colonist key: "id" 0, "name" 1, "task" 2, "persoon"
// 3, "bewoning" 4, "maag" 5; any other text 6.
std::size_t colonist_field_key(std::string_view key);

// The two holders converted through JSON: the stored colonists read back as
// the colony's roster (a colonist without a job text fails "a string";
// nextId 0), and the roster read back as the stored colonists.
json::Result<core::sim::WorkforceState> workforce_state_from(const Workforce& stored);
json::Result<Workforce> workforce_from(const core::sim::WorkforceState& state);

// The colony's roster loaded from the configuration's workforce: none gives
// an empty roster; otherwise workforce_state_from, then restore_roster (next
// id above every id, a person for each colonist saved without one).
json::Result<core::sim::WorkforceState> colony_roster_from(const std::optional<Workforce>& stored);

}  // namespace mirt::save::colony
