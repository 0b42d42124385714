// The Vorrak: a four-armed humanoid with a scaled shell on its back, a heavy
// head with a brow ridge, four eyes and four tusks, in a waist wrap, a front
// cloth and a studded chest band; refitted from the reference rig with a
// second, shorter pair of arms below the first.
#include <array>
#include <cmath>
#include <string>

#include "core/procmesh/mesh_math.h"
#include "core/soorten/lagen.h"
#include "core/soorten/mensvorm.h"
#include "core/soorten/ruis.h"
#include "core/soorten/skelet.h"

namespace mirt::core::soorten {

using procmesh::add;
using procmesh::cross;
using procmesh::dot;
using procmesh::mul;
using procmesh::sub;

namespace {

constexpr HumanoidProportions VORRAK_PROPORTIONS{1.65f, 1.15f, 0.8f,  0.72f, 1.55f, 1.2f,  1.1f,
                                                 0.0f,  0.05f, 0.12f, 1.2f,  1.1f,  1.15f, 0.085f};

// Channels: 1 skin, 2 shell, 3 cloth, 4 metal, 0 eyes and the mouth line.
constexpr Rgb SKIN{0.19f, 0.2f, 0.15f};
constexpr Rgb SHELL{0.2f, 0.24f, 0.17f};
constexpr Rgb CLOTH{0.34f, 0.12f, 0.06f};
constexpr Rgb METAL{0.5f, 0.36f, 0.12f};

constexpr std::uint64_t VORRAK_TRIANGLE_BUDGET = 1400;
constexpr float TWO_PI = 6.2831855f;
constexpr float SQRT3 = 1.7320508f;
constexpr V3 BROW{0.0f, 0.3987261f, 0.91707f};
constexpr Quat NO_TURN{0.0f, 0.0f, 0.0f, 1.0f};

// Halves away from zero.
float nearest(float x) { return std::round(x); }

}  // namespace

float vorrak_scale_measure(const V3& d) {
    const float a = 1.7f * std::atan2(d[0], -d[2]);
    const float c = 2.2f * d[1] + 0.3f;
    const float da1 = a - nearest(a);
    const float dc1 = c - nearest(c / SQRT3) * SQRT3;
    const float e = c - 0.8660254f;
    const float da2 = (a - 0.5f) - nearest(a - 0.5f);
    const float dc2 = e - nearest(e / SQRT3) * SQRT3;
    const bool first = da2 * da2 + dc2 * dc2 > da1 * da1 + dc1 * dc1;
    const float da = first ? da1 : da2;
    const float dc = first ? dc1 : dc2;
    const float b = std::max(0.8660254f * std::fabs(dc) + 0.5f * std::fabs(da), std::fabs(da));
    return std::min(2.0f * b, 1.0f);
}

V3 vorrak_head_shape(const V3& p, const V3& brow) {
    const V3 off = sub(p, brow);
    const float r = std::exp(-dot(off, off) / 0.05f);
    const float w = std::exp(-(p[0] * p[0] + (p[1] + 0.45f) * (p[1] + 0.45f) + (p[2] - 0.9f) * (p[2] - 0.9f)) / 0.12f);
    return {(1.0f + 0.18f * std::max(-p[1], 0.0f)) * p[0] + 0.13f * r * p[0],
            (p[1] > 0.0f ? 0.78f * p[1] : p[1]) + 0.13f * r * p[1],
            (1.0f + 0.12f * std::max(p[2], 0.0f)) * p[2] + 0.13f * r * p[2] + 0.1f * w};
}

namespace {

V3 shell_shape(const V3& p) {
    const float k = smoothstep01((vorrak_scale_measure(p) - 0.55f) / 0.4f);
    const float o = 1.0f + 0.12f * smoothstep01(2.0f * (p[1] + 0.3f)) * smoothstep01((0.9f - p[1]) / 0.6f);
    const float z = p[2] > 0.0f ? p[2] * (0.2f + 0.55f * smoothstep01((p[1] - 0.15f) / 0.45f)) : p[2];
    const float r = 1.0f + 0.08f * smoothstep01((-0.6f - p[1]) / 0.3f);
    const float q = 1.0f + 0.04f * (1.0f - k);
    return {p[0] * o * r * q, p[1] * q, z * r * q};
}

float skin_factor(const SurfaceSample& s) {
    return 0.82f + 0.3f * value_noise3_2ch(s.position, 9.0f, 11) +
           0.25f * smoothstep01((1.0f - s.position[1]) / 0.4f) * smoothstep01(4.0f * s.position[2]);
}

ColorFn skin_colour() {
    return [](const SurfaceSample& s) { return shaded(SKIN, skin_factor(s), 1); };
}

ColorFn foot_colour() {
    return [](const SurfaceSample& s) { return shaded(shaded(SKIN, skin_factor(s), 1).color, 0.9f, 1); };
}

ColorFn shell_colour() {
    return [](const SurfaceSample& s) {
        const float k = (0.85f + 0.3f * value_noise3_2ch(s.position, 14.0f, 3)) *
                        (1.12f - 0.5f * smoothstep01(4.0f * (vorrak_scale_measure(s.d) - 0.72f)));
        return shaded(SHELL, k, 2);
    };
}

ColorFn head_colour() {
    return [](const SurfaceSample& s) {
        if (s.d[2] > 0.45f && std::fabs(s.d[1] + 0.28f) < 0.035f) return shaded({0.03f, 0.02f, 0.02f}, 1.0f, 0);
        return shaded(SKIN, 0.8f + 0.25f * value_noise3_2ch(s.position, 12.0f, 5) + 0.2f * std::max(-s.d[1], 0.0f), 1);
    };
}

ColorFn eye_colour(V3 gaze) {
    return [gaze](const SurfaceSample& s) {
        const float q = dot(s.d, gaze);
        if (q > 0.8f) return shaded({0.02f, 0.015f, 0.01f}, 1.0f, 0);
        if (q > 0.35f) return shaded({0.85f, 0.5f, 0.1f}, 1.0f, 0);
        return shaded({0.05f, 0.04f, 0.03f}, 1.0f, 0);
    };
}

ColorFn waist_colour() {
    return [](const SurfaceSample& s) {
        const float ends = smoothstep01((0.15f - s.v) / 0.15f) + smoothstep01((s.v - 0.85f) / 0.15f);
        return shaded(CLOTH, (1.0f - 0.3f * ends) * (1.0f + 0.1f * std::sin(TWO_PI * 36.0f * s.u)), 3);
    };
}

// Joint a below the band from `start` over `width`, b above it.
SkinFn height_blend(std::uint32_t a, std::uint32_t b, float start, float width) {
    return [a, b, start, width](const V3& p) { return blend_joints(a, b, smoothstep01((p[1] - start) / width)); };
}

TubeOptions vorrak_tube(std::uint32_t segments, float start_cap = 1.0f, float end_cap = 1.0f, float power = 2.0f) {
    return tube_options(start_cap, end_cap, segments, 3, power);
}

}  // namespace

SpeciesFigure build_vorrak_figure(const ReferenceRig& reference) {
    SpeciesFigure fig;
    HumanoidRig rig = derive_humanoid_rig(*reference.skeleton, VORRAK_PROPORTIONS);
    fig.skeleton = std::move(rig.skeleton);
    Skeleton& rigged = fig.skeleton;
    for (const std::string side : {"R", "L"}) {
        const float s = side == "R" ? 1.0f : -1.0f;
        const Quat upper_turn = rigged.bones[bone_index(rigged, "upperArm" + side)].rotation;
        const Bone forearm = rigged.bones[bone_index(rigged, "forearm" + side)];
        const V3 hand = rigged.bones[bone_index(rigged, "hand" + side)].translation;
        add_joint_bone(rigged, "spine", "shoulder2" + side, {0.27f * s, 0.12f, 0.05f});
        add_joint_bone(rigged, "shoulder2" + side, "upperArm2" + side, {0.08f * s, 0.0f, 0.0f}, upper_turn);
        add_joint_bone(rigged, "upperArm2" + side, "forearm2" + side, mul(forearm.translation, 0.8f), forearm.rotation);
        add_joint_bone(rigged, "forearm2" + side, "hand2" + side, mul(hand, 0.8f));
    }
    const Skeleton& sk = fig.skeleton;
    BodyBuilder body;

    const float hy = bone_position(sk, "hips")[1];
    const float ny = bone_position(sk, "neck")[1];
    const std::uint32_t hips = joint_index(sk, "hips");
    const std::uint32_t spine = joint_index(sk, "spine");
    const SkinFn head_skin = single_joint_skin(joint_index(sk, "head"));

    torso_profile_tube(body, sk,
                       {{{hy - 0.12f, 0.22f, 0.18f, 0.02f},
                         {hy - 0.02f, 0.34f, 0.27f, 0.04f},
                         {hy + 0.12f, 0.39f, 0.3f, 0.05f},
                         {hy + 0.28f, 0.38f, 0.29f, 0.03f},
                         {ny - 0.16f, 0.37f, 0.26f, 0.05f},
                         {ny - 0.05f, 0.27f, 0.22f, 0.1f},
                         {ny + 0.04f, 0.15f, 0.15f, 0.15f}}},
                       2.2f, skin_colour());
    body_ellipsoid(body, {0.0f, ny - 0.14f, -0.05f}, {0.5f, 0.46f, 0.36f}, NO_TURN, 30, 52, shell_shape, shell_colour(),
                   height_blend(hips, spine, hy - 0.05f, 0.25f));

    const V3 c = add(bone_position(sk, "head"), {0.0f, 0.09f, 0.09f});
    const V3 r{0.23f, 0.17f, 0.21f};
    body_ellipsoid(
        body, c, r, NO_TURN, 18, 28, [](const V3& d) { return vorrak_head_shape(d, BROW); }, head_colour(),
        height_blend(joint_index(sk, "neck"), joint_index(sk, "head"), ny, 0.12f));
    for (const float s : {1.0f, -1.0f}) {
        for (const V3& gaze :
             {normalize_or_zero({0.42f * s, 0.2f, 0.88f}), normalize_or_zero({0.78f * s, 0.22f, 0.58f})}) {
            const V3 shaped = vorrak_head_shape(gaze, BROW);
            const V3 at = sub(add(c, {r[0] * shaped[0], r[1] * shaped[1], r[2] * shaped[2]}), mul(gaze, 0.01f));
            body_ellipsoid(body, at, {0.026f, 0.026f, 0.026f}, NO_TURN, 8, 10, identity_shape(), eye_colour(gaze),
                           head_skin);
        }
        for (const std::array<float, 2> tusk :
             {std::array<float, 2>{0.06f, 0.12f}, std::array<float, 2>{0.11f, 0.07f}}) {
            const float x0 = c[0] + tusk[0] * s;
            const float z0 = c[2] + tusk[1];
            body_path_tube(
                body,
                {{{x0, c[1] - 0.12f, z0}, 0.022f, 0.022f},
                 {{x0 + 0.01f * s, c[1] - 0.165f, z0}, 0.018f, 0.018f},
                 {{x0 + 0.015f * s, c[1] - 0.18f, z0 - 0.035f}, 0.013f, 0.013f},
                 {{x0 + 0.015f * s, c[1] - 0.16f, z0 - 0.06f}, 0.008f, 0.008f}},
                vorrak_tube(8), [](const SurfaceSample& x) { return shaded(SKIN, 0.7f + 0.35f * x.v, 1); }, head_skin);
        }
    }

    for (const std::string side : {"R", "L"}) {
        arm_tube(body, sk, "shoulder" + side, "upperArm" + side, "forearm" + side, "hand" + side,
                 {0.12f, 0.115f, 0.095f, 0.09f, 0.07f}, skin_colour());
        hand_with_fingers(body, sk, side, HandSizes{{0.07f, 0.045f, 0.06f}, 0.1f, 0.032f, 0.07f, 0.03f, 2},
                          skin_colour());
        arm_tube(body, sk, "shoulder2" + side, "upperArm2" + side, "forearm2" + side, "hand2" + side,
                 {0.085f, 0.08f, 0.065f, 0.06f, 0.05f}, skin_colour());
        const V3 hand2 = bone_position(sk, "hand2" + side);
        const std::uint32_t hand2_joint = joint_index(sk, "hand2" + side);
        const V3 d = unit_or(sub(hand2, bone_position(sk, "forearm2" + side)), {0.0f, -1.0f, 0.0f});
        body_ellipsoid(body, add(hand2, mul(d, 0.045f)), {0.045f, 0.05f, 0.035f}, quat_between({0.0f, 1.0f, 0.0f}, d),
                       8, 10, identity_shape(), skin_colour(), single_joint_skin(hand2_joint));
        // Two claws leave the lower hand along d, spread apart sideways.
        const V3 across = mul(unit_or(cross(d, {0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f}), 1.0f);
        for (const float spread : {-1.0f, 1.0f}) {
            const V3 root = add(add(hand2, mul(d, 0.08f)), mul(across, 0.02f * spread));
            body_path_tube(body,
                           {{root, 0.018f, 0.018f},
                            {add(add(root, mul(d, 0.04f)), mul(across, 0.006f * spread)), 0.017f, 0.016f},
                            {add(add(root, mul(d, 0.075f)), mul(across, 0.012f * spread)), 0.012f, 0.011f}},
                           tube_options(0.6f, 1.0f, 8, 2, 2.0f, {0.0f, 0.0f, 1.0f}), skin_colour(),
                           fixed_binding(blend_joints(hand2_joint, hand2_joint, 0.0f)));
        }
        leg_tube(body, sk, side, {0.16f, 0.15f, 0.125f, 0.12f, 0.1f}, skin_colour());
        const V3 f = bone_position(sk, "foot" + side);
        body_ellipsoid(
            body, {f[0], 0.066f, f[2] + 0.05f}, {0.13f, 0.065f, 0.17f}, NO_TURN, 10, 20,
            [](const V3& p) {
                const float a = std::atan2(p[0], p[2]);
                const float k =
                    p[2] > 0.3f && p[1] < 0.4f ? 1.0f + 0.12f * p[2] * std::max(std::cos(3.5f * a), 0.0f) : 1.0f;
                return mul(p, k);
            },
            foot_colour(), single_joint_skin(joint_index(sk, "foot" + side)));
    }

    body_path_tube(body,
                   {{{0.0f, hy + 0.02f, 0.045f}, 0.365f, 0.29f},
                    {{0.0f, hy + 0.12f, 0.0f}, 0.405f, 0.315f},
                    {{0.0f, hy + 0.22f, 0.05f}, 0.405f, 0.31f}},
                   vorrak_tube(20, 0.3f, 0.3f, 2.2f), waist_colour(), height_blend(hips, spine, hy + 0.05f, 0.2f));
    body_path_tube(
        body,
        {{{0.0f, hy + 0.06f, 0.33f}, 0.085f, 0.02f},
         {{0.0f, hy - 0.12f, 0.34f}, 0.08f, 0.018f},
         {{0.0f, hy - 0.24f, 0.32f}, 0.07f, 0.015f}},
        vorrak_tube(10, 0.3f, 0.5f, 3.0f), [](const SurfaceSample& x) { return shaded(CLOTH, 0.9f - 0.2f * x.v, 3); },
        single_joint_skin(hips));
    body_path_tube(body, {{{0.0f, ny - 0.12f, 0.005f}, 0.385f, 0.27f}, {{0.0f, ny - 0.1f, 0.0f}, 0.385f, 0.27f}},
                   vorrak_tube(20, 0.3f, 0.3f, 2.2f), fixed_shade(METAL, 0.8f, 4), single_joint_skin(spine));
    constexpr std::array<std::array<float, 2>, 7> STUDS{{{-0.294134f, 0.190227f},
                                                         {-0.209819f, 0.241468f},
                                                         {-0.10916f, 0.273901f},
                                                         {0.0f, 0.285f},
                                                         {0.10916f, 0.273901f},
                                                         {0.209819f, 0.241468f},
                                                         {0.294134f, 0.190227f}}};
    for (const auto& [x, z] : STUDS) {
        body_ellipsoid(
            body, {x, ny - 0.155f, z}, {0.024f, 0.024f, 0.024f}, NO_TURN, 6, 8, identity_shape(),
            [](const SurfaceSample& s) { return shaded(METAL, 1.0f + 0.3f * s.d[1], 4); }, single_joint_skin(spine));
    }

    finish_figure(fig, std::move(body),
                  reference_crowd_clips(SpeciesLayer::Vorrak, reference.clips, sk, rig.height_ratio),
                  VORRAK_TRIANGLE_BUDGET, rig.height_ratio, SpeciesKind::Vorrak);
    return fig;
}

}  // namespace mirt::core::soorten
