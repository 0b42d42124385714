#pragma once
// Two-bone inverse kinematics: bends a root, middle and end bone so that the
// end reaches a target in the chain's current bending plane, and optionally
// turns the end bone to a model-space rotation.

#include <array>
#include <cstdint>
#include <optional>

#include "core/skeleton.h"

namespace mirt::core::anim {

// The unit rotation of a bone matrix's 3 x 3 part (scale divided out; a
// mirrored matrix flips its x axis first).
Quat matrix_rotation(const Mat4& m);

// The shortest-arc rotation from unit direction a to unit direction b: the
// identity when they are parallel, a half turn about a perpendicular axis
// when they are opposite.
Quat shortest_arc(std::array<float, 3> a, std::array<float, 3> b);

// Changes only the local rotations of the three bones. Bones past the
// skeleton stop the program; a degenerate chain is left unchanged.
void solve_two_bone_ik(const Skeleton& skeleton, Pose& pose, std::uint32_t root, std::uint32_t middle,
                       std::uint32_t end, std::array<float, 3> target,
                       std::optional<Quat> end_rotation = std::nullopt);

}  // namespace mirt::core::anim
