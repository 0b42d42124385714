// The Ysra: a floating bell with six hanging tendrils and two graspers.
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/soorten/skelet.h"

namespace mirt::core::soorten {

namespace {

constexpr Rgb YSRA_BELL{0.42f, 0.3f, 0.6f};
constexpr Rgb YSRA_GLOW{0.2f, 0.9f, 0.85f};
constexpr Rgb YSRA_LIMB{0.6f, 0.45f, 0.72f};

constexpr std::uint64_t YSRA_TRIANGLE_BUDGET = 1200;

std::string chain_name(const char* base, int a, int b) {
    return base + std::to_string(a) + "_" + std::to_string(b);
}

// wortel, lijf, six tendrils of four bones, two graspers of three.
Skeleton ysra_skeleton() {
    std::deque<std::string> names;  // keeps the views of the specs alive
    std::vector<BoneSpec> specs;
    specs.push_back({"wortel", std::nullopt, {0.0f, 0.0f, 0.0f}});
    specs.push_back({"lijf", "wortel", {0.0f, 1.0f, 0.0f}});
    for (int m = 0; m < 6; ++m) {
        const float phi = (static_cast<float>(m) + 0.5f) * 60.0f * 0.017453292f;
        for (int d = 0; d < 4; ++d) {
            const float rho = 0.3f * (1.0f + 0.12f * static_cast<float>(d));
            names.push_back(chain_name("rank", m, d));
            const std::string_view parent = d == 0 ? "lijf" : std::string_view(names[names.size() - 2]);
            specs.push_back({names.back(), parent,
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

}  // namespace

SpeciesFigure build_ysra_figure() {
    SpeciesFigure fig;
    fig.skeleton = ysra_skeleton();
    const Skeleton& sk = fig.skeleton;
    BodyBuilder body;

    const std::uint32_t lijf = joint_index(sk, "lijf");
    body_ellipsoid(body,
                   EllipsoidContext{{0.0f, 0.95f, 0.0f}, {0.42f, 0.4f, 0.42f}, {0.0f, 0.0f, 0.0f, 1.0f},
                                    identity_shape(), copy_color(YSRA_BELL, 1), single_joint_skin(lijf)},
                   14, 24);
    body_ellipsoid(body,
                   EllipsoidContext{{0.0f, 1.04f, 0.36f}, {0.05f, 0.04f, 0.03f}, {0.0f, 0.0f, 0.0f, 1.0f},
                                    identity_shape(), copy_color(YSRA_GLOW, 4), single_joint_skin(lijf)},
                   6, 10);
    for (int m = 0; m < 6; ++m) {
        const std::vector<PathNode> nodes = chain(sk, "rank", m, 4);
        body_limb(body, nodes.front().position, nodes.back().position, 0.03f, copy_color(YSRA_LIMB, 2),
                  path_skin_fn(nodes, 0.04f));
    }
    for (int b = 0; b < 2; ++b) {
        const std::vector<PathNode> nodes = chain(sk, "grijp", b, 3);
        body_limb(body, nodes.front().position, nodes.back().position, 0.025f, copy_color(YSRA_LIMB, 2),
                  path_skin_fn(nodes, 0.03f));
    }

    finish_figure(fig, std::move(body), ysra_clip_set(), YSRA_TRIANGLE_BUDGET, 1.0f, SpeciesKind::Ysra);
    return fig;
}

}  // namespace mirt::core::soorten
