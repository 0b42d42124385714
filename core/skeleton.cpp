// Rest poses, model-space bone matrices and the quaternion helpers of poses.
#include "core/skeleton.h"

#include <cmath>

#include "core/procmesh/mesh_math.h"

namespace mirt::core {

using procmesh::mat_mul;

Pose rest_pose(const Skeleton& skeleton) {
    Pose pose;
    pose.reserve(skeleton.bones.size());
    for (const Bone& b : skeleton.bones) pose.push_back(BonePose{b.rotation, b.translation, b.scale});
    return pose;
}

std::vector<Mat4> global_matrices(const Skeleton& skeleton, const Pose& pose) {
    std::vector<Mat4> out(skeleton.bones.size());
    for (std::size_t i = 0; i < skeleton.bones.size(); ++i) {
        const BonePose& p = pose[i];
        const Mat4 local = local_matrix(p.rotation, p.translation, p.scale);
        const auto& parent = skeleton.bones[i].parent;
        out[i] = parent && *parent < i ? mat_mul(out[*parent], local) : local;
    }
    return out;
}

std::optional<std::uint32_t> find_bone(const Skeleton& skeleton, std::string_view name) {
    for (std::size_t i = 0; i < skeleton.bones.size(); ++i) {
        if (skeleton.bones[i].name == name) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

Quat quat_axis_deg(std::array<float, 3> axis, float degrees) {
    const float half = degrees * 0.017453292f * 0.5f;
    const float s = std::sin(half);
    return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half)};
}

Quat quat_x_deg(float degrees) { return quat_axis_deg({1.0f, 0.0f, 0.0f}, degrees); }
Quat quat_y_deg(float degrees) { return quat_axis_deg({0.0f, 1.0f, 0.0f}, degrees); }
Quat quat_z_deg(float degrees) { return quat_axis_deg({0.0f, 0.0f, 1.0f}, degrees); }

Quat quat_mul(const Quat& a, const Quat& b) {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

std::array<float, 3> quat_rotate(const Quat& q, std::array<float, 3> v) {
    // v + 2w (q x v) + 2 q x (q x v)
    const std::array<float, 3> u{q[0], q[1], q[2]};
    const std::array<float, 3> t{2.0f * (u[1] * v[2] - u[2] * v[1]), 2.0f * (u[2] * v[0] - u[0] * v[2]),
                                 2.0f * (u[0] * v[1] - u[1] * v[0])};
    return {v[0] + q[3] * t[0] + (u[1] * t[2] - u[2] * t[1]),
            v[1] + q[3] * t[1] + (u[2] * t[0] - u[0] * t[2]),
            v[2] + q[3] * t[2] + (u[0] * t[1] - u[1] * t[0])};
}

Mat4 local_matrix(const Quat& q, const std::array<float, 3>& t, const std::array<float, 3>& s) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Mat4 m;
    m.at(0, 0) = (1.0f - 2.0f * (y * y + z * z)) * s[0];
    m.at(0, 1) = (2.0f * (x * y + w * z)) * s[0];
    m.at(0, 2) = (2.0f * (x * z - w * y)) * s[0];
    m.at(1, 0) = (2.0f * (x * y - w * z)) * s[1];
    m.at(1, 1) = (1.0f - 2.0f * (x * x + z * z)) * s[1];
    m.at(1, 2) = (2.0f * (y * z + w * x)) * s[1];
    m.at(2, 0) = (2.0f * (x * z + w * y)) * s[2];
    m.at(2, 1) = (2.0f * (y * z - w * x)) * s[2];
    m.at(2, 2) = (1.0f - 2.0f * (x * x + y * y)) * s[2];
    m.at(3, 0) = t[0];
    m.at(3, 1) = t[1];
    m.at(3, 2) = t[2];
    return m;
}

}  // namespace mirt::core
