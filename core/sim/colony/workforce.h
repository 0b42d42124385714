#pragma once
// The colony's workforce: the job table (title, icon, hint and the facility
// each job needs), the offer and head-count queries over it, and the roster
// operations that add colonists, name them and move them between jobs.
//
// Sections: [SECTION] Job table, [SECTION] Roster

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim/colony/colonist.h"

namespace mirt::core::sim {

// [SECTION] Job table

// One job of the table.
struct ColonistJobInfo {
    std::string title;
    std::string icon;  // menu icon name
    std::string hint;
    std::optional<std::string> facility;  // needed before the job is offered; none: always
    ColonistJob kind = ColonistJob::Idle;

    friend bool operator==(const ColonistJobInfo&, const ColonistJobInfo&) = default;
};

// Facility ids the colony has now; compared byte for byte.
using FacilitySet = std::set<std::string, std::less<>>;

// The fourteen jobs in menu order (Farming first, city work last). Built once
// by `job_table`; read without locks afterwards.
std::vector<ColonistJobInfo> build_job_table();
const std::vector<ColonistJobInfo>& job_table();

// A copy of the entry of `kind`; the Wandering entry for a kind not in the table.
ColonistJobInfo clone_job_info(std::uint8_t kind);

// Copies of the entries whose facility is absent or in `facilities`, in table order.
std::vector<ColonistJobInfo> offered_jobs(const FacilitySet& facilities);

// The kinds of offered_jobs, ascending.
std::set<ColonistJob> offered_job_kinds(const FacilitySet& facilities);

// Colonists per job kind: every kind 0 to 13 (0 when nobody holds it), plus
// any other value found in a colonist's task.
std::map<std::uint8_t, std::uint64_t> job_headcounts(const WorkforceState& colony);

// [SECTION] Roster

// The seed of the generated name of colonist `id`.
std::uint64_t colonist_name_seed(std::int64_t id);

// A name that no colonist of `colony` has, drawn for `person`'s sex from `seed`.
std::string unique_colonist_name(const WorkforceState& colony, const Persoon& person,
                                 std::uint64_t seed);

// Appends a colonist with the next id (consumed first), Wandering, with the
// given person and name; without a name a unique one is generated from the id
// (for the person's sex; a man without a person). Returns a copy.
Colonist add_colonist(WorkforceState& colony, std::optional<Persoon> person,
                      std::optional<std::string> name);

// add_colonist with the person generated for the id it is about to receive.
Colonist add_random_colonist(WorkforceState& colony, std::optional<std::string> name);

// The person of the colonist that will receive id nextId + ahead, born on
// `birth_day`; the roster is not changed.
Persoon person_for_next(const WorkforceState& colony, std::uint64_t ahead, std::int64_t birth_day);

// Moves up to |delta| colonists into (delta > 0) or out of (delta < 0) job
// `kind` and returns how many moved (a fractional delta rounds up). Staffing
// takes Wandering colonists first, then city workers from the end of the
// roster (not for city work itself), and only when `offered` is absent or
// holds the kind. Kind 0 or delta 0 changes nothing.
double staff_job(WorkforceState& colony, ColonistJob kind, double delta,
                 const std::optional<std::set<ColonistJob>>& offered);

}  // namespace mirt::core::sim
