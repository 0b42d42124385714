// Procedural crowd clips of the Ysra, the Zeek and the Kuvaar, and the limb
// routines they share.
#include "core/soorten/clips.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace mirt::core::soorten {

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float PI = 3.1415927f;
constexpr float DEGREES_PER_RADIAN = 57.29578f;
// The Zeek's wheel radius, metres.
constexpr float ZEEK_WHEEL_RADIUS = 0.33f;

BonePose* bone(const Skeleton& skeleton, Pose& pose, std::string_view name) {
    const auto index = find_bone(skeleton, name);
    if (!index || *index >= pose.size()) return nullptr;
    return &pose[*index];
}

void set_rotation(const Skeleton& skeleton, Pose& pose, std::string_view name, const Quat& q) {
    if (BonePose* b = bone(skeleton, pose, name)) b->rotation = q;
}

void set_translation(const Skeleton& skeleton, Pose& pose, std::string_view name, std::array<float, 3> t) {
    if (BonePose* b = bone(skeleton, pose, name)) b->translation = t;
}

void set_scale(const Skeleton& skeleton, Pose& pose, std::string_view name, std::array<float, 3> s) {
    if (BonePose* b = bone(skeleton, pose, name)) b->scale = s;
}

float cube(float x) { return x * x * x; }

// The Ysra body's squash and stretch.
void ysra_body(const Skeleton& skeleton, Pose& pose, float height, const Quat& rotation, float k) {
    set_translation(skeleton, pose, "lijf", {0.0f, height, 0.0f});
    set_rotation(skeleton, pose, "lijf", rotation);
    set_scale(skeleton, pose, "lijf", {1.0f + k, 1.0f - 0.8f * k, 1.0f + k});
}

std::string indexed(std::string_view base, int a, int b) {
    return std::string(base) + std::to_string(a) + "_" + std::to_string(b);
}

constexpr Quat IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Limb poses
// ---------------------------------------------------------------------------

void ysra_tendril_wave(const Skeleton& skeleton, Pose& pose, float t, float period, float p0, float p1, float p2,
                       float p3) {
    const float phase = TWO_PI * t * p3 / period;
    for (int m = 0; m < 6; ++m) {
        const float theta = TWO_PI * (static_cast<float>(m) + 0.5f) / 6.0f;
        const std::array<float, 3> axis{-std::sin(theta), 0.0f, std::cos(theta)};
        for (int d = 0; d < 4; ++d) {
            const float fd = static_cast<float>(d);
            const float w = std::sin(phase - 0.9f * fd + 1.3f * static_cast<float>(m)) * (1.0f + 0.3f * fd) * p2;
            Quat q;
            if (d == 0) {
                q = quat_mul(quat_x_deg(p0), quat_axis_deg(axis, p1 + w));
            } else {
                q = quat_axis_deg(axis, p1 > 30.0f ? w + 9.0f : w);
            }
            set_rotation(skeleton, pose, indexed("rank", m, d), q);
        }
    }
}

void ysra_grasper_pose(const Skeleton& skeleton, Pose& pose, float e0, float e1, float e2) {
    const std::array<float, 3> angles{e0, e1, e2};
    for (int g = 0; g < 2; ++g) {
        for (int i = 0; i < 3; ++i) set_rotation(skeleton, pose, indexed("grijp", g, i), quat_x_deg(angles[i]));
    }
}

void zeek_arm_pose(const Skeleton& skeleton, Pose& pose, float swing, float raise) {
    set_rotation(skeleton, pose, "armL", quat_mul(quat_x_deg(-raise), quat_z_deg(-swing)));
    set_rotation(skeleton, pose, "elleboogL", quat_x_deg(-0.6f * raise));
    set_rotation(skeleton, pose, "armR", quat_mul(quat_x_deg(-raise), quat_z_deg(swing)));
    set_rotation(skeleton, pose, "elleboogR", quat_x_deg(-0.6f * raise));
}

void kuvaar_head_pose(const Skeleton& skeleton, Pose& pose, float pitch, float yaw, float stalk) {
    set_rotation(skeleton, pose, "kop", quat_mul(quat_y_deg(yaw), quat_x_deg(pitch)));
    set_rotation(skeleton, pose, "steelL", quat_mul(quat_z_deg(-stalk), quat_x_deg(-stalk / 2.0f)));
    set_rotation(skeleton, pose, "steelR", quat_mul(quat_z_deg(stalk), quat_x_deg(-stalk / 2.0f)));
}

// ---------------------------------------------------------------------------
// [SECTION] Pose functions
// ---------------------------------------------------------------------------

Mat4 ysra_idle_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 4.0f;
    ysra_body(skeleton, pose, 1.0f + 0.04f * std::sin(a), quat_x_deg(2.0f * std::sin(a + 1.0f)),
              0.02f * std::sin(2.0f * a));
    ysra_tendril_wave(skeleton, pose, t, 4.0f, 0.0f, 4.0f, 7.0f, 2.0f);
    ysra_grasper_pose(skeleton, pose, -10.0f, -15.0f, -10.0f - 8.0f * std::sin(a));
    return Mat4{};
}

Mat4 ysra_gait_pose(const YsraGait& gait, float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / gait.period;
    ysra_body(skeleton, pose, 1.0f + 0.03f * std::sin(2.0f * a), quat_x_deg(gait.lean + 1.5f * std::sin(a)),
              0.015f * std::sin(2.0f * a));
    ysra_tendril_wave(skeleton, pose, t, gait.period, gait.tendril_angle, 6.0f, gait.amplitude, gait.waves);
    ysra_grasper_pose(skeleton, pose, 0.8f * gait.tendril_angle, 20.0f, 20.0f);
    return Mat4{};
}

Mat4 ysra_sit_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 5.0f;
    ysra_body(skeleton, pose, 0.63f + 0.01f * std::sin(a), IDENTITY, 0.03f * std::sin(a));
    ysra_tendril_wave(skeleton, pose, t, 5.0f, 0.0f, 80.0f, 3.0f, 1.0f);
    ysra_grasper_pose(skeleton, pose, -30.0f, -30.0f, -20.0f);
    return Mat4{};
}

Mat4 ysra_talk_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 4.0f;
    ysra_body(skeleton, pose, 1.0f + 0.03f * std::sin(a), quat_x_deg(3.0f * std::sin(2.0f * a)),
              0.05f * std::max(std::sin(3.0f * a), 0.0f));
    ysra_tendril_wave(skeleton, pose, t, 4.0f, 0.0f, 6.0f, 8.0f, 2.0f);
    constexpr std::array<float, 3> BASE{-40.0f, -10.0f, -20.0f};
    for (int g = 0; g < 2; ++g) {
        const float phi = 2.0f * a + 2.1f * static_cast<float>(g);
        for (int i = 0; i < 3; ++i) {
            const float x = BASE[static_cast<std::size_t>(i)] - 25.0f * std::sin(phi);
            set_rotation(skeleton, pose, indexed("grijp", g, i),
                         quat_mul(quat_x_deg(x), quat_y_deg(12.0f * std::cos(phi))));
        }
    }
    return Mat4{};
}

Mat4 ysra_look_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 6.0f;
    ysra_body(skeleton, pose, 1.0f + 0.04f * std::sin(2.0f * a),
              quat_mul(quat_y_deg(45.0f * cube(std::sin(a))), quat_x_deg(3.0f)), 0.0f);
    ysra_tendril_wave(skeleton, pose, t, 6.0f, 0.0f, 5.0f, 7.0f, 3.0f);
    ysra_grasper_pose(skeleton, pose, -10.0f, -15.0f, -10.0f);
    return Mat4{};
}

Mat4 zeek_gait_pose(const ZeekGait& gait, float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / gait.seconds;
    set_rotation(skeleton, pose, "wiel", quat_x_deg(gait.speed * t / ZEEK_WHEEL_RADIUS * DEGREES_PER_RADIAN));
    set_rotation(skeleton, pose, "romp", quat_x_deg(gait.lean + std::sin(2.0f * a)));
    set_rotation(skeleton, pose, "kop", quat_x_deg(-0.7f * gait.lean));
    set_rotation(skeleton, pose, "mast", quat_x_deg(-4.0f * std::sin(2.0f * a) - 1.5f * gait.lean));
    zeek_arm_pose(skeleton, pose, 0.0f, 0.0f);
    return Mat4{};
}

Mat4 zeek_idle_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 4.8f;
    const float w = 2.5f * std::sin(a) + 0.8f * std::sin(3.0f * a);
    set_rotation(skeleton, pose, "wiel", quat_x_deg(-1.5f * w));
    set_rotation(skeleton, pose, "romp", quat_x_deg(w));
    set_rotation(skeleton, pose, "kop", quat_y_deg(28.0f * cube(std::sin(2.0f * a))));
    zeek_arm_pose(skeleton, pose, 0.0f, 0.0f);
    return Mat4{};
}

Mat4 zeek_talk_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 4.0f;
    set_rotation(skeleton, pose, "romp", quat_x_deg(1.5f * std::sin(a)));
    set_rotation(skeleton, pose, "kop",
                 quat_mul(quat_z_deg(10.0f * std::sin(2.0f * a)), quat_x_deg(8.0f * std::sin(3.0f * a))));
    set_rotation(skeleton, pose, "mast", quat_z_deg(12.0f * std::sin(4.0f * a)));
    zeek_arm_pose(skeleton, pose, 10.0f, 35.0f + 20.0f * std::sin(2.0f * a));
    return Mat4{};
}

Mat4 zeek_look_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 6.0f;
    set_rotation(skeleton, pose, "romp", quat_x_deg(std::sin(2.0f * a)));
    set_rotation(skeleton, pose, "kop", quat_mul(quat_y_deg(75.0f * cube(std::sin(a))), quat_x_deg(-5.0f)));
    zeek_arm_pose(skeleton, pose, 0.0f, 0.0f);
    return Mat4{};
}

Mat4 zeek_sit_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 5.0f;
    set_rotation(skeleton, pose, "romp", quat_x_deg(-6.0f));
    set_rotation(skeleton, pose, "kop", quat_x_deg(22.0f + std::sin(a)));
    set_rotation(skeleton, pose, "mast", quat_x_deg(-30.0f));
    zeek_arm_pose(skeleton, pose, -5.0f, 0.0f);
    return Mat4{};
}

Mat4 kuvaar_gait_pose(const KuvaarGait& gait, float t, const Skeleton& skeleton, Pose& pose) {
    const float x = t / gait.period;
    set_translation(skeleton, pose, "romp", {0.0f, 1.0f + 0.008f * std::cos(4.0f * PI * x), 0.0f});
    set_rotation(skeleton, pose, "romp", quat_mul(quat_x_deg(2.0f), quat_z_deg(0.6f * std::sin(TWO_PI * x))));
    kuvaar_head_pose(skeleton, pose, 3.0f * std::sin(4.0f * PI * x), 0.0f, 6.0f * std::sin(4.0f * PI * x + 1.0f));
    constexpr std::array<char, 2> SIDES{'L', 'R'};
    for (int i = 0; i < 3; ++i) {
        for (int side = 0; side < 2; ++side) {
            const float s = side == 0 ? -1.0f : 1.0f;
            const float p = x + 0.07f * static_cast<float>(i) + 0.5f * static_cast<float>((i + side) % 2);
            const float f = p - std::floor(p);
            float q = 0.0f;
            float lift = 0.0f;
            if (f < gait.stance) {
                q = (1.0f - 2.0f * f / gait.stance) * gait.stride / gait.leg;
            } else {
                const float g = PI * (f - gait.stance) / (1.0f - gait.stance);
                q = -std::cos(g) * gait.stride / gait.leg;
                lift = gait.lift * std::sin(g);
            }
            const float beta = std::asin(std::clamp(q, -1.0f, 1.0f));
            const std::string leg = "poot" + std::to_string(i) + SIDES[static_cast<std::size_t>(side)];
            set_rotation(skeleton, pose, leg + "_heup",
                         quat_mul(quat_y_deg(-beta * DEGREES_PER_RADIAN * s), quat_z_deg(s * lift)));
            set_rotation(skeleton, pose, leg + "_knie", quat_z_deg(-0.6f * lift * s));
        }
    }
    return Mat4{};
}

Mat4 kuvaar_idle_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 4.0f;
    set_translation(skeleton, pose, "romp", {0.0f, 1.0f + 0.012f * std::sin(a), 0.0f});
    set_rotation(skeleton, pose, "romp", IDENTITY);
    kuvaar_head_pose(skeleton, pose, 4.0f * std::sin(a + 0.5f), 10.0f * std::sin(a), 8.0f * std::sin(2.0f * a));
    return Mat4{};
}

Mat4 kuvaar_talk_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 4.0f;
    set_translation(skeleton, pose, "romp", {0.0f, 1.0f + 0.01f * std::sin(a), 0.0f});
    set_rotation(skeleton, pose, "romp", IDENTITY);
    kuvaar_head_pose(skeleton, pose, 7.0f * std::sin(3.0f * a) - 6.0f, 6.0f * std::sin(a),
                     14.0f * std::sin(5.0f * a));
    return Mat4{};
}

Mat4 kuvaar_look_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 6.0f;
    set_translation(skeleton, pose, "romp", {0.0f, 1.0f + 0.01f * std::sin(2.0f * a), 0.0f});
    set_rotation(skeleton, pose, "romp", IDENTITY);
    kuvaar_head_pose(skeleton, pose, -4.0f, 35.0f * cube(std::sin(a)), 10.0f);
    return Mat4{};
}

Mat4 kuvaar_sit_pose(float t, const Skeleton& skeleton, Pose& pose) {
    const float a = TWO_PI * t / 5.0f;
    set_translation(skeleton, pose, "romp", {0.0f, 0.6f + 0.01f * std::sin(a), 0.0f});
    set_rotation(skeleton, pose, "romp", IDENTITY);
    kuvaar_head_pose(skeleton, pose, 10.0f, 0.0f, -10.0f);
    constexpr std::array<float, 3> YAW{12.0f, 0.0f, -12.0f};
    constexpr std::array<char, 2> SIDES{'L', 'R'};
    for (int i = 0; i < 3; ++i) {
        for (int side = 0; side < 2; ++side) {
            const float s = side == 0 ? -1.0f : 1.0f;
            const std::string leg = "poot" + std::to_string(i) + SIDES[static_cast<std::size_t>(side)];
            set_rotation(skeleton, pose, leg + "_heup",
                         quat_mul(quat_y_deg(-YAW[static_cast<std::size_t>(i)] * s), quat_z_deg(32.0f * s)));
            set_rotation(skeleton, pose, leg + "_knie", IDENTITY);
        }
    }
    return Mat4{};
}

// ---------------------------------------------------------------------------
// [SECTION] Clips
// ---------------------------------------------------------------------------

namespace {

SpeciesClip clip(ClipPoseFn fn, float seconds, std::uint16_t id) { return SpeciesClip{std::move(fn), seconds, id, 1}; }

template <typename Gait, typename Fn>
ClipPoseFn with_gait(Gait gait, Fn fn) {
    return [gait, fn](float t, const Skeleton& s, Pose& p) { return fn(gait, t, s, p); };
}

}  // namespace

std::vector<SpeciesClip> ysra_clip_set() {
    std::vector<SpeciesClip> out;
    out.push_back(clip(ysra_idle_pose, 4.0f, CLIP_IDLE));
    out.push_back(clip(with_gait(YsraGait{2.0f, 8.0f, 18.0f, 9.0f, 3.0f}, ysra_gait_pose), 2.0f, CLIP_WALK));
    out.push_back(clip(with_gait(YsraGait{1.2f, 14.0f, 30.0f, 10.0f, 3.0f}, ysra_gait_pose), 1.2f, CLIP_JOG));
    out.push_back(clip(with_gait(YsraGait{0.9f, 20.0f, 42.0f, 11.0f, 3.0f}, ysra_gait_pose), 0.9f, CLIP_RUN));
    out.push_back(clip(ysra_sit_pose, 5.0f, CLIP_SIT));
    out.push_back(clip(ysra_talk_pose, 4.0f, CLIP_TALK));
    out.push_back(clip(ysra_look_pose, 6.0f, CLIP_LOOK));
    return out;
}

std::vector<SpeciesClip> zeek_clip_set() {
    // Half, two thirds and five sixths of a wheel turn at each speed.
    std::vector<SpeciesClip> out;
    out.push_back(clip(with_gait(ZeekGait{1.1519175f, 0.9f, 6.0f}, zeek_gait_pose), 1.1519175f, CLIP_WALK));
    out.push_back(clip(with_gait(ZeekGait{0.6911504f, 2.0f, 10.0f}, zeek_gait_pose), 0.6911504f, CLIP_JOG));
    out.push_back(clip(with_gait(ZeekGait{0.4547042f, 3.8f, 15.0f}, zeek_gait_pose), 0.4547042f, CLIP_RUN));
    out.push_back(clip(zeek_idle_pose, 4.8f, CLIP_IDLE));
    out.push_back(clip(zeek_talk_pose, 4.0f, CLIP_TALK));
    out.push_back(clip(zeek_look_pose, 6.0f, CLIP_LOOK));
    out.push_back(clip(zeek_sit_pose, 5.0f, CLIP_SIT));
    return out;
}

std::vector<SpeciesClip> kuvaar_clip_set() {
    std::vector<SpeciesClip> out;
    out.push_back(clip(with_gait(KuvaarGait{1.1f, 0.6f, 0.59f, 0.297f, 16.0f}, kuvaar_gait_pose), 1.1f, CLIP_WALK));
    out.push_back(clip(with_gait(KuvaarGait{0.75f, 0.5f, 0.59f, 0.375f, 22.0f}, kuvaar_gait_pose), 0.75f, CLIP_JOG));
    out.push_back(
        clip(with_gait(KuvaarGait{0.55f, 0.42f, 0.59f, 0.4389f, 28.0f}, kuvaar_gait_pose), 0.55f, CLIP_RUN));
    out.push_back(clip(kuvaar_idle_pose, 4.0f, CLIP_IDLE));
    out.push_back(clip(kuvaar_talk_pose, 4.0f, CLIP_TALK));
    out.push_back(clip(kuvaar_look_pose, 6.0f, CLIP_LOOK));
    out.push_back(clip(kuvaar_sit_pose, 5.0f, CLIP_SIT));
    return out;
}

}  // namespace mirt::core::soorten
