#pragma once
// The player's face and gaze: short expressions with fade envelopes, a head
// look that tracks the nearest animal or the companion drone, eye gaze
// shapes, idle glances and blinks.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/face/face.h"

namespace mirt::core::anim {

struct ExpressionTrack {
    std::vector<std::pair<std::string, double>> shapes;
    double time = 0.0;
    double fade_in = 0.0;
    double hold = 0.0;
    double fade_out = 0.0;
    double life = 0.0;
    std::int32_t priority = -1;  // -1: none
};

// A built-in expression: shapes, priority, life, fade-in, hold, fade-out.
struct ExpressionDef {
    std::vector<std::pair<std::string, double>> shapes;
    std::int32_t priority = 0;
    double life = 0.0;
    double fade_in = 0.0;
    double hold = 0.0;
    double fade_out = 0.0;
};
const ExpressionDef& take_off_expression();
const ExpressionDef& hard_landing_expression();
const ExpressionDef& idle_glance_expression();

// Something to look at: kind 1 a wild animal, 2 the companion drone (other
// kinds weigh their distance by 0.25); a planet direction and a height.
struct GazeCandidate {
    std::uint8_t kind = 1;
    glm::dvec3 dir{0.0, 1.0, 0.0};
    double height = 0.0;
};

struct FaceInput {
    std::span<const GazeCandidate> candidates;
    glm::dvec3 up{0.0, 1.0, 0.0};
    double altitude = 0.0;
    glm::dvec3 facing{0.0, 0.0, 1.0};
    double gait_speed = 0.0;
    bool moving = false;
    double radius = 0.0;
};

struct FaceResult {
    double head_yaw = 0.0;  // degrees
    double head_pitch = 0.0;
    double neck_yaw = 0.0;
    double neck_pitch = 0.0;
    face::ExpressionWeights weights;  // gaze, expression and blink shapes
};

struct FaceAnimator {
    ExpressionTrack expression;
    double look_yaw = 0.0, look_pitch = 0.0;  // degrees, slow
    double gaze_yaw = 0.0, gaze_pitch = 0.0;  // degrees, fast
    double retarget_timer = 0.0;
    double glance_hold = 0.0;
    glm::dvec3 target{0.0};
    bool tracking = false;
    double idle_timer = 0.0;
    double next_idle_glance = 4.526379251210373;
    double blink_timer = 0.0;
    double next_blink = 4.797681420102502;
    bool blinking = false;

    // Starts an expression unless one of priority `guard` or more is alive.
    void start(const ExpressionDef& def, std::int32_t guard);
    FaceResult step(double dt, const FaceInput& input, std::uint64_t& random);
};

// Uniform in [0, 1) from a 64-bit state (SplitMix64).
double next_unit(std::uint64_t& state);

}  // namespace mirt::core::anim
