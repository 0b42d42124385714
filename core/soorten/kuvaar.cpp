// The Kuvaar: a six-legged pack beast with a low body, a head on a short
// neck and two eye stalks.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "core/soorten/skelet.h"

namespace mirt::core::soorten {

namespace {

constexpr Rgb KUVAAR_HIDE{0.23f, 0.19f, 0.22f};
constexpr Rgb KUVAAR_SHELL{0.18f, 0.2f, 0.26f};

constexpr std::uint64_t KUVAAR_TRIANGLE_BUDGET = 1500;

Skeleton kuvaar_skeleton() {
    std::deque<std::string> names;  // keeps the views of the specs alive
    std::vector<BoneSpec> specs{
        {"wortel", std::nullopt, {0.0f, 0.0f, 0.0f}},  {"romp", "wortel", {0.0f, 1.0f, 0.0f}},
        {"kop", "romp", {0.0f, 0.92f, 1.02f}},          {"staart", "romp", {0.0f, 0.95f, -1.0f}},
        {"steelL", "kop", {-0.13f, 1.08f, 1.12f}},      {"steelR", "kop", {0.13f, 1.08f, 1.12f}},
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

}  // namespace

SpeciesFigure build_kuvaar_figure() {
    SpeciesFigure fig;
    fig.skeleton = kuvaar_skeleton();
    const Skeleton& sk = fig.skeleton;
    BodyBuilder body;

    const auto single = [&](std::string_view bone) { return single_joint_skin(joint_index(sk, bone)); };
    body_ellipsoid(body,
                   EllipsoidContext{{0.0f, 1.0f, 0.0f}, {0.5f, 0.34f, 0.9f}, {0.0f, 0.0f, 0.0f, 1.0f},
                                    identity_shape(), copy_color(KUVAAR_SHELL, 2), single("romp")},
                   12, 24);
    const V3 head = bone_position(sk, "kop");
    body_ellipsoid(body,
                   EllipsoidContext{{head[0], head[1], head[2] + 0.1f}, {0.26f, 0.18f, 0.3f}, {0.0f, 0.0f, 0.0f, 1.0f},
                                    identity_shape(), copy_color(KUVAAR_HIDE, 1), single("kop")},
                   10, 16);
    body_limb(body, {0.0f, 0.98f, 0.72f}, head, 0.2f, copy_color(KUVAAR_HIDE, 1),
              path_skin_fn({{joint_index(sk, "romp"), {0.0f, 0.98f, 0.72f}}, {joint_index(sk, "kop"), head}}, 0.1f));
    body_limb(body, bone_position(sk, "romp"), bone_position(sk, "staart"), 0.15f, copy_color(KUVAAR_HIDE, 1),
              path_skin_fn({{joint_index(sk, "romp"), {0.0f, 0.95f, -0.75f}},
                            {joint_index(sk, "staart"), bone_position(sk, "staart")}},
                           0.1f));
    for (const char* side : {"L", "R"}) {
        const std::string stalk = std::string("steel") + side;
        const V3 base = bone_position(sk, stalk);
        body_limb(body, base, {base[0], base[1] + 0.28f, base[2] + 0.08f}, 0.02f, copy_color(KUVAAR_HIDE, 1),
                  single(stalk));
    }
    for (int i = 0; i < 3; ++i) {
        for (const char* side : {"L", "R"}) {
            const std::string leg = "poot" + std::to_string(i) + side;
            const std::vector<PathNode> nodes{
                {joint_index(sk, leg + "_heup"), bone_position(sk, leg + "_heup")},
                {joint_index(sk, leg + "_knie"), bone_position(sk, leg + "_knie")},
                {joint_index(sk, leg + "_voet"), bone_position(sk, leg + "_voet")},
            };
            body_limb(body, nodes[0].position, nodes[1].position, 0.11f, copy_color(KUVAAR_HIDE, 1),
                      path_skin_fn(nodes, 0.06f));
            body_limb(body, nodes[1].position, nodes[2].position, 0.09f, copy_color(KUVAAR_HIDE, 1),
                      path_skin_fn(nodes, 0.06f));
        }
    }

    finish_figure(fig, std::move(body), kuvaar_clip_set(), KUVAAR_TRIANGLE_BUDGET, 1.0f, SpeciesKind::Kuvaar);
    return fig;
}

}  // namespace mirt::core::soorten
