// The Kuvaar: a six-legged pack beast: a broad, low body under three shell
// plates, a short neck, a head with six small eyes and two eye stalks, a
// tail, and on its back a saddle cloth with a metal rack, four panniers and a
// rolled blanket. The body lies along z, so its skins blend along z.
#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/procmesh/mesh_math.h"
#include "core/soorten/ruis.h"
#include "core/soorten/skelet.h"

namespace mirt::core::soorten {

using procmesh::add;
using procmesh::mul;
using procmesh::sub;

namespace {

// Channels: 1 hide, 2 shell plates, 3 saddle cloth, 4 load, 0 fixed colours.
constexpr Rgb HIDE{0.23f, 0.19f, 0.22f};
constexpr Rgb SHELL{0.18f, 0.2f, 0.26f};
constexpr Rgb CLOTH{0.36f, 0.1f, 0.08f};
constexpr Rgb LEATHER{0.4f, 0.3f, 0.16f};

constexpr std::uint64_t KUVAAR_TRIANGLE_BUDGET = 1500;
constexpr Quat NO_TURN{0.0f, 0.0f, 0.0f, 1.0f};

Skeleton kuvaar_skeleton() {
    std::deque<std::string> names;  // keeps the views of the specs alive
    std::vector<BoneSpec> specs{
        {"wortel", std::nullopt, {0.0f, 0.0f, 0.0f}}, {"romp", "wortel", {0.0f, 1.0f, 0.0f}},
        {"kop", "romp", {0.0f, 0.92f, 1.02f}},        {"staart", "romp", {0.0f, 0.95f, -1.0f}},
        {"steelL", "kop", {-0.13f, 1.08f, 1.12f}},    {"steelR", "kop", {0.13f, 1.08f, 1.12f}},
    };
    constexpr std::array<float, 3> PAIR_Z{0.62f, 0.0f, -0.62f};
    for (int i = 0; i < 3; ++i) {
        for (const char* side : {"L", "R"}) {
            const float s = side[0] == 'L' ? -1.0f : 1.0f;
            const float z = PAIR_Z[static_cast<std::size_t>(i)];
            const std::string leg = "poot" + std::to_string(i) + side;
            names.push_back(leg + "_heup");
            specs.push_back({names.back(), "romp", {0.36f * s, 0.9f, z}});
            names.push_back(leg + "_knie");
            specs.push_back({names.back(), names[names.size() - 2], {0.8f * s, 0.95f, z}});
            names.push_back(leg + "_voet");
            specs.push_back({names.back(), names[names.size() - 2], {0.95f * s, 0.09f, z}});
        }
    }
    return skeleton_from_specs(specs);
}

float hide_factor(const SurfaceSample& s) {
    return 0.85f + 0.3f * value_noise3_2ch(s.position, 10.0f, 31) - 0.15f * smoothstep01((0.9f - s.position[1]) / 0.3f);
}

ColorFn hide_colour() {
    return [](const SurfaceSample& s) { return shaded(HIDE, hide_factor(s), 1); };
}

ColorFn plate_colour() {
    return [](const SurfaceSample& s) {
        const float k = (1.0f + 0.1f * std::max(s.d[1], 0.0f) * std::cos(14.0f * s.d[0])) *
                        (1.0f - 0.35f * smoothstep01((std::min(1.02f * std::fabs(s.d[2]), 1.0f) - 0.75f) / 0.23f)) *
                        (0.9f + 0.2f * value_noise3_2ch(s.position, 18.0f, 5));
        return shaded(SHELL, k, 2);
    };
}

ColorFn head_colour() {
    return [](const SurfaceSample& s) {
        if (s.d[2] > 0.55f && std::fabs(s.d[1] + 0.2f) < 0.05f) return shaded({0.03f, 0.02f, 0.02f}, 1.0f, 0);
        return shaded(HIDE, 0.9f + 0.15f * s.d[1], 1);
    };
}

ColorFn saddle_colour() {
    return [](const SurfaceSample& s) {
        const float z5 = 5.0f * s.d[2];
        const float fold = std::fabs(z5 - std::trunc(z5)) < 0.2f ? 0.75f : 1.0f;
        return shaded(CLOTH, (1.0f - 0.35f * smoothstep01((-0.35f - s.d[1]) / 0.2f)) * fold, 3);
    };
}

ColorFn box_colour() {
    return [](const SurfaceSample& s) {
        if (std::fabs(s.v - 0.5f) < 0.08f) return shaded({0.08f, 0.07f, 0.06f}, 1.0f, 0);
        return shaded(LEATHER, 0.9f + 0.2f * s.d[1], 4);
    };
}

ColorFn bedroll_colour() {
    return [](const SurfaceSample& s) {
        const float v5 = 5.0f * s.v;
        if (std::fabs((v5 - std::trunc(v5)) - 0.5f) < 0.06f) return shaded({0.1f, 0.1f, 0.1f}, 1.0f, 0);
        return shaded(LEATHER, 1.1f + 0.2f * s.d[1], 4);
    };
}

ColorFn stalk_tip_colour() {
    return [](const SurfaceSample& s) { return shaded({0.55f, 0.95f, 0.85f}, 0.8f + 0.3f * s.d[1], 0); };
}

ColorFn rail_colour() {
    return [](const SurfaceSample& s) { return shaded({0.12f, 0.12f, 0.13f}, 0.9f + 0.2f * std::fabs(s.d[1]), 0); };
}

V3 head_shape(const V3& d) {
    const float v = 0.25f * std::max(d[2], 0.0f);
    return {d[0] * (1.0f + v), d[1] * (0.8f - v), std::min(d[2], 0.8f) + 0.1f * std::max(d[2] - 0.8f, 0.0f)};
}

V3 plate_shape(const V3& d) {
    const float ridge = 1.0f + 0.1f * std::max(d[1], 0.0f) * std::exp(-d[0] * d[0] / 0.02f);
    return {d[0], ridge * (d[1] < 0.0f ? 0.25f * d[1] : d[1]), d[2]};
}

V3 head_plate_shape(const V3& d) { return {d[0], d[1] < 0.0f ? 0.2f * d[1] : d[1], d[2]}; }

V3 saddle_shape(const V3& d) { return {d[0], d[1] < -0.1f ? 0.6f * (d[1] + 0.1f) - 0.1f : d[1], 0.9f * d[2]}; }

V3 foot_shape(const V3& d) {
    const float a = std::atan2(d[0], d[2]);
    const float lobe = std::fabs(std::cos(1.5f * a));
    const float k = d[1] < 0.3f ? 1.0f + 0.18f * lobe * lobe * lobe : 1.0f;
    return {d[0] * k, std::max(d[1] * k, -0.8f), d[2] * k};
}

// Joint a in front, b behind, blended along z.
SkinFn z_blend(std::uint32_t a, std::uint32_t b, float start, float width) {
    return [a, b, start, width](const V3& p) { return blend_joints(a, b, smoothstep01((p[2] - start) / width)); };
}

}  // namespace

SkinFn kuvaar_body_skin(std::uint32_t romp, std::uint32_t staart) { return z_blend(romp, staart, -0.55f, -0.35f); }

SpeciesFigure build_kuvaar_figure() {
    SpeciesFigure fig;
    fig.skeleton = kuvaar_skeleton();
    const Skeleton& sk = fig.skeleton;
    BodyBuilder body;

    const std::uint32_t romp = joint_index(sk, "romp");
    const std::uint32_t staart = joint_index(sk, "staart");
    const std::uint32_t kop = joint_index(sk, "kop");
    const SkinFn body_skin = kuvaar_body_skin(romp, staart);
    const SkinFn head_skin = single_joint_skin(kop);
    const SkinFn load_skin = single_joint_skin(romp);
    const V3 k = bone_position(sk, "kop");

    constexpr std::array<float, 3> BELLY_Z{0.55f, 0.0f, -0.55f};
    for (std::size_t i = 0; i < 3; ++i) {
        const V3 radii = i == 1 ? V3{0.5f, 0.34f, 0.5f} : V3{0.44f, 0.3f, 0.46f};
        body_ellipsoid(body, {0.0f, 1.0f, BELLY_Z[i]}, radii, NO_TURN, 14, 22, identity_shape(), hide_colour(),
                       body_skin);
    }
    constexpr std::array<V3, 3> PLATES{{{0.0f, 1.1f, 0.6f}, {0.0f, 1.16f, 0.02f}, {0.0f, 1.08f, -0.56f}}};
    for (std::size_t i = 0; i < 3; ++i) {
        const V3 radii = i == 1 ? V3{0.56f, 0.34f, 0.44f} : V3{0.5f, 0.3f, 0.42f};
        body_ellipsoid(body, PLATES[i], radii, NO_TURN, 14, 28, plate_shape, plate_colour(), body_skin);
    }
    body_path_tube(
        body, {{{0.0f, 0.98f, 0.72f}, 0.26f, 0.2f}, {add(k, {0.0f, 0.02f, -0.12f}), 0.22f, 0.16f}},
        tube_options(0.5f, 0.5f, 16, 3),
        [](const SurfaceSample& s) { return shaded(HIDE, 0.85f + 0.2f * value_noise3_2ch(s.position, 10.0f, 8), 1); },
        z_blend(romp, kop, 0.8f, 0.15f));
    body_ellipsoid(body, add(k, {0.0f, 0.0f, 0.1f}), {0.26f, 0.18f, 0.3f}, NO_TURN, 14, 24, head_shape, head_colour(),
                   head_skin);
    body_ellipsoid(
        body, add(k, {0.0f, 0.08f, 0.12f}), {0.3f, 0.12f, 0.3f}, {std::sin(0.1f), 0.0f, 0.0f, std::cos(0.1f)}, 10, 20,
        head_plate_shape, [](const SurfaceSample& s) { return shaded(SHELL, 0.8f + 0.3f * std::max(s.d[1], 0.0f), 2); },
        head_skin);
    constexpr std::array<std::array<float, 4>, 3> EYES{
        {{0.24f, 0.02f, 0.22f, 0.025f}, {0.27f, -0.01f, 0.14f, 0.021f}, {0.3f, -0.04f, 0.06f, 0.017f}}};
    for (const float side : {-1.0f, 1.0f}) {
        for (const auto& [x, y, z, r] : EYES) {
            body_ellipsoid(body, add(k, {x * side, y, z}), {r, r, r}, NO_TURN, 6, 8, identity_shape(),
                           copy_color({0.02f, 0.02f, 0.03f}, 0), head_skin);
        }
    }
    for (const char* side : {"L", "R"}) {
        const std::string stalk = std::string("steel") + side;
        const V3 s = bone_position(sk, stalk);
        const float sigma = s[0] < 0.0f ? -1.0f : 1.0f;
        const V3 p2{s[0] + 0.08f * sigma, s[1] + 0.28f, s[2] + 0.08f};
        const V3 p1{(s[0] + p2[0]) / 2.0f, s[1] + 0.14f, (s[2] + p2[2]) / 2.0f + 0.03f};
        const SkinFn stalk_skin = single_joint_skin(joint_index(sk, stalk));
        body_path_tube(body, {{{s[0], s[1] - 0.03f, s[2]}, 0.025f, 0.025f}, {p1, 0.016f, 0.016f}, {p2, 0.012f, 0.012f}},
                       tube_options(1.0f, 1.0f, 8, 3), fixed_shade(HIDE, 0.8f, 1), stalk_skin);
        body_ellipsoid(body, add(p2, {0.0f, 0.02f, 0.0f}), {0.035f, 0.035f, 0.035f}, NO_TURN, 8, 10, identity_shape(),
                       stalk_tip_colour(), stalk_skin);
    }
    const V3 t = bone_position(sk, "staart");
    body_path_tube(
        body,
        {{add(t, {0.0f, 0.0f, 0.25f}), 0.22f, 0.18f}, {t, 0.16f, 0.13f}, {add(t, {0.0f, -0.1f, -0.3f}), 0.06f, 0.05f}},
        tube_options(1.0f, 1.0f, 14, 3), hide_colour(), z_blend(romp, staart, -0.7f, -0.3f));

    for (int i = 0; i < 3; ++i) {
        for (const char* side : {"L", "R"}) {
            const std::string leg = "poot" + std::to_string(i) + side;
            const V3 h = bone_position(sk, leg + "_heup");
            const V3 kn = bone_position(sk, leg + "_knie");
            const V3 v = bone_position(sk, leg + "_voet");
            const float sigma = kn[0] < 0.0f ? -1.0f : 1.0f;
            body_path_tube(body,
                           {{sub(h, mul(normalize_or_zero(sub(kn, h)), 0.1f)), 0.12f, 0.12f},
                            {add(mul(add(h, kn), 0.5f), {0.0f, 0.04f, 0.0f}), 0.115f, 0.1f},
                            {kn, 0.1f, 0.1f},
                            {add(mul(kn, 0.55f), mul(v, 0.45f)), 0.085f, 0.085f},
                            {add(v, {0.0f, 0.05f, 0.0f}), 0.075f, 0.075f}},
                           tube_options(1.0f, 1.0f, 12, 3, 2.0f, {0.0f, 0.0f, 1.0f}), hide_colour(),
                           path_skin_fn({{joint_index(sk, leg + "_heup"), h},
                                         {joint_index(sk, leg + "_knie"), kn},
                                         {joint_index(sk, leg + "_voet"), v}},
                                        0.06f));
            const V3 d = normalize_or_zero({sigma, 0.3f, 0.0f});
            body_ellipsoid(body, add(kn, mul(d, 0.05f)), {0.1f, 0.09f, 0.11f}, quat_between({0.0f, 1.0f, 0.0f}, d), 8,
                           14, plate_shape, plate_colour(), single_joint_skin(joint_index(sk, leg + "_knie")));
            body_ellipsoid(
                body, {v[0], 0.06f, v[2]}, {0.13f, 0.06f, 0.13f}, NO_TURN, 8, 16, foot_shape,
                [](const SurfaceSample& s) { return shaded(shaded(HIDE, hide_factor(s), 1).color, 0.8f, 1); },
                single_joint_skin(joint_index(sk, leg + "_voet")));
        }
    }

    body_ellipsoid(body, {0.0f, 1.2f, 0.02f}, {0.6f, 0.36f, 0.4f}, NO_TURN, 14, 28, saddle_shape, saddle_colour(),
                   load_skin);
    for (const float x : {-0.3f, 0.3f}) {
        body_path_tube(
            body,
            {{{x, 1.56f, -0.5f}, 0.02f, 0.02f}, {{x, 1.58f, 0.0f}, 0.02f, 0.02f}, {{x, 1.56f, 0.5f}, 0.02f, 0.02f}},
            tube_options(1.0f, 1.0f, 6, 3), rail_colour(), load_skin);
    }
    for (const float z : {-0.45f, 0.0f, 0.45f}) {
        body_path_tube(body,
                       {{{-0.58f, 1.25f, z}, 0.022f, 0.022f},
                        {{-0.3f, 1.57f, z}, 0.02f, 0.02f},
                        {{0.3f, 1.57f, z}, 0.02f, 0.02f},
                        {{0.58f, 1.25f, z}, 0.022f, 0.022f}},
                       tube_options(1.0f, 1.0f, 6, 3), rail_colour(), load_skin);
    }
    constexpr std::array<std::array<float, 2>, 4> PANNIERS{
        {{-0.62f, -0.24f}, {-0.62f, 0.24f}, {0.62f, -0.24f}, {0.62f, 0.24f}}};
    for (const auto& [x, z] : PANNIERS) {
        body_path_tube(body, {{{x, 1.14f, z}, 0.1f, 0.18f}, {{x, 1.42f, z}, 0.1f, 0.18f}},
                       tube_options(0.2f, 0.2f, 20, 3, 5.0f), box_colour(), load_skin);
    }
    body_path_tube(body, {{{0.0f, 1.72f, -0.38f}, 0.15f, 0.15f}, {{0.0f, 1.72f, 0.38f}, 0.15f, 0.15f}},
                   tube_options(0.6f, 0.6f, 18, 5), bedroll_colour(), load_skin);

    finish_figure(fig, std::move(body), kuvaar_clip_set(), KUVAAR_TRIANGLE_BUDGET, 1.0f, SpeciesKind::Kuvaar);
    return fig;
}

}  // namespace mirt::core::soorten
