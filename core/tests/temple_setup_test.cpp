// Temple run set-up from a level, and saved progress replayed onto a new run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/temple/run.h"

namespace {

using namespace mirt::core::temple;

WormArena worm_arena() {
    WormArena w;
    w.holes[2] = Vec3{0, 0, 12};
    w.island = Box{Vec3{-3, 0, -3}, Vec3{3, 1, 3}};
    return w;
}

Boss boss_of(BossData data, bool heart = false) {
    Boss b;
    b.data = std::move(data);
    b.carries_heart_container = heart ? 1 : 0;
    return b;
}

void solid(TempleLevel& l, Box b) { l.zudadi.push_back(SolidBox{b, MATERIAL_MASONRY, 1}); }

// Two rooms, an arena on the floor at y 0 (x, z from 0 to 10), bosses, doors,
// torches, icicles, chests, levers, barricades and an ambush of three foes.
TempleLevel level() {
    TempleLevel l;
    l.kill_floor_y = -20;
    solid(l, Box{Vec3{-1, -1, -1}, Vec3{11, 0, 11}});    // 0 the floor: below the wall band
    solid(l, Box{Vec3{10.5, 0, 0}, Vec3{11, 3, 10}});    // 1 a wall inside the 1 m margin
    solid(l, Box{Vec3{11.2, 0, 0}, Vec3{12, 3, 10}});    // 2 beyond the margin
    solid(l, Box{Vec3{2, 1.7, 2}, Vec3{3, 2, 3}});       // 3 above the band
    solid(l, Box{Vec3{4, -0.6, 4}, Vec3{5, 1, 5}});      // 4 reaches too deep
    solid(l, Box{Vec3{-0.5, 0.2, 4}, Vec3{0, 1, 5}});    // 5 a low block at the edge
    l.zudadi.push_back(SolidBox{Box{Vec3{0, 0, 0}, Vec3{10, 5, 10}}, MATERIAL_PANEL, 0});  // decoration
    l.rooms.push_back(Room{Box{}, Vec3{1, 0, 1}, Vec3{0, 0, 1}});
    l.rooms.push_back(Room{Box{}, Vec3{5, 2, 7}, Vec3{1, 0, 0}});

    ArenaDef a0;
    a0.bounds = Box{Vec3{0, 0, 0}, Vec3{10, 6, 10}};
    ArenaDef a1 = a0;
    a1.bounds = Box{Vec3{100, 50, 100}, Vec3{110, 56, 110}};
    a1.fighter_tier = 1;
    a1.guarded_chest = 1;
    l.arenas = {a0, a1};

    l.bosses = {boss_of(worm_arena(), true), boss_of(ShadeArena{}), boss_of(GolemArena{})};

    Door plain;
    plain.lock = LOCK_NONE;
    plain.condition = TempleCondition{CONDITION_ALWAYS, 0, 0, {}};
    Door by_arena = plain;
    by_arena.condition = TempleCondition{CONDITION_ARENA_IDLE, 0, 0, {}};
    Door held = plain;
    held.transient = 1;
    held.hold_time = 2.0;
    l.doors = {plain, by_arena, held};

    l.torches = {Torch{Vec3{0}, Vec3{0}, 0}, Torch{Vec3{0}, Vec3{0}, 1}, Torch{Vec3{0}, Vec3{0}, 2}};

    Icicle over_wall;
    over_wall.point = Vec3{10.7, 6, 5};
    Icicle over_nothing;
    over_nothing.point = Vec3{50, 6, 50};
    Icicle just_above_top;  // the wall's top at 3 is not clearly below 3.5
    just_above_top.point = Vec3{10.7, 3.5, 5};
    l.icicles = {over_wall, over_nothing, just_above_top};

    Chest crystals;
    crystals.item = 4;
    crystals.amount = 15;
    Chest hook;
    hook.item = 2;
    Chest shield;
    shield.item = 8;
    l.chests = {crystals, hook, shield};
    l.shards = {Vec3{0}, Vec3{1}};

    Lever stays;
    l.levers = {stays, stays};
    l.barricades = {Barricade{}, Barricade{}};
    l.ambush_triggers.push_back(AmbushTrigger{{AmbushSpawn{Vec3{0}, 0}, AmbushSpawn{Vec3{0}, 3}}, Box{}, 0, {}, {}});
    l.ambush_triggers.push_back(AmbushTrigger{{AmbushSpawn{Vec3{0}, 6}}, Box{}, 0, {}, {}});
    l.water_volumes.push_back(WaterVolume{Box{Vec3{-50, -10, -50}, Vec3{50, 0, 50}}, -2, -1, 0});
    return l;
}

TEST(TempleSetup, BossesAreBuiltFreshInLevelOrder) {
    const TempleLevel l = level();
    const TempleRun a(l);
    const TempleRun b(l);
    ASSERT_EQ(a.bosses.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(a.bosses[i], BossState::make(l.bosses[i].data));
    EXPECT_EQ(a.bosses[0].rng, 17u);
    EXPECT_EQ(a.bosses[1].rng, 0x5EED0D1u);
    EXPECT_EQ(a.bosses[2].rng, 91u);
    EXPECT_EQ(a.bosses, b.bosses);
    EXPECT_EQ(a.bosses_started, (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(a.bosses_done, (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(TempleSetup, ArenasTheirSeedsAndWalls) {
    const TempleRun run(level());
    ASSERT_EQ(run.arenas.size(), 2u);
    EXPECT_EQ(run.arenas[0].seed, 0xA7EA000u);
    EXPECT_EQ(run.arenas[1].seed, 0xA7EA001u);
    const TempleLevel& l = run.level;
    EXPECT_EQ(run.arenas[0].local_walls, (std::vector<Box>{l.zudadi[1].box, l.zudadi[5].box}));
    EXPECT_TRUE(run.arenas[1].local_walls.empty());
    EXPECT_EQ(run.arenas[0].tuning[0], 0.6);
    EXPECT_EQ(run.arenas[0].tuning[17], 4.0);
    EXPECT_EQ(run.arenas[1].tuning[0], 0.45);
    EXPECT_EQ(run.arenas[1].tuning[10], 0.42);
    EXPECT_EQ(run.arenas[1].tuning[17], 3.5);
    EXPECT_EQ(run.arenas[0].phase, ARENA_WAITING);
}

TEST(TempleSetup, PerItemStates) {
    const TempleRun run(level());
    EXPECT_EQ(run.door_states[0].open, 0.0);
    EXPECT_EQ(run.door_states[1].open, 1.0);  // closes while its arena fights
    EXPECT_EQ(run.door_states[2].open, 0.0);
    EXPECT_TRUE(run.torch_states[0].lit);
    EXPECT_TRUE(run.torch_states[1].lit);
    EXPECT_FALSE(run.torch_states[2].lit);
    EXPECT_EQ(run.icicle_ground, (std::vector<double>{3.0, -20.0, 0.0}));
    for (const ChestState& c : run.chests) {
        EXPECT_EQ(c.timer, 10.0);
        EXPECT_FALSE(c.opened);
    }
    EXPECT_EQ(run.fixed_zudadi.size(), 6u);  // solid blocks only
    EXPECT_EQ(run.creature_ambush, (std::vector<std::uint64_t>{0, 0, 1}));
}

TEST(TempleSetup, IciclesLandOnChestsThatStand) {
    TempleLevel l;
    l.kill_floor_y = -20;
    solid(l, Box{Vec3{-10, -1, -10}, Vec3{10, 0, 10}});
    Chest loose;
    loose.position = Vec3{-3, 0, 0};
    Chest guarded;
    guarded.position = Vec3{3, 0, 0};
    l.chests = {loose, guarded};
    ArenaDef arena;
    arena.guarded_chest = 1;
    l.arenas.push_back(arena);
    for (const double x : {-3.0, 3.0}) {
        Icicle i;
        i.point = Vec3{x, 6, 0};
        l.icicles.push_back(i);
    }
    const TempleRun run(l);
    EXPECT_EQ(run.icicle_ground, (std::vector<double>{0.6, 0.0}));
    EXPECT_EQ(run.fixed_zudadi.size(), 1u);  // chests are gathered with the moment's boxes
}

TEST(TempleSetup, EmptyLevel) {
    TempleLevel l;
    l.kill_floor_y = -7;
    l.arenas.push_back(ArenaDef{});
    Icicle i;
    i.point = Vec3{0, 5, 0};
    l.icicles.push_back(i);
    const TempleRun run(l);
    EXPECT_TRUE(run.fixed_zudadi.empty());
    EXPECT_TRUE(run.arenas[0].local_walls.empty());
    EXPECT_EQ(run.icicle_ground, (std::vector<double>{-7.0}));
    EXPECT_TRUE(run.events.empty());
}

// [SECTION] Saved progress

TEST(TempleProgressRestore, EverythingListedIsReplayed) {
    TempleRun run(level());
    TempleProgress p;
    p.chests = {0, 1, 3};  // 3 is beyond the chests
    p.shards = {1};
    p.arenas = {0};
    p.tide = 5;
    p.crystals = 40;
    p.keys = 2;
    p.boss_key = true;
    p.lit = {2, 9};
    p.burned = {1};
    p.cleared = {0};
    p.levers = {1};
    p.doors = {0, 2};
    p.heart_taken = true;
    run.restore_progress(p);

    EXPECT_TRUE(run.chests[0].opened && run.chests[1].opened);
    EXPECT_FALSE(run.chests[2].opened);
    EXPECT_EQ(run.chests[0].timer, 10.0);
    EXPECT_EQ(run.has_grappling_hook, 1);
    EXPECT_EQ(run.has_mirror_shield, 0);
    EXPECT_EQ(run.pots_broken, 40u);  // the crystal chest adds nothing again
    EXPECT_EQ(run.shards_taken, (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(run.arenas[0].phase, ARENA_CLEARED);
    EXPECT_EQ(run.arenas[1].phase, ARENA_WAITING);
    EXPECT_EQ(run.tide_target, 2);
    EXPECT_EQ(run.tide_level, 2.0);
    EXPECT_EQ(run.small_keys, 2u);
    EXPECT_EQ(run.big_key, 1);
    EXPECT_TRUE(run.torch_states[2].lit);
    EXPECT_EQ(run.torch_states[2].timer, 0.0);
    EXPECT_EQ(run.barricade_states[0].state, BARRICADE_STANDING);
    EXPECT_EQ(run.barricade_states[1].state, BARRICADE_GONE);
    EXPECT_EQ(run.ambush_states[0], (AmbushState{99.0, 1, 1}));
    EXPECT_EQ(run.ambush_states[1], AmbushState{});
    EXPECT_EQ(run.creatures[0].state, ROBOT_DEAD);
    EXPECT_EQ(run.creatures[1].state, CREATURE_DEAD);
    EXPECT_EQ(run.creatures[2].state, 0);
    EXPECT_EQ(run.lever_states[0].pulled, 0);
    EXPECT_EQ(run.lever_states[1].pulled, 1);
    EXPECT_EQ(run.lever_states[1].time, 99.0);
    EXPECT_EQ(run.door_states[0].open, 1.0);
    EXPECT_TRUE(run.door_states[0].opened && run.door_states[0].unlocked);
    EXPECT_EQ(run.door_states[2].open, 0.0);  // held doors open again by their condition
    EXPECT_EQ(run.heart_container_taken, 1);
    EXPECT_EQ(run.hearts, 12u);
    EXPECT_EQ(run.max_hearts, 12u);
    EXPECT_TRUE(run.events.empty());
}

TEST(TempleProgressRestore, TideNeedsWater) {
    TempleLevel l = level();
    l.water_volumes.clear();
    l.start_tide = 1;
    TempleProgress p;
    p.tide = 0;
    const TempleRun run = apply_progress(TempleRun(l), p);
    EXPECT_EQ(run.tide_target, 1);
    EXPECT_EQ(run.tide_level, 1.0);
}

TEST(TempleProgressRestore, BeatenBosses) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> bosses;
        bool boss_done;
        std::vector<std::uint8_t> done;
    };
    const Case cases[] = {
        {"listed only", {1}, true, {0, 1, 0}},
        {"all by the flag", {}, true, {1, 1, 1}},
        {"none", {}, false, {0, 0, 0}},
        {"beyond the list", {7}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        TempleProgress p;
        p.bosses = c.bosses;
        p.boss_done = c.boss_done;
        const TempleRun run = apply_progress(TempleRun(level()), p);
        EXPECT_EQ(run.bosses_done, c.done) << c.name;
        EXPECT_EQ(run.bosses_started, c.done) << c.name;
    }
    TempleProgress all;
    all.boss_done = true;
    const TempleRun run = apply_progress(TempleRun(level()), all);
    EXPECT_EQ(run.bosses[0].state, 9);   // worm
    EXPECT_EQ(run.bosses[1].state, 16);  // shade
    EXPECT_EQ(run.bosses[2].state, 9);   // golem
}

TEST(TempleProgressRestore, CoreMachinery) {
    TempleLevel l = level();
    l.kind = LEVEL_CORE;
    TempleProgress p;
    p.core = CoreProgress{{1.7, std::numeric_limits<double>::quiet_NaN()}, -std::numbers::pi / 2.0, true, 9};
    TempleRun run(l);
    run.body.vel = Vec3{3, 0, 0};
    run.tractor_target = 0;
    run.restore_progress(p);
    EXPECT_EQ(run.counterweight_progress[0], 1.0);
    EXPECT_EQ(run.counterweight_progress[1], 0.0);
    EXPECT_DOUBLE_EQ(run.rotor_angle, 1.5 * std::numbers::pi);
    EXPECT_TRUE(run.rotor_brake);
    EXPECT_EQ(run.room, 1u);
    EXPECT_EQ(run.body.pos, (Vec3{5, 2, 7}));
    EXPECT_EQ(run.body.vel, Vec3(0.0));
    EXPECT_EQ(run.player_facing, (Vec3{1, 0, 0}));
    EXPECT_FALSE(run.tractor_target.has_value());

    // Any other temple ignores the machinery, the checkpoint too.
    TempleRun sand(level());
    sand.restore_progress(p);
    EXPECT_EQ(sand.counterweight_progress[0], 0.0);
    EXPECT_FALSE(sand.rotor_brake);
    EXPECT_EQ(sand.room, 0u);
    EXPECT_EQ(sand.body.pos, Vec3(0.0));

    // A core temple without rooms keeps the player where he is.
    l.rooms.clear();
    TempleRun bare(l);
    bare.restore_progress(p);
    EXPECT_EQ(bare.room, 0u);
    EXPECT_EQ(bare.body.pos, Vec3(0.0));
}

TEST(TempleProgressRestore, MainBoss) {
    TempleLevel l = level();  // boss 0 leaves the heart container
    TempleRun run(l);
    EXPECT_FALSE(run.main_boss_defeated());
    run.bosses_done = {0, 1, 1};
    EXPECT_FALSE(run.main_boss_defeated());
    run.bosses_done = {1, 0, 0};
    EXPECT_TRUE(run.main_boss_defeated());

    l.bosses[0].carries_heart_container = 0;  // none does: the last one counts
    TempleRun last(l);
    last.bosses_done = {0, 0, 1};
    EXPECT_TRUE(last.main_boss_defeated());

    l.bosses.clear();
    EXPECT_FALSE(TempleRun(l).main_boss_defeated());
}

}  // namespace
