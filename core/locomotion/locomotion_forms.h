#pragma once
// Vector forms shared by the locomotion steps: tangent parts, easing,
// stepping toward a target, turning a heading about up, and the input's
// wish direction.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/base/vec.h"
#include "core/input/input_state.h"
#include "core/locomotion/player_controller.h"

namespace mirt::core::locomotion::forms {

inline glm::dvec3 tangent(const glm::dvec3& v, const glm::dvec3& up) { return v - glm::dot(v, up) * up; }

// The reference heading at `up`: normalize(a × up).
inline glm::dvec3 reference_heading(const glm::dvec3& up) { return vec::dvec3_tangent_basis(up).first; }

inline double ease_factor(double rate, double dt) { return 1.0 - std::exp(-rate * dt); }

inline double ease(double v, double target, double rate, double dt) {
    return v + (target - v) * ease_factor(rate, dt);
}

// A step of at most m from v toward t.
inline double move_toward(double v, double t, double m) {
    return std::fabs(t - v) <= m ? t : v + (t > v ? m : -m);
}

inline glm::dvec3 move_toward(const glm::dvec3& v, const glm::dvec3& t, double m) {
    const glm::dvec3 d = t - v;
    const double l = glm::length(d);
    if (l <= m) return t;
    return v + m * d / l;
}

inline glm::dvec3 rotate_about(const glm::dvec3& v, const glm::dvec3& axis, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return v * c + glm::cross(axis, v) * s + axis * glm::dot(axis, v) * (1.0 - c);
}

inline glm::dvec3 reproject(const glm::dvec3& a, const glm::dvec3& up) {
    return vec::normalise(tangent(a, up));
}

// Turns the tangent `a` toward `target` about up at `rate`.
inline glm::dvec3 turn_toward(const glm::dvec3& a, const glm::dvec3& target, const glm::dvec3& up, double rate,
                              double dt) {
    const glm::dvec3 t = vec::normalise(tangent(target, up));
    const double angle = std::atan2(glm::dot(up, glm::cross(a, t)), glm::dot(a, t));
    return reproject(rotate_about(a, up, angle * ease_factor(rate, dt)), up);
}

// The input's axes and wish direction.
struct Wish {
    double x = 0.0;
    double y = 0.0;
    double magnitude = 0.0;
    glm::dvec3 dir{0.0};
    bool counts() const { return magnitude > 0.01; }
};

inline Wish wish_of(const PlayerController& p, const input::InputState& input) {
    Wish w;
    w.x = input.axis("rechts", "links");
    w.y = input.axis("achteruit", "vooruit");
    w.magnitude = std::hypot(w.x, w.y);
    const double s = w.magnitude > 1.0 ? 1.0 / w.magnitude : 1.0;
    const glm::dvec3 right = vec::normalise(glm::cross(p.forward, p.up));
    w.dir = vec::normalise(s * w.x * right - s * w.y * p.forward);
    return w;
}

}  // namespace mirt::core::locomotion::forms
