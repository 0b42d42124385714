// The procedural player figure: bone table, body parts bound to bones, and
// keyed clips sampled from the gait and pose functions below.
#include "core/anim/player_figure.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "core/soorten/skelet.h"
#include "core/soorten/vorm.h"

namespace mirt::core::anim {

namespace {

using soorten::BoneSpec;
using V3 = std::array<float, 3>;

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
constexpr Rgb BOOT{0.05f, 0.05f, 0.06f};
constexpr Rgb PACK{0.25f, 0.27f, 0.3f};
constexpr Rgb EYE{0.02f, 0.02f, 0.03f};

// Model-space rest positions; the arms hang beside the body.
constexpr BoneSpec BONES[] = {
    {"hips", std::nullopt, {0.0f, 0.95f, 0.0f}},
    {"spine", "hips", {0.0f, 1.12f, 0.0f}},
    {"neck", "spine", {0.0f, 1.5f, 0.0f}},
    {"head", "neck", {0.0f, 1.6f, 0.0f}},
    {"shoulderR", "spine", {0.08f, 1.44f, 0.0f}},
    {"upperArmR", "shoulderR", {0.2f, 1.44f, 0.0f}},
    {"forearmR", "upperArmR", {0.23f, 1.16f, 0.0f}},
    {"handR", "forearmR", {0.25f, 0.9f, 0.02f}},
    {"thumbR", "handR", {0.23f, 0.86f, 0.06f}},
    {"f1R", "handR", {0.255f, 0.82f, 0.04f}},
    {"f2R", "handR", {0.26f, 0.82f, 0.02f}},
    {"f3R", "handR", {0.26f, 0.82f, 0.0f}},
    {"shoulderL", "spine", {-0.08f, 1.44f, 0.0f}},
    {"upperArmL", "shoulderL", {-0.2f, 1.44f, 0.0f}},
    {"forearmL", "upperArmL", {-0.23f, 1.16f, 0.0f}},
    {"handL", "forearmL", {-0.25f, 0.9f, 0.02f}},
    {"thumbL", "handL", {-0.23f, 0.86f, 0.06f}},
    {"f1L", "handL", {-0.255f, 0.82f, 0.04f}},
    {"f2L", "handL", {-0.26f, 0.82f, 0.02f}},
    {"f3L", "handL", {-0.26f, 0.82f, 0.0f}},
    {"jetFlame0", "spine", {-0.09f, 1.0f, -0.24f}},
    {"jetFlame1", "spine", {0.09f, 1.0f, -0.24f}},
    {"upperLegR", "hips", {0.1f, 0.9f, 0.0f}},
    {"lowerLegR", "upperLegR", {0.1f, 0.5f, 0.01f}},
    {"footR", "lowerLegR", {0.1f, 0.08f, 0.0f}},
    {"upperLegL", "hips", {-0.1f, 0.9f, 0.0f}},
    {"lowerLegL", "upperLegL", {-0.1f, 0.5f, 0.01f}},
    {"footL", "lowerLegL", {-0.1f, 0.08f, 0.0f}},
};

// [SECTION] Body

void build_body(const Skeleton& sk, soorten::BodyBuilder& body) {
    using namespace soorten;
    const auto joint = [&](std::string_view name) { return joint_index(sk, name); };
    const auto at = [&](std::string_view name) { return bone_position(sk, name); };
    const auto part = [&](V3 centre, V3 radii, Rgb colour, std::string_view bone, std::uint32_t rings,
                          std::uint32_t segments) {
        body_ellipsoid(body,
                       EllipsoidContext{centre, radii, {0.0f, 0.0f, 0.0f, 1.0f}, identity_shape(),
                                        copy_color(colour, 1), single_joint_skin(joint(bone))},
                       rings, segments);
    };
    const auto limb = [&](std::string_view from, std::string_view to, V3 end, float radius, Rgb colour) {
        body_limb(body, at(from), end, radius, copy_color(colour, 1),
                  path_skin_fn({{joint(from), at(from)}, {joint(to), end}}, 0.04f));
    };
    // Trunk, head and pack.
    part({0.0f, 0.96f, 0.0f}, {0.16f, 0.12f, 0.11f}, CLOTH_KEY, "hips", 10, 16);
    body_limb(body, {0.0f, 1.02f, 0.0f}, {0.0f, 1.42f, 0.0f}, 0.17f, copy_color(CLOTH_KEY, 1),
              path_skin_fn({{joint("hips"), {0.0f, 1.0f, 0.0f}}, {joint("spine"), {0.0f, 1.2f, 0.0f}}}, 0.08f));
    part({0.0f, 1.36f, 0.0f}, {0.2f, 0.1f, 0.12f}, CLOTH_KEY, "spine", 8, 16);
    part({0.0f, 1.53f, 0.0f}, {0.05f, 0.06f, 0.05f}, SKIN_KEY, "neck", 6, 10);
    part({0.0f, 1.7f, 0.01f}, {0.1f, 0.12f, 0.11f}, SKIN_KEY, "head", 12, 18);
    part({0.0f, 1.75f, -0.015f}, {0.108f, 0.09f, 0.115f}, HAIR_KEY, "head", 8, 18);
    part({-0.038f, 1.71f, 0.1f}, {0.016f, 0.02f, 0.012f}, EYE, "head", 5, 8);
    part({0.038f, 1.71f, 0.1f}, {0.016f, 0.02f, 0.012f}, EYE, "head", 5, 8);
    part({0.0f, 1.24f, -0.19f}, {0.14f, 0.19f, 0.07f}, PACK, "spine", 8, 14);
    part({0.0f, 1.36f, -0.12f}, {0.17f, 0.03f, 0.05f}, ACCENT_KEY, "spine", 4, 12);
    for (const char* side : {"L", "R"}) {
        const std::string s(side);
        const float x = s == "L" ? -1.0f : 1.0f;
        part({0.09f * x, 1.0f, -0.25f}, {0.04f, 0.06f, 0.04f}, ACCENT_KEY, "jetFlame" + std::string(s == "L" ? "0" : "1"),
             6, 10);
        part(at("shoulder" + s), {0.07f, 0.06f, 0.07f}, CLOTH_KEY, "shoulder" + s, 6, 10);
        limb("upperArm" + s, "forearm" + s, at("forearm" + s), 0.05f, CLOTH_KEY);
        limb("forearm" + s, "hand" + s, at("hand" + s), 0.043f, CLOTH_KEY);
        part({at("hand" + s)[0], 0.86f, 0.02f}, {0.035f, 0.06f, 0.045f}, SKIN_KEY, "hand" + s, 6, 10);
        limb("upperLeg" + s, "lowerLeg" + s, at("lowerLeg" + s), 0.075f, CLOTH_KEY);
        limb("lowerLeg" + s, "foot" + s, at("foot" + s), 0.06f, CLOTH_KEY);
        part({0.1f * x, 0.05f, 0.05f}, {0.055f, 0.05f, 0.12f}, BOOT, "foot" + s, 6, 12);
    }
}

// [SECTION] Clips

// Local rotations (Euler degrees) and the hips' lift of one moment.
struct Moment {
    std::vector<std::pair<std::string_view, V3>> turns;
    float lift = 0.0f;
};

using MomentFn = std::function<Moment(float phase)>;

// Samples `keys` + 1 moments over the clip into rotation channels for every
// bone the first moment names, and a hips translation channel.
AnimClip keyed_clip(const Skeleton& sk, std::string name, float duration, int keys, const MomentFn& at) {
    AnimClip clip;
    clip.name = std::move(name);
    clip.duration = duration;
    const std::uint32_t hips = *find_bone(sk, "hips");
    AnimChannel lift{hips, ChannelPath::Translation, {}, {}};
    const Moment first = at(0.0f);
    std::vector<AnimChannel> turns;
    for (const auto& [bone, angles] : first.turns) {
        (void)angles;
        turns.push_back(AnimChannel{*find_bone(sk, bone), ChannelPath::Rotation, {}, {}});
    }
    for (int k = 0; k <= keys; ++k) {
        const float phase = static_cast<float>(k) / static_cast<float>(keys);
        const float t = phase * duration;
        const Moment m = at(phase);
        const auto& rest = sk.bones[hips].translation;
        lift.times.push_back(t);
        lift.keys.push_back({rest[0], rest[1] + m.lift, rest[2], 0.0f});
        for (std::size_t i = 0; i < turns.size(); ++i) {
            const V3 e = m.turns[i].second;
            turns[i].times.push_back(t);
            turns[i].keys.push_back(quat_euler_deg(e[0], e[1], e[2]));
        }
    }
    clip.channels.push_back(std::move(lift));
    for (AnimChannel& ch : turns) clip.channels.push_back(std::move(ch));
    return clip;
}

// A stride of swing amplitude `legs` (degrees), arm swing `arms`, knee bend
// `knee`, body bob `bob` (m) and forward lean `lean`.
MomentFn gait(float legs, float arms, float knee, float bob, float lean) {
    return [=](float p) {
        const float s = std::sin(TAU * p);
        const float c = std::cos(TAU * p);
        // The leg swinging forward bends its knee; the planted one stays long.
        const float knee_r = knee * std::max(0.0f, -c) + 6.0f;
        const float knee_l = knee * std::max(0.0f, c) + 6.0f;
        return Moment{{{"upperLegR", {-legs * s, 0.0f, 0.0f}},
                       {"upperLegL", {legs * s, 0.0f, 0.0f}},
                       {"lowerLegR", {knee_r, 0.0f, 0.0f}},
                       {"lowerLegL", {knee_l, 0.0f, 0.0f}},
                       {"footR", {-0.3f * knee_r, 0.0f, 0.0f}},
                       {"footL", {-0.3f * knee_l, 0.0f, 0.0f}},
                       {"upperArmR", {arms * s, 0.0f, 6.0f}},
                       {"upperArmL", {-arms * s, 0.0f, -6.0f}},
                       {"forearmR", {-15.0f - 0.4f * arms * std::max(0.0f, s), 0.0f, 0.0f}},
                       {"forearmL", {-15.0f - 0.4f * arms * std::max(0.0f, -s), 0.0f, 0.0f}},
                       {"spine", {lean, 4.0f * s, 0.0f}}},
                      bob * std::fabs(std::cos(TAU * p)) - bob};
    };
}

Moment idle(float p) {
    const float b = std::sin(TAU * p);
    return Moment{{{"spine", {1.5f * b, 0.0f, 0.0f}},
                   {"head", {-1.0f * b, 3.0f * std::sin(TAU * p * 2.0f), 0.0f}},
                   {"upperArmR", {2.0f * b, 0.0f, 7.0f}},
                   {"upperArmL", {2.0f * b, 0.0f, -7.0f}},
                   {"forearmR", {-10.0f, 0.0f, 0.0f}},
                   {"forearmL", {-10.0f, 0.0f, 0.0f}}},
                  -0.005f + 0.005f * b};
}

Moment jump(float p) {
    // Crouched at take-off, tucked at the top, reaching down at touchdown.
    const float tuck = std::sin(std::numbers::pi_v<float> * p);
    return Moment{{{"upperLegR", {-50.0f * tuck, 0.0f, 0.0f}},
                   {"upperLegL", {-35.0f * tuck, 0.0f, 0.0f}},
                   {"lowerLegR", {80.0f * tuck, 0.0f, 0.0f}},
                   {"lowerLegL", {60.0f * tuck, 0.0f, 0.0f}},
                   {"upperArmR", {-40.0f * tuck, 0.0f, 25.0f}},
                   {"upperArmL", {-40.0f * tuck, 0.0f, -25.0f}},
                   {"spine", {8.0f * tuck, 0.0f, 0.0f}}},
                  0.0f};
}

Moment fly(float p) {
    const float b = std::sin(TAU * p);
    return Moment{{{"upperLegR", {12.0f + 3.0f * b, 0.0f, 4.0f}},
                   {"upperLegL", {8.0f - 3.0f * b, 0.0f, -4.0f}},
                   {"lowerLegR", {25.0f, 0.0f, 0.0f}},
                   {"lowerLegL", {30.0f, 0.0f, 0.0f}},
                   {"upperArmR", {10.0f, 0.0f, 30.0f + 4.0f * b}},
                   {"upperArmL", {10.0f, 0.0f, -30.0f - 4.0f * b}},
                   {"spine", {10.0f, 0.0f, 0.0f}}},
                  0.0f};
}

Moment land(float p) {
    // A dip and recovery, played as an overlay from time 0.
    const float d = std::sin(std::numbers::pi_v<float> * p);
    return Moment{{{"upperLegR", {-30.0f * d, 0.0f, 0.0f}},
                   {"upperLegL", {-30.0f * d, 0.0f, 0.0f}},
                   {"lowerLegR", {55.0f * d, 0.0f, 0.0f}},
                   {"lowerLegL", {55.0f * d, 0.0f, 0.0f}},
                   {"footR", {-25.0f * d, 0.0f, 0.0f}},
                   {"footL", {-25.0f * d, 0.0f, 0.0f}},
                   {"spine", {12.0f * d, 0.0f, 0.0f}}},
                  -0.15f * d};
}

}  // namespace

PlayerFigure build_player_figure() {
    PlayerFigure fig;
    fig.skeleton = soorten::skeleton_from_specs(BONES);
    soorten::BodyBuilder body;
    build_body(fig.skeleton, body);
    fig.body.vertices = std::move(body.vertices);
    fig.body.indices = std::move(body.indices);
    const Skeleton& sk = fig.skeleton;
    fig.clips.push_back(keyed_clip(sk, "idle", 3.2f, 16, idle));
    fig.clips.push_back(keyed_clip(sk, "walk", 1.04f, 16, gait(28.0f, 22.0f, 45.0f, 0.03f, 3.0f)));
    fig.clips.push_back(keyed_clip(sk, "jog", 0.74f, 16, gait(38.0f, 35.0f, 70.0f, 0.05f, 8.0f)));
    fig.clips.push_back(keyed_clip(sk, "run", 0.58f, 16, gait(48.0f, 50.0f, 95.0f, 0.07f, 14.0f)));
    fig.clips.push_back(keyed_clip(sk, "jump", 0.71f, 12, jump));
    fig.clips.push_back(keyed_clip(sk, "fly", 2.4f, 12, fly));
    fig.clips.push_back(keyed_clip(sk, "land", 0.47f, 8, land));
    return fig;
}

}  // namespace mirt::core::anim
