#pragma once
// The player locomotion controller: Mirt's movement over a spherical planet
// (walking, sprinting, crouching, jumping, falling, the hoverboard, jetpack
// ignition and fuel, noclip), with the jetpack flight, swimming and ladder
// steps behind their own entry points (locomotion_modes.h).
//
// Units: metres, seconds, radians; vectors in the planet's frame with the
// planet's centre at the origin. A tangent vector is perpendicular to `up`.

#include <cstdint>
#include <optional>
#include <utility>

#include <glm/vec3.hpp>

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::input {
struct InputState;
}

namespace mirt::core::locomotion {

// The great-circle mover: a body frame and its velocity along the surface.
// Rotates up, forward and the velocity direction about up × velocity by
// dt·|v|/radius; a speed of 1e-6 m/s or less stops. Returns the speed.
double advance_on_sphere(glm::dvec3& up, glm::dvec3& forward, glm::dvec3& velocity,
                         double radius, double dt);

// [SECTION] Tuning

enum class JetpackModel : std::uint8_t { Hover = 0, Aero = 1 };

struct HoverboardTuning {
    double speed = 20.0;
    double sprint_factor = 1.5;
    double turn_rate = 8.0;
    double height = 0.42;
    bool toggle = false;  // the "hoverboard" action toggles the board
};

// The hovering jetpack's flight; the ceiling holds for both models.
struct HoverTuning {
    double cruise_speed = 14.0;  // m/s, horizontal
    double boost_speed = 38.0;
    double climb_speed = 12.0;  // m/s
    double descent_speed = 15.0;
    double accel = 16.0;        // m/s^2
    double boost_accel = 30.0;  // added per unit of boost
    double decel = 7.0;         // braking without input
    double vertical_accel = 26.0;
    double ceiling = 140.0;  // m of altitude
    double dive_gain = 0.6;  // horizontal m/s per m/s of descent
};

// The airspeed-based flight of a light craft; the owner sets the values.
struct AeroTuning {
    double cruise_speed = 0.0;  // airspeed, m/s
    double boost_speed = 0.0;
    double accel = 0.0;  // m/s^2
    double boost_accel = 0.0;
    double brake_decel = 0.0;
    double idle_decel = 0.0;
    double turn_slow = 0.0;  // rad/s at low airspeed
    double turn_fast = 0.0;  // rad/s at cruise airspeed
    double climb_speed = 0.0;  // m/s
    double descent_speed = 0.0;
    double vertical_accel = 0.0;  // m/s^2
    double drift_damping = 0.0;   // 1/s
    double max_bank = 0.0;        // rad
    double dive_gain = 0.0;
};

struct SwimTuning {
    double enter_depth = 1.15;
    double float_depth = 1.2;
    double head_depth = 1.45;
    double swim_speed = 2.7;
    double swim_sprint_speed = 4.6;
    double dive_speed = 3.2;
    double dive_sprint_speed = 5.4;
    double swim_accel = 7.0;
    double swim_drag = 1.6;
    double dive_start_speed = 2.8;
    double rise_speed = 0.35;
    double breath_capacity = 60.0;
    double breath_recharge = 20.0;
    double leap_speed = 7.5;
};

// The walking world's start values.
struct LocomotionTuning {
    bool jetpack = true;
    double jet_capacity = 0.0;  // s of thrust; 0 or less: unlimited
    double jet_recharge = 2.2;
    JetpackModel jet_model = JetpackModel::Hover;
    AeroTuning aero;  // read while jet_model is Aero
    std::optional<HoverboardTuning> hoverboard = HoverboardTuning{20.0, 1.5, 8.0, 0.42, true};
    double walk_speed = 3.8;
    double sprint_speed = 6.08;
    double gravity = 20.0;
    double jump_speed = 10.5;
    HoverTuning hover;
    double jet_lift_speed = 8.5;
    double turn_rate = 15.0;
    double ground_accel = 28.0;
    double ground_decel = 40.0;
    double air_accel = 11.0;
    SwimTuning swim;
};

// [SECTION] Ladders

// A climbable face in its own frame: a planet point P has local coordinates
// u = (P - origin)·axis_u / scale_u, and v, w likewise. The lateral range is
// at least 0.3 m wide.
struct Ladder {
    double lateral_min = 0.0;  // climbable range across the face (u)
    double lateral_max = 0.0;
    double bottom = 0.0;  // climbable height range (v)
    double top = 0.0;
    double face = 0.0;  // w of the face plane
    glm::dvec3 origin{0.0};
    glm::dvec3 axis_u{1.0, 0.0, 0.0};  // across
    glm::dvec3 axis_v{0.0, 1.0, 0.0};  // up the face
    glm::dvec3 axis_w{0.0, 0.0, 1.0};  // out of the face toward the climber
    double scale_u = 1.0;
    double scale_v = 1.0;
    double scale_w = 1.0;
};

enum class LadderPhase : std::uint8_t { None = 0, Climbing = 1, Transition = 2 };

struct LadderState {
    LadderPhase phase = LadderPhase::None;
    Ladder ladder;
    glm::dvec3 from{0.0};  // Transition: local (u, v, w) at its start and end
    glm::dvec3 to{0.0};
    double progress = 0.0;
    double travel = 0.0;
};

// [SECTION] Controller

enum class SwimState : std::uint8_t { Dry = 0, Surface = 1, Diving = 2 };

// Water under the player: the surface in the measure of the walkable
// ground height, and its kind.
struct WaterUnder {
    double level = 0.0;
    std::uint8_t kind = 0;
};

inline constexpr std::uint8_t NO_LADDER_EVENT = 255;

struct PlayerController {
    std::optional<Ladder> ladder_nearby;
    LadderState ladder_state;
    double jet_fuel = 0.0;
    bool jet_thrusting = false;
    double board_blend = 0.0;
    double board_lean = 0.0;
    double board_lift = 0.0;
    bool hoverboard_on = false;
    double breath = 0.0;
    double head_submersion = 0.0;
    double submersion = 0.0;
    double dive_blend = 0.0;
    double swim_blend = 0.0;
    double swim_pitch = 0.0;
    double stroke_phase = 0.0;
    double splash = 0.0;
    SwimState swim_state = SwimState::Dry;
    bool surfaced = false;
    bool rescued = false;
    bool stroke = false;
    bool entered_thrusting = false;
    bool burst_out = false;
    double jet_boost = 0.0;
    double jet_kick = 0.0;
    double jet_roll = 0.0;
    double jet_pitch = 0.0;
    double jet_total_speed = 0.0;
    double jet_speed = 0.0;
    double jet_flame = 0.0;
    double jet_dust = 0.0;
    double jet_hold_time = 0.0;
    double airspeed = 0.0;
    bool over_water = false;
    bool jet_pressed_active = false;
    std::optional<WaterUnder> water;
    glm::dvec3 up{0.0, 1.0, 0.0};
    glm::dvec3 forward{0.0, 0.0, -1.0};
    glm::dvec3 facing{0.0, 0.0, -1.0};
    double altitude = 0.0;  // feet above the walkable ground
    double support = 0.0;   // what the player stands on, above the walkable ground
    double vertical_speed = 0.0;
    double pitch = 0.0;
    double speed_fx = 0.0;
    double speed_ratio = 0.0;
    glm::dvec3 velocity{0.0};
    double landing_impact = 0.0;
    double air_time = 0.0;
    double ladder_cooldown = 0.0;
    bool jetpack_active = false;
    bool skidding = false;
    bool on_ice = false;
    bool grounded = false;
    bool sprinting = false;
    bool crouched = false;
    bool noclip = false;
    std::uint8_t ladder_event = NO_LADDER_EVENT;

    // A fresh controller standing at `position` (normalised here).
    static PlayerController new_on_sphere(const glm::dvec3& position, const LocomotionTuning& tuning);

    // One frame of movement.
    void step(const LocomotionTuning& tuning, const PlanetGround& ground, input::InputState& input,
              double dt);

    // The look input: forward turns about up by `yaw`; pitch is added and
    // clamped to the current limits.
    void turn(double yaw, double pitch_delta);

    // The current pitch limits (low, high).
    std::pair<double, double> pitch_limits() const;
    bool standing() const { return altitude <= support + 0.001 && vertical_speed <= 0.001; }
};

}  // namespace mirt::core::locomotion
