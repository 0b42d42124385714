#pragma once
// The Haven's crew (bemanning): its residents (bewoners) with their activity,
// sleeping pod, job (baan) and mess state, the crew shuttle with its freight,
// the walk orders, and the crew clocks and food store.
//
// Only the saved part of the crew is here; the crew step's run-time state
// comes with the crew step.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/haven/crew_types.h"
#include "core/sim/colony/colonist.h"
#include "core/station/modules.h"

namespace mirt::core::haven {

// The activity of a resident at work.
inline constexpr BewonerBezig WERKEN = BewonerBezig::Werken;

// Amounts of the three station resources (stock and shuttle freight).
struct Voorraad {
    double energie = 0.0;
    double materiaal = 0.0;
    double water = 0.0;

    friend bool operator==(const Voorraad&, const Voorraad&) = default;
};

// The crew shuttle; the default is parked at the colony with nothing aboard.
struct Shuttle {
    ShuttleFase fase = ShuttleFase::Planeet;
    double t = 0.0;  // seconds in the current phase
    std::vector<sim::Colonist> aanBoord;
    Voorraad vracht;
    double eten = 0.0;
    std::optional<std::uint32_t> pad;  // landing-pad port in use

    friend bool operator==(const Shuttle&, const Shuttle&) = default;
};

// A resident's mess state.
struct Mess {
    MessActiviteit doe = MessActiviteit::Geen;
    std::optional<std::uint8_t> plek;  // seat or place
    std::optional<std::int64_t> met;   // colonist id of the partner
    double sinds = 0.0;                // day clock at which `doe` began
    std::uint8_t rang = 0;             // place in the serving line
    double maal = 0.0;                 // day clock of the current meal

    friend bool operator==(const Mess&, const Mess&) = default;
};

// A job: a work post at a module kind on a port, worker number n.
struct Baan {
    station::ModuleKind kind = station::ModuleKind::Core;
    std::uint8_t slot = 0;
    std::uint8_t n = 0;

    friend bool operator==(const Baan&, const Baan&) = default;
};
using Werkplek = Baan;

using Point = std::array<double, 3>;

// One resident of a Haven; its colonist's id is its id everywhere.
struct Bewoner {
    sim::Colonist kolonist;
    Point pos{};   // station frame
    Point kijk{};  // facing
    BewonerBezig bezig = BewonerBezig::Uitstappen;
    bool aan = false;  // arrived at the spot of its activity
    double t = 0.0;    // timer of the activity
    std::optional<std::uint8_t> bed;  // sleeping pod 0..11
    std::optional<Baan> werk;
    double moe = 0.0;                        // tiredness
    std::optional<std::uint8_t> buitenTaak;  // spacewalk role to go out with
    bool buiten = false;                     // outside on a spacewalk
    Mess mess;
    std::uint8_t dienst = 0;  // 0 day shift, anything else night shift

    bool night_shift() const { return dienst != 0; }

    friend bool operator==(const Bewoner&, const Bewoner&) = default;
};

// A station's crew.
struct HavenCrew {
    std::vector<Bewoner> leden;
    std::map<std::uint64_t, Point> bevelen;  // walk orders: colonist id -> deck point
    Shuttle shuttle;
    std::optional<std::uint32_t> doel;  // crew size chosen; none: automatic
    bool nuSturen = false;              // shuttle asked for now
    double klok = 0.0;                  // seconds since the shuttle was last sent
    double dag = 0.0;                   // day clock: 720 s a day, starting 08:00
    double eten = 0.0;                  // food store
    std::optional<double> houd;         // holding angle of a waiting shuttle, degrees

    // Whether the crew is worth saving: residents, a shuttle that moved or
    // holds anything, a chosen size or food.
    bool in_use() const { return !leden.empty() || shuttle != Shuttle{} || doel.has_value() || eten != 0.0; }

    friend bool operator==(const HavenCrew&, const HavenCrew&) = default;
};

}  // namespace mirt::core::haven
