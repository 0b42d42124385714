// Job names of the colony's colonists.
#include "core/sim/colony/colonist.h"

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

}  // namespace mirt::core::sim
