#pragma once
// The player character's animation: clip choice and cross-fades through its
// animation player, then the procedural layers on top (landing overlay,
// body lean, crouch and skid postures, pinned feet, swim strokes, hands on
// ladder rungs, the board stance, seats and motorbikes) and the head look.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/anim/anim_player.h"
#include "core/anim/face_animator.h"
#include "core/anim/seated_pose.h"
#include "core/audio/ambient_events.h"
#include "core/skeleton.h"

namespace mirt::core::locomotion {
struct PlayerController;
struct LocomotionTuning;
}  // namespace mirt::core::locomotion

namespace mirt::core::cinematics {
struct CinematicFrame;
}

namespace mirt::core::anim {

// [SECTION] Gait and jump

struct GaitMix {
    std::string_view a;
    std::string_view b;
    float weight = 0.0f;
    float cycle_rate = 0.0f;
};

// Walk, jog and run mixed for a speed (m/s) from the three clip lengths.
GaitMix gait_mix(const std::array<float, 3>& lengths, float speed);

// Phase 0..1 of the jump clip: the first half follows the climb, the second
// half the last 0.28 s before touchdown.
float jump_phase(float vertical_speed, float height, float gravity, float jump_speed);

// [SECTION] Body lean

struct BodyLean {
    float forward = 0.0f;
    float forward_velocity = 0.0f;
    float side = 0.0f;
    float side_velocity = 0.0f;
    float speed = 0.0f;  // smoothed

    // Advances the two springs; returns (forward lean, side lean) in radians.
    std::array<float, 2> step(float dt, float speed_now, float turn_rate, bool grounded);
};

// [SECTION] Landing overlay

struct LandingOverlay {
    bool active = false;
    float time = 0.0f;
    float weight = 0.0f;
    float rate = 0.0f;
};

// The overlay started by a landing of `impact` at gait speed `speed`.
LandingOverlay landing_overlay(float impact, float speed);

// [SECTION] Rig

struct LegChain {
    std::uint32_t upper = 0;
    std::uint32_t lower = 0;
    std::uint32_t foot = 0;
};

// How far the body reaches below its pivot when rolled about the model's x
// axis through (0, pivot, 0), in 48 steps of 7.5° (entry 48 is the full turn).
struct RollGroundProfile {
    float pivot = 0.5f;  // m
    std::array<float, 49> depth{};
};

// From every fifth vertex skinned by linear blend with the joint matrices.
RollGroundProfile roll_ground_profile(std::span<const SkinnedVertex> vertices, std::span<const Mat4> skin);

// The player's animation state, built with the player's model.
struct PlayerRig {
    Skeleton skeleton;
    AnimPlayer player;
    Pose pose;
    std::optional<std::size_t> landing_clip;
    LandingOverlay landing;
    std::optional<std::uint32_t> hips, spine, neck;
    std::optional<std::array<LegChain, 2>> legs;  // left, right
    std::array<std::optional<std::uint32_t>, 2> jet_flames;  // "jetFlame0", "jetFlame1"
    RollGroundProfile roll;
    std::array<double, 3> previous_facing{};
    std::array<float, 3> gait_lengths{1.04f, 0.74f, 0.58f};  // walk, jog, run
    BodyLean lean;
    float skid_blend = 0.0f;
    float crouch_blend = 0.0f;
    float hip_height = 0.9f;
    bool airborne = false;
    bool foot_toggle = false;
    FaceAnimator face;
    std::uint64_t random = 0xaa80754d1a1a8d4full;
    // The figure's transform within its seat frame while seated; identity
    // otherwise.
    Mat4 root;
};

// The rig of a skeleton and its clips: looked-up bones and clips, gait
// lengths, hip height, and "idle" started at once. With the body's vertices
// the roll profile is measured on the first frame of "idle".
PlayerRig build_player_rig(Skeleton skeleton, std::vector<AnimClip> clips,
                           std::span<const SkinnedVertex> body = {});

// The melee animation's request, rewritten by its owner every frame: a
// lunge runs the gait at 6.6 m/s, a leap holds the jump clip at t / length.
enum class MeleeMove : std::uint8_t { None = 0, Lunge = 1, Leap = 2 };
struct MeleeOverride {
    MeleeMove move = MeleeMove::None;
    float time = 0.0f;    // s into a leap
    float length = 0.0f;  // s of the leap
};

// What the frame hands the rig besides the controller.
struct PlayerAnimInput {
    bool cutscene = false;
    // Set while the player sits in a hover ride or a hijacked sky vehicle.
    std::optional<PlayerSeat> seat;
    bool riding_animal = false;
    MeleeOverride melee;
    // The running cinematic's frame; its pose of the actor "player" turns
    // the named bones.
    const cinematics::CinematicFrame* cinematic = nullptr;
    // What the head may turn to, and the planet radius (m).
    std::span<const GazeCandidate> gaze;
    double radius = 0.0;
};

// Sound cues of a frame: a take-off and the impact of a landing.
struct PlayerAnimCues {
    bool jump = false;
    std::optional<float> landing;
    // Gaze, expression and blink shapes for the face uniform.
    face::ExpressionWeights face;
};

// One frame: clip choice, sampling and the layers; the result is rig.pose.
PlayerAnimCues animate_player(PlayerRig& rig, const locomotion::PlayerController& controller,
                              const locomotion::LocomotionTuning& tuning, const PlayerAnimInput& input,
                              float dt);

// The frame's sound cues onto the ambient event queue: the cue of a take-off,
// then the thud of a landing with its impact.
void push_sound_cues(const PlayerAnimCues& cues, std::vector<audio::AmbientEvent>& queue);

}  // namespace mirt::core::anim
