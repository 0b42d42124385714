// Job names of the colony's colonists and the roster restored from a save.
#include "core/sim/colony/colonist.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/base/panic.h"

namespace mirt::core::sim {

ColonistJob job_from_name(std::string_view name) {
    for (std::size_t i = 1; i < COLONIST_JOB_NAMES.size(); ++i) {
        if (COLONIST_JOB_NAMES[i] == name) return static_cast<ColonistJob>(i);
    }
    return ColonistJob::Idle;
}

std::string_view job_name(ColonistJob job) {
    const auto i = static_cast<std::size_t>(job);
    if (i >= COLONIST_JOB_NAMES.size()) panic("ColonistJob value " + std::to_string(i) + " has no name");
    return COLONIST_JOB_NAMES[i];
}

Persoon person_of(const Colonist& colonist) {
    return colonist.persoon ? *colonist.persoon : colonist_person(colonist.id, colonist.name);
}

WorkforceState restore_roster(std::optional<WorkforceState> saved) {
    if (!saved) return {};
    WorkforceState roster = std::move(*saved);
    std::int64_t above = 0;  // one more than the highest id, at least 0
    for (Colonist& c : roster.colonists) {
        // An id of INT64_MAX has no id above it and raises nothing.
        if (c.id < std::numeric_limits<std::int64_t>::max()) above = std::max(above, c.id + 1);
        if (!c.persoon) c.persoon = colonist_person(c.id, c.name);
    }
    roster.nextId = std::max(roster.nextId, above);
    return roster;
}

}  // namespace mirt::core::sim
