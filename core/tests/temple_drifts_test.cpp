// Sand drifts: which wall faces get heaps, their samples, tapers and noise.
#include <gtest/gtest.h>

#include "core/temple/drifts.h"
#include "core/temple/masonry.h"

namespace {

using namespace mirt::core::temple;

SolidBox block(Box b, TempleSurface s) { return SolidBox{b, static_cast<std::uint8_t>(s), 1}; }

TempleLevel walled(double wall_height) {
    TempleLevel l;
    l.kind = LEVEL_SAND;
    l.zudadi = {block(Box{Vec3{-10, -1, -10}, Vec3{10, 0, 10}}, TempleSurface::Floor),
                block(Box{Vec3{0, 0, 0}, Vec3{0.7, wall_height, 4}}, TempleSurface::Wall)};
    return l;
}

TEST(TempleDrifts, AlongAWall) {
    const mirt::core::MeshData m = sand_drifts(walled(3.0));
    // Faces +x and -x: eleven samples of seven vertices; the 0.7 m ends get none.
    ASSERT_EQ(m.vertices.size(), 2u * 11u * 7u);
    EXPECT_EQ(m.indices.size(), 2u * 10u * 6u * 6u);
    // The +x face's first section: its open start tapers to nothing, 3 cm inside the wall.
    EXPECT_NEAR(m.vertices[0].pos[0], 0.67f, 1e-5f);
    EXPECT_NEAR(m.vertices[0].pos[1], 600.004f, 1e-4f);
    EXPECT_NEAR(m.vertices[0].pos[2], -78.0f, 1e-5f);
    // Mid-wall the heap stands; its last vertex lies on the floor at its width.
    const auto& crest = m.vertices[5 * 7];
    const auto& edge = m.vertices[5 * 7 + 6];
    EXPECT_GT(crest.pos[1], 600.1f);
    EXPECT_NEAR(edge.pos[1], 600.004f, 1e-4f);
    EXPECT_GT(edge.pos[0], 0.7f + 0.3f);
    EXPECT_FLOAT_EQ(crest.color[0], 0.7f);
    EXPECT_FLOAT_EQ(edge.color[1], 1.0f);
    EXPECT_FLOAT_EQ(crest.uv[0], 2.0f);  // along the wall
}

TEST(TempleDrifts, NoneAtCurbsOrQuicksand) {
    EXPECT_TRUE(sand_drifts(walled(0.7)).vertices.empty());  // less than 0.8 m above the floor
    TempleLevel l = walled(3.0);
    l.liquid_surfaces.push_back(Box{Vec3{1.0, -0.5, -2}, Vec3{3, -0.06, 6}});  // within 0.8 m of the +x face
    EXPECT_EQ(sand_drifts(l).vertices.size(), 11u * 7u);
}

TEST(TempleDrifts, ClosedEndsHeapUp) {
    TempleLevel l = walled(3.0);
    // Blocks closing the +x side at both ends of the wall.
    l.zudadi.push_back(block(Box{Vec3{0.7, 0, -2}, Vec3{3, 3, -0.2}}, TempleSurface::Wall));
    l.zudadi.push_back(block(Box{Vec3{0.7, 0, 4.2}, Vec3{3, 3, 6}}, TempleSurface::Wall));
    const mirt::core::MeshData m = sand_drifts(l);
    ASSERT_GE(m.vertices.size(), 11u * 7u);
    // The +x face's first section is heaped up rather than tapered away.
    EXPECT_GT(m.vertices[0].pos[1], 600.1f);
}

TEST(TempleDrifts, Noise) {
    for (float x = -3.0f; x < 3.0f; x += 0.37f) {
        const float n = drift_noise(x, 5);
        EXPECT_GE(n, 0.0f);
        EXPECT_LE(n, 1.0f);
    }
    EXPECT_FLOAT_EQ(drift_noise(2.0f, 9), drift_noise(2.0f, 9));
    EXPECT_NE(drift_noise(2.0f, 9), drift_noise(2.0f, 10));
}

}  // namespace
