#pragma once
// Skeletons and clips as the loader and the procedural rigs share them: bones
// with local rest transforms, the skin's joints and inverse bind matrices,
// keyed clips, and the per-bone local pose that animation writes.
//
// Quaternions are stored x, y, z, w. A bone's local matrix is T * R * S; its
// model-space matrix is the parent's times its local one.

#include <array>
#include <cstdint>
#include <optional>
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
    std::uint32_t mesh_parent_bone = 0;
    std::vector<std::uint32_t> joints;  // the skin's joints as bone indices
    std::vector<Mat4> inverse_bind;     // one per joint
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

// T * R * S of one local transform.
Mat4 local_matrix(const Quat& rotation, const std::array<float, 3>& translation,
                  const std::array<float, 3>& scale);

}  // namespace mirt::core
