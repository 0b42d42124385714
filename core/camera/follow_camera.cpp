// The follow camera's frame update.
#include "core/camera/follow_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/base/vec.h"
#include "core/locomotion/player_controller.h"
#include "core/planet/planet_ground.h"

namespace mirt::core::camera {

namespace {

constexpr double LAND_CLEARANCE = 0.8;   // m the eye keeps above the ground
constexpr double WATER_CLEARANCE = 0.5;  // m while swimming
constexpr double WATER_MARGIN = 0.45;    // m the eye keeps from the water surface

double smooth(double value, double goal, double rate, double dt) {
    return value + (1.0 - std::exp(-rate * dt)) * (goal - value);
}

}  // namespace

FollowSubject follow_subject(const locomotion::PlayerController& p) {
    FollowSubject s;
    s.up = p.up;
    s.facing = p.facing;
    s.feet_height = p.altitude;
    s.floor_height = p.support;
    s.pitch = p.pitch;
    s.swim_state = static_cast<int>(p.swim_state);
    s.impulse_a = p.jet_boost;
    s.impulse_b = p.jet_kick;
    s.bank = p.jet_roll;
    s.speed = glm::length(p.velocity);
    if (p.water) {
        s.water_level = p.water->level;
        s.water_kind = p.water->kind;
    }
    s.speed_ratio = p.speed_ratio;
    s.jetpack = p.jetpack_active;
    s.sprinting = p.sprinting;
    return s;
}

void FollowCamera::update(const CameraSettings& settings, const PlanetGround& ground,
                          const FollowSubject& player, double dt) {
    // 1: continue from the eye before the boom unless someone moved it.
    boom_applied = false;
    if (initialised) {
        if (eye_pos == eye_copy) eye_pos = last_eye;
        if (eye_pos != last_eye) boom.active = false;
    }
    const glm::dvec3 e0 = eye_pos;

    // 2-4: surface, frame, floor and lift.
    const glm::dvec3& P = player.up;
    const glm::dvec3& F = player.facing;
    const double s = ground.surface_height_at(P);
    const glm::dvec3 right = vec::normalise(glm::cross(F, P));
    const double f = std::max(
        std::isnan(player.feet_height) ? player.floor_height
                                       : std::min(player.floor_height, player.feet_height),
        0.0);
    floor_smoothed = initialised ? smooth(floor_smoothed, f, 7.0, dt) : f;
    const double hc = (player.swim_state != 0 || player.jetpack)
                          ? player.feet_height
                          : floor_smoothed + 0.6 * std::max(player.feet_height - floor_smoothed, 0.0);

    // 5: base pose.
    const double wide = wide_view ? 1.0 : 0.0;
    const double rise = 0.5 * zoom + 3.4 * player.pitch + settings.height + hc + 6.0 * wide;
    const double back = zoom + settings.back_distance + 11.0 * wide;
    glm::dvec3 eye = P * (s + rise) - F * back + right * settings.side_offset;

    // 6: orbit pose.
    const double a = player.orbit_blend;
    const glm::dvec3 O = P * (s + 0.8 + player.feet_height);
    if (a > 0.001) {
        const double r = zoom + 0.85 * settings.back_distance;
        const glm::dvec3 eye_o = O + P * (r * std::sin(player.pitch)) -
                                 F * (r * std::cos(player.pitch)) + right * settings.side_offset;
        eye += a * (eye_o - eye);
    }

    // 7: flight pose.
    flight_blend = player.jetpack ? smooth(flight_blend, 1.0, 3.0, dt) : smooth(flight_blend, 0.0, 2.2, dt);
    const double b = flight_blend;
    const glm::dvec3 Q = P * (s + player.feet_height + 1.0 + settings.pivot_height);
    if (b > 0.001) {
        const double d = 1.2 * player.impulse_b + 2.0 * player.impulse_a + settings.back_distance +
                         1.0 + 0.075 * player.speed;
        const glm::dvec3 eye_f = Q + P * (d * std::sin(player.pitch) + 0.6) -
                                 F * (d * std::cos(player.pitch)) + right * settings.side_offset;
        eye += b * (eye_f - eye);
    }

    // 8: shoulder pose.
    const double k = player.shoulder ? std::clamp((1.0 - a) * (1.0 - b) * shoulder_blend, 0.0, 1.0) : 0.0;
    if (k > 0.001) eye += k * (player.shoulder->first - eye);

    // 9-10: up and smoothing.
    up_dir = P;
    if (initialised) {
        eye = e0 + (1.0 - std::exp(-10.0 * dt)) * (eye - e0);
    } else {
        initialised = true;
    }

    // 11: ground clearance.
    double n = glm::length(eye);
    const double floor_n =
        ground.surface_height_at(eye / n) + (player.swim_state != 0 ? WATER_CLEARANCE : LAND_CLEARANCE);
    if (n < floor_n) eye = eye / n * floor_n;

    // 12: water. The water surface at the eye is the player's until the
    // planet can be asked for its waves.
    if (player.swim_state != 0 && player.water_kind != 2) {
        const double w = player.water_level;
        n = glm::length(eye);
        if (player.swim_state == 2) {
            const double limit = w - WATER_MARGIN;
            if (n > limit) eye = eye / n * std::max(limit, floor_n);
        } else {
            const double limit = w + WATER_MARGIN;
            if (n < limit) eye = eye / n * limit;
        }
    }

    // 13: look-at point.
    glm::dvec3 t = P * (s + hc + 1.4 + 1.7 * player.pitch) + right * (0.7 * settings.side_offset);
    if (a > 0.001) t += a * (O + right * 0.7 * settings.side_offset - t);
    if (b > 0.001) {
        const glm::dvec3 t_f = Q + F * (1.5 * player.impulse_a + 1.2) + 0.5 * P +
                               right * 0.7 * settings.side_offset;
        t += b * (t_f - t);
        const double angle = -0.16 * player.bank * b;
        const glm::dvec3 v = vec::normalise(t - eye);
        up_dir = vec::normalise(P * std::cos(angle) + glm::cross(v, P) * std::sin(angle) +
                                   v * glm::dot(v, P) * (1.0 - std::cos(angle)));
    }
    if (k > 0.001) t += k * (player.shoulder->second - t);

    // 14: field of view.
    const bool widen = !wide_view && player.sprinting && b < 0.5 && player.speed_ratio > 0.05;
    const double g = settings.fov + (widen ? settings.sprint_fov : 0.0) + 7.0 * player.impulse_b * b +
                     std::min(player.speed / 38.0, 1.3) * 17.0 * b - 14.0 * k;
    view_fov = smooth(view_fov, g, 6.0, dt);

    // 15: store.
    eye_pos = eye;
    look_at = t;
    last_eye = eye;
    eye_copy = eye;
}

}  // namespace mirt::core::camera
