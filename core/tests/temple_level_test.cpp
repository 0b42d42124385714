// Temple level record: The Construct's build and the level's geometry operations.
#include <gtest/gtest.h>

#include <string>

#include "core/base/utf8.h"
#include "core/temple/levels/construct.h"

namespace {

using namespace mirt::core::temple;

bool inside_rect(const Vec3& p, const AmbushTrigger& a) {
    return p.x >= a.box.min.x && p.x <= a.box.max.x && p.z >= a.box.min.z && p.z <= a.box.max.z;
}

TEST(TempleLevel, ConstructBuildsTheSameRecordTwice) {
    const TempleLevel a = construct_level();
    const TempleLevel b = construct_level();
    EXPECT_EQ(a, b);

    // A changed copy differs, so the comparison looks at the lists too.
    TempleLevel c = b;
    c.ambush_triggers[4].spawns[3].kind = 12;
    EXPECT_NE(a, c);
}

TEST(TempleLevel, ConstructContents) {
    const TempleLevel l = construct_level();
    EXPECT_EQ(l.name, "The Construct");
    EXPECT_EQ(l.kind, LEVEL_CONSTRUCT);
    EXPECT_EQ(mirt::core::utf8::count_chars(l.intro_line), 130u);
    EXPECT_EQ(l.exit_condition.kind, CONDITION_NEVER);
    ASSERT_EQ(l.zudadi.size(), 22u);
    EXPECT_EQ(l.zudadi[0], (SolidBox{Box{Vec3{-45, -1, -45}, Vec3{45, 0, 45}}, MATERIAL_FLOOR, 1}));
    EXPECT_EQ(l.zudadi[1], (SolidBox{Box{Vec3{-1.5, 0, -9}, Vec3{1.5, 0.02, -6}}, MATERIAL_ACCENT, 0}));
    const SolidBox strips[4] = {
        {Box{Vec3{-10, 0, 5}, Vec3{10, 0.015, 5.12}}, MATERIAL_STEP, 0},
        {Box{Vec3{-10, 0, 26.88}, Vec3{10, 0.015, 27}}, MATERIAL_STEP, 0},
        {Box{Vec3{-10, 0, 5}, Vec3{-9.88, 0.015, 27}}, MATERIAL_STEP, 0},
        {Box{Vec3{9.88, 0, 5}, Vec3{10, 0.015, 27}}, MATERIAL_STEP, 0},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.zudadi[2 + i].box.min.z, strips[i].box.min.z) << i;
        EXPECT_NEAR(l.zudadi[2 + i].box.max.z, strips[i].box.max.z, 1e-12) << i;
        EXPECT_NEAR(l.zudadi[2 + i].box.max.x, strips[i].box.max.x, 1e-12) << i;
        EXPECT_NEAR(l.zudadi[2 + i].box.min.x, strips[i].box.min.x, 1e-12) << i;
        EXPECT_EQ(l.zudadi[2 + i].solid, 0);
    }
    ASSERT_EQ(l.zones.size(), 1u);
    ASSERT_EQ(l.rooms.size(), 1u);
    EXPECT_EQ(l.zones[0].box, l.rooms[0].box);
    EXPECT_FALSE(l.zones[0].line.has_value());

    ASSERT_EQ(l.ambush_triggers.size(), 5u);
    const std::size_t spawns[5] = {3, 2, 4, 3, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        const AmbushTrigger& a = l.ambush_triggers[i];
        EXPECT_EQ(a.spawns.size(), spawns[i]) << i;
        EXPECT_EQ(a.box.min.y, -0.5);
        EXPECT_EQ(a.box.max.y, 6.0);
        EXPECT_EQ(a.cleared_line, "Cleared. They'll be back in a moment.");
        EXPECT_FALSE(a.trigger_line.has_value());
        EXPECT_FALSE(inside_rect(l.start, a)) << i;
        EXPECT_FALSE(inside_rect(l.exit_point, a)) << i;
    }
    EXPECT_EQ(l.ambush_triggers[2].wake_interval, 0.3);
    EXPECT_EQ(l.ambush_triggers[4].spawns[0].point, (Vec3{22, 0, -27}));
    EXPECT_EQ(l.ambush_triggers[4].spawns[0].kind, 11);
    EXPECT_TRUE(l.rooms[0].box.holds(l.exit_box.min) && l.rooms[0].box.holds(l.exit_box.max));

    EXPECT_TRUE(l.platforms.empty() && l.doors.empty() && l.bosses.empty() && l.arenas.empty());
    EXPECT_TRUE(l.water_volumes.empty() && l.pits.empty() && l.torches.empty() && l.chests.empty());
}

TEST(TempleLevel, SlabWithAnOpeningSurroundsIt) {
    TempleLevel l;
    l.add_slab(0, 10, 1, 0, 0, 10, SlabOpening{4, 6, 3, 7}, MATERIAL_FLOOR);
    ASSERT_EQ(l.zudadi.size(), 4u);
    const Box expected[4] = {
        {Vec3{0, 0, 0}, Vec3{10, 1, 3}},
        {Vec3{0, 0, 7}, Vec3{10, 1, 10}},
        {Vec3{0, 0, 3}, Vec3{4, 1, 7}},
        {Vec3{6, 0, 3}, Vec3{10, 1, 7}},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.zudadi[i].box, expected[i]) << i;
        EXPECT_EQ(l.zudadi[i].solid, 1);
    }
}

}  // namespace
