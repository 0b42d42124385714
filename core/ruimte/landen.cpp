// Low flight over the Moon, landing, parking and climbing out.
#include "core/ruimte/landen.h"

#include <algorithm>
#include <cmath>

#include "core/base/num.h"
#include "core/base/text.h"
#include "core/base/vec.h"
#include "core/input/input_state.h"
#include "core/maan/terrein.h"
#include "core/ruimte/ruimte_math.h"

namespace mirt::core::ruimte {

using glm::dvec3;

namespace {

constexpr double MAX_STEP = 0.05;  // s
constexpr double LIFT_OFF_CLIMB = 3.0;
constexpr double LANDING_SINK = -1.5;
constexpr double SINK_RATE = 10.0 / 3.0;

// v's part across the unit direction, its length kept.
dvec3 retangent(const dvec3& v, const dvec3& dir) {
    const double s = vec::length(v);
    const std::optional<dvec3> t = project_to_plane(v, dir);
    return t ? *t * s : dvec3(0.0);
}

dvec3 move_toward(const dvec3& v, const dvec3& target, double max_change) {
    const dvec3 d = target - v;
    const double l = vec::length(d);
    return l > max_change && l > 0.0 ? v + d * (max_change / l) : target;
}

double move_toward(double v, double target, double max_change) {
    return v + num::clamp(target - v, -max_change, max_change);
}

}  // namespace

FlightParams FlightParams::from_factors(double speed, double handling) {
    const double s = num::clamp(speed, 0.4, 3.0);
    const double h = num::clamp(handling, 0.3, 2.0);
    FlightParams p;
    p.cruise_speed = 16.0 * std::sqrt(s);
    p.boost_speed = 30.0 * std::sqrt(s);
    p.accel = 6.0 * h;
    p.turn_rate = 1.2 * std::sqrt(h);
    return p;
}

LowFlight LowFlight::make(const dvec3& local_position, double altitude, const dvec3& local_velocity,
                          const dvec3& facing, const FlightParams& p) {
    LowFlight lf;
    lf.dir = vec::normalise(local_position);
    const double radial = vec::dot(local_velocity, lf.dir);
    dvec3 tangential = local_velocity - lf.dir * radial;
    const double s = vec::length(tangential);
    if (s > p.cruise_speed) tangential *= p.cruise_speed / s;
    lf.velocity = tangential;
    lf.climb = num::clamp(radial, -p.climb_speed, p.climb_speed);
    lf.heading = tangent_from_references(lf.dir, facing, local_velocity);
    lf.height = std::max(altitude, 0.0);
    return lf;
}

double moon_ground_radius(const maan::MaanTerrein& terrain, const dvec3& dir) { return terrain.surface_height(dir); }

LowFlightStep low_flight_step(LowFlight& lf, const FlightParams& p, const maan::MaanTerrein& terrain,
                              input::InputState& input, double mouse_yaw, double dt) {
    dt = num::clamp(dt, 0.0, MAX_STEP);
    LowFlightStep out;
    const bool was_grounded = lf.grounded;
    const double throttle = input.axis("vooruit", "achteruit");
    const double turn = input.axis("links", "rechts");
    const double vertical = input.action_value("jetpack") ? 1.0 : input.action_value("duiken") ? -1.0 : 0.0;
    const bool boost = input.action_value("sprint");
    out.throttle = throttle;
    out.vertical = vertical;

    if (dt > 0.0 && !lf.landing && input.take_pressed("interactie")) {
        if (lf.grounded || lf.height < p.landing_height) {
            lf.landing = true;
            out.landing_started = true;
        } else {
            out.too_high = true;
        }
    }

    bool resting = false;
    if (lf.grounded) {
        if (lf.landing || (vertical <= 0.1 && std::fabs(throttle) <= 0.1)) {
            lf.velocity *= std::max(0.0, 1.0 - 6.0 * dt);
            lf.climb = 0.0;
            lf.height = 0.0;
            if (!lf.landing) lf.heading = vec::normalise(retangent(rotate_about(lf.heading, lf.dir, mouse_yaw), lf.dir));
            lf.bank *= std::max(0.0, 1.0 - 4.0 * dt);
            resting = true;
        } else {
            lf.grounded = false;
            lf.climb = std::max(lf.climb, LIFT_OFF_CLIMB);
        }
    }

    if (!resting) {
        const double yaw = lf.landing ? 0.0 : turn * p.turn_rate * dt + mouse_yaw;
        lf.heading = vec::normalise(retangent(rotate_about(lf.heading, lf.dir, yaw), lf.dir));
        const double bank_target = dt <= 1e-6 ? 0.0 : num::clamp(-0.35 * yaw / dt, -0.6, 0.6);
        lf.bank += (1.0 - std::exp(-4.0 * dt)) * (bank_target - lf.bank);

        dvec3 target(0.0);
        double limit = p.braking;
        if (!lf.landing) {
            limit = p.accel;
            if (throttle > 0.05) {
                target = lf.heading * ((boost ? p.boost_speed : p.cruise_speed) * std::min(throttle, 1.0));
            } else if (throttle < -0.05) {
                target = lf.heading * (-0.25 * p.cruise_speed * std::min(-throttle, 1.0));
                limit = p.braking;
            } else {
                target = lf.heading * (std::min(std::pow(0.97, 60.0 * dt), 1.0) * vec::length(lf.velocity) * 0.995);
            }
        }
        lf.velocity = move_toward(lf.velocity, target, limit * dt);

        if (lf.landing) {
            lf.climb = move_toward(lf.climb, LANDING_SINK, (std::fabs(vertical) > 0.05 ? p.climb_accel : SINK_RATE) * dt);
        } else if (std::fabs(vertical) <= 0.05) {
            lf.climb = move_toward(lf.climb, -p.idle_sink, SINK_RATE * dt);
        } else {
            lf.climb = move_toward(lf.climb, p.climb_speed * num::clamp(vertical, -1.0, 1.0), p.climb_accel * dt);
        }

        const double old_ground = moon_ground_radius(terrain, lf.dir);
        const double speed = vec::length(lf.velocity);
        if (speed > 1e-6) {
            const double angle = dt * speed / std::max(old_ground + lf.height, 1.0);
            const dvec3 v_hat = lf.velocity / speed;
            lf.dir = vec::normalise(lf.dir * std::cos(angle) + v_hat * std::sin(angle));
            lf.velocity = retangent(lf.velocity, lf.dir);
            lf.heading = vec::normalise(retangent(lf.heading, lf.dir));
        }
        const double new_ground = moon_ground_radius(terrain, lf.dir);
        lf.height = dt * lf.climb + (old_ground + lf.height - new_ground);

        if (lf.height <= 0.0) {
            lf.height = 0.0;
            if (lf.climb < 0.0) lf.climb = 0.0;
            if (lf.landing || vec::length(lf.velocity) < p.touchdown_speed) lf.grounded = true;
        } else if (lf.height > p.exit_height && lf.climb > 0.0 && !lf.landing) {
            out.end = LowFlightEnd::ClimbOut;
        }
    }
    out.lifted_off = was_grounded && !lf.grounded;
    if (out.end == LowFlightEnd::Flying && lf.landing && lf.grounded && vec::length(lf.velocity) < PARK_SPEED) {
        out.end = LowFlightEnd::Park;
    }
    return out;
}

dvec3 low_flight_world(const LowFlight& lf, const maan::MaanTerrein& terrain, const dvec3& moon_position,
                       const glm::dmat3& moon_rotation) {
    return moon_position + moon_rotation * (lf.dir * (moon_ground_radius(terrain, lf.dir) + lf.height));
}

dvec3 step_out_direction(const LowFlight& lf, double craft_length, bool named, double moon_radius) {
    const double d = named ? 0.35 * craft_length + 2.2 : 5.7;
    const double angle = d / (moon_radius > 0.0 ? moon_radius : 100.0);
    const dvec3 side = vec::normalise(vec::cross(lf.dir, lf.heading));
    return vec::normalise(lf.dir * std::cos(angle) + side * std::sin(angle));
}

LowFlightView low_flight_view(const dvec3& position, const dvec3& forward, const dvec3& up, double back, double rise,
                              double pitch) {
    const dvec3 b = vec::normalise(forward * std::cos(pitch) - up * std::sin(pitch));
    return {position - back * b + rise * up, position + 0.6 * back * forward + 0.4 * rise * up};
}

dvec3 low_flight_up(const LowFlight& lf, const maan::MaanTerrein& terrain) {
    dvec3 n = terrain.surface_normal_at(lf.dir);
    if (vec::dot(n, lf.dir) <= 0.2) n = lf.dir;
    const double k = 0.6 * num::clamp(1.0 - lf.height / 4.0, 0.0, 1.0);
    return vec::normalise(lf.dir + k * (n - lf.dir));
}

std::optional<std::string> low_flight_prompt(const LowFlight* lf, std::string_view label) {
    if (lf == nullptr) return std::nullopt;
    const std::string l(label);
    if (lf->landing) return "The " + l + " is setting down on the Moon";
    if (lf->grounded) return l + " · on the Moon · {jetpack} lift off · {interact} · step out";
    if (lf->height < LANDING_HEIGHT) return l + " · {interact} · Land and step out · {jetpack} up";
    return l + " · " + text::fixed(lf->height, 0) +
           " m over the Moon · {move} throttle · {sprint} boost · A/D or mouse steer · {jetpack} up · Ctrl down · "
           "low over the ground {interact} = land · keep climbing = back to space";
}

bool landing_ground_ok(std::optional<double> sea_level, double surface_height) {
    return !sea_level || !(surface_height < *sea_level - 0.6);
}

}  // namespace mirt::core::ruimte
