// Temple pit surfaces: walls, vortices, the sinking swirl and the liquid shore.
#include <gtest/gtest.h>

#include <cmath>

#include "core/temple/masonry.h"
#include "core/temple/quicksand.h"

namespace {

using namespace mirt::core::temple;

Box pit(double w, double d) { return Box{Vec3{0, -1, 0}, Vec3{w, 0, d}}; }

TEST(TempleQuicksand, Vortices) {
    EXPECT_TRUE(quicksand_vortices(pit(4.9, 20)).empty());
    const std::vector<QuicksandVortex> three = quicksand_vortices(pit(20, 6));
    ASSERT_EQ(three.size(), 3u);
    EXPECT_NEAR(three[1].x - three[0].x, 20.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(three[0].core, 0.96f);
    EXPECT_FLOAT_EQ(three[0].reach, 3.3f);
    EXPECT_EQ(three[0].spin, 1.0f);
    EXPECT_EQ(three[1].spin, -1.0f);
    EXPECT_LE(std::abs(three[0].z - 3.0f), 6.0f * 0.125f);  // jittered across the centre line
    // A deep pit runs along z; a square one along x.
    const std::vector<QuicksandVortex> deep = quicksand_vortices(pit(6, 20));
    ASSERT_EQ(deep.size(), 3u);
    EXPECT_NEAR(deep[0].z, 20.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(quicksand_vortices(pit(8, 8))[0].x, 4.0f, 1e-5f);
}

TEST(TempleQuicksand, WallsAndDistance) {
    TempleLevel l;
    const auto add = [&](Box b, TempleSurface s, std::uint8_t solid) {
        l.zudadi.push_back(SolidBox{b, static_cast<std::uint8_t>(s), solid});
    };
    add(Box{Vec3{-1, -2, 0}, Vec3{0, 3, 20}}, TempleSurface::Wall, 1);       // a wall on its -x side
    add(Box{Vec3{-5, -2, 0}, Vec3{-4, 3, 20}}, TempleSurface::Sand, 1);      // sand: no wall
    add(Box{Vec3{10, -2, 0}, Vec3{11, 3, 20}}, TempleSurface::Wall, 0);      // not solid
    add(Box{Vec3{10, 0.37, 0}, Vec3{11, 3, 20}}, TempleSurface::Wall, 1);    // above the band
    const Box p = pit(4.9, 20);
    const std::vector<Box> walls = quicksand_walls(l, p);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_DOUBLE_EQ(wall_distance(walls, 2.0, 5.0), 2.0);
    EXPECT_DOUBLE_EQ(wall_distance(walls, -0.5, 5.0), 0.0);
    EXPECT_DOUBLE_EQ(wall_distance(walls, 9.0, 5.0), 4.0);
    EXPECT_DOUBLE_EQ(wall_distance({}, 2.0, 5.0), 4.0);

    // Without vortices: flat at the top, vortex distance 8, the meander along z; no flow at the wall.
    const mirt::core::MeshData sand = quicksand_mesh(l, p);
    ASSERT_EQ(sand.vertices.size(), 11u * 41u);
    EXPECT_EQ(sand.indices.size(), 10u * 40u * 6u);
    for (const auto& v : sand.vertices) {
        EXPECT_FLOAT_EQ(v.pos[1], 600.06f);
        EXPECT_FLOAT_EQ(v.color[2], 8.0f);
    }
    EXPECT_FLOAT_EQ(sand.vertices[0].color[1], 0.0f);  // on the wall
    const auto& open = sand.vertices[4 * 11 + 10];     // 4.9 m from the wall
    EXPECT_NEAR(open.color[1], 0.35f, 1e-6f);
    EXPECT_FLOAT_EQ(open.uv[0], 4.0f);

    // The liquid: flat, the shore weight 0.5 at 2 m.
    const mirt::core::MeshData liquid = liquid_pit_mesh(l, pit(4, 2));
    ASSERT_EQ(liquid.vertices.size(), 9u * 5u);
    EXPECT_FLOAT_EQ(liquid.vertices[4].uv[0], 2.0f);
    EXPECT_FLOAT_EQ(liquid.vertices[4].uv[1], 0.5f);
    EXPECT_FLOAT_EQ(liquid.vertices[8].uv[1], 0.0f);
}

TEST(TempleQuicksand, Funnels) {
    const TempleLevel l;
    const Box p = pit(20, 6);
    const mirt::core::MeshData m = quicksand_mesh(l, p);
    const std::vector<QuicksandVortex> v = quicksand_vortices(p);
    // The surface sinks into funnels up to 0.42 m deep; the flow turns each way by the vortex's spin.
    float lowest = 1e9f;
    for (const auto& vertex : m.vertices) lowest = std::min(lowest, vertex.pos[1]);
    EXPECT_LT(lowest, 600.06f - 0.3f);
    EXPECT_GT(lowest, 600.06f - 0.42f * 1.01f);
    for (const auto& vertex : m.vertices) {
        const float x = vertex.pos[0];
        const float z = vertex.pos[2] + 78.0f;
        for (const QuicksandVortex& c : v) {
            const float dx = x - c.x, dz = z - c.z;
            const float dist = std::hypot(dx, dz);
            if (dist < 0.3f || dist > c.core) continue;
            // Inside the core the swirl (spin x tangent) outweighs the pull.
            const float swirl = vertex.color[0] * -dz + vertex.color[1] * dx;
            EXPECT_GT(swirl * c.spin, 0.0f);
        }
    }
}

}  // namespace
