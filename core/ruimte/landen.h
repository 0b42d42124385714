#pragma once
// Landing (landen) on the Moon: the low flight over the ground in the
// Moon's own frame, setting down, parking, lifting off and climbing back
// to space, the HUD's prompt line and the open-water check of a planet
// landing.
//
// Directions are unit vectors from the Moon's centre in its frame; heights
// metres above the ground below them; speeds m/s.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace mirt::core::input {
struct InputState;
}
namespace mirt::core::maan {
struct MaanTerrein;
}

namespace mirt::core::ruimte {

inline constexpr double LANDING_HEIGHT = 3.5;   // m: below it "interactie" sets the craft down
inline constexpr double MOON_ENTRY_HEIGHT = 35.0;  // m: free flight turns into low flight
inline constexpr double PARK_SPEED = 0.3;       // m/s

// The low flight's parameters from the craft's speed and handling factors.
struct FlightParams {
    double cruise_speed = 16.0;
    double boost_speed = 30.0;
    double accel = 6.0;
    double braking = 12.0;
    double turn_rate = 1.2;
    double climb_speed = 9.0;
    double climb_accel = 9.0;
    double idle_sink = 1.2;
    double exit_height = 140.0;
    double reserved = 8.0;  // carried; no step reads it
    double landing_height = LANDING_HEIGHT;
    double touchdown_speed = 4.0;

    // s = clamp(speed, 0.4, 3), h = clamp(handling, 0.3, 2): cruise 16 √s,
    // boost 30 √s, acceleration 6 h, turn rate 1.2 √h.
    static FlightParams from_factors(double speed, double handling);
};

struct LowFlight {
    glm::dvec3 dir{0.0, 1.0, 0.0};
    double height = 0.0;
    glm::dvec3 velocity{0.0};  // tangent at dir
    double climb = 0.0;
    glm::dvec3 heading{0.0, 0.0, 1.0};  // unit tangent
    double camera_pitch = 0.35;
    double bank = 0.0;
    bool grounded = false;
    bool landing = false;

    // Entering from free flight: dir the unit local position, the tangential
    // velocity shortened to the cruise speed, the radial part clamped to ±
    // the climb speed, the heading from the facing (the velocity second).
    static LowFlight make(const glm::dvec3& local_position, double altitude, const glm::dvec3& local_velocity,
                          const glm::dvec3& facing, const FlightParams& p);
};

// The Moon's ground radius at a direction (relief and graded sites).
double moon_ground_radius(const maan::MaanTerrein& terrain, const glm::dvec3& dir);

// What one low-flight step ended in.
enum class LowFlightEnd : std::uint8_t { Flying, ClimbOut, Park };

struct LowFlightStep {
    LowFlightEnd end = LowFlightEnd::Flying;
    bool too_high = false;        // "interactie" above the landing height
    bool landing_started = false;
    bool lifted_off = false;      // grounded at the start, not now
    double throttle = 0.0;
    double vertical = 0.0;
};

// One step of low flight (steps 2 to 12 of the flight): input, landing
// request (the "interactie" press is taken), grounded rest or lift-off,
// turning, bank, horizontal and vertical speed, the move over the sphere,
// the height and the ground contact. dt is clamped to 0..0.05 s.
LowFlightStep low_flight_step(LowFlight& lf, const FlightParams& p, const maan::MaanTerrein& terrain,
                              input::InputState& input, double mouse_yaw, double dt);

// The world position of the craft: moon position + R (dir (ground + height)).
glm::dvec3 low_flight_world(const LowFlight& lf, const maan::MaanTerrein& terrain, const glm::dvec3& moon_position,
                            const glm::dmat3& moon_rotation);

// Where the player steps out: dir turned by d / moon radius toward
// normalise(dir × heading), d = 0.35 L + 2.2 (5.7 without a craft name).
glm::dvec3 step_out_direction(const LowFlight& lf, double craft_length, bool named, double moon_radius);

// The chase camera of low flight: back B and up U (B = 1.1 L + 9, U =
// 0.28 L + 2.5 for a ship), looking down by the camera pitch.
struct LowFlightView {
    glm::dvec3 eye{0.0};
    glm::dvec3 target{0.0};
};
LowFlightView low_flight_view(const glm::dvec3& position, const glm::dvec3& forward, const glm::dvec3& up,
                              double back, double rise, double pitch);

// The up of the craft leaning toward the terrain normal near the ground.
glm::dvec3 low_flight_up(const LowFlight& lf, const maan::MaanTerrein& terrain);

// The HUD line of low flight for the craft label; the placeholders stay.
std::optional<std::string> low_flight_prompt(const LowFlight* lf, std::string_view label);

// The open-water check: false when the ground has a sea and the surface lies
// more than 0.6 m below its level.
bool landing_ground_ok(std::optional<double> sea_level, double surface_height);

}  // namespace mirt::core::ruimte
