#pragma once
// Humanoid species (mensvorm = human shape): the humanoid reference rig
// refitted by fourteen proportions, the reference clips with their hips
// motion rescaled, extra joint bones, and the shared arm, leg, hand, finger
// and torso tubes of the Talqin, the Grax and the Vorrak.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/skeleton.h"
#include "core/soorten/vorm.h"

namespace mirt::core::soorten {

// Factors in this order: shoulder width and height (x, y of shoulder{S}),
// thigh (lowerLeg{S}), shin (foot{S}), hip width (x of upperLeg{S}), spine,
// neck, the head translation (x, y, z), upper arm (forearm{S}), forearm
// (hand{S}), fingers (thumb, f1, f2, f3 of each side), and the ankle height
// at which footL comes to rest.
using HumanoidProportions = std::array<float, 14>;

struct HumanoidRig {
    Skeleton skeleton;
    float height_ratio = 1.0f;  // new hips rest height over the reference's
};

// A copy of the reference rig with only rest translations changed, the hips
// re-seated so that footL stands at the ankle height; inverse bind matrices
// follow the new rest pose. A missing bone stops the program.
HumanoidRig derive_humanoid_rig(const Skeleton& reference, const HumanoidProportions& proportions);

// A copy of the clips with every translation key of the hips bone scaled.
std::vector<AnimClip> retarget_reference_clips(std::span<const AnimClip> clips, std::uint32_t hips, float factor);

// Appends a bone under the named parent as the last skin joint; returns its
// joint index.
std::uint32_t add_joint_bone(Skeleton& skeleton, std::string_view parent, std::string_view name,
                             const std::array<float, 3>& translation, const Quat& rotation = {0.0f, 0.0f, 0.0f, 1.0f});

// Five radii from the shoulder or hip end to the hand or foot end.
using LimbRadii = std::array<float, 5>;

struct HandSizes {
    V3 palm{};  // half-width, half-depth, shortest palm length
    float finger_length = 0.0f;
    float finger_radius = 0.0f;
    float thumb_length = 0.0f;
    float thumb_radius = 0.0f;
    int fingers = 3;  // 2: f1 and f3 only
};

// One torso row: height, x radius, z radius, forward offset.
using TorsoRow = std::array<float, 4>;

SkinFn fixed_binding(const SkinBinding& binding);
// The path skin evaluated on the vertical axis at the position's height.
SkinFn torso_height_skin(std::vector<PathNode> nodes, float blend);

void arm_tube(BodyBuilder& body, const Skeleton& skeleton, std::string_view shoulder, std::string_view upper_arm,
              std::string_view forearm, std::string_view hand, const LimbRadii& radii, const ColorFn& color);
void leg_tube(BodyBuilder& body, const Skeleton& skeleton, std::string_view side, const LimbRadii& radii,
              const ColorFn& color);
void hand_with_fingers(BodyBuilder& body, const Skeleton& skeleton, std::string_view side, const HandSizes& sizes,
                       const ColorFn& color);
void torso_profile_tube(BodyBuilder& body, const Skeleton& skeleton, const std::array<TorsoRow, 7>& rows, float power,
                        const ColorFn& color);
void finger_segment(BodyBuilder& body, const V3& base, const V3& direction, const V3& bend, float length, float radius,
                    const SkinBinding& binding, const ColorFn& color);

}  // namespace mirt::core::soorten
