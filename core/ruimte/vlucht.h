#pragma once
// Free flight (vlucht) in space: the flight record, the launch from the sky
// ceiling, the manual and autopilot controllers, the autopilot's
// destinations, the Moon's pose with its velocity, the smoothed body
// orientation and the camera that follows a moving anchor.
//
// Positions are metres in the home planet's frame (its centre at the
// origin); times seconds; game time t in days (stelsel::game_time).
//
// Sections: [SECTION] Flight, [SECTION] Destinations, [SECTION] Orientation and camera

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "core/stelsel.h"

namespace mirt::core::input {
struct InputState;
}
namespace mirt::core::maan {
struct MaanTerrein;
struct Gebouw;
}  // namespace mirt::core::maan
namespace mirt::core::station {
struct Station;
}

namespace mirt::core::ruimte {

// The abandoned station's frame origin in the home frame.
inline constexpr glm::dvec3 REDIZA_ORIGIN{-1850.0, 1320.0, 940.0};

// [SECTION] Flight

// What flies now: the jetpack, or the boarded craft's tuning while aboard.
struct FlightTuning {
    double launch_hold = 0.5;    // s of holding at the ceiling before the launch
    double launch_speed = 25.0;  // m/s outward at the launch
    double accel = 18.0;         // m/s^2 of thrust
    double boost_accel = 45.0;
    double max_speed = 60.0;  // m/s
    double boost_speed = 160.0;
    double turn_rate = 1.8;  // rad/s
    double brake = 0.6;      // 1/s velocity damping with no thrust key
};

struct SpaceFlight {
    glm::dvec3 position{0.0};
    glm::dvec3 velocity{0.0};
    glm::dvec3 facing{0.0, 0.0, -1.0};
    double thrust = 0.0;
    double gain = 1.0;
    glm::dvec3 carried{0.0};
    double load_factor = 1.0;
    bool flag_a = false;
    bool flag_b = false;
    bool idle = false;

    // The record of a launch: position radius · dir, velocity s · dir with s
    // the larger of the launch speed and the vertical speed (the vertical
    // speed when the launch speed is NaN), facing normalise(dir + 0.5 ·
    // normalise(forward)).
    static SpaceFlight launch(double launch_speed, const glm::dvec3& dir, double radius, const glm::dvec3& forward,
                              double vertical_speed);
    // Standing still at a place, facing a direction.
    static SpaceFlight at(const glm::dvec3& position, const glm::dvec3& facing);
};

// The launch condition at the sky ceiling: in jetpack flight, at least
// ceiling − 8 m up, and "springen" held unless the vertical speed exceeds
// 0.8 m/s or "jetpack" is held.
bool launch_condition(double altitude, double ceiling, bool jetpack_flight, double vertical_speed, bool jetpack_held,
                      bool springen_held);

// The manual controller: "vooruit"/"achteruit" thrust along the facing,
// "links"/"rechts" turn it about the radial up, "jetpack"/"duiken" thrust
// up and down, "sprint" boosts; without a thrust key the velocity eases
// off. True when the flight is inside `reentry_radius` and falling.
bool manual_step(SpaceFlight& f, const FlightTuning& tuning, const input::InputState& input, double reentry_radius,
                 double dt);

// [SECTION] Destinations

struct Destination {
    glm::dvec3 position{0.0};
    glm::dvec3 velocity{0.0};
    double arrival_radius = 0.0;
    std::string label;
};

// The autopilot: turns the facing toward the destination at up to 1.6
// rad/s and flies toward it, matching its velocity and easing in within its
// arrival radius.
void autopilot_step(SpaceFlight& f, const FlightTuning& tuning, const Destination& dest, bool boost, double dt);

// A moving body's pose and its velocity per second.
struct MovingPose {
    glm::dvec3 position{0.0};
    glm::dmat3 orientation{1.0};
    glm::dvec3 velocity{0.0};
};

// The half second after t in days.
double half_second_later(double t, double day_length);
// The first moon's pose at t and its velocity 2 (p(t + 0.5 s) − p(t)).
MovingPose moon_pose_with_velocity(const stelsel::Stelsel& s, double t, double day_length);
// The first body named "duzizoze" the same way; none without one.
std::optional<MovingPose> duzizoze_pose(const stelsel::Stelsel& s, double t, double day_length);

// What the destinations are built from.
struct DestinationWorld {
    const stelsel::Stelsel* stelsel = nullptr;
    double t = 0.0;
    double day_length = 1200.0;
    const maan::MaanTerrein* moon_terrain = nullptr;  // none before it is built
    std::span<const maan::Gebouw> moon_buildings;
    std::span<const station::Station> stations;
    bool on_foot = true;
    bool visit_on = false;
    // Craft parked on the Moon: world position and up.
    std::vector<std::pair<glm::dvec3, glm::dvec3>> parked_on_moon;
};

// Every destination, in list order: the Moon (or its landing pad), Duzizoze,
// Rediza's apron, the Havens (on foot only) and the parked craft nearest
// the player.
std::vector<Destination> destination_list(const DestinationWorld& w, const glm::dvec3& player,
                                          const glm::dvec3& aim);
// The entry nearest the aim (smallest angle, the earlier of equals).
std::optional<Destination> space_destinations(const DestinationWorld& w, const glm::dvec3& player,
                                              const glm::dvec3& aim);

// [SECTION] Orientation and camera

// A unit quaternion x, y, z, w.
using Quatf = std::array<float, 4>;

// Turns the stored orientation toward the frame of up and forward by the
// factor 1 − e^(−5 dt) along the shorter arc; with none stored the target
// is taken at once. Up parallel to forward changes nothing.
void smooth_align_up(std::optional<Quatf>& q, const glm::dvec3& up, const glm::dvec3& forward, double dt);
// The quaternion applied to a vector.
glm::dvec3 rotate(const Quatf& q, const glm::dvec3& v);

struct CameraPose {
    glm::dvec3 eye{0.0};
    glm::dvec3 target{0.0};
    glm::dvec3 up{0.0, 1.0, 0.0};
};

// The follow state: the eye's and target's offsets from the anchor and up.
struct CameraFollow {
    glm::dvec3 eye_offset{0.0};
    glm::dvec3 target_offset{0.0};
    glm::dvec3 up{0.0, 1.0, 0.0};
};

// Eases the offsets toward the desired ones by 1 − e^(−4 dt) (taken from
// the camera when there is no follow state), writes the camera and returns
// its eye.
glm::dvec3 camera_follow(std::optional<CameraFollow>& follow, CameraPose& camera, const glm::dvec3& anchor,
                         const glm::dvec3& eye, const glm::dvec3& target, const glm::dvec3& up, double dt);

}  // namespace mirt::core::ruimte
