// Temple fire places: which fixture each one gets, how wall torches turn,
// and the flames and sparks of the lit ones.
#include <gtest/gtest.h>

#include <cmath>

#include "app/temple/temple_scene.h"
#include "core/temple/run.h"

namespace {

namespace ct = mirt::core::temple;
namespace at = mirt::app::temple;

ct::Torch torch(ct::Vec3 base, ct::Vec3 flame, std::uint8_t kind) { return ct::Torch{base, flame, kind}; }

TEST(TempleFire, FixturesByKindAndHeight) {
    ct::TempleLevel l;
    l.torches = {
        torch({0, 0, 0}, {0, 2.0, 0}, 0),      // exactly 2 m: a bowl
        torch({1, 0, 0}, {1, 2.01, 0}, 0),     // a wall torch facing +z (flame straight above)
        torch({2, 0, 0}, {2, 2.5, -0.3}, 0),   // a wall torch turned toward -z
        torch({3, 0, 0}, {3, 2.5, 3.3}, 1),    // kind 1: a bowl whatever its height
        torch({4, 1, 4}, {4, 1.8, 4}, 2),      // a standing torch
    };
    const at::FirePlaceInstances f = at::fire_place_instances(l);
    ASSERT_EQ(f.bowls.size(), 2u);
    ASSERT_EQ(f.wall.size(), 2u);
    ASSERT_EQ(f.standing.size(), 1u);
    EXPECT_EQ(f.bowls[0].m3, (std::array<float, 4>{0, 600, -78, 1}));
    EXPECT_EQ(f.standing[0].m3, (std::array<float, 4>{4, 601, -74, 1}));
    EXPECT_EQ(f.wall[0].m2, (std::array<float, 4>{0, 0, 1, 0}));
    EXPECT_NEAR(f.wall[1].m2[2], -1.0f, 1e-6f);  // +z turned a half turn
    EXPECT_NEAR(f.wall[1].m0[0], -1.0f, 1e-6f);
    EXPECT_EQ(f.bowls[0].tint, (std::array<float, 4>{1, 1, 1, 0}));
    const at::FirePlaceInstances none = at::fire_place_instances(ct::TempleLevel{});
    EXPECT_TRUE(none.bowls.empty() && none.standing.empty() && none.wall.empty());
}

TEST(TempleFire, FlamesOfTheLitFirePlaces) {
    ct::TempleLevel l;
    l.torches = {
        torch({0, 0, 0}, {0, 1, 0}, 2),        // lit, standing
        torch({5, 0, 0}, {5, 1, 0}, 2),        // unlit (kind 2 starts unlit): no flame, still counted
        torch({9, -3, 0}, {9, -2, 0}, 1),      // under water: no flame
        torch({12, 0, 0}, {12, 2.5, 0.2}, 0),  // a wall torch
    };
    l.water_volumes.push_back(ct::WaterVolume{ct::Box{ct::Vec3{8, -5, -1}, ct::Vec3{10, 0, 1}}, -1, -1, -1});
    ct::TempleRun run(l);
    run.torch_states[0].lit = true;
    run.torch_states[0].timer = 10.0;  // settled
    run.torch_states[2].lit = true;
    run.torch_states[3].lit = true;
    run.torch_states[3].timer = 0.0;  // just lit: 20 % size, flared 1.6 times
    const at::FireInstances f = at::fire_instances(run, 0.0f);
    ASSERT_EQ(f.flames.size(), 4u);  // smoke and flame of two fire places
    ASSERT_EQ(f.sparks.size(), 6u);
    // The settled standing torch: flame 0.5 wide, 0.8 tall, its foot on the flame point.
    EXPECT_NEAR(f.flames[1].m0[2], 0.5f, 1e-6f);
    EXPECT_NEAR(f.flames[1].m1[1], 0.8f, 1e-6f);
    EXPECT_NEAR(f.flames[1].m3[1], 601.4f, 1e-4f);
    EXPECT_EQ(f.flames[0].tint, (std::array<float, 4>{2, 0, 1, 0.2f}));
    EXPECT_EQ(f.flames[1].tint, (std::array<float, 4>{0, 0, 1, 0.94f}));
    // The wall torch: phase 3 x 2.399, width 0.42 x 0.2 x 1.6.
    EXPECT_NEAR(f.flames[3].tint[1], 3 * 2.399f, 1e-5f);
    EXPECT_NEAR(f.flames[3].m0[2], 0.42f * 0.2f * 1.6f, 1e-6f);
}

}  // namespace
