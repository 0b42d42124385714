// Terrain materials without a GPU: the terrain mode's text rule and the
// farm-plot tree of the ground projections (leaves for two plots or fewer;
// otherwise a branch whose box holds every plot with its rim, then the first
// half and the rest).

#include "app/renderer/terrain_materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace r = mirt::app::renderer;

TEST(TerrainModeText, TrimmedAndLowerCasedElseOld) {
    struct Case {
        std::optional<std::string_view> text;
        r::TerrainMode mode;
    };
    const Case cases[] = {
        {" NEW ", r::TerrainMode::New}, {"nieuw", r::TerrainMode::New}, {"Vlak", r::TerrainMode::Flat},
        {"flat", r::TerrainMode::Flat}, {"OUD\n", r::TerrainMode::Old}, {"newer", r::TerrainMode::Old},
        {"0", r::TerrainMode::Old},     {"   ", r::TerrainMode::Old},   {std::nullopt, r::TerrainMode::Old},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r::parse_terrain_mode(c.text), c.mode) << (c.text ? *c.text : "unset");
    }
}

namespace {

r::FarmGround plot(float x, float half) {
    const float len = std::sqrt(x * x + 1.0f);
    r::FarmGround p;
    p.up_radius = {x / len, 1.0f / len, 0.0f, 1000.0f};
    p.right_half = {1.0f, 0.0f, 0.0f, half};
    p.face_moisture = {0.0f, 0.0f, 1.0f, 0.5f};
    return p;
}

}  // namespace

TEST(FarmGroundTree, BranchesHoldTheirSubtreesInDepthFirstOrder) {
    EXPECT_TRUE(r::farm_ground_tree({}).empty());
    const std::vector<r::FarmGround> two = {plot(0.0f, 4.0f), plot(0.01f, 4.0f)};
    EXPECT_EQ(r::farm_ground_tree(two).size(), 2u) << "two plots stay leaves";

    const std::vector<r::FarmGround> three = {plot(0.0f, 4.0f), plot(0.01f, 4.0f), plot(0.02f, 6.0f)};
    const std::vector<r::FarmGround> tree = r::farm_ground_tree(three);
    ASSERT_EQ(tree.size(), 4u);
    EXPECT_LT(tree[0].right_half[3], 0.0f) << "a branch first";
    EXPECT_EQ(tree[0].face_moisture[0], 4.0f) << "the branch counts itself and three leaves";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(tree[1 + i].right_half[3], three[i].right_half[3]);
    // The box holds every plot direction with its rim margin.
    for (const r::FarmGround& p : three) {
        const float margin = (p.right_half[3] + 1.6f) * std::sqrt(2.0f) / 1000.0f;
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(tree[0].up_radius[k], p.up_radius[k] - margin + 1e-6f);
            EXPECT_GE(tree[0].right_half[k], p.up_radius[k] + margin - 1e-6f);
        }
    }

    const std::vector<r::FarmGround> five = {plot(0.0f, 1.0f), plot(0.01f, 1.0f), plot(0.02f, 1.0f),
                                             plot(0.03f, 1.0f), plot(0.04f, 1.0f)};
    const std::vector<r::FarmGround> big = r::farm_ground_tree(five);
    // Branch(5) -> 2 leaves, then branch(3) over the last three: 1 + 2 + 1 + 1 + 2.
    ASSERT_EQ(big.size(), 7u);
    EXPECT_EQ(big[0].face_moisture[0], 7.0f);
    EXPECT_LT(big[3].right_half[3], 0.0f);
    EXPECT_EQ(big[3].face_moisture[0], 4.0f);
}
