#pragma once
// Docking (dokken): Rediza's approach corridor, docking request and apron,
// and the touchdown that sets a fleet ship down on a Haven landing pad.
//
// Rediza's frame: metres, y up, long axis z; a point of it lies in the
// home frame at its value + REDIZA_ORIGIN.

#include <array>
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/ruimte/positie.h"
#include "core/ruimte/vlucht.h"

namespace mirt::core::station {
struct Station;
}

namespace mirt::core::ruimte {

inline constexpr glm::dvec3 REDIZA_APRON{0.0, 8.0, 118.0};
inline constexpr glm::dvec2 REDIZA_DOCKED_ENTRY{9.0, 100.0};  // (x, z) after a docking request
inline constexpr std::int32_t REDIZA_WERF = -18;               // a fleet ship's `werf` on the apron

// Within the corridor (|x| < 48, 104 ≤ z < 260, −1 ≤ y < 55, closing faster
// than 2 m/s along −z) the speed eases toward min(14 + 0.22 (z − 104), 45).
void approach_corridor(SpaceFlight& f, double dt);

// A docking request may be taken here: z > 70, y > −2 and within 165 m of
// the apron point (the caller checks the line to it).
bool docking_request_zone(const glm::dvec3& local);

// Floating over the apron on foot (|x| < 24, 69 ≤ z < 133, −0.1 ≤ y < 16):
// the entry point (clamp(x, −22, 22), clamp(z, 70, 131)).
std::optional<glm::dvec2> apron_float_entry(const glm::dvec3& local);

// The walker entering Rediza at (x, 0, z), facing (0, 0, −1).
DerelictWalker rediza_entry_walker(const glm::dvec2& entry);

// The Haven's hull against free flight: a flight touching the deck or the
// tower is set onto the contact point and loses its velocity into the hull.
// True at a contact.
bool haven_hull_push(SpaceFlight& f, const station::Station& st);

// A fleet ship settling on a Haven pad.
struct DockingApproach {
    glm::dvec3 start_position{0.0};
    glm::dvec3 start_facing{0.0, 0.0, 1.0};
    double t = 0.0;
    std::uint32_t station_id = 0;
    std::uint8_t slot = 0;
    std::array<std::uint8_t, 3> extra{};
};

inline constexpr double TOUCHDOWN_SECONDS = 2.6;

// The pad slot's direction in the station frame; (0, 0, 1) above slot 14.
glm::dvec3 pad_slot_direction(std::uint8_t slot);

struct TouchdownFrame {
    glm::dvec3 position{0.0};
    glm::dvec3 facing{0.0};
    glm::dvec3 body_forward{0.0};
    glm::dvec3 station_up{0.0, 1.0, 0.0};
    bool done = false;
    HavenWalker walker;  // on the deck beside the pad, when done
};

// One step: t grows by dt / 2.6 and the ship comes down onto the pad from
// 6 m above it along the smoothstep; none when the slot is not in the
// station's layout.
std::optional<TouchdownFrame> touchdown_step(DockingApproach& a, const station::Station& st, double dt);

}  // namespace mirt::core::ruimte
