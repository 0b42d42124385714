// The Talqin: a tall, robed humanoid with a snouted head, a fan-shaped crest,
// three-fingered hands and spurred feet, refitted from the reference rig.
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
using procmesh::mul;
using procmesh::sub;

namespace {

constexpr HumanoidProportions TALQIN_PROPORTIONS{0.72f, 0.85f, 1.8f,  2.1f,  0.7f, 0.9f, 0.75f,
                                                 0.0f,  0.24f, 0.03f, 1.55f, 1.6f, 1.4f, 0.16f};

// Channels: 1 skin, 2 crest, 3 robe, 4 trim, 0 eyes and mouth.
constexpr Rgb SKIN{0.62f, 0.66f, 0.72f};
constexpr Rgb ROBE{0.5f, 0.46f, 0.62f};
constexpr Rgb TRIM{0.75f, 0.62f, 0.2f};
constexpr Rgb CREST{0.45f, 0.75f, 0.85f};
constexpr Rgb MOUTH{0.05f, 0.02f, 0.03f};

constexpr std::uint64_t TALQIN_TRIANGLE_BUDGET = 1300;
constexpr float PI = 3.1415927f;
constexpr Quat HEAD_TURN{-0.22311f, 0.0f, 0.0f, 0.97479f};   // -0.45 rad about x
constexpr Quat CREST_TURN{-0.29552f, 0.0f, 0.0f, 0.95534f};  // -0.6 rad about x

ColorFn robe_pleats() {
    return [](const SurfaceSample& s) {
        return shaded(
            ROBE, (1.0f - 0.25f * smoothstep01((s.v - 0.12f) / -0.12f)) * (1.0f + 0.14f * std::sin(28.0f * PI * s.u)),
            3);
    };
}

ColorFn skin_noise() {
    return [](const SurfaceSample& s) {
        const float k =
            (0.92f + 0.12f * value_noise3_2ch(s.position, 20.0f, 7)) * (1.0f + 0.08f * std::sin(70.0f * s.position[1]));
        return shaded(SKIN, k, 1);
    };
}

ColorFn talqin_eye() {
    return [](const SurfaceSample& s) {
        if (s.d[2] > 0.75f) return shaded({0.01f, 0.012f, 0.02f}, 1.0f, 0);
        if (s.d[2] > 0.4f) return shaded({0.35f, 0.6f, 0.55f}, 1.0f, 0);
        return shaded({0.02f, 0.02f, 0.03f}, 1.0f, 0);
    };
}

ColorFn crest_shade() {
    return [](const SurfaceSample& s) {
        return shaded(
            CREST, 0.85f + 0.55f * smoothstep01((0.5f * std::fabs(s.d[2]) + std::max(s.d[1], 0.0f) - 0.2f) / 0.8f), 2);
    };
}

ShapeFn snout() {
    return [](const V3& d) {
        const float c = smoothstep01(d[1] / -0.8f);
        return V3{(1.0f - 0.35f * c) * d[0], d[1], (1.0f - 0.15f * c) * d[2] + 0.18f * c * std::max(d[2], 0.0f)};
    };
}

ShapeFn crest_scallop() {
    return [](const V3& d) {
        const float a = 1.0f - 0.13f * std::fabs(std::sin(3.5714286f * std::atan2(d[2], d[1])));
        return V3{a * d[0], a * (d[1] < 0.0f ? 0.15f * d[1] : d[1]), a * d[2]};
    };
}

}  // namespace

SpeciesFigure build_talqin_figure(const ReferenceRig& reference) {
    SpeciesFigure fig;
    HumanoidRig rig = derive_humanoid_rig(*reference.skeleton, TALQIN_PROPORTIONS);
    fig.skeleton = std::move(rig.skeleton);
    add_joint_bone(fig.skeleton, "head", "kam", {0.0f, 0.17f, -0.06f});
    const Skeleton& sk = fig.skeleton;
    BodyBuilder body;

    const float h = bone_position(sk, "hips")[1];
    const float s = bone_position(sk, "spine")[1];
    const float n = bone_position(sk, "neck")[1];
    const V3 neck = bone_position(sk, "neck");
    const V3 head = bone_position(sk, "head");
    const V3 kam = bone_position(sk, "kam");
    const SkinFn head_skin = single_joint_skin(joint_index(sk, "head"));
    const SkinFn kam_skin = single_joint_skin(joint_index(sk, "kam"));

    torso_profile_tube(body, sk,
                       {{{h - 0.06f, 0.09f, 0.08f, 0.0f},
                         {h + 0.03f, 0.105f, 0.09f, 0.0f},
                         {s + 0.04f, 0.07f, 0.075f, 0.01f},
                         {s + 0.18f, 0.095f, 0.13f, 0.045f},
                         {n - 0.12f, 0.115f, 0.155f, 0.06f},
                         {n - 0.03f, 0.1f, 0.1f, 0.025f},
                         {n + 0.04f, 0.05f, 0.05f, 0.0f}}},
                       2.0f, robe_pleats());

    const V3 neck_low = add(neck, {0.0f, -0.03f, 0.0f});
    const V3 neck_high = add(head, {0.0f, 0.03f, 0.0f});
    body_path_tube(body,
                   {{neck_low, 0.05f, 0.05f},
                    {add(mul(add(neck_low, neck_high), 0.5f), {0.0f, 0.0f, 0.01f}), 0.038f, 0.04f},
                    {neck_high, 0.04f, 0.042f}},
                   tube_options(1.0f, 1.0f, 12, 4), skin_noise(),
                   path_skin_fn({{joint_index(sk, "neck"), neck}, {joint_index(sk, "head"), head}}, 0.05f));

    const V3 head_centre = add(head, {0.0f, 0.1f, 0.0f});
    const V3 head_radii{0.075f, 0.13f, 0.1f};
    body_ellipsoid(
        body, head_centre, head_radii, HEAD_TURN, 18, 24, snout(),
        [](const SurfaceSample& x) { return shaded(SKIN, 0.95f + 0.1f * x.d[1], 1); }, head_skin);
    for (const float sigma : {1.0f, -1.0f}) {
        const V3 d = normalize_or_zero({0.55f * sigma, 0.14f, 0.83f});
        const V3 p = snout()(d);
        const V3 surface = add(
            head_centre, quat_rotate(HEAD_TURN, {p[0] * head_radii[0], p[1] * head_radii[1], p[2] * head_radii[2]}));
        const V3 normal = quat_rotate(HEAD_TURN, d);
        const Quat turn = quat_mul(quat_between({0.0f, 0.0f, 1.0f}, normal), quat_z_deg(0.35f * sigma * 57.29578f));
        body_ellipsoid(body, sub(surface, mul(normal, 0.012f)), {0.04f, 0.024f, 0.015f}, turn, 8, 12, identity_shape(),
                       talqin_eye(), head_skin);
    }
    body_path_tube(body,
                   {{add(head, {-0.018f, 0.04693f, 0.12003f}), 0.004f, 0.003f},
                    {add(head, {0.018f, 0.04693f, 0.12003f}), 0.004f, 0.003f}},
                   tube_options(1.0f, 1.0f, 6, 2, 2.0f, {0.0f, 1.0f, 0.0f}), copy_color(MOUTH, 0), head_skin);

    body_ellipsoid(body, kam, {0.01f, 0.22f, 0.17f}, CREST_TURN, 16, 20, crest_scallop(), crest_shade(), kam_skin);
    for (const float side : {-1.0f, 1.0f}) {
        body_ellipsoid(body, add(kam, {0.035f * side, -0.03f, 0.01f}), {0.01f, 0.1364f, 0.1054f},
                       {-0.42144f, -0.10761f * side, 0.22277f * side, 0.87245f}, 12, 16, crest_scallop(), crest_shade(),
                       kam_skin);
    }
    for (int k = 0; k < 5; ++k) {
        const float beta = -1.1f + 0.55f * static_cast<float>(k);
        const V3 o = quat_rotate(CREST_TURN, {0.0f, 0.21f * 0.98f * std::cos(beta), 0.16f * 0.98f * std::sin(beta)});
        body_path_tube(
            body, {{kam, 0.014f, 0.014f}, {add(kam, mul(o, 0.6f)), 0.009f, 0.009f}, {add(kam, o), 0.005f, 0.005f}},
            tube_options(1.0f, 1.0f, 6, 3), [](const SurfaceSample& x) { return shaded(CREST, 0.55f + 0.3f * x.v, 2); },
            kam_skin);
    }

    for (const std::string side : {"R", "L"}) {
        arm_tube(body, sk, "shoulder" + side, "upperArm" + side, "forearm" + side, "hand" + side,
                 {0.045f, 0.042f, 0.034f, 0.032f, 0.026f}, skin_noise());
        hand_with_fingers(body, sk, side, HandSizes{{0.035f, 0.016f, 0.04f}, 0.14f, 0.011f, 0.08f, 0.011f, 3},
                          skin_noise());
        leg_tube(body, sk, side, {0.062f, 0.05f, 0.046f, 0.04f, 0.03f}, skin_noise());
        const V3 foot = bone_position(sk, "foot" + side);
        const SkinFn foot_skin = single_joint_skin(joint_index(sk, "foot" + side));
        body_path_tube(
            body,
            {{add(foot, {0.0f, 0.02f, 0.0f}), 0.03f, 0.03f},
             {{foot[0], 0.45f * foot[1], foot[2] + 0.011f}, 0.02f, 0.022f},
             {{foot[0], 0.03f, foot[2] + 0.02f}, 0.013f, 0.014f}},
            tube_options(1.0f, 0.3f, 10, 3), [](const SurfaceSample& x) { return shaded(SKIN, 0.9f - 0.25f * x.v, 1); },
            foot_skin);
        body_ellipsoid(body, {foot[0], 0.02f, foot[2] + 0.02f}, {0.028f, 0.022f, 0.034f}, {0.0f, 0.0f, 0.0f, 1.0f}, 8,
                       12, identity_shape(), fixed_shade(CREST, 0.45f, 2), foot_skin);
        body_path_tube(
            body,
            {{add(foot, {0.0f, 0.01f, -0.02f}), 0.014f, 0.014f}, {add(foot, {0.0f, -0.01f, -0.08f}), 0.004f, 0.004f}},
            tube_options(0.5f, 0.5f, 6, 2), fixed_shade(CREST, 0.5f, 2), foot_skin);
        body_ellipsoid(
            body, add(bone_position(sk, "lowerLeg" + side), {0.0f, 0.0f, 0.02f}), {0.045f, 0.05f, 0.045f},
            {0.0f, 0.0f, 0.0f, 1.0f}, 8, 12, identity_shape(),
            [](const SurfaceSample& x) { return shaded(SKIN, 0.85f + 0.1f * x.d[2], 1); },
            single_joint_skin(joint_index(sk, "lowerLeg" + side)));
    }

    const std::uint32_t hips_joint = joint_index(sk, "hips");
    const std::uint32_t spine_joint = joint_index(sk, "spine");
    body_path_tube(
        body,
        {{{0.0f, n - 0.04f, 0.0f}, 0.15f, 0.1f},
         {{0.0f, n + 0.04f, -0.005f}, 0.1f, 0.08f},
         {{0.0f, n + 0.12f, -0.02f}, 0.085f, 0.075f}},
        tube_options(0.2f, 0.25f, 18, 3), [](const SurfaceSample& x) { return shaded(ROBE, 0.8f + 0.3f * x.v, 3); },
        vertical_blend_skin(spine_joint, joint_index(sk, "neck"), n, VerticalBand::Narrow));
    body_path_tube(
        body,
        {{{0.0f, n - 0.02f, -0.1f}, 0.12f, 0.018f},
         {{0.0f, n - 0.3f, -0.14f}, 0.16f, 0.02f},
         {{0.0f, h - 0.05f, -0.2f}, 0.19f, 0.02f}},
        tube_options(0.3f, 0.3f, 12, 4, 2.6f),
        [](const SurfaceSample& x) { return shaded(ROBE, 0.75f + 0.1f * std::sin(60.0f * x.position[0]), 3); },
        vertical_blend_skin(hips_joint, spine_joint, h, VerticalBand::Wide));
    body_path_tube(body, {{{0.0f, h + 0.01f, 0.0f}, 0.145f, 0.105f}, {{0.0f, h + 0.06f, 0.0f}, 0.15f, 0.108f}},
                   tube_options(0.3f, 0.3f, 20, 3, 2.2f), fixed_shade(TRIM, 0.9f, 4), single_joint_skin(hips_joint));
    const SkinBinding spine_binding = blend_joints(spine_joint, spine_joint, 0.0f);
    for (const float sigma : {-1.0f, 1.0f}) {
        body_path_tube(body,
                       {{{0.06f * sigma, n - 0.02f, 0.08f}, 0.008f, 0.008f},
                        {{0.05f * sigma, n - 0.14f, 0.185f}, 0.008f, 0.008f},
                        {{0.035f * sigma, s + 0.12f, 0.16f}, 0.008f, 0.008f},
                        {{0.03f * sigma, h + 0.06f, 0.1f}, 0.008f, 0.008f}},
                       tube_options(1.0f, 1.0f, 6, 4), copy_color(TRIM, 4),
                       vertical_blend_skin(hips_joint, spine_joint, h, VerticalBand::Middle));
        for (int j = 0; j < 4; ++j) {
            const float fj = static_cast<float>(j);
            body_spike(body, {0.05f * sigma, n - 0.12f - 0.12f * fj, 0.19f - 0.02f * fj}, {0.0f, -1.0f, 0.25f}, 0.04f,
                       0.012f, 5, fj, fixed_shade(TRIM, 1.2f, 4), spine_binding);
        }
    }

    finish_figure(fig, std::move(body),
                  reference_crowd_clips(SpeciesLayer::Talqin, reference.clips, sk, rig.height_ratio),
                  TALQIN_TRIANGLE_BUDGET, rig.height_ratio, SpeciesKind::Talqin);
    return fig;
}

}  // namespace mirt::core::soorten
