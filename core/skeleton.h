#pragma once
// Skeletons and clips as the loader and the procedural rigs share them: bones
// with local rest transforms, the skin's joints and inverse bind matrices,
// keyed clips, and the per-bone local pose that animation writes; clip
// sampling (replacing, blending, additive) and the joint matrices of skins.
//
// Quaternions are stored x, y, z, w. A bone's local matrix is T * R * S; its
// model-space matrix is the parent's times its local one.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/mesh_data.h"

namespace mirt::core {

using Quat = std::array<float, 4>;

// One node of a model as a bone.
struct Bone {
    std::string name;
    std::optional<std::uint32_t> parent;  // index of an earlier bone
    Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> translation{};
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
};

struct Skeleton {
    std::vector<Bone> bones;  // parents before children
    std::vector<std::uint32_t> joints;  // the skin's joints as bone indices
    std::vector<Mat4> inverse_bind;     // one per joint
    // The bone that carries the skinned mesh; joint matrices are relative to it.
    std::optional<std::uint32_t> mesh_bone;
};

enum class ChannelPath : std::uint8_t { Translation, Rotation, Scale };

struct AnimChannel {
    std::uint32_t target = 0;  // bone index
    ChannelPath path = ChannelPath::Translation;
    std::vector<float> times;  // seconds
    // Translation and scale use x, y, z; rotation is a quaternion x, y, z, w.
    std::vector<std::array<float, 4>> keys;
};

struct AnimClip {
    std::string name;
    std::vector<AnimChannel> channels;
    float duration = 0.0f;  // seconds: the largest last key time
};

// One bone's local transform in a pose.
struct BonePose {
    Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> translation{};
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};

    bool operator==(const BonePose&) const = default;
};

// One entry per bone of its skeleton.
using Pose = std::vector<BonePose>;

// The skeleton's rest locals.
Pose rest_pose(const Skeleton& skeleton);

// Model-space matrices of every bone under the pose (one entry per bone).
std::vector<Mat4> global_matrices(const Skeleton& skeleton, const Pose& pose);

// Joint matrices for a skinned mesh: inverse(mesh bone) * G[joint] * IB per
// joint slot, as many as the smaller of the joint and inverse-bind counts.
std::vector<Mat4> skin_matrices(const Skeleton& skeleton, std::span<const Mat4> globals);

// The first bone of exactly that name.
std::optional<std::uint32_t> find_bone(const Skeleton& skeleton, std::string_view name);

// Unit quaternion of a right-handed turn by `degrees` about the unit `axis`,
// from the half angle.
Quat quat_axis_deg(std::array<float, 3> axis, float degrees);
Quat quat_x_deg(float degrees);
Quat quat_y_deg(float degrees);
Quat quat_z_deg(float degrees);
// The Hamilton product a * b (b applied first).
Quat quat_mul(const Quat& a, const Quat& b);
std::array<float, 3> quat_rotate(const Quat& q, std::array<float, 3> v);

// The conjugate (the inverse of a unit quaternion).
Quat quat_conj(const Quat& q);
// q / |q|; a zero quaternion stays as it is.
Quat quat_normalize(const Quat& q);
// Shorter-arc spherical interpolation; nearly equal ends fall back to the
// normalised linear blend.
Quat slerp(const Quat& a, Quat b, float s);
// Euler degrees applied as Rx * Ry * Rz.
Quat quat_euler_deg(float x, float y, float z);

// T * R * S of one local transform.
Mat4 local_matrix(const Quat& rotation, const std::array<float, 3>& translation,
                  const std::array<float, 3>& scale);

// [SECTION] Clip sampling

// The keys around time t: (first, second, fraction). Before the first key
// and after the last one the end key holds with fraction 0.
struct KeyBracket {
    std::size_t lo = 0;
    std::size_t hi = 0;
    float fraction = 0.0f;
};
KeyBracket key_bracket(std::span<const float> times, float t);

// Samples the clip at t (not wrapped) into the pose: weight 1 or more
// replaces, less blends from the old values. Bones without channels keep
// their entries.
void sample_into(const AnimClip& clip, float t, float weight, Pose& pose);

// Adds the clip's motion from t_from to t_to, scaled by weight, onto the
// pose (translation and rotation; scale channels are ignored).
void apply_delta(const AnimClip& clip, float t_to, float t_from, float weight, Pose& pose);

// Moves every entry toward the other pose's by w (not clamped).
void blend_toward(Pose& pose, const Pose& other, float w);

}  // namespace mirt::core
