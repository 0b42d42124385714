// The placeholder figure and the tall grass tuft.
#include "core/procmesh/figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/procmesh/shapes.h"

namespace mirt::core::procmesh {

namespace {

struct FigurePart {
    float radius;
    std::uint32_t segments;
    std::uint32_t rings;
    Rgb color;
    std::array<float, 3> scale;
    std::array<float, 3> at;
};

constexpr Rgb SHELL = {0.93f, 0.90f, 0.84f};
constexpr Rgb DARK = {0.12f, 0.13f, 0.16f};

// Body, head, visor, back pack, right foot, left foot.
constexpr std::array<FigurePart, 6> FIGURE_PARTS = {{
    {0.52f, 24, 16, SHELL, {1.0f, 1.15f, 0.9f}, {0.0f, 0.72f, 0.0f}},
    {0.44f, 24, 16, SHELL, {1.0f, 1.0f, 1.0f}, {0.0f, 1.62f, 0.0f}},
    {0.30f, 20, 12, DARK, {1.0f, 0.7f, 0.35f}, {0.0f, 1.66f, 0.34f}},
    {0.22f, 12, 8, {0.95f, 0.55f, 0.25f}, {1.4f, 1.0f, 0.8f}, {0.0f, 0.95f, -0.45f}},
    {0.17f, 12, 8, DARK, {1.0f, 0.6f, 1.3f}, {-0.22f, 0.1f, 0.05f}},
    {0.17f, 12, 8, DARK, {1.0f, 0.6f, 1.3f}, {0.22f, 0.1f, 0.05f}},
}};

constexpr std::uint32_t TUFT_ROOT = 0x637B43;
constexpr std::uint32_t TUFT_TIP = 0x8DA655;
constexpr std::array<float, 3> TUFT_STRETCH = {1.25f, 4.1f, 1.25f};
constexpr std::array<std::uint32_t, 2> STALK_BLADES = {1, 6};
constexpr Rgb STALK_BASE = {0.37361506f, 0.29765266f, 0.09151836f};
constexpr Rgb STALK_TIP = {0.6730491f, 0.59243804f, 0.288816f};
constexpr int STALK_ROWS = 9;

}  // namespace

MeshData placeholder_figure_mesh() {
    MeshData out;
    for (const FigurePart& part : FIGURE_PARTS) {
        const MeshData sphere = uv_sphere_mesh(part.radius, part.segments, part.rings, part.color);
        Mat4 m;
        for (int i = 0; i < 3; ++i) {
            m.at(i, i) = part.scale[static_cast<std::size_t>(i)];
            m.at(3, i) = part.at[static_cast<std::size_t>(i)];
        }
        Mesh::append_transformed(out, sphere, m);
    }
    return out;
}

MeshData tall_grass_tuft_mesh(bool stalks) {
    const std::uint32_t w = stalks ? 1 : 0;
    MeshData tuft = grass_tuft_mesh(TUFT_ROOT, TUFT_TIP, TuftParams{5 + 4 * w, 3 + 2 * w, 0.22f});
    for (MeshVertex& v : tuft.vertices) {
        for (std::size_t i = 0; i < 3; ++i) v.pos[i] *= TUFT_STRETCH[i];
    }
    if (!stalks) return tuft;
    for (const std::uint32_t blade : STALK_BLADES) {
        const std::array<float, 3> top = tuft.vertices[12 * blade + 10].pos;
        for (int i = 0; i < 2; ++i) {
            const float alpha = static_cast<float>(i) * 1.5707964f + static_cast<float>(blade);
            const std::array<float, 3> normal = {-std::sin(alpha), 0.0f, std::cos(alpha)};
            const std::array<float, 3> across = {std::cos(alpha), 0.0f, std::sin(alpha)};
            const auto first = static_cast<std::uint32_t>(tuft.vertices.size());
            for (int j = 0; j < STALK_ROWS; ++j) {
                const float l = static_cast<float>(j) * 0.125f;
                const float half =
                    0.019f * std::pow(std::max(std::sin(l * 3.1415927f), 0.0f), 0.65f) + 0.0005f;
                const std::array<float, 3> centre = {top[0] + 0.034f * l * l, top[1] + 0.22f * l,
                                                     top[2] + 0.018f * l * l};
                Rgb colour{};
                for (std::size_t c = 0; c < 3; ++c) colour[c] = STALK_BASE[c] * (1.0f - l) + STALK_TIP[c] * l;
                for (const float c : {-1.0f, 1.0f}) {
                    MeshVertex v;
                    for (std::size_t k = 0; k < 3; ++k) v.pos[k] = centre[k] + c * half * across[k];
                    v.normal = normal;
                    v.color = colour;
                    v.uv = {c - 2.0f, l};
                    tuft.vertices.push_back(v);
                }
            }
            for (std::uint32_t j = 0; j + 1 < STALK_ROWS; ++j) {
                const std::uint32_t r = first + 2 * j;
                tuft.indices.insert(tuft.indices.end(), {r, r + 1, r + 2, r + 1, r + 3, r + 2});
            }
        }
    }
    return tuft;
}

}  // namespace mirt::core::procmesh
