// Core Cathedral chamber meshes: rings, lava, steam, basalt and the textured unwelding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/temple/core_chamber_meshes.h"

namespace {

using namespace mirt::core::temple;
using mirt::core::MeshData;

TEST(TempleCoreChamber, Meshes) {
    // Torus 128 x 8, 48 teeth and 8 spokes of 24 vertices; the smallest ring's spokes span radius 7 to 30.
    const MeshData ring = drive_ring_mesh(30.0f);
    ASSERT_EQ(ring.vertices.size(), 128u * 8u + 56u * 24u);
    const std::size_t spoke0 = 128 * 8 + 48 * 24;
    float lo = 1e9f, hi = -1e9f;
    for (std::size_t v = spoke0; v < spoke0 + 24; ++v) {
        lo = std::min(lo, ring.vertices[v].pos[2]);
        hi = std::max(hi, ring.vertices[v].pos[2]);
    }
    EXPECT_NEAR(lo, 7.0f, 1e-4f);
    EXPECT_NEAR(hi, 30.0f, 1e-4f);

    const MeshData lava = lava_mesh();
    EXPECT_EQ(lava.vertices.size(), 7979u);
    EXPECT_EQ(lava.indices.size(), 15600u * 3u);
    EXPECT_EQ(lava.vertices.back().pos, (std::array<float, 3>{78.0f, 576.0f, 42.0f}));

    const auto steam = lava_steam();
    ASSERT_EQ(steam.size(), 24u);
    EXPECT_FLOAT_EQ(steam[5].tint[1], 2.39f * 5.0f);
    EXPECT_NEAR(steam[0].m1[1], 21.0f * 0.994434f, 1e-4f);

    EXPECT_EQ(basalt_mesh().vertices.size(), 140u * 10u * 6u);
    EXPECT_EQ(service_lamp_mesh().vertices.size(), 24u * 24u);
}

TEST(TempleCoreChamber, TexturedUnwelding) {
    const MeshData box = mirt::core::box_mesh(1.0f, 2.0f, 3.0f, {0.2f, 0.3f, 0.4f});
    const MeshData wall = core_textured(box, TempleSurface::Wall);
    ASSERT_EQ(wall.vertices.size(), box.indices.size());
    for (std::size_t i = 0; i < wall.indices.size(); ++i) EXPECT_EQ(wall.indices[i], i);
    EXPECT_EQ(wall.vertices[0].color, (mirt::core::Rgb{1, 1, 1}));
    // The +x face projects along x: uv = (z, y) / 7.
    EXPECT_FLOAT_EQ(wall.vertices[0].uv[0], wall.vertices[0].pos[2] / 7.0f);
    EXPECT_FLOAT_EQ(wall.vertices[0].uv[1], wall.vertices[0].pos[1] / 7.0f);
    const MeshData pillar = core_textured(box, TempleSurface::Pillar);
    EXPECT_FLOAT_EQ(pillar.vertices[0].uv[0], pillar.vertices[0].pos[2] / 2.8f);
}

}  // namespace
