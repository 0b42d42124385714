// The Grax: a stocky humanoid with a forward-set head, a bumpy mottled hide,
// amber quills over the shoulders and spikes down the back, in a belt, two
// crossed straps, two pouches and an apron; refitted from the reference rig.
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

constexpr HumanoidProportions GRAX_PROPORTIONS{1.55f, 0.85f, 0.55f, 0.5f, 1.35f, 0.85f, 0.75f,
                                               0.0f,  0.0f,  0.06f, 0.9f, 0.85f, 1.1f,  0.07f};

// Channels: 1 hide, 2 leather, 3 apron, 4 accent, 0 the mouth line.
constexpr Rgb HIDE{0.24f, 0.22f, 0.2f};
constexpr Rgb ACCENT{0.95f, 0.5f, 0.1f};
constexpr Rgb LEATHER{0.16f, 0.09f, 0.05f};
constexpr Rgb APRON{0.26f, 0.21f, 0.13f};
constexpr Rgb MOUTH_LINE{0.02f, 0.015f, 0.01f};

constexpr std::uint64_t GRAX_TRIANGLE_BUDGET = 1300;
constexpr Quat NO_TURN{0.0f, 0.0f, 0.0f, 1.0f};

float noise(const V3& p, float frequency, std::uint32_t seed) { return value_noise3_2ch(p, frequency, seed); }

float hide_bump(const V3& p, std::uint32_t seed) {
    const float na = noise(mul(p, 1.6f), 1.0f, seed);
    const float nb = noise(mul(p, 4.5f), 1.0f, seed + 9);
    const float nc = noise(mul(p, 2.2f), 1.0f, seed + 17);
    const float f = 4.0f * nc - std::trunc(4.0f * nc);
    return -0.12f * smoothstep01(f / 0.3f) * smoothstep01((1.0f - f) / 0.3f) + 0.4f * (nb - 0.5f) + 0.9f * (na - 0.5f);
}

ShapeFn grax_hide_shape(std::uint32_t seed, float amplitude) {
    return [seed, amplitude](const V3& p) { return mul(p, 1.0f + amplitude * hide_bump(p, seed)); };
}

ShapeFn grax_head_shape(std::uint32_t seed, float amplitude) {
    return [seed, amplitude](const V3& p) {
        const float g = 1.0f + amplitude * hide_bump(p, seed);
        const float dy = p[1] - 0.25f;
        const float dz = p[2] - 0.95f;
        const float b = 0.16f * std::exp(-(p[0] * p[0] + dy * dy + dz * dz) / 0.09f);
        V3 r = mul(p, g + b);
        if (r[1] > 0.4f) r[1] = 0.4f + 0.5f * (r[1] - 0.4f);
        return r;
    };
}

ShapeFn grax_toe_shape() {
    return [](const V3& p) {
        const float a = std::atan2(p[0], p[2]);
        const float k = p[2] > 0.2f ? 1.0f + 0.2f * p[2] * std::fabs(std::cos(2.2f * a)) : 1.0f;
        return V3{p[0] * k, std::max(p[1] * k, -0.85f), p[2] * k};
    };
}

float hide_factor(const V3& position, std::uint32_t seed) {
    const float na = noise(position, 38.0f, seed);
    const float nb = noise(position, 7.0f, seed + 1);
    const float band = smoothstep01((nb - 0.47f) / 0.03f) * smoothstep01((0.53f - nb) / 0.03f);
    return (1.0f - 0.45f * band) * (0.85f + 0.3f * na);
}

ColorFn grax_hide_colour(std::uint32_t seed) {
    return [seed](const SurfaceSample& s) { return shaded(HIDE, hide_factor(s.position, seed), 1); };
}

ColorFn grax_face_colour(std::uint32_t seed) {
    return [seed](const SurfaceSample& s) {
        if (s.d[2] > 0.6f && std::fabs(s.d[1] + 0.3f) < 0.04f && std::fabs(s.d[0]) < 0.55f) {
            return shaded(MOUTH_LINE, 1.0f, 0);
        }
        return shaded(HIDE, hide_factor(s.position, seed), 1);
    };
}

ColorFn grax_claw_colour() {
    return [](const SurfaceSample& s) { return shaded(shaded(HIDE, hide_factor(s.position, 71), 1).color, 1.1f, 1); };
}

ColorFn grax_belt_colour() {
    return [](const SurfaceSample& s) { return shaded(LEATHER, 0.85f + 0.25f * noise(s.position, 30.0f, 4), 2); };
}

ColorFn grax_pouch_colour() {
    return [](const SurfaceSample& s) {
        const Rgb base = shaded(LEATHER, 0.85f + 0.25f * noise(s.position, 30.0f, 4), 2).color;
        return shaded(base, 1.1f - 0.2f * s.d[1], 2);
    };
}

ColorFn grax_apron_colour() {
    return [](const SurfaceSample& s) {
        return shaded(APRON,
                      0.9f + 0.05f * std::sin(40.0f * s.position[0]) - 0.25f * smoothstep01((s.v - 0.85f) / 0.15f), 3);
    };
}

ColorFn grax_accent(float base, float per_unit, bool along_v) {
    return [base, per_unit, along_v](const SurfaceSample& s) {
        return shaded(ACCENT, base + per_unit * (along_v ? s.v : std::max(s.d[2], 0.0f)), 4);
    };
}

SkinFn grax_belt_skin(std::uint32_t a, std::uint32_t b, float threshold) {
    return [a, b, threshold](const V3& p) { return blend_joints(a, b, smoothstep01((p[1] - threshold) / 0.2f)); };
}

}  // namespace

SpeciesFigure build_grax_figure(const ReferenceRig& reference) {
    SpeciesFigure fig;
    HumanoidRig rig = derive_humanoid_rig(*reference.skeleton, GRAX_PROPORTIONS);
    fig.skeleton = std::move(rig.skeleton);
    const Skeleton& sk = fig.skeleton;
    BodyBuilder body;

    const float h = bone_position(sk, "hips")[1];
    const float n = bone_position(sk, "neck")[1];
    const std::uint32_t hips = joint_index(sk, "hips");
    const std::uint32_t spine = joint_index(sk, "spine");
    const std::uint32_t neck = joint_index(sk, "neck");
    const std::uint32_t head = joint_index(sk, "head");
    const V3 head_pos = bone_position(sk, "head");

    body_ellipsoid(body, {0.0f, (h + n) / 2.0f + 0.02f, 0.0f}, {0.37f, (n - h) / 2.0f + 0.17f, 0.29f}, NO_TURN, 24, 34,
                   grax_hide_shape(3, 0.3f), grax_hide_colour(20),
                   torso_height_skin({{hips, {0.0f, h - 0.2f, 0.0f}},
                                      {spine, bone_position(sk, "spine")},
                                      {neck, bone_position(sk, "neck")},
                                      {head, add(head_pos, {0.0f, 0.05f, 0.0f})}},
                                     0.08f));
    const V3 head_centre = add(head_pos, {0.0f, 0.06f, 0.14f});
    const V3 head_radii{0.2f, 0.14f, 0.17f};
    body_ellipsoid(body, head_centre, head_radii, NO_TURN, 16, 24, grax_head_shape(5, 0.1f), grax_face_colour(60),
                   single_joint_skin(head));
    for (const float side : {-1.0f, 1.0f}) {
        const V3 e = normalize_or_zero({0.4f * side, 0.04f, 0.92f});
        const V3 g = grax_head_shape(5, 0.1f)(e);
        const V3 centre =
            sub(add(head_centre, {head_radii[0] * g[0], head_radii[1] * g[1], head_radii[2] * g[2]}), mul(e, 0.025f));
        body_ellipsoid(body, centre, {0.042f, 0.03f, 0.026f}, NO_TURN, 8, 10, identity_shape(),
                       grax_accent(0.8f, 0.5f, false), single_joint_skin(head));
    }

    const SkinBinding spine_binding = blend_joints(spine, spine, 0.0f);
    for (const std::string side : {"R", "L"}) {
        const float s = side == "R" ? 1.0f : -1.0f;
        arm_tube(body, sk, "shoulder" + side, "upperArm" + side, "forearm" + side, "hand" + side,
                 {0.1f, 0.1f, 0.085f, 0.09f, 0.075f}, grax_hide_colour(30));
        const V3 hand_pos = bone_position(sk, "hand" + side);
        const std::uint32_t hand = joint_index(sk, "hand" + side);
        const V3 d = unit_or(sub(bone_position(sk, "f2" + side), hand_pos), {0.0f, -1.0f, 0.0f});
        Quat turn = NO_TURN;
        if (d[1] < -0.99999976f) {
            turn = {0.0f, 0.0f, 1.0f, 0.0f};
        } else if (d[1] <= 0.99999976f) {
            turn = quat_between({0.0f, 1.0f, 0.0f}, d);
        }
        const V3 palm = add(hand_pos, mul(d, 0.07f));
        body_ellipsoid(body, palm, {0.085f, 0.095f, 0.085f}, turn, 12, 16, grax_hide_shape(9, 0.12f),
                       grax_hide_colour(70), single_joint_skin(hand));
        const V3 f = add(add(palm, mul(d, 0.06f)), {0.0f, 0.0f, 0.05f});
        const V3 spread = mul(unit_or(cross(d, {0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f}), 0.04f);
        for (const V3& c : {sub(f, spread), f, add(f, spread)}) {
            body_ellipsoid(body, c, {0.03f, 0.03f, 0.03f}, NO_TURN, 6, 8, identity_shape(), grax_claw_colour(),
                           single_joint_skin(hand));
        }
        const V3 thumb = bone_position(sk, "thumb" + side);
        body_path_tube(
            body, {{thumb, 0.032f, 0.032f}, {add(add(thumb, mul(d, 0.04f)), {0.0f, 0.0f, 0.03f}), 0.026f, 0.026f}},
            tube_options(1.0f, 1.0f, 8, 2), grax_hide_colour(72), single_joint_skin(joint_index(sk, "thumb" + side)));
        leg_tube(body, sk, side, {0.12f, 0.12f, 0.1f, 0.1f, 0.085f}, grax_hide_colour(40));
        const V3 foot = bone_position(sk, "foot" + side);
        body_ellipsoid(body, {foot[0], 0.05f, foot[2] + 0.05f}, {0.12f, 0.058f, 0.16f}, NO_TURN, 10, 18,
                       grax_toe_shape(), grax_hide_colour(80), single_joint_skin(joint_index(sk, "foot" + side)));
        for (int i = 0; i < 8; ++i) {
            const float fi = static_cast<float>(i);
            const auto q = [&](float y) { return noise({3.1f * fi, y, 5.0f * s}, 1.0f, 77); };
            const V3 base{s * (0.22f + 0.12f * q(5.1f)), n - 0.05f, (q(6.8f) - 0.5f) * 0.18f - 0.04f};
            const V3 dir = normalize_or_zero({s * (0.3f + 0.7f * q(1.7f)), 1.0f, 0.6f * q(3.4f) - 0.35f});
            body_spike(body, base, dir, 0.12f + 0.24f * q(8.5f) * (1.0f - 0.07f * fi), 0.028f + 0.026f * q(10.2f),
                       i % 2 == 0 ? 5 : 6, 3.0f * q(11.9f), grax_accent(0.7f, 0.5f, true), spine_binding);
        }
    }

    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        body_spike(body, {0.0f, n - 0.1f - 0.1f * fk, -0.25f + 0.02f * fk}, {0.0f, 0.6f, -1.0f}, 0.14f - 0.03f * fk,
                   0.03f, 5, fk, grax_accent(0.7f, 0.5f, true), spine_binding);
    }
    body_path_tube(body, {{{0.0f, h, 0.01f}, 0.35f, 0.285f}, {{0.0f, h + 0.06f, 0.01f}, 0.36f, 0.29f}},
                   tube_options(0.3f, 0.3f, 20, 3, 2.2f), grax_belt_colour(), grax_belt_skin(hips, spine, h));
    for (const float x : {-1.0f, 1.0f}) {
        body_path_tube(body,
                       {{{0.2f * x, n + 0.02f, 0.1f}, 0.028f, 0.008f},
                        {{0.08f * x, (h + n) / 2.0f + 0.08f, 0.3f}, 0.03f, 0.008f},
                        {{-0.12f * x, h + 0.06f, 0.29f}, 0.03f, 0.008f}},
                       tube_options(0.3f, 0.3f, 8, 4, 3.0f), grax_belt_colour(), grax_belt_skin(hips, spine, h));
        body_ellipsoid(body, {0.3f * x, h - 0.04f, 0.14f}, {0.05f, 0.065f, 0.04f},
                       {0.0f, 0.29552f * x, 0.0f, 0.955337f}, 8, 10, identity_shape(), grax_pouch_colour(),
                       single_joint_skin(hips));
    }
    body_path_tube(body,
                   {{{0.0f, h + 0.05f, 0.3f}, 0.19f, 0.03f},
                    {{0.0f, h - 0.06f, 0.32f}, 0.18f, 0.028f},
                    {{0.0f, h - 0.16f, 0.31f}, 0.15f, 0.025f}},
                   tube_options(0.2f, 0.3f, 12, 3, 3.5f), grax_apron_colour(), single_joint_skin(hips));

    finish_figure(fig, std::move(body),
                  reference_crowd_clips(SpeciesLayer::Grax, reference.clips, sk, rig.height_ratio),
                  GRAX_TRIANGLE_BUDGET, rig.height_ratio, SpeciesKind::Grax);
    return fig;
}

}  // namespace mirt::core::soorten
