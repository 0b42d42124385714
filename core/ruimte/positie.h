#pragma once
// Where the player is in space: the location records of the space modes
// other than free flight and low flight (walking on the Moon, aboard a
// Haven, aboard Rediza) and the player's position in the star system.

#include <cstdint>
#include <optional>
#include <span>

#include <glm/vec3.hpp>

#include "core/ruimte/landen.h"
#include "core/ruimte/vlucht.h"

namespace mirt::core::station {
struct Station;
}

namespace mirt::core::ruimte {

// Walking on the Moon: direction in the Moon's frame (as stored, not made
// unit) and height above the terrain.
struct MoonWalk {
    glm::dvec3 dir{0.0, 1.0, 0.0};
    double height = 0.0;
    glm::dvec3 velocity{0.0};
    glm::dvec3 facing{0.0, 0.0, 1.0};
};

// Walking aboard a station: its id and the station-frame point (across,
// forward, up) with across = forward × up.
struct HavenWalker {
    std::uint32_t station_id = 0;
    glm::dvec3 position{0.0};  // across, forward, up
    glm::dvec3 facing{0.0, 1.0, 0.0};  // same axes
    double hint_timer = 0.0;
};

// Walking aboard Rediza, in its frame.
struct DerelictWalker {
    glm::dvec3 position{0.0};
    glm::dvec3 velocity{0.0};
    glm::dvec3 heading{0.0, 0.0, 1.0};
    glm::dvec3 body_facing{0.0, 0.0, 1.0};
    double pitch = 0.25;
    double gait = 0.0;
    bool grounded = false;
    bool jetpack_held = false;

    // Horizontal velocity limited to 10 m/s, vertical to ±10; heading and
    // body facing the look's horizontal direction ((0, 0, 1) without one).
    static DerelictWalker make(const glm::dvec3& position, const glm::dvec3& velocity, const glm::dvec3& look);
};

// The location states; the player is in space while any is present.
struct Whereabouts {
    const DerelictWalker* derelict = nullptr;
    const MoonWalk* moon_walk = nullptr;
    const LowFlight* low_flight = nullptr;
    const HavenWalker* haven = nullptr;
    const SpaceFlight* flight = nullptr;

    bool in_space() const { return derelict || moon_walk || low_flight || haven || flight; }
};

struct SystemPose {
    bool present = false;
    glm::vec3 position{0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 axis{0.0f, 0.0f, 1.0f};
};

// The station point of a walker's (across, forward, up) coordinates.
glm::dvec3 haven_point(const station::Station& st, const glm::dvec3& walker_position);

// The player's star-system position: the Moon walk, then low flight, then
// Rediza, the Haven (falling through when its station is gone) and free
// flight; absent without an orientation, on the ground, or on the Moon
// before its terrain exists.
SystemPose player_system_position(const std::optional<Quatf>& orientation, const Whereabouts& where,
                                  std::span<const station::Station> stations, const maan::MaanTerrein* terrain,
                                  const stelsel::Stelsel& stelsel, double t);

}  // namespace mirt::core::ruimte
