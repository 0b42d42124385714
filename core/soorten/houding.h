#pragma once
// Crowd postures (houding = posture) laid over a humanoid rig's idle clip:
// arm reach, rest and seated poses, wall lean, the fight cycle, the vehicle
// seat and motorbike rider, gestures, waving and looking around; the clips
// of the crowd set that play them.
//
// [SECTION] Bone reach
// [SECTION] Rest and seat poses
// [SECTION] Fight and rider
// [SECTION] Crowd clips
//
// Model space: metres, y up, the figure faces +z. E(x, y, z) is the Euler
// turn Rx * Ry * Rz in degrees. Bones are found by exact name; a step that
// names a bone the rig lacks is skipped.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/anim/arm_ik.h"
#include "core/skeleton.h"
#include "core/soorten/clips.h"

namespace mirt::core::soorten {

using Point3 = std::array<float, 3>;

// ---------------------------------------------------------------------------
// [SECTION] Bone reach
// ---------------------------------------------------------------------------

// The arm solver every posed figure shares.
using anim::aim_bone_at;
using anim::solve_arm_ik;

// The bone's model-space origin under the pose.
std::optional<Point3> bone_model_position(const Skeleton& skeleton, const Pose& pose, std::string_view name);

// +1 or -1: the sign of "upperArm" + side's model x (+1 without the bone).
float arm_side_sign(const Skeleton& skeleton, const Pose& pose, std::string_view side);

// ---------------------------------------------------------------------------
// [SECTION] Rest and seat poses
// ---------------------------------------------------------------------------

enum class RestKind : std::uint8_t { None = 0, SitGround = 1, Lie = 2, SitSeat = 3 };

// Adds the resting posture on top of the pose; returns the root correction.
Mat4 apply_rest_pose(const Skeleton& skeleton, Pose& pose, RestKind kind);

// A car seat as driver (variant 0) or passenger (1); hips 0.45 m up, leaning
// back 40 degrees.
Mat4 apply_seated_pose(const Skeleton& skeleton, Pose& pose, std::uint8_t variant, float t);

// Seated with the hips 0.6 m up: variant 0 looks around, variant 1 lifts the
// right hand to the mouth every 5 s.
Mat4 seated_rest_pose(const Skeleton& skeleton, Pose& pose, float t, std::uint8_t variant);

// Leaning back against a wall, right foot raised, arms folded.
Mat4 wall_lean_pose(const Skeleton& skeleton, Pose& pose, float t);

// ---------------------------------------------------------------------------
// [SECTION] Fight and rider
// ---------------------------------------------------------------------------

// How far the lower foot lies above its rest height.
float foot_ground_offset(const Skeleton& skeleton, const Pose& pose);

// One key of the fight cycle (0 guard, 1 jab, 2 hook, 3 hit, 4 hand before
// the face, 5 and above kneeling) at progress u.
Mat4 crowd_fight_pose(const Skeleton& skeleton, Pose& pose, std::uint32_t key, float u);

// The fight cycle's key and progress at a time of its 4 s loop.
struct FightBeat {
    std::uint32_t key = 0;
    float progress = 0.0f;
};
FightBeat fight_beat(float t);

// A motorbike's seat, grip and peg points (model space; the left ones at +x).
struct MotorSockets {
    bool duo = false;
    Point3 duo_seat{};
    Point3 saddle{};
    std::array<Point3, 2> grips{};
    std::array<Point3, 2> pegs{};
    std::array<Point3, 2> duo_feet{};
    std::array<Point3, 2> duo_hands{};
};

// The sockets of the three motorbike models.
const std::array<MotorSockets, 3>& motor_socket_table();

struct RiderStyle {
    float lean = 0.0f;       // degrees forward about the hips
    float head_hold = 0.0f;  // share of the lean neck and head take back
    float foot_pitch = 0.0f; // degrees
};

// Seats the rig astride: feet on the pegs, hands on the grips; returns the
// rider's placement (hips on the seat).
Mat4 pose_motorbike_rider(const Skeleton& skeleton, Pose& pose, const RiderStyle& style, const Point3& seat,
                          const std::array<Point3, 2>& grips, const std::array<Point3, 2>& pegs);

// ---------------------------------------------------------------------------
// [SECTION] Crowd clips
// ---------------------------------------------------------------------------

inline constexpr std::uint16_t CLIP_SEAT_DRIVER = 8;
inline constexpr std::uint16_t CLIP_SEAT_PASSENGER = 9;
inline constexpr std::uint16_t CLIP_KNOCKOVER = 10;
inline constexpr std::uint16_t CLIP_BENCH_LOOK = 11;
inline constexpr std::uint16_t CLIP_BENCH_SNACK = 12;
inline constexpr std::uint16_t CLIP_WALL_LEAN = 13;
inline constexpr std::uint16_t CLIP_LIE = 14;
inline constexpr std::uint16_t CLIP_FIGHT = 15;
inline constexpr std::uint16_t CLIP_RIDER = 16;
inline constexpr std::uint16_t CLIP_WALK_WAVE = 17;
inline constexpr std::uint16_t CLIP_WAVE = 18;

// Slots 4 (sit on the ground), 5 (talk), 6 (look around), 8 and 9 (vehicle
// seats), 11 to 14 (rest), 15 (fight), 16 (rider), 17 (waving on the walk
// clip; only with `walk`) and 18 (waving), each over `base` with T =
// max(base duration, 0.5).
SpeciesClip sit_ground_clip(const AnimClip& base);
SpeciesClip talk_clip(const AnimClip& base);
SpeciesClip look_around_clip(const AnimClip& base);
std::vector<SpeciesClip> seated_clips(const AnimClip& base);
std::vector<SpeciesClip> crowd_rest_clips(const AnimClip& base);
SpeciesClip fight_clip(const AnimClip& base);
SpeciesClip motor_rider_clip(const AnimClip& base);
SpeciesClip wave_clip(const AnimClip& clip, std::uint16_t id);

}  // namespace mirt::core::soorten
