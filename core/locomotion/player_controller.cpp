// The player locomotion controller: construction, the order of one step,
// walking with crouch, jump, gravity and landing, the hoverboard, jetpack
// ignition and fuel, and noclip.
//
// [SECTION] Construction and look
// [SECTION] Step
// [SECTION] Jetpack ignition and fuel
// [SECTION] Walking
// [SECTION] Noclip
#include "core/locomotion/player_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/base/vec.h"
#include "core/input/input_state.h"
#include "core/locomotion/locomotion_forms.h"
#include "core/locomotion/locomotion_modes.h"
#include "core/planet/planet_ground.h"

namespace mirt::core::locomotion {

namespace {

constexpr double GROUNDED_EPS = 0.001;   // m and m/s: standing on the support
constexpr double NEAR_GROUND = 0.08;     // m: ground friction and the ice rule apply
constexpr double COYOTE_TIME = 0.12;     // s: a jump after walking off a ledge
constexpr double HARD_LANDING = -4.0;    // m/s: landings this fast report an impact
constexpr double NOCLIP_SPEED = 18.0;    // m/s
constexpr double NOCLIP_SPRINT = 70.0;   // m/s
constexpr double TAP_TIME = 0.25;        // s: a shorter hold of "jetpack" is a tap

}  // namespace

using namespace forms;

double advance_on_sphere(glm::dvec3& up, glm::dvec3& forward, glm::dvec3& velocity, double radius,
                         double dt) {
    const double s = glm::length(velocity);
    if (s <= 1e-6) {
        velocity = glm::dvec3(0.0);
        return s;
    }
    const glm::dvec3 dir = velocity / s;
    const glm::dvec3 axis = vec::normalise(glm::cross(up, dir));
    const double angle = dt * s / radius;
    up = vec::normalise(rotate_about(up, axis, angle));
    forward = vec::normalise(tangent(rotate_about(forward, axis, angle), up));
    const glm::dvec3 moved = rotate_about(dir, axis, angle);
    velocity = s * vec::normalise(tangent(moved, up));
    return s;
}

// ============================================================================
// [SECTION] Construction and look
// ============================================================================

PlayerController PlayerController::new_on_sphere(const glm::dvec3& position,
                                                 const LocomotionTuning& tuning) {
    PlayerController p;
    p.up = vec::normalise(position);
    p.forward = reference_heading(p.up);
    p.facing = p.forward;
    p.pitch = 0.34;
    p.breath = tuning.swim.breath_capacity;
    p.jet_fuel = tuning.jetpack ? tuning.jet_capacity : 0.0;
    p.grounded = true;
    return p;
}

std::pair<double, double> PlayerController::pitch_limits() const {
    if (swim_state == SwimState::Diving) return {-1.25, 1.25};
    if (jetpack_active || noclip) return {-0.85, 1.3};
    return {-0.35, 0.7};
}

void PlayerController::turn(double yaw, double pitch_delta) {
    forward = reproject(rotate_about(forward, up, yaw), up);
    const auto [lo, hi] = pitch_limits();
    pitch = std::clamp(pitch + pitch_delta, lo, hi);
}

// ============================================================================
// [SECTION] Step
// ============================================================================

namespace {

void noclip_step(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                 input::InputState& input, double dt);
void walking_step(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                  input::InputState& input, double dt, const glm::dvec3& facing_before);
// Whether the jetpack is active after the ignition and fuel rules.
bool jetpack_rules(PlayerController& p, const LocomotionTuning& tuning, input::InputState& input,
                   double dt);

HoverboardTuning board_of(const LocomotionTuning& tuning) {
    return tuning.hoverboard ? *tuning.hoverboard : HoverboardTuning{};
}

void ease_board(PlayerController& p, double dt) {
    p.board_blend = ease(p.board_blend, p.hoverboard_on ? 1.0 : 0.0, 9.0, dt);
    if (!p.hoverboard_on && p.board_blend < 0.004) p.board_blend = 0.0;
}

double board_lift_goal(const PlayerController& p, const HoverboardTuning& board) {
    return p.hoverboard_on ? std::clamp((p.altitude - board.height) / 1.5, 0.0, 1.0) : 0.0;
}

}  // namespace

void PlayerController::step(const LocomotionTuning& tuning, const PlanetGround& ground,
                            input::InputState& input, double dt) {
    PlayerController& p = *this;
    // 1-3: sprint, crouch, grounding.
    p.sprinting = input.action_value("sprint");
    const bool can_crouch = !p.water && !p.jetpack_active && !p.hoverboard_on;
    if (input.take_pressed("hurken") && can_crouch && p.standing()) p.crouched = !p.crouched;
    if (!can_crouch || (p.sprinting && p.speed_ratio > 0.1)) p.crouched = false;
    p.landing_impact = 0.0;
    p.grounded = p.standing();
    p.air_time = p.grounded ? 0.0 : p.air_time + dt;

    // 4: noclip.
    if (p.noclip) {
        noclip_step(p, tuning, ground, input, dt);
        return;
    }

    // 5: one-frame events and blends.
    const glm::dvec3 facing_before = p.facing;
    p.splash = 0.0;
    p.surfaced = p.rescued = p.stroke = p.entered_thrusting = p.burst_out = false;
    p.dive_blend = ease(p.dive_blend, p.swim_state == SwimState::Diving ? 1.0 : 0.0, 4.0, dt);
    p.swim_blend = ease(p.swim_blend, p.swim_state != SwimState::Dry ? 1.0 : 0.0, 4.0, dt);

    // 6-7: water.
    const SwimTuning& swim = tuning.swim;
    double depth = 0.0;
    if (p.water) {
        depth = p.water->level - ground.surface_height_at(p.up);
        p.submersion = std::max(depth - p.altitude, 0.0);
    } else {
        p.submersion = 0.0;
    }
    p.head_submersion = std::max(p.submersion - swim.head_depth, 0.0);
    const auto recover_breath = [&] {
        p.breath = std::min(p.breath + swim.breath_recharge * dt, swim.breath_capacity);
    };
    if (!p.water || depth < swim.enter_depth) {
        p.swim_state = SwimState::Dry;
        recover_breath();
    } else if (p.swim_state == SwimState::Dry) {
        if (p.submersion >= swim.float_depth - 0.05 && p.vertical_speed <= 0.5) {
            enter_water(p, tuning, ground, dt);
            swim_step(p, tuning, ground, input, dt);
            return;
        }
        recover_breath();
    } else if (!(p.swim_state == SwimState::Surface && jetpack_burst(p, tuning, ground, input))) {
        swim_step(p, tuning, ground, input, dt);
        return;
    }

    // 8: ladders.
    p.ladder_cooldown = std::max(p.ladder_cooldown - dt, 0.0);
    if (p.ladder_state.phase != LadderPhase::None) {
        ladder_step(p, tuning, ground, input, dt);
        return;
    }
    if (p.ladder_nearby && p.ladder_cooldown <= 0.0 && !p.hoverboard_on && !p.water &&
        ladder_grab(p, ground, input)) {
        ladder_step(p, tuning, ground, input, dt);
        return;
    }

    // 9: the board's settings; the "jetpack" press is not used (the held action is).
    const HoverboardTuning board = board_of(tuning);
    if (tuning.hoverboard && board.toggle && input.take_pressed("hoverboard")) {
        p.hoverboard_on = !p.hoverboard_on;
    }
    input.take_pressed("jetpack");

    // 10: the jetpack.
    if (!p.hoverboard_on && tuning.jetpack && jetpack_rules(p, tuning, input, dt)) {
        jetpack_flight_step(p, tuning, ground, input, dt);
        if (!p.jetpack_active) p.jet_thrusting = false;
        const auto [lo, hi] = p.pitch_limits();
        p.pitch = std::clamp(p.pitch, lo, hi);
        ease_board(p, dt);
        p.board_lean = ease(p.board_lean, 0.0, 6.0, dt);
        p.board_lift = ease(p.board_lift, board_lift_goal(p, board), 14.0, dt);
        return;
    }

    // 11: walking.
    walking_step(p, tuning, ground, input, dt, facing_before);
}

// ============================================================================
// [SECTION] Jetpack ignition and fuel
// ============================================================================

namespace {

bool jetpack_rules(PlayerController& p, const LocomotionTuning& tuning, input::InputState& input,
                   double dt) {
    const bool limited = tuning.jet_capacity > 0.0;
    bool first_frame = false;
    bool tap = false;
    if (input.action_value("jetpack")) {
        first_frame = p.jet_hold_time == 0.0;
        if (first_frame) p.jet_pressed_active = p.jetpack_active;
        p.jet_hold_time += std::max(dt, 1e-6);
    } else {
        tap = p.jet_hold_time > 0.0 && p.jet_hold_time < TAP_TIME && p.jet_pressed_active;
        p.jet_hold_time = 0.0;
        p.jet_pressed_active = false;
    }
    if (first_frame && !p.jetpack_active && (!limited || p.jet_fuel > 0.2)) {
        p.jetpack_active = true;
        p.vertical_speed = std::max(p.vertical_speed, tuning.jet_lift_speed);
        if (p.altitude <= p.support) p.altitude = p.support + 0.01;
        p.jet_kick = std::max(p.jet_kick, 0.55);
    }
    if (tap && tuning.jet_model == JetpackModel::Hover) p.jetpack_active = false;
    if (p.jetpack_active) {
        if (!limited) {
            p.jet_thrusting = true;
        } else {
            p.jet_thrusting = p.jet_fuel > 0.0;
            if (p.jet_fuel > 0.0) p.jet_fuel = std::max(p.jet_fuel - dt, 0.0);
            if (p.jet_fuel <= 0.0) p.jetpack_active = false;
        }
    } else {
        p.jet_thrusting = false;
        if (p.standing() && limited) {
            p.jet_fuel = std::min(p.jet_fuel + tuning.jet_recharge * dt, tuning.jet_capacity);
        }
    }
    return p.jetpack_active;
}

// ============================================================================
// [SECTION] Walking
// ============================================================================

void walking_step(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                  input::InputState& input, double dt, const glm::dvec3& facing_before) {
    const HoverboardTuning board = board_of(tuning);
    // 1: flight values decay.
    p.jet_flame *= std::exp(-10.0 * dt);
    p.jet_boost *= std::exp(-4.0 * dt);
    p.jet_kick *= std::exp(-3.2 * dt);
    p.jet_roll *= std::exp(-6.0 * dt);
    p.jet_pitch *= std::exp(-6.0 * dt);
    p.jet_dust = 0.0;
    p.jet_speed = glm::length(p.velocity);
    p.jet_total_speed = std::hypot(p.vertical_speed, p.jet_speed);

    // 2: pitch back into the walking limits.
    const auto [lo, hi] = p.pitch_limits();
    p.pitch = ease(p.pitch, std::clamp(p.pitch, lo, hi), 8.0, dt);

    // 3-4: gait and wanted velocity.
    double reference = tuning.walk_speed;
    if (p.hoverboard_on) {
        reference = board.speed * (p.sprinting ? board.sprint_factor : 1.0);
    } else if (p.sprinting) {
        reference = std::max(tuning.sprint_speed, 1.2 * tuning.walk_speed);
    } else if (p.crouched) {
        reference = 1.5;
    }
    const double gait = reference * (1.0 - 0.45 * std::clamp((p.submersion - 0.25) / 0.9, 0.0, 1.0));
    const Wish wish = wish_of(p, input);
    const glm::dvec3 wanted = wish.counts() ? gait * std::min(wish.magnitude, 1.0) * wish.dir : glm::dvec3(0.0);

    // 5: velocity.
    if (p.hoverboard_on) {
        p.velocity = wanted;
    } else {
        p.velocity = tangent(p.velocity, p.up);
        double rate = tuning.air_accel;
        if (p.altitude <= p.support + NEAR_GROUND) {
            const bool braking = glm::dot(wanted, p.velocity) < 0.0 ||
                                 glm::length(wanted) < glm::length(p.velocity);
            rate = braking ? tuning.ground_decel : tuning.ground_accel;
            if (p.on_ice) rate *= braking ? 0.1 : 0.28;
        }
        p.velocity = move_toward(p.velocity, wanted, rate * dt);
    }

    // 6: the great-circle step.
    const double s = advance_on_sphere(p.up, p.forward, p.velocity, ground.radius, dt);

    // 7: facing and skid.
    if (p.hoverboard_on) {
        p.skidding = false;
        p.facing = wish.counts() ? turn_toward(p.facing, wish.dir, p.up, board.turn_rate, dt)
                                 : reproject(p.facing, p.up);
    } else {
        const bool ice_rule = p.altitude <= p.support + NEAR_GROUND && s > 0.9 && p.on_ice;
        const double along = glm::dot(wish.dir, p.velocity);
        if (s <= 1.2) {
            p.skidding = ice_rule && (!wish.counts() || along < 0.6 * s);
        } else if (wish.counts()) {
            p.skidding = along < -0.5 * s || (ice_rule && along < 0.6 * s);
        } else {
            p.skidding = ice_rule;
        }
        if (wish.counts()) {
            const glm::dvec3 goal = p.skidding ? p.velocity : wish.dir;
            p.facing = turn_toward(p.facing, goal, p.up, tuning.turn_rate, dt);
        } else {
            p.facing = reproject(p.facing, p.up);
        }
    }

    // 8: speed ratio.
    p.speed_ratio = s / std::max(reference, 0.001);

    // 9: jump, with coyote time.
    const bool can_jump = p.air_time >= COYOTE_TIME
                              ? p.altitude <= p.support
                              : (p.altitude <= p.support || p.vertical_speed <= 0.0);
    if (can_jump && input.take_pressed("springen")) {
        p.air_time = COYOTE_TIME;
        p.vertical_speed = tuning.jump_speed;
        p.crouched = false;
    }

    // 10: gravity and landing.
    if (p.altitude > p.support || p.vertical_speed != 0.0) {
        p.vertical_speed -= tuning.gravity * dt;
        p.altitude += p.vertical_speed * dt;
        if (p.altitude <= p.support) {
            p.landing_impact = p.vertical_speed <= HARD_LANDING ? -p.vertical_speed : 0.0;
            p.altitude = p.support;
            p.vertical_speed = 0.0;
            p.jetpack_active = false;
        }
    }

    // 11-12: camera speed effect and the board.
    p.speed_fx = ease(p.speed_fx, 0.0, 8.0, dt);
    ease_board(p, dt);
    const double lean_goal =
        p.hoverboard_on
            ? std::clamp(glm::dot(p.up, glm::cross(facing_before, p.facing)) / std::max(1.6 * dt, 1e-4),
                         -1.0, 1.0)
            : 0.0;
    p.board_lean = ease(p.board_lean, lean_goal, 3.2, dt);
    p.board_lift = ease(p.board_lift, board_lift_goal(p, board), 14.0, dt);
}

// ============================================================================
// [SECTION] Noclip
// ============================================================================

void noclip_step(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                 input::InputState& input, double dt) {
    const double speed = input.action_value("sprint") ? NOCLIP_SPRINT : NOCLIP_SPEED;
    const Wish wish = wish_of(p, input);
    double s = 0.0;
    if (wish.counts()) {
        p.velocity = std::min(wish.magnitude, 1.0) * speed * wish.dir;
        s = advance_on_sphere(p.up, p.forward, p.velocity, ground.radius, dt);
        p.facing = turn_toward(p.facing, p.velocity, p.up, tuning.turn_rate, dt);
    } else {
        p.velocity = glm::dvec3(0.0);
        p.facing = reproject(p.facing, p.up);
    }
    const double rise = (input.action_value("springen") || input.action_value("jetpack")) ? 1.0 : 0.0;
    const double sink = (input.action_value("duiken") || input.action_value("hurken")) ? 1.0 : 0.0;
    p.altitude = std::max(p.altitude + speed * (rise - sink) * 0.75 * dt, 0.0);
    for (const char* action : {"springen", "jetpack", "duiken", "hurken", "hoverboard"}) {
        input.take_pressed(action);
    }
    p.landing_impact = 0.0;
    p.jetpack_active = p.jet_thrusting = p.hoverboard_on = false;
    p.support = 0.0;
    p.vertical_speed = 0.0;
    p.crouched = p.skidding = false;
    p.swim_state = SwimState::Dry;
    p.ladder_state = LadderState{};
    p.breath = tuning.swim.breath_capacity;
    p.speed_ratio = std::min(s / std::max(tuning.walk_speed, 0.001), 1.0);
    p.speed_fx = ease(p.speed_fx, 0.0, 8.0, dt);
    p.pitch = std::clamp(p.pitch, -0.85, 1.3);
}

}  // namespace

}  // namespace mirt::core::locomotion
