#pragma once
// The Haven's residents (bewoners) as the station step reads them for its
// staffing: who is at work on which module, how hungry and how tired.
//
// Only what the station step needs is here so far: the duty, day plan, mess
// hall and shuttle of the crew come with the crew step.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim/honger.h"
#include "core/station/modules.h"

namespace mirt::core::haven {

// The colony's colonist as a resident carries it.
struct Colonist {
    std::uint64_t id = 0;
    std::string name;
    sim::Maag maag;  // honger 0 fed .. 1 starving
};

// A job post: a module kind, its port and the post number on it.
struct Werkplek {
    station::ModuleKind kind = station::ModuleKind::Core;
    std::uint8_t slot = 0;
    std::uint32_t n = 0;
};

// The activity name of a resident at work.
inline constexpr std::string_view WERKEN = "werken";

struct Bewoner {
    Colonist kolonist;
    std::string bezig;             // activity name
    bool aan = false;              // arrived at its spot
    std::optional<Werkplek> werk;  // job post
    double moe = 0.0;              // fatigue
};

struct HavenCrew {
    std::vector<Bewoner> leden;
};

}  // namespace mirt::core::haven
