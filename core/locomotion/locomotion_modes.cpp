// The locomotion controller's mode steps: the Hover and Aero jetpack flight,
// water entry, the jetpack burst, swimming and diving with the drowning
// rescue, and ladder grabbing, climbing and climbing over the top.
//
// [SECTION] Flight forms
// [SECTION] Hover flight
// [SECTION] Aero flight
// [SECTION] Water
// [SECTION] Ladders
#include "core/locomotion/locomotion_modes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/base/vec.h"
#include "core/input/input_state.h"
#include "core/locomotion/locomotion_forms.h"
#include "core/locomotion/player_controller.h"
#include "core/planet/planet_ground.h"
#include "core/planet/water_surface.h"

namespace mirt::core::locomotion {

using namespace forms;

namespace {

constexpr double THRUST_HOLD = 0.25;  // s: a press made while flying thrusts after this

// ============================================================================
// [SECTION] Flight forms
// ============================================================================

// The flight input shared by both models.
struct FlightInput {
    Wish wish;
    double fwd = 0.0;  // max(-y, 0)
    bool thrust = false;
    bool sprint = false;
    bool dive = false;
};

FlightInput flight_input(const PlayerController& p, input::InputState& input) {
    FlightInput f;
    f.wish = wish_of(p, input);
    f.fwd = std::max(-f.wish.y, 0.0);
    f.thrust = input.action_value("jetpack") && (!p.jet_pressed_active || p.jet_hold_time >= THRUST_HOLD);
    f.sprint = input.action_value("sprint");
    f.dive = input.action_value("duiken");
    input.take_pressed("springen");
    return f;
}

// The camera's pitch as a glide input, with a dead zone.
double pitch_input(double pitch, double dead_zone) {
    const double q = std::clamp((0.3 - pitch) * 1.3, -1.3, 1.15);
    if (std::fabs(q) < dead_zone) return 0.0;
    return q - (q > 0.0 ? dead_zone : -dead_zone);
}

double soft_ceiling(double wanted, double altitude, const HoverTuning& hover, double descent) {
    const double g = hover.ceiling - altitude;
    if (g < 30.0) return std::min(wanted, std::max(0.5 * g, -descent));
    return wanted;
}

void ceiling_clamp(PlayerController& p, double ceiling) {
    if (p.altitude > ceiling) {
        p.altitude = ceiling;
        p.vertical_speed = std::min(p.vertical_speed, 0.0);
    }
}

// Moves the body along its great circle at the flight radius; the altitude
// keeps the absolute height. Returns the ground height after the move.
double flight_move(PlayerController& p, const PlanetGround& ground, double dt) {
    const double g0 = ground.surface_height_at(p.up);
    const double speed = glm::length(p.velocity);
    if (speed <= 1e-6) {
        p.velocity = glm::dvec3(0.0);
    } else {
        const glm::dvec3 dir = p.velocity / speed;
        const glm::dvec3 axis = vec::normalise(glm::cross(p.up, dir));
        const double angle = dt * speed / (ground.radius + std::max(p.altitude, 0.0));
        p.up = vec::normalise(rotate_about(p.up, axis, angle));
        p.forward = reproject(rotate_about(p.forward, axis, angle), p.up);
        p.facing = reproject(rotate_about(p.facing, axis, angle), p.up);
        p.velocity = speed * reproject(rotate_about(dir, axis, angle), p.up);
    }
    const double g1 = ground.surface_height_at(p.up);
    p.altitude += p.vertical_speed * dt + (g0 - g1);
    return g1;
}

// Depth of the water surface above the ground height g (0 without water).
double water_above(const PlayerController& p, double g) {
    return p.water ? p.water->level - g : 0.0;
}

// ============================================================================
// [SECTION] Hover flight
// ============================================================================

void jet_hover_step(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                    input::InputState& input, double dt) {
    const HoverTuning& h = tuning.hover;
    const FlightInput in = flight_input(p, input);
    const Wish& wish = in.wish;

    // 1-3: boost, pitch input, glide.
    const bool boost = wish.magnitude > 0.1 && in.sprint;
    if (boost && p.jet_boost < 0.15) p.jet_kick = 1.0;
    p.jet_boost = ease(p.jet_boost, boost ? 1.0 : 0.0, boost ? 3.5 : 1.8, dt);
    p.jet_kick *= std::exp(-3.2 * dt);
    const double q = pitch_input(p.pitch, (1.0 - p.jet_boost) * 0.16);
    const double glide = !in.thrust && !in.dive ? std::min(in.fwd, 1.0) : 0.0;

    // 4-6: wanted velocities.
    const double target = in.fwd * h.dive_gain * std::max(-p.vertical_speed, 0.0) + h.cruise_speed +
                          (h.boost_speed - h.cruise_speed) * p.jet_boost;
    const glm::dvec3 wanted = wish.counts() ? (1.0 - (1.0 - std::cos(q)) * glide) *
                                                  std::min(wish.magnitude, 1.0) * target * wish.dir
                                            : glm::dvec3(0.0);
    double wanted_vs = glide * std::sin(q) * target;
    if (in.thrust) {
        wanted_vs = h.climb_speed * (1.0 + 0.9 * p.jet_boost);
    } else if (in.dive) {
        wanted_vs = -h.descent_speed * (1.0 + 1.2 * p.jet_boost);
    }
    wanted_vs = soft_ceiling(wanted_vs, p.altitude, h, h.descent_speed);

    // 7-9: velocities and the move.
    p.velocity = tangent(p.velocity, p.up);
    const double current = glm::length(p.velocity);
    const bool slowing = glm::length(wanted) <= 0.98 * current || glm::dot(wanted, p.velocity) < 0.0;
    const double rate = slowing ? (wish.counts() ? 1.4 * h.accel : h.decel) : h.accel + h.boost_accel * p.jet_boost;
    p.velocity = move_toward(p.velocity, wanted, rate * dt);
    p.vertical_speed = move_toward(p.vertical_speed, wanted_vs, h.vertical_accel * (1.0 + 0.6 * p.jet_boost) * dt);
    const double g1 = flight_move(p, ground, dt);
    double speed = glm::length(p.velocity);

    // 10: the floor over water.
    double floor = p.support;
    p.over_water = false;
    const double w = water_above(p, g1);
    if (p.water && w > 0.0 && !(in.dive && speed < 8.0)) {
        floor = std::max(p.support, w + 0.25);
        p.over_water = w + 0.25 >= p.support;
    }

    // 11-13: dust, landing or skimming, ceiling.
    p.jet_dust = ease(p.jet_dust,
                      std::min(speed / h.cruise_speed, 1.5) * std::clamp(1.0 - (p.altitude - floor) / 5.0, 0.0, 1.0),
                      6.0, dt);
    if (p.altitude <= floor) {
        if (wanted_vs <= 0.5 && speed < 9.0 && !in.thrust && !p.over_water) {
            p.landing_impact = std::max(-p.vertical_speed, 0.0);
            p.altitude = floor;
            p.vertical_speed = 0.0;
            p.jetpack_active = false;
            if (speed > tuning.sprint_speed) {
                p.velocity *= tuning.sprint_speed / speed;
                speed = tuning.sprint_speed;
            }
        } else {
            const double pen = floor - p.altitude;
            p.altitude = floor + 0.02;
            if (p.vertical_speed < 0.0) p.vertical_speed *= -0.15;
            p.vertical_speed = std::max(p.vertical_speed, 0.5 * pen / std::max(dt, 0.001));
            p.velocity *= 1.0 - std::min(0.8 * pen, 0.5);
            speed = glm::length(p.velocity);
        }
    }
    ceiling_clamp(p, h.ceiling);

    // 14-15: facing, bank and pitch.
    const glm::dvec3 before = p.facing;
    const double turn = 3.0 * p.jet_boost + 6.0;
    if (speed <= 2.5) {
        p.facing = turn_toward(p.facing, wish.counts() ? wish.dir : p.forward, p.up, turn, dt);
    } else {
        p.facing = turn_toward(p.facing, p.velocity, p.up, turn, dt);
    }
    const double omega = glm::dot(p.up, glm::cross(before, p.facing)) / std::max(dt, 1e-4);
    p.jet_roll = ease(p.jet_roll,
                      std::clamp(-0.32 * (std::min(speed / h.cruise_speed, 2.0) + 0.35) * omega, -1.0, 1.0), 5.0, dt);
    const double pitch_goal = speed <= 4.0 ? -0.02 * p.vertical_speed : 0.55 * std::atan2(-p.vertical_speed, speed);
    p.jet_pitch = ease(p.jet_pitch, std::clamp(pitch_goal, -0.6, 0.7), 5.0, dt);

    // 16-19: presentation values.
    const double m = std::min(speed / h.cruise_speed, 1.0);
    p.speed_fx = ease(p.speed_fx, 0.62 * p.jet_boost * m + 0.55 * m + 0.12, 6.0, dt);
    p.jet_speed = speed;
    p.jet_total_speed = std::hypot(p.vertical_speed, speed);
    double flame = 0.25 * m + 0.45;
    if (!p.jetpack_active) {
        flame = 0.0;
    } else if (p.jet_boost > 0.3) {
        flame = 0.3 * p.jet_boost + 0.7;
    } else if (in.thrust) {
        flame = 0.85;
    } else if (in.dive) {
        flame = 0.28;
    }
    p.jet_flame = ease(p.jet_flame, flame, 10.0, dt);
    p.speed_ratio = speed / std::max(tuning.walk_speed, 0.001);
    p.skidding = false;
}

// ============================================================================
// [SECTION] Aero flight
// ============================================================================

void jet_aero_step(PlayerController& p, double walk_speed, double ceiling, const AeroTuning& a,
                   const PlanetGround& ground, input::InputState& input, double dt_in) {
    const double dt = std::max(dt_in, 1e-4);
    const FlightInput in = flight_input(p, input);
    const double x = in.wish.x;
    const double y = in.wish.y;

    // 1-3: boost, airspeed from the motion, turn authority.
    const bool boost = in.fwd > 0.1 && in.sprint;
    if (boost && p.jet_boost < 0.15) p.jet_kick = 1.0;
    p.jet_boost = ease(p.jet_boost, boost ? 1.0 : 0.0, boost ? 2.5 : 1.5, dt);
    p.jet_kick *= std::exp(-3.0 * dt);
    const glm::dvec3 start_facing = p.facing;
    const double along = std::max(glm::dot(tangent(p.velocity, p.up), p.facing), 0.0);
    p.airspeed = std::max(std::min(p.airspeed, 4.0 * along + 2.0), along);
    const double t1 = std::min(p.airspeed / std::max(a.cruise_speed, 1.0), 1.0);
    const double t2 =
        std::clamp((p.airspeed - a.cruise_speed) / std::max(a.boost_speed - a.cruise_speed, 1.0), 0.0, 1.0);
    const double k = (1.0 - 0.35 * t2) * (a.turn_slow + (a.turn_fast - a.turn_slow) * t1);

    // 4-5: yaw, and the body following.
    if (std::fabs(x) > 0.01) p.forward = reproject(rotate_about(p.forward, p.up, -0.9 * x * k * dt), p.up);
    const double e = std::atan2(glm::dot(p.up, glm::cross(p.facing, p.forward)), glm::dot(p.facing, p.forward));
    p.facing = reproject(rotate_about(p.facing, p.up, std::clamp(3.2 * e, -k, k) * dt), p.up);

    // 6-7: pitch input and the airspeed.
    const double q = pitch_input(p.pitch, 0.14);
    const double brake = std::max(y, 0.0);
    const double before_airspeed = p.airspeed;
    double target = 0.0;
    double rate = a.idle_decel;
    if (brake > 0.1) {
        rate = brake * a.brake_decel;
    } else if (in.fwd > 0.05) {
        target = std::min(in.fwd, 1.0) * (in.fwd * a.dive_gain * std::max(-p.vertical_speed, 0.0) + a.cruise_speed +
                                          (a.boost_speed - a.cruise_speed) * p.jet_boost);
        rate = target > p.airspeed ? a.accel + a.boost_accel * p.jet_boost : 0.4 * a.brake_decel;
    }
    p.airspeed = move_toward(p.airspeed, target, rate * dt);

    // 8-9: velocity and vertical speed.
    const glm::dvec3 side = vec::normalise(glm::cross(p.facing, p.up));
    const double drift = glm::dot(tangent(p.velocity, p.up), side) * std::exp(-a.drift_damping * dt);
    double forward_speed = p.airspeed;
    double glide_climb = 0.0;
    if (!in.thrust && !in.dive && p.airspeed > 4.0) {
        forward_speed = p.airspeed * std::cos(q);
        glide_climb = p.airspeed * std::sin(q);
    }
    p.velocity = side * drift + p.facing * forward_speed;
    double wanted_vs = glide_climb;
    if (in.thrust) {
        wanted_vs = (1.0 + 0.6 * p.jet_boost) * a.climb_speed;
    } else if (in.dive) {
        wanted_vs = -(1.0 + 0.8 * p.jet_boost) * a.descent_speed;
    }
    HoverTuning limit;
    limit.ceiling = ceiling;
    wanted_vs = soft_ceiling(wanted_vs, p.altitude, limit, a.descent_speed);
    p.vertical_speed = move_toward(p.vertical_speed, wanted_vs, (1.0 + 0.5 * p.jet_boost) * a.vertical_accel * dt);

    // 10-14: the move, floor, landing or skimming, ceiling.
    const double g1 = flight_move(p, ground, dt);
    double floor = p.support;
    p.over_water = false;
    const double w = water_above(p, g1);
    if (p.water && w > 0.0) {
        floor = std::max(p.support, w + 0.4);
        p.over_water = p.support <= w + 0.4;
    }
    double speed = glm::length(p.velocity);
    p.jet_dust = ease(p.jet_dust,
                      std::min(speed / a.cruise_speed, 1.5) * std::clamp(1.0 - (p.altitude - floor) / 6.0, 0.0, 1.0),
                      6.0, dt);
    if (p.altitude <= floor) {
        if (speed >= 6.0 || in.thrust || wanted_vs > 0.5 || p.over_water) {
            const double pen = floor - p.altitude;
            p.altitude = floor + 0.02;
            if (p.vertical_speed < 0.0) p.vertical_speed *= -0.2;
            p.vertical_speed = std::max(p.vertical_speed, 0.5 * pen / dt);
            const double keep = 1.0 - std::min(0.6 * pen, 0.5);
            p.velocity *= keep;
            p.airspeed *= keep;
        } else {
            p.landing_impact = std::max(-p.vertical_speed, 0.0);
            p.jetpack_active = false;
            p.velocity = glm::dvec3(0.0);
            p.vertical_speed = 0.0;
            p.altitude = floor;
            p.airspeed = 0.0;
        }
        speed = glm::length(p.velocity);
    }
    ceiling_clamp(p, ceiling);

    // 15-19: bank, pitch and presentation values.
    const double omega = glm::dot(p.up, glm::cross(start_facing, p.facing)) / dt;
    const double m = std::min(speed / 12.0, 1.0);
    const double bank =
        std::clamp(omega * 0.12 * (1.0 - m) + std::atan(omega * speed / 9.81) * m, -a.max_bank, a.max_bank);
    p.jet_roll = ease(p.jet_roll, -bank, 4.0, dt);
    const double r = std::clamp((p.airspeed - before_airspeed) / dt / std::max(a.accel, 1.0), -1.5, 1.0);
    p.jet_pitch = ease(p.jet_pitch,
                       std::clamp((1.0 - 0.6 * m) * r * 0.1 + 0.85 * std::atan2(-p.vertical_speed, std::max(speed, 8.0)),
                                  -0.75, 0.75),
                       3.5, dt);
    p.speed_fx *= std::exp(-8.0 * dt);
    p.jet_speed = speed;
    p.jet_total_speed = std::hypot(p.vertical_speed, speed);
    double flame = 0.0;
    if (p.jetpack_active) {
        flame = std::min(0.4 * p.jet_boost + 0.25 * std::clamp(r, 0.0, 1.0) +
                             0.45 * std::min(p.airspeed / std::max(a.cruise_speed, 1e-9), 1.0) + 0.3 +
                             0.25 * (1.0 - m) + (in.thrust ? 0.35 : 0.0),
                         1.4);
    }
    p.jet_flame = ease(p.jet_flame, flame, 3.5, dt);
    p.speed_ratio = speed / std::max(walk_speed, 0.001);
    p.skidding = false;
}

}  // namespace

void jetpack_flight_step(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                         input::InputState& input, double dt) {
    if (tuning.jet_model == JetpackModel::Aero) {
        jet_aero_step(p, tuning.walk_speed, tuning.hover.ceiling, tuning.aero, ground, input, dt);
    } else {
        jet_hover_step(p, tuning, ground, input, dt);
    }
}

// ============================================================================
// [SECTION] Water
// ============================================================================

namespace {

// Water depth (surface minus ground) at the player's direction.
double depth_here(const PlayerController& p, const PlanetGround& ground) {
    return p.water ? p.water->level - ground.surface_height_at(p.up) : 0.0;
}

void ease_board_values(PlayerController& p, const LocomotionTuning& tuning, double dt) {
    const double height = tuning.hoverboard ? tuning.hoverboard->height : 0.42;
    p.board_blend = ease(p.board_blend, p.hoverboard_on ? 1.0 : 0.0, 9.0, dt);
    if (!p.hoverboard_on && p.board_blend < 0.004) p.board_blend = 0.0;
    p.board_lean = ease(p.board_lean, 0.0, 6.0, dt);
    const double lift = p.hoverboard_on ? std::clamp((p.altitude - height) / 1.5, 0.0, 1.0) : 0.0;
    p.board_lift = ease(p.board_lift, lift, 14.0, dt);
}

void swim_end(PlayerController& p, const LocomotionTuning& tuning, double dt) {
    p.jetpack_active = false;
    p.speed_fx = ease(p.speed_fx, 0.0, 8.0, dt);
    ease_board_values(p, tuning, dt);
}

void rescue(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground) {
    if (const auto shore = find_shore_point(ground, p.up, tuning.swim.enter_depth)) {
        p.up = *shore;
        const glm::dvec3 t = tangent(p.forward, p.up);
        p.forward = glm::length(t) < 0.5 ? reference_heading(p.up) : vec::normalise(t);
        p.facing = p.forward;
    }
    p.altitude = 0.0;
    p.velocity = glm::dvec3(0.0);
    p.vertical_speed = 0.0;
    p.swim_state = SwimState::Dry;
    p.breath = tuning.swim.breath_capacity;
    p.rescued = true;
    p.pitch = std::clamp(p.pitch, -0.35, 0.7);
}

bool dry_at(const PlanetGround& ground, const glm::dvec3& dir, double enter_depth) {
    const WaterSurface w = water_surface_at(ground, dir);
    return w.kind == WaterKind::None || w.level - ground.surface_height_at(dir) < 0.5 * enter_depth;
}

}  // namespace

std::optional<glm::dvec3> find_shore_point(const PlanetGround& ground, const glm::dvec3& position,
                                           double enter_depth) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(position);
    const double r = ground.radius;
    // The point at angular distance theta from the position toward u.
    const auto along = [&](const glm::dvec3& u, double theta) {
        return vec::normalise(std::cos(theta) * position + std::sin(theta) * u);
    };
    for (int k = 1; k <= 200; ++k) {
        const double theta = 2.0 * k / r;
        const int n = k / 2 + 24;
        for (int i = 0; i < n; ++i) {
            const double phi = 2.0 * std::numbers::pi * i / n;
            const glm::dvec3 u = std::cos(phi) * e1 + std::sin(phi) * e2;
            const glm::dvec3 sample = along(u, theta);
            if (!dry_at(ground, sample, enter_depth)) continue;
            const glm::dvec3 further = along(u, theta + 2.0 / r);
            return dry_at(ground, further, enter_depth) ? further : sample;
        }
    }
    return std::nullopt;
}

void enter_water(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround&, double) {
    p.splash = p.altitude > 0.3 || p.jetpack_active ? std::max(-p.vertical_speed, 1.0) : 0.8;
    const bool dive = p.vertical_speed < -5.0 && p.submersion > tuning.swim.float_depth + 1.2;
    p.swim_state = dive ? SwimState::Diving : SwimState::Surface;
    p.vertical_speed *= 0.35;
    p.entered_thrusting = p.jet_thrusting;
    p.jet_thrusting = p.jetpack_active = p.hoverboard_on = false;
}

bool jetpack_burst(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
                   input::InputState& input) {
    if (!tuning.jetpack || !(tuning.jet_capacity <= 0.0 || p.jet_fuel > 0.05)) return false;
    if (!input.take_pressed("jetpack")) return false;
    p.swim_state = SwimState::Dry;
    p.burst_out = true;
    p.jet_hold_time = std::max(p.jet_hold_time, 1e-6);
    p.jet_pressed_active = false;
    p.altitude = std::max(p.altitude, depth_here(p, ground) - tuning.swim.float_depth + 0.15);
    p.vertical_speed = std::max(p.vertical_speed, 4.5);
    p.jetpack_active = true;
    return true;
}

void swim_step(PlayerController& p, const LocomotionTuning& tuning, const PlanetGround& ground,
               input::InputState& input, double dt) {
    const SwimTuning& sw = tuning.swim;
    const double f = std::max(depth_here(p, ground) - sw.float_depth, 0.0);

    // 1-3: resets, leaps and dives, speeds.
    p.ladder_state = LadderState{};
    p.landing_impact = 0.0;
    p.skidding = false;
    if (p.swim_state == SwimState::Surface) {
        if (input.take_pressed("springen")) {
            p.swim_state = SwimState::Dry;
            p.altitude = f + 0.05;
            p.vertical_speed = sw.leap_speed;
            return;
        }
        if (input.take_pressed("duiken")) {
            p.swim_state = SwimState::Diving;
            p.vertical_speed = -sw.dive_start_speed;
        }
    }
    const bool diving = p.swim_state == SwimState::Diving;
    const bool sprint = input.action_value("sprint");
    double speed = sprint ? sw.swim_sprint_speed : sw.swim_speed;
    if (diving) {
        for (const char* action : {"jetpack", "springen", "duiken"}) input.take_pressed(action);
        speed = sprint ? sw.dive_sprint_speed : sw.dive_speed;
    }

    // 4: the wish.
    const double x = input.axis("rechts", "links");
    const double y = input.axis("achteruit", "vooruit");
    const glm::dvec3 right = vec::normalise(glm::cross(p.forward, p.up));
    glm::dvec3 h = x * right + (diving ? std::cos(p.pitch) : 1.0) * -y * p.forward;
    double vw = 0.0;
    if (diving) {
        vw = y * std::sin(p.pitch) + (input.action_value("springen") ? 1.0 : 0.0) -
             (input.action_value("duiken") ? 1.0 : 0.0);
    }
    const double len = std::sqrt(glm::dot(h, h) + vw * vw);
    if (len > 1.0) {
        h /= len;
        vw /= len;
    }

    // 5-6: horizontal velocity and the move.
    p.velocity = tangent(p.velocity, p.up);
    if (len <= 0.05) {
        p.velocity *= std::exp(-sw.swim_drag * dt);
    } else {
        p.velocity = move_toward(p.velocity, speed * h, sw.swim_accel * dt);
    }
    const double s = advance_on_sphere(p.up, p.forward, p.velocity, ground.radius, dt);

    // 7-8: vertical.
    if (!diving) {
        p.vertical_speed += (-11.403946685248927 * p.vertical_speed + 45.0 * (f - p.altitude)) * dt;
        p.altitude = std::max(p.altitude + p.vertical_speed * dt, 0.0);
    } else {
        const double wanted = len > 0.05 ? vw * speed : sw.rise_speed;
        p.vertical_speed = move_toward(p.vertical_speed, wanted, sw.swim_accel * dt);
        p.altitude += p.vertical_speed * dt;
        if (p.altitude <= 0.0) {
            p.altitude = 0.0;
            p.vertical_speed = std::max(p.vertical_speed, 0.0);
        }
        if (p.vertical_speed > -0.2 && p.altitude >= f) {
            p.swim_state = SwimState::Surface;
            p.surfaced = true;
            p.altitude = f;
            p.vertical_speed = std::min(p.vertical_speed, 1.5);
        }
    }

    // 9-10: facing and speed ratio.
    const double turn = 0.45 * tuning.turn_rate;
    if (s > 0.15) {
        p.facing = turn_toward(p.facing, p.velocity, p.up, turn, dt);
    } else if (len > 0.05) {
        p.facing = turn_toward(p.facing, h, p.up, turn, dt);
    } else {
        p.facing = reproject(p.facing, p.up);
    }
    p.speed_ratio = s / std::max(speed, 0.001);

    // 11-12: body pitch and strokes (decided by the state at the start of the
    // frame's vertical step).
    const double vs = p.vertical_speed;
    const double climb_pitch = std::clamp(std::numbers::pi / 2.0 - std::atan2(vs, std::max(s, 0.05)), 0.15, 2.7);
    double pitch_goal = 0.0;
    bool strokes = true;
    if (s <= 0.35) {
        if (!diving) {
            pitch_goal = 0.18;
            strokes = std::fabs(vs) > 0.5;
        } else if (std::fabs(vs) <= 0.5) {
            pitch_goal = 0.55;
            strokes = false;
        } else {
            pitch_goal = climb_pitch;
        }
    } else {
        pitch_goal = diving ? climb_pitch : 1.25;
    }
    p.swim_pitch = ease(p.swim_pitch, pitch_goal, 5.0, dt);
    const double before = p.stroke_phase;
    p.stroke_phase += (std::min((s + 0.5 * std::fabs(vs)) / std::max(speed, 0.001), 1.4) * 0.55 + 0.6) * dt;
    p.stroke = strokes && std::floor(before) != std::floor(p.stroke_phase);

    // 13-15: breath, drowning.
    if (p.head_submersion <= 0.0) {
        p.breath = std::min(p.breath + sw.breath_recharge * dt, sw.breath_capacity);
    } else {
        p.breath -= dt;
    }
    if (p.breath <= 0.0) {
        rescue(p, tuning, ground);
    } else if (p.swim_state != SwimState::Diving) {
        p.pitch = std::clamp(p.pitch, -0.35, 0.7);
    }
    swim_end(p, tuning, dt);
}

// ============================================================================
// [SECTION] Ladders
// ============================================================================

namespace {

glm::dvec3 local_of(const Ladder& l, const glm::dvec3& point) {
    const glm::dvec3 d = point - l.origin;
    return {glm::dot(d, l.axis_u) / l.scale_u, glm::dot(d, l.axis_v) / l.scale_v, glm::dot(d, l.axis_w) / l.scale_w};
}

glm::dvec3 point_of(const Ladder& l, const glm::dvec3& local) {
    return l.origin + l.axis_u * l.scale_u * local.x + l.axis_v * l.scale_v * local.y +
           l.axis_w * l.scale_w * local.z;
}

glm::dvec3 player_position(const PlayerController& p, const PlanetGround& ground) {
    return (ground.surface_height_at(p.up) + p.altitude) * p.up;
}

// Stands the player on the ladder at a local point.
void place(PlayerController& p, const PlanetGround& ground, const Ladder& l, const glm::dvec3& local,
           bool turn_to_face) {
    const glm::dvec3 pos = point_of(l, local);
    p.up = vec::normalise(pos);
    p.altitude = std::max(glm::length(pos) - ground.surface_height_at(p.up), 0.0);
    p.support = p.altitude;
    p.vertical_speed = 0.0;
    p.velocity = glm::dvec3(0.0);
    p.forward = reproject(p.forward, p.up);
    if (turn_to_face) {
        const glm::dvec3 in = tangent(-l.axis_w, p.up);
        if (glm::length(in) > 1e-6) p.facing = vec::normalise(in);
    }
    p.facing = reproject(p.facing, p.up);
}

double near_face(const Ladder& l) { return l.face + 0.41 / l.scale_w; }

}  // namespace

bool ladder_grab(PlayerController& p, const PlanetGround& ground, input::InputState& input) {
    const Ladder& l = *p.ladder_nearby;
    const glm::dvec3 local = local_of(l, player_position(p, ground));
    const double d = (local.z - l.face) * l.scale_w;
    const bool near = local.x >= l.lateral_min - 0.15 && local.x <= l.lateral_max + 0.15 &&
                      local.y >= l.bottom - 1.0 && local.y < l.top - 0.2 && d >= -0.8 && d <= 1.3;
    const double x = input.axis("rechts", "links");
    const double y = input.axis("achteruit", "vooruit");
    if (!near || x * x + y * y < 0.0001) return false;
    const glm::dvec3 right = vec::normalise(glm::cross(p.forward, p.up));
    const glm::dvec3 wish = vec::normalise(x * right - y * p.forward);
    const glm::dvec3 inward = vec::normalise(tangent(-l.axis_w, p.up));
    if (glm::dot(wish, inward) <= 0.55) return false;
    const glm::dvec3 at{std::clamp(local.x, l.lateral_min + 0.15, l.lateral_max - 0.15), std::max(local.y, l.bottom),
                        near_face(l)};
    place(p, ground, l, at, true);
    p.jetpack_active = false;
    p.ladder_state = LadderState{LadderPhase::Climbing, l, glm::dvec3(0.0), glm::dvec3(0.0), 0.0, 0.0};
    p.ladder_event = 0;
    return true;
}

void ladder_step(PlayerController& p, const LocomotionTuning&, const PlanetGround& ground,
                 input::InputState& input, double dt) {
    p.speed_ratio = 0.0;
    p.jetpack_active = false;
    LadderState& st = p.ladder_state;
    const Ladder l = st.ladder;

    if (st.phase == LadderPhase::Transition) {
        st.progress = std::min(st.progress + dt / 0.38, 1.0);
        const auto smooth = [](double t) { return (3.0 - 2.0 * t) * t * t; };
        const double s1 = smooth(std::min(st.progress / 0.6, 1.0));
        const double s2 = smooth(std::clamp((st.progress - 0.45) / 0.55, 0.0, 1.0));
        const glm::dvec3 at{st.from.x + (st.to.x - st.from.x) * s2, st.from.y + (st.to.y - st.from.y) * s1,
                            st.from.z + (st.to.z - st.from.z) * s2};
        place(p, ground, l, at, true);
        if (st.progress >= 1.0) {
            st = LadderState{};
            p.ladder_cooldown = 0.25;
        }
        return;
    }

    // Climbing.
    if (input.take_pressed("springen")) {
        st = LadderState{};
        p.ladder_cooldown = 0.45;
        p.ladder_event = 2;
        p.velocity = 4.0 * vec::normalise(tangent(l.axis_w, p.up));
        p.support = 0.0;
        p.vertical_speed = 7.0;
        return;
    }
    const double x = input.axis("rechts", "links");
    const double y = input.axis("achteruit", "vooruit");
    const glm::dvec3 local = local_of(l, player_position(p, ground));
    if (y < -0.2 && local.y >= l.top - 1.25) {
        st.phase = LadderPhase::Transition;
        st.from = local;
        st.to = {local.x, l.top + 0.01, l.face - 0.75 / l.scale_w};
        st.progress = 0.0;
        p.ladder_event = 1;
        return;
    }
    const glm::dvec3 right = vec::normalise(glm::cross(p.forward, p.up));
    const double v = std::min(local.y - 2.4 * y * dt / l.scale_v, l.top);
    const double u = std::clamp(local.x + 1.92 * x * glm::dot(right, l.axis_u) * dt / l.scale_u,
                                l.lateral_min + 0.15, l.lateral_max - 0.15);
    const double w = near_face(l);
    if (y > 0.2 && v <= l.bottom + 0.01) {
        place(p, ground, l, {u, l.bottom, w}, false);
        st = LadderState{};
        p.ladder_cooldown = 0.4;
        p.ladder_event = 2;
        return;
    }
    place(p, ground, l, {u, std::max(v, l.bottom), w}, true);
    st.travel += dt * std::max(std::fabs(y), std::fabs(x));
}

}  // namespace mirt::core::locomotion
