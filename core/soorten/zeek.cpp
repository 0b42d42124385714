// The Zeek: a one-wheeled robot with a box body, two clawed arms and a head
// on a mast-carrying neck.
#include <array>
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

constexpr Rgb ZEEK_HULL{0.35f, 0.36f, 0.38f};
constexpr Rgb ZEEK_RUBBER{0.03f, 0.03f, 0.035f};
constexpr Rgb ZEEK_PAINT{0.7f, 0.42f, 0.08f};
constexpr Rgb ZEEK_GLOW{0.2f, 0.85f, 1.0f};

constexpr std::uint64_t ZEEK_TRIANGLE_BUDGET = 1100;

}  // namespace

SpeciesFigure build_zeek_figure() {
    SpeciesFigure fig;
    fig.skeleton = skeleton_from_specs(ZEEK_BONES);
    const Skeleton& sk = fig.skeleton;
    BodyBuilder body;

    const auto part = [&](V3 centre, V3 radii, Rgb colour, std::uint8_t channel, std::string_view bone,
                          std::uint32_t rings, std::uint32_t segments) {
        body_ellipsoid(body,
                       EllipsoidContext{centre, radii, {0.0f, 0.0f, 0.0f, 1.0f}, identity_shape(),
                                        copy_color(colour, channel), single_joint_skin(joint_index(sk, bone))},
                       rings, segments);
    };
    part(bone_position(sk, "wiel"), {0.07f, 0.26f, 0.26f}, ZEEK_RUBBER, 2, "wiel", 10, 24);
    part({0.0f, 0.33f, 0.0f}, {0.1f, 0.07f, 0.07f}, ZEEK_HULL, 1, "wiel", 6, 12);
    part({0.0f, 0.78f, 0.0f}, {0.165f, 0.2f, 0.14f}, ZEEK_PAINT, 3, "romp", 10, 20);
    part({0.0f, 1.06f, 0.0f}, {0.15f, 0.11f, 0.14f}, ZEEK_PAINT, 3, "kop", 10, 20);
    part({0.0f, 1.07f, 0.125f}, {0.045f, 0.045f, 0.025f}, ZEEK_GLOW, 4, "kop", 6, 10);
    body_limb(body, bone_position(sk, "mast"), {0.05f, 1.32f, -0.08f}, 0.012f, copy_color(ZEEK_HULL, 1),
              single_joint_skin(joint_index(sk, "mast")));
    for (const char* side : {"L", "R"}) {
        const std::string arm = std::string("arm") + side;
        const std::string elbow = std::string("elleboog") + side;
        const std::string claw = std::string("tang") + side;
        const std::vector<PathNode> chain{{joint_index(sk, arm), bone_position(sk, arm)},
                                          {joint_index(sk, elbow), bone_position(sk, elbow)},
                                          {joint_index(sk, claw), bone_position(sk, claw)}};
        part(bone_position(sk, arm), {0.032f, 0.032f, 0.032f}, ZEEK_RUBBER, 2, arm, 6, 10);
        body_limb(body, chain[0].position, chain[2].position, 0.016f, copy_color(ZEEK_HULL, 1),
                  path_skin_fn(chain, 0.02f));
    }

    finish_figure(fig, std::move(body), zeek_clip_set(), ZEEK_TRIANGLE_BUDGET, 1.0f, SpeciesKind::Zeek);
    return fig;
}

}  // namespace mirt::core::soorten
