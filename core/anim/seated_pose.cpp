// Seated and rider poses: leg bends, arm resets, the root transforms and
// the limbs solved toward their seat-frame targets.
#include "core/anim/seated_pose.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/anim/arm_ik.h"
#include "core/anim/two_bone_ik.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::anim {

namespace {

using procmesh::V3;

constexpr float SEAT_HEIGHT = 0.45f;  // m of the hips above the figure's origin
constexpr Point3 DEFAULT_HIPS{0.0f, 0.9f, 0.0f};
constexpr float SEAT_RECLINE_DEG = 40.0f;
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
constexpr std::array<std::string_view, 2> SIDES{"L", "R"};

// A bone's rest rotation, optionally turned by Euler degrees (x, y, z).
void set_from_rest(const Skeleton& sk, Pose& pose, const std::string& name, float x = 0.0f, float y = 0.0f,
                   float z = 0.0f) {
    if (const auto b = find_bone(sk, name)) {
        pose[*b].rotation = quat_normalize(quat_mul(sk.bones[*b].rotation, quat_euler_deg(x, y, z)));
    }
}

// The model-space x of a bone, or none without the bone.
std::optional<float> bone_x(const Skeleton& sk, const std::vector<Mat4>& g, const std::string& name) {
    const auto b = find_bone(sk, name);
    if (!b) return std::nullopt;
    return g[*b].at(3, 0);
}

}  // namespace

std::optional<Point3> bone_model_position(const Skeleton& skeleton, const Pose& pose, std::string_view name) {
    const auto b = find_bone(skeleton, name);
    if (!b) return std::nullopt;
    const Mat4 m = global_matrices(skeleton, pose)[*b];
    return Point3{m.at(3, 0), m.at(3, 1), m.at(3, 2)};
}

Mat4 apply_seated_pose(const Skeleton& skeleton, Pose& pose, SeatVariant variant, float t) {
    for (const std::string_view s : SIDES) {
        const std::string side(s);
        set_from_rest(skeleton, pose, "upperLeg" + side, -50.0f);
        set_from_rest(skeleton, pose, "lowerLeg" + side, 30.0f);
        set_from_rest(skeleton, pose, "foot" + side, 60.0f);
    }
    for (const std::string_view s : SIDES) {
        const std::string side(s);
        for (const char* stem : {"upperArm", "forearm", "hand"}) set_from_rest(skeleton, pose, stem + side);
    }
    const Point3 hips = bone_model_position(skeleton, pose, "hips").value_or(DEFAULT_HIPS);
    const Mat4 root = procmesh::mat_mul(procmesh::translation({0.0f, SEAT_HEIGHT, 0.0f}),
                                        procmesh::mat_mul(procmesh::rot_x(-SEAT_RECLINE_DEG * DEG),
                                                          procmesh::translation({-hips[0], -hips[1], -hips[2]})));
    const Mat4 to_rig = inverse(root);
    const std::vector<Mat4> g = global_matrices(skeleton, pose);
    const bool passenger = variant == SeatVariant::Passenger;
    for (const std::string_view s : SIDES) {
        const std::string side(s);
        const float sign = std::copysign(1.0f, bone_x(skeleton, g, "upperArm" + side).value_or(1.0f));
        const V3 seated = passenger ? V3{0.25f * sign, 0.55f, -0.06f} : V3{0.19f * sign, 0.72f, 0.0f};
        solve_arm_ik(skeleton, pose, s, procmesh::transform_point(to_rig, seated), Quat{0.0f, 0.0f, 0.0f, 1.0f});
        set_from_rest(skeleton, pose, "hand" + side);
        if (passenger) {
            for (const char* finger : {"f1", "f2", "f3"}) set_from_rest(skeleton, pose, finger + side);
        }
    }
    if (passenger) {
        const float a = std::sin(2.0f * std::numbers::pi_v<float> * t / 8.0f);
        set_from_rest(skeleton, pose, "head", 0.0f, 35.0f * a * a * a);
    }
    return root;
}

Mat4 pose_motorbike_rider(const Skeleton& skeleton, Pose& pose, const RiderStyle& style, Point3 seat,
                          const std::array<Point3, 2>& grips, const std::array<Point3, 2>& pegs) {
    for (const char* bone : {"upperArmL", "upperArmR", "forearmL", "forearmR", "handL", "handR", "spine"}) {
        set_from_rest(skeleton, pose, bone);
    }
    for (const std::string_view s : SIDES) {
        const std::string side(s);
        set_from_rest(skeleton, pose, "upperLeg" + side, -60.0f);
        set_from_rest(skeleton, pose, "lowerLeg" + side, 80.0f);
        set_from_rest(skeleton, pose, "foot" + side);
    }
    const float hold = -style.lean * style.head_hold;
    set_from_rest(skeleton, pose, "neck", 0.6f * hold);
    set_from_rest(skeleton, pose, "head", 0.4f * hold);

    const Point3 hips = bone_model_position(skeleton, pose, "hips").value_or(DEFAULT_HIPS);
    const Mat4 m = procmesh::mat_mul(procmesh::translation({0.0f, SEAT_HEIGHT, 0.0f}),
                                     procmesh::mat_mul(procmesh::rot_x(style.lean * DEG),
                                                       procmesh::translation({-hips[0], -hips[1], -hips[2]})));
    const Mat4 mi = inverse(m);
    const auto to_model = [&](Point3 v) {
        return procmesh::transform_point(mi, {v[0] - seat[0], v[1] - seat[1] + SEAT_HEIGHT, v[2] - seat[2]});
    };
    const Quat hand_rotation = quat_x_deg(-style.lean);
    const Quat foot_rotation = quat_x_deg(style.foot_pitch - style.lean);
    // The +x side's point comes first; a missing root bone counts as +x.
    const auto pick = [&](const std::array<Point3, 2>& pair, const std::string& root) {
        const auto x = bone_x(skeleton, global_matrices(skeleton, pose), root);
        return !x || *x >= 0.0f ? pair[0] : pair[1];
    };
    for (const std::string_view s : SIDES) {
        const std::string side(s);
        const auto upper = find_bone(skeleton, "upperLeg" + side);
        const auto lower = find_bone(skeleton, "lowerLeg" + side);
        const auto foot = find_bone(skeleton, "foot" + side);
        if (!upper || !lower || !foot) continue;
        const Point3 target = to_model(pick(pegs, "upperLeg" + side));
        solve_two_bone_ik(skeleton, pose, *upper, *lower, *foot, target, foot_rotation);
    }
    for (const std::string_view s : SIDES) {
        const Point3 target = to_model(pick(grips, "upperArm" + std::string(s)));
        solve_arm_ik(skeleton, pose, s, target, hand_rotation);
    }
    return m;
}

Mat4 pose_seated_player(const Skeleton& skeleton, Pose& pose, const PlayerSeat& seat) {
    const bool motorbike = !seat.hijacked && seat.hover_kind >= 8 && seat.hover_kind <= 10;
    if (!motorbike || !seat.sockets) return apply_seated_pose(skeleton, pose, SeatVariant::Driver, 0.0f);
    const MotorSockets& s = *seat.sockets;
    const Mat4 m = pose_motorbike_rider(skeleton, pose, MOTORBIKE_RIDER_STYLES[seat.hover_kind - 8], s.saddle,
                                        s.grips, s.pegs);
    return procmesh::mat_mul(procmesh::translation({s.saddle[0], s.saddle[1] - SEAT_HEIGHT, s.saddle[2]}), m);
}

}  // namespace mirt::core::anim
