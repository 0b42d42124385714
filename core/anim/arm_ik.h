#pragma once
// The arm solver every posed figure shares: one arm of a humanoid rig bent so
// that its hand joint lands on a model-space point, the elbow swung out,
// down and back, the hand turned to a given rotation and the fingers curled.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/skeleton.h"

namespace mirt::core::anim {

// Turns `bone` about its own joint so that the direction from its joint to
// `child`'s joint points at `target` (model space). A degenerate direction
// leaves the pose unchanged.
void aim_bone_at(const Skeleton& skeleton, Pose& pose, std::uint32_t bone, std::uint32_t child,
                 std::array<float, 3> target);

// Bends "upperArm" + side and "forearm" + side so that "hand" + side reaches
// the target, or the nearest reachable point on the ray from the shoulder
// toward it. With a hand rotation the hand's model-space rotation becomes
// it; the fingers "f1", "f2", "f3" + side curl either way. Only "R" is the
// right side. A rig lacking one of the three arm bones is left unchanged.
void solve_arm_ik(const Skeleton& skeleton, Pose& pose, std::string_view side, std::array<float, 3> target,
                  std::optional<Quat> hand_rotation = std::nullopt);

}  // namespace mirt::core::anim
