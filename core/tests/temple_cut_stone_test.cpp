// Sand-temple cut stone: tile texture cells and sides, slab bevels, arch stones and flagstones.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/geometric.hpp>

#include "core/temple/cut_stone.h"

namespace {

using namespace mirt::core::temple;
using mirt::core::MeshData;

const std::array<glm::vec3, 4> SQUARE = {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 1, 0),
                                         glm::vec3(0, 1, 0)};

TEST(TempleCutStone, TileCellsAndSides) {
    MeshData m;
    planar_tile(m, SQUARE, {0, 0, 1}, 5, {1, 1, 1});
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    // (s, t) = (0, 0) turned a quarter lands at the cell's far u side.
    EXPECT_FLOAT_EQ(m.vertices[0].uv[0], 0.25f + 0.04f + 0.17f);
    EXPECT_FLOAT_EQ(m.vertices[0].uv[1], 0.25f + 0.04f);
    EXPECT_FLOAT_EQ(m.vertices[0].pos[1], 600.0f);
    EXPECT_FLOAT_EQ(m.vertices[0].pos[2], -78.0f);
    // Flags 16 are flags 0; a reference against the winding flips the normal and the triangles.
    MeshData a, b;
    planar_tile(a, SQUARE, {0, 0, 1}, 16, {1, 1, 1});
    planar_tile(b, SQUARE, {0, 0, 1}, 0, {1, 1, 1});
    EXPECT_EQ(a.vertices[2].uv, b.vertices[2].uv);
    MeshData back;
    planar_tile(back, SQUARE, {0, 0, -1}, 0, {1, 1, 1});
    EXPECT_FLOAT_EQ(back.vertices[0].normal[2], -1.0f);
    EXPECT_EQ(back.indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
    // Collinear first points add nothing; a sliver 0.0005 across takes half the cell's span.
    MeshData none;
    const std::array<glm::vec3, 3> line = {glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(2, 0, 0)};
    planar_tile(none, line, {0, 1, 0}, 0, {1, 1, 1});
    EXPECT_TRUE(none.vertices.empty());
    MeshData sliver;
    const std::array<glm::vec3, 3> thin = {glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(1, 0.0005f, 0)};
    planar_tile(sliver, thin, {0, 0, 1}, 0, {1, 1, 1});
    EXPECT_NEAR(sliver.vertices[2].uv[1], 0.04f + 0.17f * 0.5f, 1e-4f);
}

// The bevel of a square slab: how far its back cap's first corner lies in from the outline's.
float bevel_of(float edge, float depth) {
    MeshData m;
    bevelled_slab(m, {glm::vec2(0, 0), glm::vec2(edge, 0), glm::vec2(edge, edge), glm::vec2(0, edge)}, 0.0f, depth,
                  SlabFrame{}, 0, {1, 1, 1});
    EXPECT_EQ(m.vertices.size(), 56u);
    EXPECT_EQ(m.indices.size(), 28u * 3u);
    return glm::length(glm::vec2(m.vertices[0].pos[0], m.vertices[0].pos[1] - 600.0f));
}

TEST(TempleCutStone, SlabBevels) {
    EXPECT_NEAR(bevel_of(0.1f, 1.0f), 0.015f, 1e-4f);  // render space: 600 m up
    EXPECT_NEAR(bevel_of(1.0f, 0.1f), 0.02f, 1e-4f);
    EXPECT_NEAR(bevel_of(3.0f, 1.0f), 0.028f, 1e-4f);
}

TEST(TempleCutStone, ArchStones) {
    TempleLevel l;
    l.arches.push_back(WallArch{Box{Vec3{-1, 0, -0.5}, Vec3{1, 4, 0.5}}, 0, 0, 0});
    MeshData m;
    arch_stones(l, m);
    // Every stone is a slab of 56 vertices: fill strips, 13 ring stones, 2 x 4 jambs, 2 imposts.
    ASSERT_EQ(m.vertices.size() % 56u, 0u);
    const std::size_t slabs = m.vertices.size() / 56u;
    EXPECT_EQ(slabs, 32u + 13u + 8u + 2u);
    // The keystone (ring stone 6) stands 0.58 proud of the curve (rise 1.44 above its spring at 2.56).
    float crown = 0.0f;
    for (std::size_t v = (32 + 6) * 56; v < (32 + 7) * 56; ++v) crown = std::max(crown, m.vertices[v].pos[1]);
    EXPECT_NEAR(crown, 600.0f + 2.56f + (1.44f + 0.58f) * std::sin(7.0f * 3.14159265f / 13.0f - 0.006f), 1e-3f);
    // A door springing at its floor has no jambs, only the imposts.
    TempleLevel low;
    low.arches.push_back(WallArch{Box{Vec3{-1, 0, -0.5}, Vec3{1, 0.0, 0.5}}, 0, 0, 0});
    MeshData lm;
    arch_stones(low, lm);
    EXPECT_EQ(lm.vertices.size() / 56u, 13u + 2u);
}

TEST(TempleCutStone, Flagstones) {
    TempleLevel l;
    l.zudadi.push_back(SolidBox{Box{Vec3{0, -1, 0}, Vec3{6, 2, 5}}, MATERIAL_FLOOR, 1});
    l.zudadi.push_back(SolidBox{Box{Vec3{20, -1, 0}, Vec3{26, 2, 5}}, MATERIAL_FLOOR, 0});  // not solid: bare
    MeshData stones, beds;
    floor_paving(l, stones, beds);
    ASSERT_EQ(beds.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(beds.vertices[0].pos[1], 600.0f + 2.0f - 0.065f);
    ASSERT_FALSE(stones.vertices.empty());
    for (const auto& v : stones.vertices) {
        EXPECT_GE(v.pos[0], 0.0f);
        EXPECT_LE(v.pos[0], 6.0f);
        EXPECT_LE(v.pos[1], 602.0f - 0.006f + 1e-4f);
        EXPECT_GE(v.pos[1], 602.0f - 0.06f - 1e-4f);
        if (v.normal[1] > 0.99f && v.pos[1] > 601.97f) EXPECT_GE(v.pos[1], 602.0f - 0.022f - 1e-4f);
    }
}

}  // namespace
