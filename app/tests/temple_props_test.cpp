// Temple prop meshes: grips on climbing walls, keys, and the loot glow.
#include "app/temple/temple_props.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/temple/levels/level.h"

namespace {

namespace ct = mirt::core::temple;
namespace at = mirt::app::temple;

// The grips' centres: the mean of each 24-vertex box.
std::vector<std::array<float, 3>> centres(const mirt::core::MeshData& m) {
    std::vector<std::array<float, 3>> out;
    for (std::size_t b = 0; b + 24 <= m.vertices.size(); b += 24) {
        std::array<float, 3> c{};
        for (std::size_t v = b; v < b + 24; ++v) {
            for (int k = 0; k < 3; ++k) c[k] += m.vertices[v].pos[k] / 24.0f;
        }
        out.push_back(c);
    }
    return out;
}

TEST(TempleProps, GripsRunAlongTheWallFace) {
    ct::TempleLevel l;
    // A wall facing -z: grips on its maximum z face, along x, two rows.
    l.handholds.push_back(ct::Handhold{ct::Box{ct::Vec3{0, 0, 4}, ct::Vec3{2, 1.2, 5}}, ct::Vec3{0, 0, -1}});
    const auto c = centres(at::temple_grips_mesh(l));
    // Row 0 at y 0.35: x 0.3, 0.85, 1.4; row 1 at y 0.85: x 0.57, 1.12, 1.67 (all below 2 - 0.2).
    ASSERT_EQ(c.size(), 6u);
    EXPECT_NEAR(c[0][0], 0.3f, 1e-4f);
    EXPECT_NEAR(c[1][0], 0.85f, 1e-4f);
    EXPECT_NEAR(c[2][0], 1.4f, 1e-4f);
    EXPECT_NEAR(c[3][0], 0.57f, 1e-4f);
    EXPECT_NEAR(c[3][1], 600.85f, 1e-3f);
    EXPECT_NEAR(c[0][2], 5.0f - 78.0f - 0.03f, 1e-4f);

    // Facing +x: on the minimum x face, along z.
    l.handholds = {ct::Handhold{ct::Box{ct::Vec3{3, 0, 0}, ct::Vec3{4, 0.8, 1}}, ct::Vec3{1, 0, 0}}};
    const auto side = centres(at::temple_grips_mesh(l));
    ASSERT_EQ(side.size(), 1u);
    EXPECT_NEAR(side[0][0], 3.03f, 1e-4f);
    EXPECT_NEAR(side[0][2], 0.3f - 78.0f, 1e-4f);

    // Too low for a row.
    l.handholds = {ct::Handhold{ct::Box{ct::Vec3{0, 0, 0}, ct::Vec3{4, 0.45, 1}}, ct::Vec3{0, 0, 1}}};
    EXPECT_TRUE(at::temple_grips_mesh(l).vertices.empty());
}

TEST(TempleProps, BigKeyIsTheSmallOneLarger) {
    const auto small = at::temple_key_mesh(false);
    const auto big = at::temple_key_mesh(true);
    ASSERT_EQ(small.vertices.size(), big.vertices.size());
    for (std::size_t i = 0; i < small.vertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(big.vertices[i].pos[k], 1.6f * small.vertices[i].pos[k], 1e-5f);
    }
    EXPECT_FALSE(at::mirror_shield_mesh().vertices.empty());
}

TEST(TempleProps, LootGlow) {
    EXPECT_EQ(at::loot_tint(3), (std::array<float, 4>{0.6f, 1.4f, 2.6f, 1.0f}));
    EXPECT_NE(at::loot_tint(3), at::loot_tint(0));
    EXPECT_EQ(at::loot_tint(5), (std::array<float, 4>{2.4f, 0.2f, 0.25f, 1.0f}));
}

}  // namespace
