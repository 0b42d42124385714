// Crowd postures over a humanoid rig's idle clip, and the crowd clips that
// play them.
#include "core/soorten/houding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/anim/two_bone_ik.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::soorten {

namespace {

using procmesh::add;
using procmesh::cross;
using procmesh::dot;
using procmesh::lerp;
using procmesh::mat_mul;
using procmesh::mul;
using procmesh::sub;
using procmesh::transform_point;
using procmesh::translation;

constexpr float TWO_PI = 6.2831855f;
constexpr float DEG = 0.017453292f;
constexpr Quat IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float PARALLEL = 1.0f - 2.0f * std::numeric_limits<float>::epsilon();
constexpr float REACH_SLACK = 0.001f;
constexpr Point3 NO_HIPS{0.0f, 0.9f, 0.0f};
constexpr float MIN_IDLE_SECONDS = 0.5f;

Point3 origin(const Mat4& m) { return {m.at(3, 0), m.at(3, 1), m.at(3, 2)}; }

float smoothstep01(float x) {
    const float c = std::clamp(x, 0.0f, 1.0f);
    return (3.0f - 2.0f * c) * c * c;
}

float wrap(float t, float period) {
    float r = std::fmod(t, period);
    if (r < 0.0f) r += std::fabs(period);
    return r;
}

// Samples the clip looped over its own length (at least 0.001 s).
void sample_clip_loop(const AnimClip& clip, float t, Pose& pose) {
    sample_into(clip, wrap(t, std::max(clip.duration, 0.001f)), 1.0f, pose);
}

float idle_period(const AnimClip& base) { return std::max(base.duration, MIN_IDLE_SECONDS); }

Quat shortest_arc(const Point3& a, const Point3& b) {
    const float d = dot(a, b);
    if (d > PARALLEL) return IDENTITY;
    if (d < -PARALLEL) {
        Point3 axis = cross(a, {1.0f, 0.0f, 0.0f});
        if (dot(axis, axis) < 1e-6f) axis = cross(a, {0.0f, 1.0f, 0.0f});
        axis = normalize_or_zero(axis);
        return {axis[0], axis[1], axis[2], 0.0f};
    }
    const Point3 c = cross(a, b);
    return quat_normalize({c[0], c[1], c[2], 1.0f + d});
}

// A posed view of the rig: bone lookup and the two ways of turning a bone.
struct Rig {
    const Skeleton& skeleton;
    Pose& pose;

    std::optional<std::uint32_t> bone(std::string_view name) const {
        const auto b = find_bone(skeleton, name);
        if (!b || *b >= pose.size()) return std::nullopt;
        return b;
    }
    // rotation = rest * E, replacing what the clip left.
    void set(std::string_view name, float x, float y, float z) const {
        if (const auto b = bone(name)) {
            pose[*b].rotation = quat_normalize(quat_mul(skeleton.bones[*b].rotation, quat_euler_deg(x, y, z)));
        }
    }
    // rotation = current * E.
    void add_turn(std::string_view name, float x, float y, float z) const {
        if (const auto b = bone(name)) {
            pose[*b].rotation = quat_normalize(quat_mul(pose[*b].rotation, quat_euler_deg(x, y, z)));
        }
    }
    void reset(std::string_view name) const { set(name, 0.0f, 0.0f, 0.0f); }
    std::optional<Point3> position(std::string_view name) const {
        return bone_model_position(skeleton, pose, name);
    }
};

constexpr std::array<std::string_view, 6> ARM_BONES{"upperArmL", "upperArmR", "forearmL",
                                                    "forearmR",  "handL",     "handR"};

void reset_arms(const Rig& rig) {
    for (const std::string_view name : ARM_BONES) rig.reset(name);
}

float side_sign_from_globals(const Skeleton& skeleton, const std::vector<Mat4>& globals, std::string_view side) {
    const auto b = find_bone(skeleton, "upperArm" + std::string(side));
    if (!b || *b >= globals.size()) return 1.0f;
    const float x = globals[*b].at(3, 0);
    if (std::isnan(x)) return x;
    return std::copysign(1.0f, x);
}

std::string sided(std::string_view stem, std::string_view side) { return std::string(stem) + std::string(side); }

// F(p) = Rx(-8 deg) (p - hips) + (0, 0.6, 0).
Mat4 bench_frame(const Point3& hips) {
    return mat_mul(translation({0.0f, 0.6f, 0.0f}),
                   mat_mul(procmesh::rot_x(-8.0f * DEG), translation(mul(hips, -1.0f))));
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Bone reach
// ---------------------------------------------------------------------------

std::optional<Point3> bone_model_position(const Skeleton& skeleton, const Pose& pose, std::string_view name) {
    const auto b = find_bone(skeleton, name);
    if (!b) return std::nullopt;
    const std::vector<Mat4> g = global_matrices(skeleton, pose);
    if (*b >= g.size()) return std::nullopt;
    return origin(g[*b]);
}

float arm_side_sign(const Skeleton& skeleton, const Pose& pose, std::string_view side) {
    return side_sign_from_globals(skeleton, global_matrices(skeleton, pose), side);
}

// ---------------------------------------------------------------------------
// [SECTION] Rest and seat poses
// ---------------------------------------------------------------------------

namespace {

struct EulerRow {
    std::string_view bone;
    float x, y, z;
};

constexpr std::array<EulerRow, 12> SIT_GROUND{{{"spine", 14, 0, 0},
                                               {"neck", -8, 0, 0},
                                               {"upperLegL", -105, -8, -6},
                                               {"upperLegR", -105, 8, 6},
                                               {"lowerLegL", 62, 0, 0},
                                               {"lowerLegR", 62, 0, 0},
                                               {"footL", 30, 0, 0},
                                               {"footR", 30, 0, 0},
                                               {"upperArmL", -65, 0, 60},
                                               {"upperArmR", -65, 0, -60},
                                               {"forearmL", 45, -15, 0},
                                               {"forearmR", 45, 15, 0}}};
constexpr std::array<EulerRow, 10> SIT_SEAT{{{"spine", 4, 0, 0},
                                             {"upperLegL", -88, -4, -3},
                                             {"upperLegR", -88, 4, 3},
                                             {"lowerLegL", 88, 0, 0},
                                             {"lowerLegR", 88, 0, 0},
                                             {"footL", 0, 0, 0},
                                             {"upperArmL", -30, 0, 12},
                                             {"upperArmR", -30, 0, -12},
                                             {"forearmL", -30, 0, 0},
                                             {"forearmR", -30, 0, 0}}};
constexpr std::array<EulerRow, 4> LIE{
    {{"upperLegL", -22, 0, -4}, {"lowerLegL", 40, 0, 0}, {"upperLegR", 0, 0, 4}, {"head", 0, 28, 0}}};
constexpr std::array<EulerRow, 6> BENCH_LEGS{{{"upperLegL", -82, 0, -3},
                                              {"upperLegR", -82, 0, 3},
                                              {"lowerLegL", 86, 0, 0},
                                              {"lowerLegR", 86, 0, 0},
                                              {"footL", -4, 0, 0},
                                              {"footR", -4, 0, 0}}};
constexpr float BENCH_KNEE_DEG = 86.0f;
constexpr float BENCH_FOOT_HEIGHT = 0.17f;

Point3 hips_or_default(const Rig& rig) { return rig.position("hips").value_or(NO_HIPS); }

}  // namespace

Mat4 apply_rest_pose(const Skeleton& skeleton, Pose& pose, RestKind kind) {
    const Rig rig{skeleton, pose};
    const auto seat = [&](std::span<const EulerRow> rows, float height) {
        for (const EulerRow& r : rows) rig.add_turn(r.bone, r.x, r.y, r.z);
        return translation({0.0f, height - hips_or_default(rig)[1], 0.0f});
    };
    switch (kind) {
        case RestKind::None:
            return Mat4{};
        case RestKind::SitGround:
            return seat(SIT_GROUND, 0.16f);
        case RestKind::SitSeat:
            return seat(SIT_SEAT, 0.6f);
        case RestKind::Lie: {
            for (const EulerRow& r : LIE) rig.add_turn(r.bone, r.x, r.y, r.z);
            Mat4 m;
            m.at(1, 1) = 0.0f;
            m.at(1, 2) = -1.0f;
            m.at(2, 1) = 1.0f;
            m.at(2, 2) = 0.0f;
            m.at(3, 1) = 0.13f;
            return m;
        }
    }
    return Mat4{};
}

Mat4 apply_seated_pose(const Skeleton& skeleton, Pose& pose, std::uint8_t variant, float t) {
    const Rig rig{skeleton, pose};
    for (const std::string_view side : {"L", "R"}) {
        rig.set(sided("upperLeg", side), -50.0f, 0.0f, 0.0f);
        rig.set(sided("lowerLeg", side), 30.0f, 0.0f, 0.0f);
        rig.set(sided("foot", side), 60.0f, 0.0f, 0.0f);
    }
    reset_arms(rig);
    const Point3 hips = hips_or_default(rig);
    const Mat4 root =
        mat_mul(translation({0.0f, 0.45f, 0.0f}), mat_mul(procmesh::rot_x(-40.0f * DEG), translation(mul(hips, -1.0f))));
    const Mat4 back = inverse(root);
    const std::vector<Mat4> globals = global_matrices(skeleton, pose);
    for (const std::string_view side : {"L", "R"}) {
        // +1 for the left side's sign of the table, taken from the rig.
        const float s = side_sign_from_globals(skeleton, globals, side);
        const Point3 seated = variant == 0 ? Point3{0.19f * s, 0.72f, 0.0f} : Point3{0.25f * s, 0.55f, -0.06f};
        solve_arm_ik(skeleton, pose, side, transform_point(back, seated), IDENTITY);
        rig.reset(sided("hand", side));
        if (variant != 0) {
            for (const std::string_view finger : {"f1", "f2", "f3"}) rig.reset(sided(finger, side));
        }
    }
    if (variant != 0) {
        const float a = std::sin(TWO_PI * t / 8.0f);
        rig.set("head", 0.0f, 35.0f * a * a * a, 0.0f);
    }
    return root;
}

Mat4 seated_rest_pose(const Skeleton& skeleton, Pose& pose, float t, std::uint8_t variant) {
    const Rig rig{skeleton, pose};
    for (const EulerRow& r : BENCH_LEGS) rig.set(r.bone, r.x, r.y, r.z);
    reset_arms(rig);
    const Mat4 frame = bench_frame(hips_or_default(rig));
    const Mat4 back = inverse(frame);
    for (int index = 0; index < 2; ++index) {
        const std::string_view side = index == 0 ? "L" : "R";
        const auto knee_bone = rig.bone(sided("lowerLeg", side));
        const auto foot_bone = rig.bone(sided("foot", side));
        if (!knee_bone || !foot_bone) continue;
        const std::vector<Mat4> g = global_matrices(skeleton, pose);
        const Point3 k = transform_point(frame, origin(g[*knee_bone]));
        const Point3 p = transform_point(frame, origin(g[*foot_bone]));
        const float shin = procmesh::length(sub(k, p));
        const float h = k[1] - BENCH_FOOT_HEIGHT;
        if (shin <= h) {
            const float swing = 14.0f * std::sin(static_cast<float>(index) * 2.1f + TWO_PI * t / 4.5f);
            rig.set(sided("lowerLeg", side), BENCH_KNEE_DEG - swing, 0.0f, 0.0f);
        } else {
            const Point3 planted{p[0], BENCH_FOOT_HEIGHT, k[2] + std::sqrt(shin * shin - h * h)};
            aim_bone_at(skeleton, pose, *knee_bone, *foot_bone, transform_point(back, planted));
        }
    }
    const auto knee_l = rig.bone("lowerLegL");
    const auto knee_r = rig.bone("lowerLegR");
    const auto head = rig.bone("head");
    if (knee_l && knee_r && head) {
        const std::vector<Mat4> g = global_matrices(skeleton, pose);
        const Point3 kl = transform_point(frame, origin(g[*knee_l]));
        const Point3 kr = transform_point(frame, origin(g[*knee_r]));
        const Point3 hd = transform_point(frame, origin(g[*head]));
        const float c = t / 5.0f - std::trunc(t / 5.0f);
        float e = 0.0f;
        if (c < 0.25f) {
            e = smoothstep01(4.0f * c);
        } else if (c < 0.5f) {
            e = 1.0f;
        } else if (c < 0.75f) {
            e = smoothstep01(1.0f - 4.0f * (c - 0.5f));
        }
        for (const std::string_view side : {"L", "R"}) {
            const float sigma = side_sign_from_globals(skeleton, g, side);
            const Point3& knee = (sigma > 0.0f) == (kl[0] > 0.0f) ? kl : kr;
            Point3 target{0.8f * knee[0], 0.7f, 0.55f * knee[2]};
            if (variant == 1 && side == "R") {
                target = lerp(target, {hd[0], hd[1] - 0.06f, hd[2] + 0.13f}, e);
            } else if (variant == 1) {
                target = {0.32f * knee[0], 0.76f, 0.55f * knee[2]};
            }
            solve_arm_ik(skeleton, pose, side, transform_point(back, target), IDENTITY);
            rig.reset(sided("hand", side));
        }
        if (variant == 0) {
            const float s = std::sin(TWO_PI * t / 9.0f);
            rig.set("head", 4.0f, 30.0f * s * s * s, 0.0f);
        }
    }
    return frame;
}

Mat4 wall_lean_pose(const Skeleton& skeleton, Pose& pose, float t) {
    const Rig rig{skeleton, pose};
    rig.set("upperLegR", -28.0f, 0.0f, 4.0f);
    rig.set("lowerLegR", 64.0f, 0.0f, 0.0f);
    rig.set("footR", -10.0f, 0.0f, 0.0f);
    reset_arms(rig);
    const auto left = rig.position("upperArmL");
    const auto right = rig.position("upperArmR");
    if (left && right) {
        const Point3 m = mul(add(*left, *right), 0.5f);
        for (const auto& [side, offset] : {std::pair<std::string_view, float>{"R", 0.0f}, {"L", -0.04f}}) {
            const float sigma = arm_side_sign(skeleton, pose, side);
            solve_arm_ik(skeleton, pose, side, {m[0] - 0.11f * sigma, m[1] - 0.2f + offset, m[2] + 0.17f},
                         IDENTITY);
        }
    }
    const float s = std::sin(TWO_PI * t / 7.0f);
    rig.set("head", -3.0f, 22.0f * s * s * s, 0.0f);
    return procmesh::rot_x(-0.13f);
}

// ---------------------------------------------------------------------------
// [SECTION] Fight and rider
// ---------------------------------------------------------------------------

float foot_ground_offset(const Skeleton& skeleton, const Pose& pose) {
    const float left = bone_model_position(skeleton, pose, "footL").value_or(Point3{})[1];
    const float right = bone_model_position(skeleton, pose, "footR").value_or(Point3{})[1];
    const float lower = std::isnan(right) ? left : std::min(left, right);
    const float rest = bone_model_position(skeleton, rest_pose(skeleton), "footL").value_or(Point3{})[1];
    return lower - rest;
}

namespace {

struct FightLegs {
    std::string_view bone;
    Point3 stance;
    Point3 kneel;
};
constexpr std::array<FightLegs, 6> FIGHT_LEGS{{{"upperLegL", {-16, 0, -4}, {0, 0, -4}},
                                               {"upperLegR", {-8, 0, 6}, {0, 0, 4}},
                                               {"lowerLegL", {24, 0, 0}, {92, 0, 0}},
                                               {"lowerLegR", {16, 0, 0}, {92, 0, 0}},
                                               {"footL", {-8, 0, 0}, {-40, 0, 0}},
                                               {"footR", {-8, 0, 0}, {-40, 0, 0}}}};

struct Beat {
    float start, length;
};
constexpr std::array<Beat, 6> FIGHT_BEATS{{{0.0f, 0.25f}, {0.25f, 0.15f}, {0.4f, 0.18f},
                                           {0.58f, 0.15f}, {0.73f, 0.13f}, {0.86f, 0.14f}}};

Point3 guard_point(const Skeleton& skeleton, const Pose& pose, std::string_view side) {
    const float sigma = arm_side_sign(skeleton, pose, side);
    const auto arm = bone_model_position(skeleton, pose, sided("upperArm", side));
    if (!arm) return {0.09f * sigma, 1.25f, 0.24f};
    return {0.09f * sigma, (*arm)[1] + 0.1f, (*arm)[2] + 0.24f};
}

void reach(const Skeleton& skeleton, Pose& pose, std::string_view side, const Point3& target) {
    solve_arm_ik(skeleton, pose, side, target, IDENTITY);
}

}  // namespace

FightBeat fight_beat(float t) {
    if (std::isnan(t)) return {};
    float e = t * 0.25f - std::floor(t * 0.25f);
    if (!(e < 1.0f)) e = 0.0f;
    std::uint32_t key = 0;
    for (std::uint32_t k = 0; k < FIGHT_BEATS.size(); ++k) {
        if (FIGHT_BEATS[k].start <= e) key = k;
    }
    const Beat& b = FIGHT_BEATS[key];
    return {key, std::clamp((e - b.start) / b.length, 0.0f, 1.0f)};
}

Mat4 crowd_fight_pose(const Skeleton& skeleton, Pose& pose, std::uint32_t key, float u) {
    const Rig rig{skeleton, pose};
    if (key <= 3) {
        for (const FightLegs& l : FIGHT_LEGS) rig.set(l.bone, l.stance[0], l.stance[1], l.stance[2]);
    } else if (key >= 5) {
        for (const FightLegs& l : FIGHT_LEGS) rig.set(l.bone, l.kneel[0], l.kneel[1], l.kneel[2]);
    }
    const auto lift = [&](float extra) {
        return translation({0.0f, extra - foot_ground_offset(skeleton, pose), 0.0f});
    };
    switch (key) {
        case 0: {
            const float b = std::sin(2.0f * TWO_PI * u);
            rig.set("spine", 10.0f + 2.0f * b, 12.0f, 0.0f);
            rig.set("head", -6.0f, -10.0f, 0.0f);
            for (const std::string_view side : {"L", "R"}) {
                reach(skeleton, pose, side, add(guard_point(skeleton, pose, side), {0.0f, 0.015f * b, 0.0f}));
            }
            return lift(-0.02f - 0.02f * std::fabs(b));
        }
        case 1: {
            const float e = u < 0.45f ? smoothstep01(u / 0.45f) : 1.0f - smoothstep01((u - 0.45f) / 0.55f);
            rig.set("spine", 10.0f, 12.0f - 26.0f * e, 0.0f);
            rig.set("head", -6.0f, 18.0f * e - 10.0f, 0.0f);
            reach(skeleton, pose, "L", guard_point(skeleton, pose, "L"));
            const Point3 ar = guard_point(skeleton, pose, "R");
            const float sr = arm_side_sign(skeleton, pose, "R");
            reach(skeleton, pose, "R", lerp(ar, {0.03f * sr, ar[1] + 0.02f, ar[2] + 0.42f}, e));
            return lift(0.0f);
        }
        case 2: {
            const float sl = arm_side_sign(skeleton, pose, "L");
            const Point3 al = guard_point(skeleton, pose, "L");
            const Point3 p0 = al;
            const Point3 p1{0.42f * sl, al[1] - 0.05f, al[2] - 0.05f};
            const Point3 p2{-0.05f * sl, al[1] + 0.03f, al[2] + 0.36f};
            float s = 0.0f, w = 0.0f;
            Point3 from, to;
            if (u < 0.35f) {
                s = smoothstep01(u / 0.35f);
                from = p0, to = p1, w = 12.0f + 18.0f * s;
            } else if (u < 0.62f) {
                s = smoothstep01((u - 0.35f) / 0.27f);
                from = p1, to = p2, w = 30.0f - 60.0f * s;
            } else {
                s = smoothstep01((u - 0.62f) / 0.38f);
                from = p2, to = p0, w = 42.0f * s - 30.0f;
            }
            const float g = sl < 0.0f ? -1.0f : 1.0f;
            rig.set("spine", 12.0f, g * w, 0.0f);
            rig.set("head", -6.0f, -0.4f * g * w, 0.0f);
            reach(skeleton, pose, "R", guard_point(skeleton, pose, "R"));
            reach(skeleton, pose, "L", lerp(from, to, s));
            return lift(0.0f);
        }
        case 3: {
            const float e = u < 0.25f ? smoothstep01(4.0f * u) : 1.0f - smoothstep01((u - 0.25f) / 0.75f);
            rig.set("spine", 10.0f - 26.0f * e, 12.0f - 8.0f * e, 6.0f * e);
            rig.set("neck", -18.0f * e, 0.0f, 0.0f);
            rig.set("head", -24.0f * e - 6.0f, 14.0f * e - 10.0f, 8.0f * e);
            for (const std::string_view side : {"L", "R"}) {
                const Point3 a = guard_point(skeleton, pose, side);
                const float sigma = arm_side_sign(skeleton, pose, side);
                reach(skeleton, pose, side, lerp(a, {0.3f * sigma, a[1] - 0.32f, a[2] - 0.05f}, e));
            }
            return lift(0.0f);
        }
        case 4: {
            rig.set("head", 4.0f, 4.0f * std::sin(TWO_PI * u), 0.0f);
            const auto h = rig.position("head");
            const Point3 base = h ? Point3{(*h)[0], (*h)[1] + 0.02f, (*h)[2] + 0.3f} : Point3{0.0f, 1.37f, 0.3f};
            const float sr = arm_side_sign(skeleton, pose, "R");
            reach(skeleton, pose, "R", add(base, {0.02f * std::sin(TWO_PI * u) + 0.06f * sr, 0.0f, 0.0f}));
            return Mat4{};
        }
        default: {
            rig.set("spine", 6.0f, 0.0f, 0.0f);
            rig.set("head", 14.0f + 3.0f * std::sin(TWO_PI * u), 0.0f, 0.0f);
            const auto h = rig.position("head");
            const Point3 base =
                h ? Point3{(*h)[0], (*h)[1] + 0.16f, (*h)[2] - 0.02f} : Point3{0.0f, 1.51f, -0.02f};
            for (const std::string_view side : {"L", "R"}) {
                const float sigma = arm_side_sign(skeleton, pose, side);
                reach(skeleton, pose, side, add(base, {0.1f * sigma, 0.0f, 0.0f}));
            }
            const float kl = rig.position("lowerLegL").value_or(Point3{0.0f, 0.5f, 0.0f})[1];
            const float kr = rig.position("lowerLegR").value_or(Point3{0.0f, 0.5f, 0.0f})[1];
            return translation({0.0f, 0.06f - std::min(kl, kr), 0.0f});
        }
    }
}

const std::array<MotorSockets, 3>& motor_socket_table() {
    static const std::array<MotorSockets, 3> TABLE = [] {
        std::array<MotorSockets, 3> t{};
        t[0] = {true,
                {0.0f, 1.06f, -0.80f},
                {0.0f, 0.98f, -0.30f},
                {{{0.25f, 1.28f, 0.02f}, {-0.25f, 1.28f, 0.02f}}},
                {{{0.21f, 0.50f, -0.02f}, {-0.21f, 0.50f, -0.02f}}},
                {{{0.22f, 0.60f, -0.62f}, {-0.22f, 0.60f, -0.62f}}},
                {{{0.27f, 1.30f, -0.66f}, {-0.27f, 1.30f, -0.66f}}}};
        t[1] = {true,
                {0.0f, 0.92f, -1.08f},
                {0.0f, 0.82f, -0.55f},
                {{{0.27f, 1.22f, -0.37f}, {-0.27f, 1.22f, -0.37f}}},
                {{{0.20f, 0.50f, -0.08f}, {-0.20f, 0.50f, -0.08f}}},
                {{{0.22f, 0.58f, -0.88f}, {-0.22f, 0.58f, -0.88f}}},
                {{{0.27f, 1.16f, -0.94f}, {-0.27f, 1.16f, -0.94f}}}};
        const Point3 saddle{0.0f, 0.98f, -0.62f};
        t[2] = {false,
                {},
                saddle,
                {{{0.22f, 1.02f, 0.06f}, {-0.22f, 1.02f, 0.06f}}},
                {{{0.20f, 0.66f, -0.78f}, {-0.20f, 0.66f, -0.78f}}},
                {{saddle, saddle}},
                {{saddle, saddle}}};
        return t;
    }();
    return TABLE;
}

Mat4 pose_motorbike_rider(const Skeleton& skeleton, Pose& pose, const RiderStyle& style, const Point3& seat,
                          const std::array<Point3, 2>& grips, const std::array<Point3, 2>& pegs) {
    const Rig rig{skeleton, pose};
    reset_arms(rig);
    rig.reset("spine");
    for (const std::string_view side : {"L", "R"}) {
        rig.set(sided("upperLeg", side), -60.0f, 0.0f, 0.0f);
        rig.set(sided("lowerLeg", side), 80.0f, 0.0f, 0.0f);
        rig.reset(sided("foot", side));
    }
    const float hold = -style.lean * style.head_hold;
    rig.set("neck", 0.6f * hold, 0.0f, 0.0f);
    rig.set("head", 0.4f * hold, 0.0f, 0.0f);
    const Point3 hips = hips_or_default(rig);
    const Mat4 m = mat_mul(translation({0.0f, 0.45f, 0.0f}),
                           mat_mul(procmesh::rot_x(style.lean * DEG), translation(mul(hips, -1.0f))));
    const Mat4 back = inverse(m);
    const Point3 shift = sub({0.0f, 0.45f, 0.0f}, seat);
    const auto model_point = [&](const Point3& v) { return transform_point(back, add(v, shift)); };
    const Quat hands = quat_x_deg(-style.lean);
    const Quat feet = quat_x_deg(style.foot_pitch - style.lean);
    const auto pick = [&](std::string_view limb_root, const std::array<Point3, 2>& pair) {
        const auto p = rig.position(limb_root);
        return !p || (*p)[0] >= 0.0f ? pair[0] : pair[1];
    };
    for (const std::string_view side : {"L", "R"}) {
        const auto upper = rig.bone(sided("upperLeg", side));
        const auto lower = rig.bone(sided("lowerLeg", side));
        const auto foot = rig.bone(sided("foot", side));
        if (!upper || !lower || !foot) continue;
        anim::solve_two_bone_ik(skeleton, pose, *upper, *lower, *foot,
                                model_point(pick(sided("upperLeg", side), pegs)), feet);
    }
    for (const std::string_view side : {"L", "R"}) {
        solve_arm_ik(skeleton, pose, side, model_point(pick(sided("upperArm", side), grips)), hands);
    }
    return m;
}

// ---------------------------------------------------------------------------
// [SECTION] Crowd clips
// ---------------------------------------------------------------------------

namespace {

constexpr std::array<RiderStyle, 3> RIDER_STYLES{{{12.0f, 0.8f, 0.0f}, {-12.0f, 0.6f, -10.0f}, {62.0f, 0.9f, 35.0f}}};
constexpr RiderStyle PILLION_STYLE{6.0f, 0.7f, 0.0f};

struct RiderVariant {
    std::uint8_t model;
    bool pillion;
};
constexpr std::array<RiderVariant, 5> RIDER_VARIANTS{{{0, false}, {0, true}, {1, false}, {1, true}, {2, false}}};

// The base clip replayed with a stored period, then a posture returning the root.
template <typename Layer>
SpeciesClip over_base(const AnimClip& base, float period, float seconds, std::uint16_t id, Layer layer) {
    ClipPoseFn fn = [clip = base, period, layer](float t, const Skeleton& skeleton, Pose& pose) {
        sample_into(clip, wrap(t, period), 1.0f, pose);
        return layer(t, skeleton, pose);
    };
    return SpeciesClip{std::move(fn), seconds, id, 1};
}

// Whole loops of the idle over about `seconds`.
float whole_idles(float idle, float seconds) { return idle * std::max(std::round(seconds / idle), 1.0f); }

}  // namespace

SpeciesClip sit_ground_clip(const AnimClip& base) {
    return over_base(base, std::max(base.duration, 0.001f), idle_period(base), CLIP_SIT, [](float, const Skeleton& skeleton, Pose& pose) {
        return apply_rest_pose(skeleton, pose, RestKind::SitGround);
    });
}

SpeciesClip talk_clip(const AnimClip& base) {
    const float period = whole_idles(idle_period(base), 4.0f);
    ClipPoseFn fn = [clip = base, period](float t, const Skeleton& skeleton, Pose& pose) {
        sample_clip_loop(clip, t, pose);
        const Rig rig{skeleton, pose};
        const float phi = TWO_PI * t / period;
        const float s2 = std::sin(2.0f * phi), s3 = std::sin(3.0f * phi), s5 = std::sin(5.0f * phi);
        rig.add_turn("upperArmR", -14.0f * s2 - 38.0f, 0.0f, -6.0f * s3 - 12.0f);
        rig.add_turn("forearmR", 22.0f * s3 + 70.0f, 10.0f * s5, 0.0f);
        rig.add_turn("upperArmL", -10.0f * std::max(s3, 0.0f) - 14.0f, 0.0f, 8.0f);
        rig.add_turn("forearmL", 18.0f * std::max(s2, 0.0f) + 30.0f, 0.0f, 0.0f);
        rig.add_turn("head", 6.0f * s5, 9.0f * s2, 0.0f);
        rig.add_turn("spine", 0.0f, 4.0f * s3, 0.0f);
        return Mat4{};
    };
    return SpeciesClip{std::move(fn), period, CLIP_TALK, 1};
}

SpeciesClip look_around_clip(const AnimClip& base) {
    const float look = std::max(base.duration, MIN_IDLE_SECONDS);
    ClipPoseFn fn = [clip = base, look](float t, const Skeleton& skeleton, Pose& pose) {
        sample_clip_loop(clip, t, pose);
        const Rig rig{skeleton, pose};
        const float s = std::sin(TWO_PI * t / look);
        const float w = s * s * s;
        rig.add_turn("head", -4.0f, 0.0f, 0.0f);
        rig.add_turn("head", 0.0f, 48.0f * w, 0.0f);
        rig.add_turn("neck", 0.0f, 14.0f * w, 0.0f);
        rig.add_turn("spine", 0.0f, 10.0f * w, 0.0f);
        return Mat4{};
    };
    return SpeciesClip{std::move(fn), whole_idles(idle_period(base), 6.0f), CLIP_LOOK, 1};
}

std::vector<SpeciesClip> seated_clips(const AnimClip& base) {
    const float idle = idle_period(base);
    const auto seated = [](std::uint8_t variant) {
        return [variant](float t, const Skeleton& skeleton, Pose& pose) {
            return apply_seated_pose(skeleton, pose, variant, t);
        };
    };
    return {over_base(base, idle, idle, CLIP_SEAT_DRIVER, seated(0)),
            over_base(base, idle, 8.0f, CLIP_SEAT_PASSENGER, seated(1))};
}

std::vector<SpeciesClip> crowd_rest_clips(const AnimClip& base) {
    const float idle = idle_period(base);
    const auto bench = [](std::uint8_t variant) {
        return [variant](float t, const Skeleton& skeleton, Pose& pose) {
            return seated_rest_pose(skeleton, pose, t, variant);
        };
    };
    return {over_base(base, idle, 9.0f, CLIP_BENCH_LOOK, bench(0)),
            over_base(base, idle, 5.0f, CLIP_BENCH_SNACK, bench(1)),
            over_base(base, idle, 7.0f, CLIP_WALL_LEAN,
                      [](float t, const Skeleton& skeleton, Pose& pose) { return wall_lean_pose(skeleton, pose, t); }),
            over_base(base, idle, idle, CLIP_LIE, [](float, const Skeleton& skeleton, Pose& pose) {
                return apply_rest_pose(skeleton, pose, RestKind::Lie);
            })};
}

SpeciesClip fight_clip(const AnimClip& base) {
    return over_base(base, idle_period(base), 4.0f, CLIP_FIGHT, [](float t, const Skeleton& skeleton, Pose& pose) {
        const FightBeat beat = fight_beat(t);
        return crowd_fight_pose(skeleton, pose, beat.key, beat.progress);
    });
}

SpeciesClip motor_rider_clip(const AnimClip& base) {
    const std::array<MotorSockets, 3> sockets = motor_socket_table();
    ClipPoseFn fn = [clip = base, sockets](float t, const Skeleton& skeleton, Pose& pose) {
        sample_into(clip, 0.0f, 1.0f, pose);
        const float f = 2.0f * t - std::floor(2.0f * t);
        const std::size_t c = std::min(static_cast<std::size_t>(std::max(std::floor(f * 5.0f), 0.0f)), std::size_t{4});
        const RiderVariant v = RIDER_VARIANTS[c];
        const MotorSockets& s = sockets[v.model];
        if (v.pillion && s.duo) {
            return pose_motorbike_rider(skeleton, pose, PILLION_STYLE, s.duo_seat, s.duo_hands, s.duo_feet);
        }
        return pose_motorbike_rider(skeleton, pose, RIDER_STYLES[v.model], s.saddle, s.grips, s.pegs);
    };
    return SpeciesClip{std::move(fn), 0.5f, CLIP_RIDER, 1};
}

SpeciesClip wave_clip(const AnimClip& clip, std::uint16_t id) {
    const float period = std::max(clip.duration, MIN_IDLE_SECONDS);
    ClipPoseFn fn = [clip, period](float t, const Skeleton& skeleton, Pose& pose) {
        sample_clip_loop(clip, t, pose);
        const Rig rig{skeleton, pose};
        rig.set("upperArmR", 0.0f, 0.0f, 120.0f);
        rig.set("forearmR", 0.0f, 0.0f, 30.0f + 20.0f * std::sin(2.0f * TWO_PI * t / period));
        return Mat4{};
    };
    return SpeciesClip{std::move(fn), period, id, 1};
}

}  // namespace mirt::core::soorten
