// The Ysra: a floating, jellyfish-like bell with a flared skirt, glowing eye
// spots and nubs, a fringe of spikes, feelers on top, six hanging tendrils
// and two short three-fingered graspers.
#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/soorten/ruis.h"
#include "core/soorten/skelet.h"

namespace mirt::core::soorten {

namespace {

// Channels: 1 bell, 2 limbs, 3 skirt rim, 4 glow, 0 dark pupils.
constexpr Rgb BELL{0.42f, 0.3f, 0.6f};
constexpr Rgb GLOW{0.2f, 0.9f, 0.85f};
constexpr Rgb LIMB{0.6f, 0.45f, 0.72f};
constexpr Rgb SKIRT{0.35f, 0.22f, 0.12f};
constexpr Rgb PUPIL{0.01f, 0.01f, 0.02f};

constexpr std::uint64_t YSRA_TRIANGLE_BUDGET = 1200;
constexpr float PI = 3.1415927f;
constexpr float DEG = 0.017453292f;
constexpr Quat NO_TURN{0.0f, 0.0f, 0.0f, 1.0f};

// The bell's profile: (d1, height, radius) from the bottom pole up.
struct BellRow {
    float d1, height, radius;
};
constexpr std::array<BellRow, 11> BELL_PROFILE{{
    {-1.0f, 0.4f, 0.0f},
    {-0.8f, 0.45f, 0.12f},
    {-0.55f, 0.58f, 0.26f},
    {-0.35f, 0.7f, 0.33f},
    {-0.25f, 0.75f, 0.47f},
    {-0.18f, 0.78f, 0.5f},
    {-0.1f, 0.8f, 0.36f},
    {0.2f, 1.0f, 0.34f},
    {0.55f, 1.2f, 0.26f},
    {0.85f, 1.33f, 0.13f},
    {1.0f, 1.37f, 0.0f},
}};

std::string chain_name(const char* base, int a, int b) { return base + std::to_string(a) + "_" + std::to_string(b); }

// wortel, lijf, six tendrils of four bones, two graspers of three.
Skeleton ysra_skeleton() {
    std::deque<std::string> names;  // keeps the views of the specs alive
    std::vector<BoneSpec> specs;
    specs.push_back({"wortel", std::nullopt, {0.0f, 0.0f, 0.0f}});
    specs.push_back({"lijf", "wortel", {0.0f, 1.0f, 0.0f}});
    for (int m = 0; m < 6; ++m) {
        const float phi = (static_cast<float>(m) + 0.5f) * 60.0f * DEG;
        for (int d = 0; d < 4; ++d) {
            const float rho = 0.3f * (1.0f + 0.12f * static_cast<float>(d));
            names.push_back(chain_name("rank", m, d));
            const std::string_view parent = d == 0 ? "lijf" : std::string_view(names[names.size() - 2]);
            specs.push_back({names.back(),
                             parent,
                             {rho * std::cos(phi), 0.72f - 0.12f * static_cast<float>(d), rho * std::sin(phi)}});
        }
    }
    for (int b = 0; b < 2; ++b) {
        const float x = b == 0 ? -0.09f : 0.09f;
        for (int i = 0; i < 3; ++i) {
            names.push_back(chain_name("grijp", b, i));
            const std::string_view parent = i == 0 ? "lijf" : std::string_view(names[names.size() - 2]);
            const float fi = static_cast<float>(i);
            specs.push_back({names.back(), parent, {x, 0.6f - 0.09f * fi, 0.2f + 0.03f * fi}});
        }
    }
    return skeleton_from_specs(specs);
}

std::vector<PathNode> chain(const Skeleton& sk, const char* base, int index, int bones) {
    std::vector<PathNode> out;
    for (int d = 0; d < bones; ++d) {
        const std::string name = chain_name(base, index, d);
        out.push_back({joint_index(sk, name), bone_position(sk, name)});
    }
    return out;
}

float pow8(float x) {
    const float x2 = x * x;
    const float x4 = x2 * x2;
    return x4 * x4;
}

}  // namespace

V3 ysra_bell_shape(const V3& d) {
    const float d1 = d[1];
    std::size_t k = 0;
    while (k + 2 < BELL_PROFILE.size() && d1 > BELL_PROFILE[k + 1].d1) ++k;
    const BellRow& lo = BELL_PROFILE[k];
    const BellRow& hi = BELL_PROFILE[k + 1];
    const float t = smoothstep01((d1 - lo.d1) / (hi.d1 - lo.d1));
    const float h = lo.height + (hi.height - lo.height) * t;
    const float r = lo.radius + (hi.radius - lo.radius) * t;
    const float a = std::atan2(d[2], d[0]);
    const float ribs =
        1.0f + 0.07f * std::cos(12.0f * a) * smoothstep01((d1 + 0.3f) / 0.1f) * smoothstep01((d1 + 0.08f) / -0.08f);
    const float lobes = 1.0f + 0.06f * pow8(std::cos(8.0f * a)) * smoothstep01((d1 + 0.08f) / 0.13f) *
                                   (1.0f - smoothstep01(4.0f * (d1 - 0.7f)));
    const float flat = std::hypot(d[0], d[2]);
    const float ex = flat > 0.0f ? d[0] / flat : 1.0f;
    const float ez = flat > 0.0f ? d[2] / flat : 0.0f;
    const float reach = r * lobes * ribs;
    return {ex * reach, h - 1.0f, ez * reach};
}

namespace {

ColorFn bell_skin() {
    return [](const SurfaceSample& s) {
        const float d1 = s.d[1];
        const float a = std::atan2(s.d[2], s.d[0]);
        const float k0 = 1.0f + 0.25f * pow8(std::cos(8.0f * a)) * smoothstep01((d1 + 0.1f) / 0.2f);
        const float k1 = 0.85f + 0.35f * smoothstep01((d1 + 0.2f) / 1.2f);
        const float k2 = 0.92f + 0.16f * value_noise3_2ch(s.position, 16.0f, 2);
        const float w = d1 < -0.3f ? 0.75f + 0.2f * std::sin(30.0f * d1) : 1.0f;
        return shaded(BELL, k0 * k1 * k2 * w, 1);
    };
}

ColorFn eye_spot() {
    return [](const SurfaceSample& s) {
        return s.d[2] > 0.7f ? shaded(PUPIL, 1.0f, 0) : shaded(GLOW, 0.8f + 0.4f * std::max(s.d[2], 0.0f), 4);
    };
}

ColorFn feeler() {
    return [](const SurfaceSample& s) { return shaded(LIMB, 0.8f + 0.5f * s.v, 2); };
}

ColorFn nub_glow() {
    return [](const SurfaceSample& s) { return shaded(GLOW, 0.7f + 0.6f * std::max(s.d[2], 0.0f), 4); };
}

ColorFn skirt_band() {
    return [](const SurfaceSample& s) {
        const float k = (1.0f - 0.3f * smoothstep01((std::fabs(2.0f * s.v - 1.0f) - 0.8f) / 0.2f)) *
                        (1.0f + 0.15f * std::sin(80.0f * PI * s.u));
        return shaded(SKIRT, k, 3);
    };
}

ColorFn tendril() {
    return [](const SurfaceSample& s) {
        return shaded(LIMB, (1.0f - 0.3f * s.v) * (1.0f + 0.2f * std::sin(40.0f * s.v)), 2);
    };
}

}  // namespace

SpeciesFigure build_ysra_figure() {
    SpeciesFigure fig;
    fig.skeleton = ysra_skeleton();
    const Skeleton& sk = fig.skeleton;
    BodyBuilder body;
    const SkinFn lijf = single_joint_skin(joint_index(sk, "lijf"));

    body_ellipsoid(body, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, NO_TURN, 36, 48, ysra_bell_shape, bell_skin(), lijf);

    constexpr std::array<float, 3> EYE_Y{0.93f, 1.04f, 1.13f};
    constexpr std::array<float, 3> EYE_SIZE{0.05f, 0.04f, 0.028f};
    for (std::size_t k = 0; k < 3; ++k) {
        const float y = EYE_Y[k];
        const float s = EYE_SIZE[k];
        const float z = 0.345f - 0.08f * std::clamp((y - 1.0f) / 0.37f, 0.0f, 1.0f) - 0.3f * s;
        body_ellipsoid(body, {0.0f, y, z}, {s, 0.8f * s, 0.6f * s}, NO_TURN, 8, 12, identity_shape(), eye_spot(), lijf);
    }

    for (int k = 0; k < 7; ++k) {
        const float theta = static_cast<float>(k) * 2.0f * PI / 7.0f;
        const auto at = [&](float r, float y) { return V3{r * std::cos(theta), y, r * std::sin(theta)}; };
        body_path_tube(
            body,
            {{at(0.1f, 1.33f), 0.022f, 0.022f}, {at(0.13f, 1.39f), 0.014f, 0.014f}, {at(0.17f, 1.42f), 0.018f, 0.018f}},
            tube_options(1.0f, 1.0f, 8, 3), feeler(), lijf);
    }

    for (int k = 0; k < 8; ++k) {
        const float theta = (static_cast<float>(k) + 0.5f) * 45.0f * DEG;
        const V3 out = normalize_or_zero({std::cos(theta), -0.35f, std::sin(theta)});
        body_ellipsoid(body, {0.27f * std::cos(theta), 0.62f, 0.27f * std::sin(theta)}, {0.025f, 0.02f, 0.018f},
                       quat_between({0.0f, 0.0f, 1.0f}, out), 6, 10, identity_shape(), nub_glow(), lijf);
    }

    body_path_tube(body, {{{0.0f, 0.82f, 0.0f}, 0.385f, 0.385f}, {{0.0f, 0.9f, 0.0f}, 0.37f, 0.37f}},
                   tube_options(0.3f, 0.3f, 40, 2), skirt_band(), lijf);

    const SkinBinding lijf_binding = blend_joints(joint_index(sk, "lijf"), joint_index(sk, "lijf"), 0.0f);
    for (int m = 0; m < 6; ++m) {
        const float theta = 0.52f + static_cast<float>(m) * 1.0472f;
        body_spike(body, {0.4f * std::cos(theta), 0.82f, 0.4f * std::sin(theta)}, {0.0f, -1.0f, 0.0f}, 0.07f, 0.02f, 4,
                   theta, fixed_shade(GLOW, 0.9f, 4), lijf_binding);
    }

    for (int m = 0; m < 6; ++m) {
        const std::vector<PathNode> nodes = chain(sk, "rank", m, 4);
        const float phi = (static_cast<float>(m) + 0.5f) * 60.0f * DEG;
        const V3& p0 = nodes[0].position;
        body_path_tube(body,
                       {{{p0[0], p0[1] + 0.06f, p0[2]}, 0.04f, 0.04f},
                        {p0, 0.036f, 0.036f},
                        {nodes[1].position, 0.029f, 0.029f},
                        {nodes[2].position, 0.022f, 0.022f},
                        {nodes[3].position, 0.015f, 0.015f},
                        {{0.4404f * std::cos(phi), 0.252f, 0.4404f * std::sin(phi)}, 0.008f, 0.008f}},
                       tube_options(1.0f, 1.0f, 9, 3), tendril(), path_skin_fn(nodes, 0.04f));
    }

    for (int b = 0; b < 2; ++b) {
        const std::vector<PathNode> nodes = chain(sk, "grijp", b, 3);
        const V3& q0 = nodes[0].position;
        const V3& q2 = nodes[2].position;
        const V3 tip{q2[0], q2[1] - 0.06f, q2[2] + 0.02f};
        body_path_tube(body,
                       {{{q0[0], q0[1] + 0.04f, q0[2]}, 0.03f, 0.03f},
                        {q0, 0.028f, 0.028f},
                        {nodes[1].position, 0.024f, 0.024f},
                        {q2, 0.02f, 0.02f},
                        {tip, 0.018f, 0.018f}},
                       tube_options(1.0f, 0.4f, 9, 3), tendril(), path_skin_fn(nodes, 0.03f));
        const SkinFn last = single_joint_skin(nodes[2].joint);
        for (const float deg : {0.0f, 120.0f, 240.0f}) {
            const float c = std::cos(deg * DEG);
            const float s = std::sin(deg * DEG);
            body_path_tube(body,
                           {{tip, 0.008f, 0.008f},
                            {{tip[0] + 0.014f * c, tip[1] - 0.035f, tip[2] + 0.014f * s}, 0.006f, 0.006f},
                            {{tip[0] + 0.0084f * c, tip[1] - 0.056f, tip[2] + 0.0084f * s}, 0.004f, 0.004f}},
                           tube_options(1.0f, 1.0f, 5, 2), fixed_shade(LIMB, 0.65f, 2), last);
        }
    }

    finish_figure(fig, std::move(body), ysra_clip_set(), YSRA_TRIANGLE_BUDGET, 1.0f, SpeciesKind::Ysra);
    return fig;
}

}  // namespace mirt::core::soorten
