// Grav sled part looks: plank counts, rails, exact names, ignored sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "core/procmesh/gravsled_mesh.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::procmesh;

constexpr std::size_t BOX_VERTICES = 24;
constexpr Rgb PLANK_EVEN{0.29f, 0.14f, 0.055f};
constexpr Rgb BLOCK{0.075f, 0.12f, 0.15f};

bool has_colour(const MeshData& m, Rgb c) {
    return std::any_of(m.vertices.begin(), m.vertices.end(), [&](const MeshVertex& v) { return v.color == c; });
}

TEST(GravsledMesh, DeckPlanksFollowItsWidth) {
    struct Case {
        double width;
        std::size_t planks;
    };
    const Case cases[] = {{0.6, 2}, {0.61, 3}, {0.2, 2}, {2.4, 8}};
    for (const Case& c : cases) {
        const MeshData deck = gravsled_part_mesh("gravsled_deck", {c.width, 0.18, 4.8});
        EXPECT_EQ(deck.vertices.size(), (c.planks + 2) * BOX_VERTICES) << "width " << c.width;
    }
}

TEST(GravsledMesh, DeckFillsItsSizeWithRailsStandingProud) {
    const MeshData deck = gravsled_part_mesh("gravsled_deck", {2.4, 0.18, 4.8});
    std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : deck.vertices) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v.pos[k]);
            hi[k] = std::max(hi[k], v.pos[k]);
        }
    }
    const std::array<float, 3> half{1.2f, 0.52f * 0.18f, 2.4f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(hi[k], half[k], 1e-5f) << "axis " << k;
        EXPECT_NEAR(lo[k], -half[k], 1e-5f) << "axis " << k;
    }
    EXPECT_TRUE(has_colour(deck, PLANK_EVEN));
}

TEST(GravsledMesh, OnlyTheExactNamesBuildDeckOrCore) {
    for (const std::string name : {"Gravsled_deck", "gravsled_core ", "cell", ""}) {
        const MeshData m = gravsled_part_mesh(name, {3.0, 1.0, 3.0});
        EXPECT_EQ(m.vertices.size(), 4 * BOX_VERTICES) << "'" << name << "'";
        EXPECT_TRUE(has_colour(m, BLOCK)) << "'" << name << "'";
    }
    EXPECT_FALSE(has_colour(gravsled_part_mesh("gravsled_core", {1.0, 1.0, 1.0}), BLOCK));
}

TEST(GravsledMesh, CoreAndBlockIgnoreTheSize) {
    for (const char* name : {"gravsled_core", "cell"}) {
        const MeshData a = gravsled_part_mesh(name, {1.0, 1.0, 1.0});
        const MeshData b = gravsled_part_mesh(name, {5.0, 0.1, 9.0});
        ASSERT_EQ(a.vertices.size(), b.vertices.size()) << name;
        for (std::size_t i = 0; i < a.vertices.size(); ++i) {
            ASSERT_EQ(a.vertices[i].pos, b.vertices[i].pos) << name << " vertex " << i;
        }
    }
}

}  // namespace
