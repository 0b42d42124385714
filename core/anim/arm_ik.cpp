// The shared arm solver: two bone aims from the law of cosines, the hand's
// rotation and the finger curl.
#include "core/anim/arm_ik.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/anim/two_bone_ik.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::anim {

namespace {

using procmesh::V3;

constexpr float REACH_SLACK = 0.001f;  // m at both ends of the reach window
constexpr V3 POLE_RIGHT{0.6f, -1.0f, -0.3f};
constexpr V3 POLE_LEFT{-0.6f, -1.0f, -0.3f};
constexpr float FINGER_CURL = 0.9f;  // rad about the finger's z; negative on the right
constexpr Quat IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};

V3 joint_of(const Mat4& m) { return {m.at(3, 0), m.at(3, 1), m.at(3, 2)}; }

Quat parent_rotation(const Skeleton& sk, const std::vector<Mat4>& g, std::uint32_t bone) {
    const auto parent = sk.bones[bone].parent;
    return parent ? matrix_rotation(g[*parent]) : IDENTITY;
}

}  // namespace

void aim_bone_at(const Skeleton& skeleton, Pose& pose, std::uint32_t bone, std::uint32_t child, V3 target) {
    const std::vector<Mat4> g = global_matrices(skeleton, pose);
    const V3 at = joint_of(g[bone]);
    const V3 current = normalize_or_zero(procmesh::sub(joint_of(g[child]), at));
    const V3 wanted = normalize_or_zero(procmesh::sub(target, at));
    if (procmesh::dot(current, current) < 0.5f || procmesh::dot(wanted, wanted) < 0.5f) return;
    const Quat p = parent_rotation(skeleton, g, bone);
    const Quat arc = shortest_arc(current, wanted);
    pose[bone].rotation = quat_normalize(quat_mul(quat_mul(quat_mul(quat_conj(p), arc), p), pose[bone].rotation));
}

void solve_arm_ik(const Skeleton& skeleton, Pose& pose, std::string_view side, V3 target,
                  std::optional<Quat> hand_rotation) {
    const std::string s(side);
    const auto upper = find_bone(skeleton, "upperArm" + s);
    const auto fore = find_bone(skeleton, "forearm" + s);
    const auto hand = find_bone(skeleton, "hand" + s);
    if (!upper || !fore || !hand) return;
    const bool right = side == "R";

    const std::vector<Mat4> g = global_matrices(skeleton, pose);
    const V3 shoulder = joint_of(g[*upper]);
    const float l1 = procmesh::length(procmesh::sub(shoulder, joint_of(g[*fore])));
    const float l2 = procmesh::length(procmesh::sub(joint_of(g[*fore]), joint_of(g[*hand])));
    const float max_reach = l1 + l2 - REACH_SLACK;
    const float min_reach = std::abs(l1 - l2) + REACH_SLACK;
    // A bone shorter than the slack leaves no window: invalid content.
    if (!(min_reach <= max_reach)) return;

    const V3 to_target = procmesh::sub(target, shoulder);
    const V3 dir = normalize_or_zero(to_target);
    const float raw = procmesh::length(to_target);
    const float dist = std::isnan(raw) ? raw : std::clamp(raw, min_reach, max_reach);
    const float a = (dist * dist + l1 * l1 - l2 * l2) / (2.0f * dist);
    const float h = std::sqrt(std::max(l1 * l1 - a * a, 0.0f));
    const V3 pole = right ? POLE_RIGHT : POLE_LEFT;
    const V3 perp = normalize_or_zero(procmesh::sub(pole, procmesh::mul(dir, procmesh::dot(pole, dir))));
    const V3 elbow = procmesh::add(shoulder, procmesh::add(procmesh::mul(dir, a), procmesh::mul(perp, h)));
    const V3 wrist = procmesh::add(shoulder, procmesh::mul(dir, dist));
    aim_bone_at(skeleton, pose, *upper, *fore, elbow);
    aim_bone_at(skeleton, pose, *fore, *hand, wrist);

    if (hand_rotation) {
        const Quat q = parent_rotation(skeleton, global_matrices(skeleton, pose), *hand);
        pose[*hand].rotation = quat_mul(quat_conj(q), *hand_rotation);
    }
    const float half = (right ? -FINGER_CURL : FINGER_CURL) * 0.5f;
    const Quat curl{0.0f, 0.0f, std::sin(half), std::cos(half)};
    for (const char* finger : {"f1", "f2", "f3"}) {
        if (const auto f = find_bone(skeleton, finger + s)) {
            pose[*f].rotation = quat_mul(skeleton.bones[*f].rotation, curl);
        }
    }
}

}  // namespace mirt::core::anim
