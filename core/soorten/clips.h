#pragma once
// Procedural animation of the species without authored clips: the limb
// routines (tendril wave, graspers, arms, kuvaar head) and the seven crowd
// clips of the Ysra, the Zeek and the Kuvaar as pose functions of time.
//
// [SECTION] Clips
// [SECTION] Limb poses
// [SECTION] Pose functions
//
// Angles are degrees about a bone's local axes; a product Rx(a)·Ry(b) is the
// quaternion product in that order. Bones are found by exact name; a bone
// the skeleton lacks is skipped.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/mesh_data.h"
#include "core/skeleton.h"

namespace mirt::core::soorten {

// ---------------------------------------------------------------------------
// [SECTION] Clips
// ---------------------------------------------------------------------------

// The crowd's clip ids.
enum CrowdClipId : std::uint16_t {
    CLIP_IDLE = 0,
    CLIP_WALK = 1,
    CLIP_JOG = 2,
    CLIP_RUN = 3,
    CLIP_SIT = 4,
    CLIP_TALK = 5,
    CLIP_LOOK = 6,
};

// Writes the bones it names into a pose that the caller filled with the rest
// locals, at time t in [0, seconds]; returns the root matrix for the figure.
using ClipPoseFn = std::function<Mat4(float t, const Skeleton& skeleton, Pose& pose)>;

struct SpeciesClip {
    ClipPoseFn pose;
    float seconds = 0.0f;  // cycle length
    std::uint16_t clip_id = 0;
    std::uint8_t loops = 1;
};

std::vector<SpeciesClip> ysra_clip_set();
std::vector<SpeciesClip> zeek_clip_set();
std::vector<SpeciesClip> kuvaar_clip_set();

// ---------------------------------------------------------------------------
// [SECTION] Limb poses
// ---------------------------------------------------------------------------

// Travelling wave through the six four-bone tendrils "rank{m}_{d}": p0 tilts
// the roots about x, p1 spreads each tendril (above 30 curls segments 1 to 3
// by 9 more), p2 is the amplitude, p3 the waves per cycle of length T.
void ysra_tendril_wave(const Skeleton& skeleton, Pose& pose, float t, float period, float p0, float p1, float p2,
                       float p3);
// Rx(e_i) on segment i of both graspers "grijp{g}_{i}".
void ysra_grasper_pose(const Skeleton& skeleton, Pose& pose, float e0, float e1, float e2);
// The Zeek's arms from a swing and a raise.
void zeek_arm_pose(const Skeleton& skeleton, Pose& pose, float swing, float raise);
// The Kuvaar's head "kop" (pitch, yaw) and eye stalks "steelL"/"steelR".
void kuvaar_head_pose(const Skeleton& skeleton, Pose& pose, float pitch, float yaw, float stalk);

// ---------------------------------------------------------------------------
// [SECTION] Pose functions
// ---------------------------------------------------------------------------

struct YsraGait {
    float period, lean, tendril_angle, amplitude, waves;
};
struct ZeekGait {
    float seconds, speed, lean;
};
struct KuvaarGait {
    float period, stance, leg, stride, lift;
};

Mat4 ysra_idle_pose(float t, const Skeleton& skeleton, Pose& pose);
Mat4 ysra_gait_pose(const YsraGait& gait, float t, const Skeleton& skeleton, Pose& pose);
Mat4 ysra_sit_pose(float t, const Skeleton& skeleton, Pose& pose);
Mat4 ysra_talk_pose(float t, const Skeleton& skeleton, Pose& pose);
Mat4 ysra_look_pose(float t, const Skeleton& skeleton, Pose& pose);

Mat4 zeek_gait_pose(const ZeekGait& gait, float t, const Skeleton& skeleton, Pose& pose);
Mat4 zeek_idle_pose(float t, const Skeleton& skeleton, Pose& pose);
Mat4 zeek_talk_pose(float t, const Skeleton& skeleton, Pose& pose);
Mat4 zeek_look_pose(float t, const Skeleton& skeleton, Pose& pose);
Mat4 zeek_sit_pose(float t, const Skeleton& skeleton, Pose& pose);

Mat4 kuvaar_gait_pose(const KuvaarGait& gait, float t, const Skeleton& skeleton, Pose& pose);
Mat4 kuvaar_idle_pose(float t, const Skeleton& skeleton, Pose& pose);
Mat4 kuvaar_talk_pose(float t, const Skeleton& skeleton, Pose& pose);
Mat4 kuvaar_look_pose(float t, const Skeleton& skeleton, Pose& pose);
Mat4 kuvaar_sit_pose(float t, const Skeleton& skeleton, Pose& pose);

}  // namespace mirt::core::soorten
