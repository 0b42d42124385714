#pragma once
// The colony's colonist: its id, name, job, person, home and workplace
// (bewoning) and stomach (maag), and the colony's roster of them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim/honger.h"
#include "core/sim/people/persoon.h"

namespace mirt::core::sim {

// The job a colonist is on, saved by its name.
enum class ColonistJob : std::uint8_t {
    Idle,        // no job: wanders the colony
    Hout,        // logging
    Voedsel,     // foraging
    Mijn,        // mining
    Water,       // water hauling
    Landbouw,    // farming
    Wacht,       // on guard
    Stad,        // city worker
    Veehouder,   // rancher
    Mechanic,
    Drager,      // carrying
    Bosbouwer,   // forester
    Prospector,
    Wichelaar,   // water seeker
};

inline constexpr std::array<std::string_view, 14> COLONIST_JOB_NAMES{
    "idle",      "hout",     "voedsel",   "mijn",      "water",
    "landbouw",  "wacht",    "stad",      "veehouder", "mechanic",
    "drager",    "bosbouwer", "prospector", "wichelaar",
};

// The job named `name` exactly; any other text, "idle" and "" included, is Idle.
ColonistJob job_from_name(std::string_view name);
std::string_view job_name(ColonistJob job);

// Home and workplace. The default: neither, and city work allowed.
struct Bewoning {
    std::optional<std::string> thuis;     // names the home
    std::optional<std::string> werkplek;  // names the workplace
    bool geenStadswerk = false;           // takes no city work

    friend bool operator==(const Bewoning&, const Bewoning&) = default;
};

// One colonist as the colony holds it.
struct Colonist {
    std::int64_t id = 0;
    std::string name;
    ColonistJob task = ColonistJob::Idle;
    std::optional<Persoon> persoon;  // none: the colony generates one on load
    Bewoning bewoning;
    Maag maag;

    friend bool operator==(const Colonist&, const Colonist&) = default;
};

// The colony's roster.
struct WorkforceState {
    std::vector<Colonist> colonists;
    std::int64_t nextId = 0;

    friend bool operator==(const WorkforceState&, const WorkforceState&) = default;
};

// The colonist's person: its own, or the one its id and name generate.
Persoon person_of(const Colonist& colonist);

// The roster rebuilt from a save: none gives an empty roster with nextId 0;
// otherwise the colonists in their order, nextId raised to one more than the
// highest id (and to at least 0), and every colonist without a person given
// person_of's.
WorkforceState restore_roster(std::optional<WorkforceState> saved);

}  // namespace mirt::core::sim
