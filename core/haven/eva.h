#pragma once
// A Haven's spacewalk (eva = extravehicular activity) state: the roles given
// to residents, the player's mining orders and the workers outside, with the
// run-time state the spacewalk step keeps beside them; the airlock and hull
// routes of the workers and the repair after a save is read.
//
// Points are metres in the station frame (x right, y up, z forward).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/station/modules.h"

namespace mirt::core::haven {

// A spacewalk role.
enum class EvaTaak : std::uint8_t { Prospector, Cutter, Welder };
inline constexpr std::size_t EVA_TAAK_COUNT = 3;

// A worker's phase.
enum class EvaFase : std::uint8_t { Uitgaan, Vliegen, Laseren, Slepen, Wachten, Lassen, Terug, Knocked };

// A mining order: belt field number and rock id.
struct MijnBevel {
    std::uint8_t veld = 0;
    std::uint32_t uid = 0;

    friend bool operator==(const MijnBevel&, const MijnBevel&) = default;
};

// What a worker heads for: a belt rock (field `veld`, rock `uid`), a module
// kind to repair, a hull spot `n`, or the dock.
struct Doel {
    enum class Soort : std::uint8_t { Brok, Module, Romp, Dock };
    Soort soort = Soort::Dock;
    std::uint8_t veld = 0;  // Brok: field number; Module: the module kind; Romp: the hull spot
    std::uint32_t uid = 0;  // Brok only

    static Doel brok(std::uint8_t veld, std::uint32_t uid) { return {Soort::Brok, veld, uid}; }
    static Doel module(station::ModuleKind kind) { return {Soort::Module, static_cast<std::uint8_t>(kind), 0}; }
    static Doel romp(std::uint8_t n) { return {Soort::Romp, n, 0}; }
    static Doel dock() { return {}; }
    station::ModuleKind module_kind() const { return static_cast<station::ModuleKind>(veld); }

    friend bool operator==(const Doel&, const Doel&) = default;
};

// The rock a worker tows.
struct Last {
    std::uint8_t veld = 0;
    std::uint32_t uid = 0;
    std::uint8_t kind = 0;  // rock kind: 0 stone, 1 ore, 2 ice
    double straal = 0.0;    // radius

    friend bool operator==(const Last&, const Last&) = default;
};

// A point of a worker's route; walked legs go along the deck, the others are flown.
struct Waypoint {
    glm::dvec3 p{0.0};
    bool walked = false;

    friend bool operator==(const Waypoint&, const Waypoint&) = default;
};

// One worker outside.
struct Eva {
    std::optional<glm::dvec3> bevel;  // point the player ordered it to
    std::int64_t id = 0;              // the resident's colonist id
    EvaTaak taak = EvaTaak::Prospector;
    glm::dvec3 pos{0.0};
    glm::dvec3 vel{0.0};
    glm::dvec3 kijk{0.0};
    EvaFase fase = EvaFase::Uitgaan;
    std::optional<Doel> doel;
    std::optional<Last> last;
    std::vector<std::pair<std::uint8_t, double>> zakken;  // bags: rock kind, amount
    double t = 0.0;       // seconds in the phase
    double gevaar = 0.0;  // danger exposure; knocked about at 1

    // Run time only.
    std::optional<glm::dvec3> laser;  // where its laser or torch touches this step
    std::vector<Waypoint> route;      // waypoints still to pass
    std::optional<Doel> routeDoel;    // the target the route was planned for
    double gloed = 0.0;               // thruster or torch glow 0..1
    bool nietsTeDoen = false;         // came back for want of work

    friend bool operator==(const Eva&, const Eva&) = default;
};

struct HavenEva {
    std::map<std::int64_t, MijnBevel> mijnbevelen;         // resident id -> order
    std::vector<std::pair<std::int64_t, EvaTaak>> rollen;  // resident id, role
    std::vector<Eva> buiten;                               // workers outside, in the order they went out

    // Run time only.
    std::vector<std::pair<std::int64_t, double>> pauzes;  // residents kept inside: id, seconds left
    double planKlok = 0.0;                               // seconds to the next planning pass
    std::array<bool, EVA_TAAK_COUNT> werk{};             // work outside per role
    bool gevaar = false;                                 // danger at the last evaluation
    bool gerepareerd = false;                            // a worker welded this step

    // Whether the station's save carries the record: a role or a worker.
    bool in_use() const { return !rollen.empty() || !buiten.empty(); }

    // After a save is read: drops workers whose position is not finite,
    // empties every route and zeroes a velocity that is not finite, routes a
    // worker going out from its nearest exit waypoint and one going back in
    // from its position; the planning clock at 3 s.
    void after_load();

    friend bool operator==(const HavenEva&, const HavenEva&) = default;
};

// The airlock spot the return route ends at: 8.4 m out, 15 degrees from +z towards -x.
inline constexpr glm::dvec3 AIRLOCK_SPOT{-2.174079978861174, 0.0, 8.113776940828174};

// Whether a station-frame point lies inside the hull volume.
bool inside_hull(const glm::dvec3& p);
// From a to b around the hull: the points to fly through, the last one b.
std::vector<glm::dvec3> hull_detour_route(const glm::dvec3& a, const glm::dvec3& b);
// Through the airlock tube and out along the lane, leaving out waypoints within 0.05 m of `from`.
std::vector<Waypoint> airlock_exit_path(const glm::dvec3& from);
// Back in from `from`: around the hull to the lane when off it, down the tube to the airlock spot.
std::vector<Waypoint> airlock_return_path(const glm::dvec3& from);

}  // namespace mirt::core::haven
