// The face animator: expression envelopes, target picking, head look and
// gaze, idle glances and blinks.
#include "core/anim/face_animator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <glm/geometric.hpp>

#include "core/base/vec.h"

namespace mirt::core::anim {

namespace {

constexpr double DEG = 180.0 / std::numbers::pi;
constexpr double GAZE_RANGE_SQ = 2116.0;  // 46 m squared
constexpr double HEAD_HEIGHT = 1.55;      // m above the feet
constexpr double BLINK_LENGTH = 0.12;     // s

double ease(double v, double target, double rate, double dt) { return v + (target - v) * (1.0 - std::exp(-rate * dt)); }

}  // namespace

const ExpressionDef& take_off_expression() {
    static const ExpressionDef d{{{"oh", 0.9}}, 2, 0.52, 0.04, 0.18, 0.3};
    return d;
}
const ExpressionDef& hard_landing_expression() {
    static const ExpressionDef d{{{"oh", 0.5}, {"boos", 0.5}}, 2, 0.55, 0.03, 0.12, 0.4};
    return d;
}
const ExpressionDef& idle_glance_expression() {
    static const ExpressionDef d{{{"oh", 0.35}}, 0, 1.6, 0.2, 0.7, 0.7};
    return d;
}

double next_unit(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void FaceAnimator::start(const ExpressionDef& def, std::int32_t guard) {
    if (expression.priority >= guard && expression.life > 0.0) return;
    expression = ExpressionTrack{def.shapes, 0.0, def.fade_in, def.hold, def.fade_out, def.life, def.priority};
}

FaceResult FaceAnimator::step(double dt, const FaceInput& in, std::uint64_t& random) {
    FaceResult out;
    const double radius = in.radius;
    const glm::dvec3 head = vec::normalise(in.up) * (radius + in.altitude + HEAD_HEIGHT);
    const auto pick = [&] {
        std::optional<glm::dvec3> best;
        double best_d = GAZE_RANGE_SQ;
        for (const bool drones : {false, true}) {
            for (const GazeCandidate& c : in.candidates) {
                if ((c.kind == 2) != drones) continue;
                const glm::dvec3 p = vec::normalise(c.dir) * (radius + c.height);
                const glm::dvec3 d = p - head;
                const double dsq = glm::dot(d, d) * (c.kind == 0 ? 0.25 : 1.0);
                if (dsq < best_d) {
                    best_d = dsq;
                    best = p;
                }
            }
            if (best) break;
        }
        tracking = best.has_value();
        if (best) target = *best;
    };

    // 1-2: expression life, retargeting.
    expression.life = std::max(expression.life - dt, 0.0);
    if (expression.life <= 0.0) expression.priority = -1;
    retarget_timer -= dt;
    if (retarget_timer <= 0.0) {
        retarget_timer = 0.25;
        if (glance_hold <= 0.0) pick();
    }
    glance_hold = std::max(glance_hold - dt, 0.0);

    // 3-4: the wanted look and the two smoothings.
    double want_yaw = 0.0, want_pitch = 0.0, rate = 4.0;
    if (tracking) {
        rate = 9.0;
        if (glm::length(target - head) > 0.01) {
            const glm::dvec3 d = vec::normalise(target - head);
            const glm::dvec3 right = vec::normalise(glm::cross(in.facing, in.up));
            const double yaw = -DEG * std::atan2(glm::dot(d, right), glm::dot(d, in.facing));
            const double pitch = -DEG * std::asin(std::clamp(glm::dot(d, in.up), -1.0, 1.0));
            if (std::fabs(yaw) > 87.0) {
                tracking = false;
                rate = 4.0;
            } else {
                want_yaw = std::clamp(yaw, -62.0, 62.0);
                want_pitch = std::clamp(pitch, -32.0, 32.0);
            }
        }
    }
    look_yaw = ease(look_yaw, want_yaw, rate, dt);
    look_pitch = ease(look_pitch, want_pitch, rate, dt);
    gaze_yaw = ease(gaze_yaw, want_yaw, 22.0, dt);
    gaze_pitch = ease(gaze_pitch, want_pitch, 22.0, dt);

    // 5: gaze shapes.
    const std::array<std::pair<const char*, double>, 4> gaze{{
        {"blik-l", std::clamp(-gaze_yaw / 34.0, 0.0, 1.0)},
        {"blik-r", std::clamp(gaze_yaw / 34.0, 0.0, 1.0)},
        {"blik-op", std::clamp(gaze_pitch / 34.0, 0.0, 1.0)},
        {"blik-neer", std::clamp(-gaze_pitch / 34.0, 0.0, 1.0)},
    }};
    double sum = 0.0;
    for (const auto& g : gaze) sum += g.second;
    if (sum >= 0.002) {
        for (const auto& [name, w] : gaze) out.weights[name] = static_cast<float>(w);
    }

    // 6: idle glances.
    if (!in.moving) {
        idle_timer += dt;
        if (idle_timer >= next_idle_glance) {
            idle_timer = 0.0;
            next_idle_glance = 5.0 + 5.0 * next_unit(random);
            pick();
            glance_hold = 2.0 + 2.0 * next_unit(random);
            if (tracking) start(idle_glance_expression(), 1);
        }
    } else {
        idle_timer = 0.0;
    }

    // 7: the expression's envelope.
    if (expression.priority >= 0) {
        ExpressionTrack& e = expression;
        e.time += dt;
        double w = 1.0;
        if (e.time < e.fade_in) {
            w = e.fade_in > 0.0 ? e.time / e.fade_in : 1.0;
        } else if (e.time > e.fade_in + e.hold) {
            w = 1.0 - (e.time - e.fade_in - e.hold) / e.fade_out;
        }
        if (w <= 0.0) {
            e.priority = -1;
        } else {
            for (const auto& [shape, weight] : e.shapes) {
                out.weights[shape] += static_cast<float>(weight * std::min(w, 1.0));
            }
        }
    }

    // 9: blinks.
    blink_timer += dt;
    if (!blinking && blink_timer >= next_blink) {
        blinking = true;
        blink_timer = 0.0;
    }
    if (blinking) {
        const double u = std::max(blink_timer / BLINK_LENGTH, 0.0);
        if (blink_timer >= BLINK_LENGTH) {
            blinking = false;
            blink_timer = 0.0;
            next_blink = 2.4 + 3.6 * next_unit(random);
        } else {
            const double v = 1.0 - std::fabs(2.0 * u - 1.0);
            if (v > 0.0) out.weights["knipper"] = static_cast<float>(v);
        }
    }

    // 10: head and neck.
    out.head_yaw = 0.62 * look_yaw;
    out.head_pitch = 0.62 * look_pitch;
    out.neck_yaw = 0.38 * look_yaw;
    out.neck_pitch = 0.38 * look_pitch;
    return out;
}

}  // namespace mirt::core::anim
