// The space chase camera and its feel.
#include "core/ruimte/camera.h"

#include <algorithm>
#include <cmath>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::ruimte {

using glm::dvec3;

double built_craft_length(std::optional<double> record_length) {
    return (record_length && *record_length > 0.0 ? *record_length : 10.0) * (4.0 / 3.0);
}

std::optional<ChaseDistances> chase_distances(std::optional<double> craft_length) {
    if (!craft_length) return std::nullopt;
    return ChaseDistances{1.1 * *craft_length + 9.0, 0.28 * *craft_length + 2.5};
}

CameraPose chase_camera(const dvec3& p, const dvec3& f, const dvec3& u, std::optional<ChaseDistances> d) {
    if (d) return {p - d->back * f + d->rise * u, p + 0.7 * d->back * f + 0.55 * d->rise * u, u};
    return {p - 9.0 * f + 2.5 * u, p + 4.0 * f, u};
}

void camera_feel(CameraFeel& feel, const FeelMotion& motion, bool on_foot, const dvec3& up, double dt) {
    const std::optional<dvec3> prev = feel.last_forward;
    feel.last_forward = motion.forward;
    feel.feel_extra = 0.0;
    const double v = vec::length(motion.velocity);
    const double k = std::exp(-3.0 * dt);
    if (on_foot) {
        const double target = motion.stopped ? 0.0 : (v > 15.0 && motion.thrust > 0.0) ? 1.25 : std::min(v / 40.0, 0.7);
        feel.speed_feel += (1.0 - k) * (target - feel.speed_feel);
        feel.bank_angle = 0.0;
        return;
    }
    feel.speed_feel *= k;
    double rate = -0.0;
    if (dt > 0.0001 && prev) {
        const double yaw = std::atan2(vec::dot(vec::cross(*prev, motion.forward), up), vec::dot(*prev, motion.forward));
        rate = -0.5 * yaw / dt;
    }
    feel.bank_angle += (1.0 - std::exp(-4.0 * dt)) * (num::clamp(rate, -0.85, 0.85) - feel.bank_angle);
    feel.feel_speed = v;
}

void camera_return_blend(ReturnBlend& blend, CameraPose& camera, const dvec3& planet_position, bool cancel,
                         double dt) {
    if (!blend.active) return;
    if (cancel) {
        blend.active = false;
        return;
    }
    blend.elapsed += num::clamp(dt, 0.0, 0.05);
    const double m = num::clamp(blend.elapsed / 1.2, 0.0, 1.0);
    const double s = m * m * (3.0 - 2.0 * m);
    const dvec3 eye = blend.start_eye + planet_position;
    const dvec3 target = blend.start_target + planet_position;
    camera.eye = eye + s * (camera.eye - eye);
    camera.target = target + s * (camera.target - target);
    camera.up = vec::normalise(blend.start_up + s * (camera.up - blend.start_up));
    blend.active = m < 1.0;
}

}  // namespace mirt::core::ruimte
