// Rest poses, model-space bone and joint matrices, the quaternion helpers of
// poses, and clip sampling.
#include "core/skeleton.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/panic.h"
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
    if (pose.size() < skeleton.bones.size()) {
        mirt::panic("pose of " + std::to_string(pose.size()) + " entries for " +
                    std::to_string(skeleton.bones.size()) + " bones");
    }
    std::vector<Mat4> out(skeleton.bones.size());
    for (std::size_t i = 0; i < skeleton.bones.size(); ++i) {
        const BonePose& p = pose[i];
        const Mat4 local = local_matrix(p.rotation, p.translation, p.scale);
        const auto& parent = skeleton.bones[i].parent;
        out[i] = parent && *parent < i ? mat_mul(out[*parent], local) : local;
    }
    return out;
}

std::vector<Mat4> skin_matrices(const Skeleton& skeleton, std::span<const Mat4> globals) {
    Mat4 p;
    if (skeleton.mesh_bone) p = inverse(globals[*skeleton.mesh_bone]);
    const std::size_t n = std::min(skeleton.joints.size(), skeleton.inverse_bind.size());
    std::vector<Mat4> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t j = skeleton.joints[i];
        if (j >= globals.size()) mirt::panic("joint " + std::to_string(j) + " past the bone list");
        out[i] = mat_mul(mat_mul(p, globals[j]), skeleton.inverse_bind[i]);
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

Quat quat_conj(const Quat& q) { return {-q[0], -q[1], -q[2], q[3]}; }

Quat quat_normalize(const Quat& q) {
    const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(l > 0.0f)) return q;
    return {q[0] / l, q[1] / l, q[2] / l, q[3] / l};
}

Quat slerp(const Quat& a, Quat b, float s) {
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (d < 0.0f) {
        for (float& c : b) c = -c;
        d = -d;
    }
    if (d > 0.99999988f) {
        return quat_normalize({a[0] * (1.0f - s) + b[0] * s, a[1] * (1.0f - s) + b[1] * s,
                               a[2] * (1.0f - s) + b[2] * s, a[3] * (1.0f - s) + b[3] * s});
    }
    const float theta = std::acos(d);
    const float sa = std::sin((1.0f - s) * theta);
    const float sb = std::sin(s * theta);
    const float st = std::sin(theta);
    return {(a[0] * sa + b[0] * sb) / st, (a[1] * sa + b[1] * sb) / st, (a[2] * sa + b[2] * sb) / st,
            (a[3] * sa + b[3] * sb) / st};
}

Quat quat_euler_deg(float x, float y, float z) {
    return quat_mul(quat_mul(quat_x_deg(x), quat_y_deg(y)), quat_z_deg(z));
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

// ============================================================================
// [SECTION] Clip sampling
// ============================================================================

KeyBracket key_bracket(std::span<const float> times, float t) {
    const std::size_t n = times.size();
    if (n == 0 || t <= times[0]) return {};
    if (t >= times[n - 1]) return {n - 1, n - 1, 0.0f};
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (t >= times[mid]) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const float gap = times[hi] - times[lo];
    return {lo, hi, gap > 1e-9f ? (t - times[lo]) / gap : 0.0f};
}

namespace {

using Key = std::array<float, 4>;

BonePose& target_of(const AnimChannel& ch, Pose& pose) {
    if (ch.target >= pose.size()) {
        mirt::panic("clip channel for bone " + std::to_string(ch.target) + " past a pose of " +
                    std::to_string(pose.size()));
    }
    return pose[ch.target];
}

const Key& key_at(const AnimChannel& ch, std::size_t i) {
    if (i >= ch.keys.size()) mirt::panic("clip channel with fewer values than key times");
    return ch.keys[i];
}

std::array<float, 3> lerp3(const std::array<float, 3>& a, const std::array<float, 3>& b, float f) {
    return {a[0] * (1.0f - f) + b[0] * f, a[1] * (1.0f - f) + b[1] * f, a[2] * (1.0f - f) + b[2] * f};
}

std::array<float, 3> xyz(const Key& k) { return {k[0], k[1], k[2]}; }

// The channel's value at t: x, y, z (and w for rotations).
Key channel_value(const AnimChannel& ch, float t) {
    const KeyBracket b = key_bracket(ch.times, t);
    const Key& k0 = key_at(ch, b.lo);
    const Key& k1 = key_at(ch, b.hi);
    if (ch.path == ChannelPath::Rotation) return slerp(k0, k1, b.fraction);
    const auto v = lerp3(xyz(k0), xyz(k1), b.fraction);
    return {v[0], v[1], v[2], 0.0f};
}

}  // namespace

void sample_into(const AnimClip& clip, float t, float weight, Pose& pose) {
    for (const AnimChannel& ch : clip.channels) {
        BonePose& target = target_of(ch, pose);
        const Key v = channel_value(ch, t);
        switch (ch.path) {
            case ChannelPath::Translation:
                target.translation = weight >= 1.0f ? xyz(v) : lerp3(target.translation, xyz(v), weight);
                break;
            case ChannelPath::Scale:
                target.scale = weight >= 1.0f ? xyz(v) : lerp3(target.scale, xyz(v), weight);
                break;
            case ChannelPath::Rotation:
                target.rotation = weight >= 1.0f ? v : slerp(target.rotation, v, weight);
                break;
        }
    }
}

void apply_delta(const AnimClip& clip, float t_to, float t_from, float weight, Pose& pose) {
    if (std::fabs(weight) < 1e-4f) return;
    for (const AnimChannel& ch : clip.channels) {
        if (ch.path == ChannelPath::Scale) continue;
        BonePose& target = target_of(ch, pose);
        const Key a = channel_value(ch, t_to);
        const Key b = channel_value(ch, t_from);
        if (ch.path == ChannelPath::Translation) {
            for (std::size_t k = 0; k < 3; ++k) target.translation[k] += (a[k] - b[k]) * weight;
            continue;
        }
        const Quat d = quat_normalize(quat_mul(quat_conj(b), a));
        const float s = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        float angle = 0.0f;
        std::array<float, 3> axis{1.0f, 0.0f, 0.0f};
        if (s >= 1e-8f) {
            angle = 2.0f * std::atan2(s, d[3]);
            axis = {d[0] / s, d[1] / s, d[2] / s};
        }
        if (std::isfinite(angle) && std::fabs(angle) > 1e-6f) {
            const float half = angle * weight * 0.5f;
            const float sh = std::sin(half);
            const Quat r{axis[0] * sh, axis[1] * sh, axis[2] * sh, std::cos(half)};
            target.rotation = quat_normalize(quat_mul(target.rotation, r));
        }
    }
}

void blend_toward(Pose& pose, const Pose& other, float w) {
    const std::size_t n = std::min(pose.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        pose[i].rotation = slerp(pose[i].rotation, other[i].rotation, w);
        pose[i].translation = lerp3(pose[i].translation, other[i].translation, w);
        pose[i].scale = lerp3(pose[i].scale, other[i].scale, w);
    }
}

}  // namespace mirt::core
