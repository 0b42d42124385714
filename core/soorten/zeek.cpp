// The Zeek: a one-wheeled robot: a treaded tyre under a rounded box body with
// two short clawed arms, a round head with one big lens, two lamps and an
// antenna mast.
#include <array>
#include <cmath>
#include <string>

#include "core/soorten/skelet.h"

namespace mirt::core::soorten {

namespace {

constexpr std::array<BoneSpec, 11> ZEEK_BONES{{
    {"wortel", std::nullopt, {0.0f, 0.0f, 0.0f}},
    {"wiel", "wortel", {0.0f, 0.33f, 0.0f}},
    {"romp", "wortel", {0.0f, 0.33f, 0.0f}},
    {"kop", "romp", {0.0f, 1.04f, 0.0f}},
    {"mast", "kop", {0.05f, 1.14f, -0.06f}},
    {"armL", "romp", {-0.17f, 0.86f, 0.02f}},
    {"elleboogL", "armL", {-0.2f, 0.7f, 0.1f}},
    {"tangL", "elleboogL", {-0.19f, 0.62f, 0.17f}},
    {"armR", "romp", {0.17f, 0.86f, 0.02f}},
    {"elleboogR", "armR", {0.2f, 0.7f, 0.1f}},
    {"tangR", "elleboogR", {0.19f, 0.62f, 0.17f}},
}};

// Channels: 1 hull, 2 rubber, 3 paint, 4 glow, 0 dark glass.
constexpr Rgb HULL{0.35f, 0.36f, 0.38f};
constexpr Rgb RUBBER{0.03f, 0.03f, 0.035f};
constexpr Rgb PAINT{0.7f, 0.42f, 0.08f};
constexpr Rgb GLOW{0.2f, 0.85f, 1.0f};
constexpr Rgb DARK_GLASS{0.01f, 0.015f, 0.03f};
constexpr Rgb LAMP_OFF{0.02f, 0.02f, 0.03f};

constexpr std::uint64_t ZEEK_TRIANGLE_BUDGET = 1100;
constexpr float PI = 3.1415927f;
constexpr Quat NO_TURN{0.0f, 0.0f, 0.0f, 1.0f};

float fract(float x) { return x - std::floor(x); }

ColorFn tyre_colour() {
    return [](const SurfaceSample& s) { return shaded(RUBBER, 0.9f + 0.3f * std::max(s.d[0], 0.0f), 2); };
}

ColorFn hull_shade() {
    return [](const SurfaceSample& s) {
        return shaded(HULL, 0.85f + 0.15f * std::min(std::fabs(s.d[1]), 1.0f) + 0.1f * std::cos(6.0f * PI * s.u), 1);
    };
}

ColorFn hub_colour() {
    return
        [](const SurfaceSample& s) { return std::fabs(s.d[0]) > 0.8f ? shaded(GLOW, 1.0f, 4) : shaded(HULL, 0.7f, 1); };
}

ColorFn fork_colour() {
    return [](const SurfaceSample& s) { return shaded(PAINT, 0.75f + 0.1f * s.v, 3); };
}

ColorFn body_panels() {
    return [](const SurfaceSample& s) {
        const float y = s.position[1];
        if (std::fabs(y - 0.82f) < 0.022f) {
            return shaded(GLOW, 0.9f + 0.2f * std::max(std::cos(24.0f * PI * s.u), 0.0f), 4);
        }
        const bool seam = std::fabs(y - 0.66f) < 0.006f || std::fabs(y - 0.74f) < 0.006f ||
                          std::fabs(y - 0.92f) < 0.006f || (std::fabs(s.u - 0.5f) < 0.006f && y > 0.7f);
        const bool vent = s.d[1] < -0.8f && y >= 0.68f && y < 0.72f && fract(40.0f * s.u) < 0.5f;
        return shaded(PAINT, seam || vent ? 0.55f : 0.95f + 0.15f * std::fabs(s.d[0]), 3);
    };
}

ColorFn head_shell() {
    return [](const SurfaceSample& s) {
        if (s.d[1] > -0.3f && s.d[1] < -0.1f) return shaded(GLOW, 0.7f, 4);
        return shaded(PAINT, 0.9f + 0.25f * std::max(s.d[1], 0.0f), 3);
    };
}

ColorFn lens_colour() {
    return [](const SurfaceSample& s) {
        if (s.d[2] > 0.85f) return shaded(GLOW, 1.0f, 4);
        if (s.d[2] > 0.3f) return shaded(DARK_GLASS, 1.0f, 0);
        return shaded(HULL, 0.5f, 1);
    };
}

ColorFn lamp_colour() {
    return [](const SurfaceSample& s) { return s.d[2] > 0.5f ? shaded(GLOW, 0.8f, 4) : shaded(LAMP_OFF, 1.0f, 0); };
}

// 24 tread blocks bulging the running surface of the tyre.
ProfileFn tyre_tread() {
    return [](float u, float v) {
        const float d = std::min(v, 1.0f - v);
        const float rib = 0.5f * std::cos(48.0f * PI * u) + 0.5f;
        return 1.0f + 0.16f * smoothstep01((0.35f - d) / 0.35f) * smoothstep01((rib - 0.3f) / 0.4f);
    };
}

ShapeFn flat_chin() {
    return [](const V3& d) { return V3{d[0], d[1] < 0.0f ? 0.45f * d[1] : d[1], d[2]}; };
}

}  // namespace

SpeciesFigure build_zeek_figure() {
    SpeciesFigure fig;
    fig.skeleton = skeleton_from_specs(ZEEK_BONES);
    const Skeleton& sk = fig.skeleton;
    BodyBuilder body;

    const SkinFn wheel = single_joint_skin(joint_index(sk, "wiel"));
    const SkinFn trunk = single_joint_skin(joint_index(sk, "romp"));
    const SkinFn head = single_joint_skin(joint_index(sk, "kop"));
    const SkinFn mast = single_joint_skin(joint_index(sk, "mast"));
    const V3 axle{0.0f, 0.33f, 0.0f};

    // Wheel: tyre, rim, spokes, hub.
    body_torus_ring(body, axle, {1.0f, 0.0f, 0.0f}, 0.26f, 0.07f, 72, 12, tyre_tread(), tyre_colour(), wheel);
    body_torus_ring(body, axle, {1.0f, 0.0f, 0.0f}, 0.204f, 0.022f, 48, 8, unit_profile(), hull_shade(), wheel);
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * PI / 3.0f;
        body_path_tube(body,
                       {{{0.0f, 0.33f + 0.05f * std::cos(a), 0.05f * std::sin(a)}, 0.014f, 0.02f},
                        {{0.0f, 0.33f + 0.204f * std::cos(a), 0.204f * std::sin(a)}, 0.012f, 0.016f}},
                       tube_options(0.3f, 0.3f, 6, 2, 2.0f), hull_shade(), wheel);
    }
    body_ellipsoid(body, axle, {0.06f, 0.07f, 0.07f}, NO_TURN, 8, 12, identity_shape(), hub_colour(), wheel);

    // Axle caps and fork.
    for (const float s : {-1.0f, 1.0f}) {
        body_ellipsoid(body, {0.1f * s, 0.33f, 0.0f}, {0.03f, 0.05f, 0.05f}, NO_TURN, 6, 10, identity_shape(),
                       hull_shade(), trunk);
        body_path_tube(body,
                       {{{0.12f * s, 0.33f, 0.0f}, 0.018f, 0.045f},
                        {{0.12f * s, 0.53f, -0.05f}, 0.016f, 0.04f},
                        {{0.09f * s, 0.66f, -0.02f}, 0.016f, 0.04f}},
                       tube_options(0.5f, 0.5f, 8, 3, 3.0f), fork_colour(), trunk);
    }

    // Body and chest lamp.
    body_path_tube(body,
                   {{{0.0f, 0.6f, 0.0f}, 0.12f, 0.1f},
                    {{0.0f, 0.7f, 0.0f}, 0.155f, 0.13f},
                    {{0.0f, 0.85f, 0.0f}, 0.165f, 0.14f},
                    {{0.0f, 0.97f, 0.0f}, 0.14f, 0.12f}},
                   tube_options(0.5f, 0.35f, 28, 4, 3.2f), body_panels(), trunk);
    body_ellipsoid(body, {0.07f, 0.9f, 0.135f}, {0.018f, 0.018f, 0.018f}, NO_TURN, 6, 8, identity_shape(),
                   copy_color(GLOW, 4), trunk);

    // Neck ring, head, lens, lamps.
    body_torus_ring(body, {0.0f, 0.99f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 0.018f, 32, 8, unit_profile(),
                    copy_color(RUBBER, 2), head);
    body_ellipsoid(body, {0.0f, 1.06f, 0.0f}, {0.15f, 0.11f, 0.14f}, NO_TURN, 14, 24, flat_chin(), head_shell(), head);
    body_torus_ring(body, {0.0f, 1.07f, 0.125f}, {0.0f, 0.0f, 1.0f}, 0.05f, 0.012f, 24, 6, unit_profile(),
                    fixed_shade(HULL, 0.6f, 1), head);
    body_ellipsoid(body, {0.0f, 1.07f, 0.125f}, {0.045f, 0.045f, 0.025f}, NO_TURN, 8, 14, identity_shape(),
                   lens_colour(), head);
    for (const float x : {-0.07f, 0.07f}) {
        body_ellipsoid(body, {x, 1.11f, 0.1f}, {0.018f, 0.018f, 0.018f}, NO_TURN, 6, 8, identity_shape(), lamp_colour(),
                       head);
    }

    // Mast.
    body_path_tube(body, {{{0.05f, 1.11f, -0.06f}, 0.012f, 0.012f}, {{0.05f, 1.3f, -0.08f}, 0.006f, 0.006f}},
                   tube_options(1.0f, 1.0f, 6, 2, 2.0f), hull_shade(), mast);
    body_ellipsoid(body, {0.05f, 1.32f, -0.08f}, {0.02f, 0.02f, 0.02f}, NO_TURN, 6, 8, identity_shape(),
                   copy_color(GLOW, 4), mast);

    // Arms with two claw fingers each.
    for (const char* side : {"L", "R"}) {
        const float sigma = side[0] == 'L' ? -1.0f : 1.0f;
        const std::string arm = std::string("arm") + side;
        const std::string elbow = std::string("elleboog") + side;
        const std::string claw = std::string("tang") + side;
        const V3 pa = bone_position(sk, arm);
        const V3 pe = bone_position(sk, elbow);
        const V3 pt = bone_position(sk, claw);
        body_ellipsoid(body, pa, {0.032f, 0.032f, 0.032f}, NO_TURN, 6, 10, identity_shape(),
                       fixed_shade(RUBBER, 1.3f, 2), single_joint_skin(joint_index(sk, arm)));
        body_path_tube(
            body, {{pa, 0.016f, 0.016f}, {pe, 0.014f, 0.014f}, {pt, 0.012f, 0.012f}},
            tube_options(0.5f, 0.5f, 7, 3, 2.0f), hull_shade(),
            path_skin_fn({{joint_index(sk, arm), pa}, {joint_index(sk, elbow), pe}, {joint_index(sk, claw), pt}},
                         0.02f));
        for (const float g : {-sigma, sigma}) {
            body_path_tube(body,
                           {{pt, 0.008f, 0.008f},
                            {{pt[0] + 0.012f * g, pt[1] - 0.02f, pt[2] + 0.03f}, 0.006f, 0.006f},
                            {{pt[0] + 0.004f * g, pt[1] - 0.03f, pt[2] + 0.055f}, 0.004f, 0.004f}},
                           tube_options(1.0f, 1.0f, 5, 2, 2.0f), fixed_shade(RUBBER, 1.4f, 2),
                           single_joint_skin(joint_index(sk, claw)));
        }
    }

    finish_figure(fig, std::move(body), zeek_clip_set(), ZEEK_TRIANGLE_BUDGET, 1.0f, SpeciesKind::Zeek);
    return fig;
}

}  // namespace mirt::core::soorten
