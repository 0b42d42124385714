// Temple bosses: building, the boss bar, sword and hook hits, hook points,
// the leviathan's arena and the run's hook cue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>

#include "core/base/panic.h"
#include "core/temple/boss.h"
#include "core/temple/run.h"

namespace {

using namespace mirt::core::temple;

WormArena worm_arena() {
    WormArena w;
    w.holes[0] = Vec3{-10, 0, 0};
    w.holes[1] = Vec3{10, 0, 0};
    w.holes[2] = Vec3{0, 0, 12};
    w.holes[3] = Vec3{0, 0, -12};
    w.island = Box{Vec3{-3, 0, -3}, Vec3{3, 1, 3}};
    w.centre = Vec3{0, 0, 0};
    return w;
}

WyvernArena wyvern_arena() {
    WyvernArena w;
    w.perches[0] = Vec3{5, 10, 5};
    w.arena = Box{Vec3{-10, 0, -10}, Vec3{10, 30, 10}};
    w.floor_y = 2.0;
    return w;
}

BossData data_of(std::uint8_t kind) {
    switch (kind) {
        case BOSS_WORM: return worm_arena();
        case BOSS_GOLEM: return GolemArena{};
        case BOSS_WYVERN: return wyvern_arena();
        case BOSS_SHADE: return ShadeArena{};
        default: return leviathan_spec(3);
    }
}

TEST(TempleBoss, BuiltDormantAtFullHealthWithItsSeed) {
    struct Case {
        std::uint8_t kind;
        double health;
        std::uint32_t seed;
    };
    const Case cases[] = {{BOSS_WORM, 70, 17}, {BOSS_GOLEM, 150, 91}, {BOSS_WYVERN, 200, 7},
                          {BOSS_SHADE, 150, 99537105}};
    for (const Case& c : cases) {
        const BossState b = BossState::make(data_of(c.kind));
        EXPECT_EQ(b.kind(), c.kind);
        EXPECT_EQ(b.health, c.health) << int(c.kind);
        EXPECT_EQ(b.rng, c.seed) << int(c.kind);
        EXPECT_EQ(b.state, BOSS_DORMANT);
        EXPECT_EQ(b.health_fraction(), 1.0);
        EXPECT_EQ(b, BossState::make(data_of(c.kind)));  // the same fight every time
    }
    const BossState worm = BossState::make(worm_arena());
    EXPECT_EQ(std::get<WormPart>(worm.part).hole, 2);
    EXPECT_EQ(std::get<WormPart>(worm.part).head, (Vec3{0, 0, 12}));
    EXPECT_EQ(std::get<WyvernPart>(BossState::make(wyvern_arena()).part).pos, (Vec3{5, 11.5, 5}));
    const BossState lev = BossState::make(leviathan_spec(3));
    const LeviathanPart& l = std::get<LeviathanPart>(lev.part);
    EXPECT_EQ(lev.health, 300.0);
    EXPECT_EQ(l.phase, 1);
    EXPECT_EQ(l.crystals, (std::array<std::uint8_t, 3>{1, 1, 1}));
    EXPECT_EQ(l.head, (Vec3{6.5, -2.8, 60}));
}

TEST(TempleBoss, HealthFractionIsClamped) {
    BossState b = BossState::make(worm_arena());
    b.health = -5.0;
    EXPECT_EQ(b.health_fraction(), 0.0);
    b.health = 35.0;
    EXPECT_DOUBLE_EQ(b.health_fraction(), 0.5);
}

struct SwordCase {
    const char* name;
    std::uint8_t kind;
    std::uint8_t state;
    double health;
    double damage;
    bool hits;
    double health_after;
    std::uint8_t state_after;
};

TEST(TempleBoss, SwordHits) {
    const SwordCase cases[] = {
        {"worm down", BOSS_WORM, 5, 70, 30, true, 40, 5},
        {"worm slain", BOSS_WORM, 5, 20, 30, true, -10, 8},
        {"worm in its hole", BOSS_WORM, 3, 70, 30, false, 70, 3},
        {"golem stunned", BOSS_GOLEM, 5, 150, 40, true, 110, 5},
        {"golem slain", BOSS_GOLEM, 5, 10, 40, true, -30, 8},
        {"golem charging", BOSS_GOLEM, 4, 150, 40, false, 150, 4},
        {"calm wyvern keeps 90", BOSS_WYVERN, 5, 95, 30, true, 90, 5},
        {"wyvern in the air", BOSS_WYVERN, 9, 95, 30, false, 95, 9},
        {"leviathan phase 1 to 2", BOSS_LEVIATHAN, 7, 210, 50, true, 200, 8},
        {"leviathan between windows", BOSS_LEVIATHAN, 8, 200, 50, false, 200, 8},
        {"leviathan dormant", BOSS_LEVIATHAN, 0, 300, 50, false, 300, 0},
    };
    for (const SwordCase& c : cases) {
        BossState b = BossState::make(data_of(c.kind));
        b.state = c.state;
        b.health = c.health;
        b.phase_timer = 1.0;
        const std::optional<Vec3> at = b.take_sword_hit(c.damage, Vec3{1, 0, 0}, false);
        EXPECT_EQ(at.has_value(), c.hits) << c.name;
        EXPECT_EQ(b.health, c.health_after) << c.name;
        EXPECT_EQ(b.state, c.state_after) << c.name;
        EXPECT_EQ(b.hit_flash, c.hits ? 0.2 : 0.0) << c.name;
        if (c.state_after != c.state) {
            EXPECT_EQ(b.phase_timer, 0.0) << c.name;
        }
    }
}

TEST(TempleBoss, HitPoints) {
    BossState golem = BossState::make(GolemArena{});
    golem.state = 5;
    std::get<GolemPart>(golem.part).pos = Vec3{1, 2, 3};
    EXPECT_EQ(golem.take_sword_hit(1, Vec3{1, 0, 0}, false), (Vec3{1, 3.6, 3}));
    BossState worm = BossState::make(worm_arena());
    worm.state = 5;
    EXPECT_EQ(worm.take_sword_hit(1, Vec3{1, 0, 0}, false), (Vec3{0, 0, 12}));
}

TEST(TempleBoss, EnragedWyvernDies) {
    BossState b = BossState::make(wyvern_arena());
    std::get<WyvernPart>(b.part).enraged = true;
    b.state = 5;
    b.health = 20;
    EXPECT_TRUE(b.take_sword_hit(30, Vec3{1, 0, 0}, true));
    EXPECT_EQ(b.health, -10.0);
    EXPECT_EQ(b.state, 12);
}

TEST(TempleBoss, LeviathanWindowsAndPhases) {
    BossState b = BossState::make(leviathan_spec(0));
    LeviathanPart& l = std::get<LeviathanPart>(b.part);
    b.state = 7;
    // Small hits close the phase-1 window after 34 in total.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(b.take_sword_hit(10, Vec3{1, 0, 0}, false));
    EXPECT_EQ(b.state, 7);
    EXPECT_EQ(l.window_damage, 30.0);
    EXPECT_TRUE(b.take_sword_hit(10, Vec3{1, 0, 0}, false));
    EXPECT_EQ(b.state, 5);
    EXPECT_EQ(l.window_damage, 0.0);
    EXPECT_EQ(l.announce, 1);
    EXPECT_EQ(b.health, 260.0);

    // Phase 2 to 3 at the floor of 100, whatever the blow.
    b.state = 13;
    l.phase = 2;
    b.health = 120;
    b.take_sword_hit(500, Vec3{1, 0, 0}, true);
    EXPECT_EQ(b.health, 100.0);
    EXPECT_EQ(l.phase, 3);
    EXPECT_EQ(b.state, 14);

    // Phase 3 has no cap; at 0 it dies.
    b.state = 21;
    b.take_sword_hit(60, Vec3{1, 0, 0}, false);
    EXPECT_EQ(b.state, 21);
    b.take_sword_hit(60, Vec3{1, 0, 0}, false);
    EXPECT_EQ(b.health, 0.0);
    EXPECT_EQ(b.state, 23);
}

TEST(TempleBoss, WormHook) {
    BossState b = BossState::make(worm_arena());
    EXPECT_EQ(b.hook_point(), std::nullopt);
    EXPECT_EQ(b.hook_hit().event, HOOK_NOTHING);
    b.state = 3;
    EXPECT_EQ(b.hook_point(), (Vec3{0, 1.05, 12.3}));
    const BossHit hit = b.hook_hit();
    EXPECT_EQ(hit.event, 46);
    // Hole 2 at z 12 clamped into the island shrunk to +-2.1, 0.8 above its top.
    EXPECT_EQ(hit.point, (Vec3{0, 1.8, 2.1}));
    EXPECT_EQ(hit.text, "Hit! He's down on the island. Strike him now!");
    EXPECT_EQ(b.state, 5);
    EXPECT_EQ(std::get<WormPart>(b.part).head, hit.point);
    EXPECT_EQ(b.hook_hit().event, HOOK_NOTHING);  // already down
}

TEST(TempleBoss, WormIslandPointGuardsItsInputs) {
    WormArena w = worm_arena();
    EXPECT_THROW(worm_island_point(4, w), mirt::PanicUnwind);
    w.island = Box{Vec3{0, 0, 0}, Vec3{1.5, 1, 5}};  // 1.5 m wide: nothing left after 0.9 m each side
    EXPECT_THROW(worm_island_point(0, w), mirt::PanicUnwind);
}

TEST(TempleBoss, ShadeHook) {
    BossState b = BossState::make(ShadeArena{});
    ShadePart& s = std::get<ShadePart>(b.part);
    s.pos = Vec3{1, 0, 1};
    b.state = 6;
    s.hits_taken = 3;
    EXPECT_EQ(b.hook_point(), (Vec3{1, 1.05, 0.7}));
    const BossHit hit = b.hook_hit();
    EXPECT_EQ(hit.event, 67);
    EXPECT_EQ(hit.point, (Vec3{1, 0.95, 1}));
    EXPECT_EQ(b.state, 9);
    EXPECT_EQ(s.hook_cooldown, 8.0);
    EXPECT_EQ(s.hits_taken, 0u);
    EXPECT_EQ(b.phase_timer, -0.5);
    b.state = 6;  // hookable again only once the cooldown has run out
    EXPECT_EQ(b.hook_point(), std::nullopt);
    EXPECT_EQ(b.hook_hit().event, HOOK_NOTHING);
}

struct ShadeCase {
    const char* name;
    std::uint8_t state;
    bool heavy;
    bool from_front;
    bool burning;
    bool lands;
    std::uint8_t state_after;
    bool guarded_cue;
};

TEST(TempleBoss, ShadeTakesBlows) {
    const ShadeCase cases[] = {
        {"light from the front while stalking: parried", 2, false, true, false, false, 8, true},
        {"light from the front while closing in: parried", 3, false, true, false, false, 8, true},
        {"light from behind: blocked, flinches", 2, false, false, false, false, 7, true},
        {"heavy from the front: blocked, flinches", 2, true, true, false, false, 7, true},
        {"heavy from behind: hurt", 2, true, false, false, true, 10, false},
        {"light in his wind-up: blocked, swings on", 4, false, true, false, false, 4, true},
        {"light while backing off: blocked", 11, false, false, false, false, 11, true},
        {"light while recovering: flinches", 6, false, true, false, false, 7, true},
        {"burning stick from the front", 2, false, true, true, true, 10, false},
        {"off balance: stays off balance", 9, false, true, false, true, 9, false},
        {"waiting", 0, true, false, false, false, 0, false},
        {"rising", 1, true, false, true, false, 1, false},
        {"parried already", 8, true, false, false, false, 8, false},
        {"vanishing", 12, true, false, false, false, 12, false},
        {"gone", 13, true, false, true, false, 13, false},
        {"dying", 15, true, false, false, false, 15, false},
        {"dead", 16, true, false, false, false, 16, false},
    };
    for (const ShadeCase& c : cases) {
        ShadeArena arena;
        arena.start = Vec3{0, 12, 0};
        BossState b = BossState::make(arena);
        ShadePart& s = std::get<ShadePart>(b.part);
        b.state = c.state;
        b.phase_timer = 0.5;
        s.facing = Vec3{0, 0, -1};
        s.player.pos = Vec3{0, 12, c.from_front ? -3.0 : 3.0};
        s.player.facing = Vec3{0, 0, c.from_front ? 1.0 : -1.0};
        s.player.burning = c.burning;
        const Vec3 dir{0, 0, c.from_front ? 1.0 : -1.0};  // from the player to him
        const std::optional<Vec3> at = b.take_sword_hit(20, dir, c.heavy);
        EXPECT_EQ(at.has_value(), c.lands) << c.name;
        if (at) {
            EXPECT_EQ(*at, (Vec3{0, 12.95, 0})) << c.name;
        }
        EXPECT_EQ(b.health, c.lands ? 130.0 : 150.0) << c.name;
        EXPECT_EQ(b.hit_flash, c.lands ? 0.22 : 0.0) << c.name;
        EXPECT_EQ(b.state, c.state_after) << c.name;
        EXPECT_EQ(b.phase_timer, c.state_after != c.state ? 0.0 : 0.5) << c.name;
        ASSERT_EQ(s.events.size(), c.guarded_cue ? 1u : 0u) << c.name;
        if (c.guarded_cue) {
            EXPECT_EQ(s.events[0].kind, EventKind::Guarded) << c.name;
            EXPECT_EQ(s.events[0].byte, 0) << c.name;  // not a parry of the player's
        }
        if (c.state_after == 8 && c.state != 8) {
            EXPECT_EQ(s.parry_point, (Vec3{0, 12.85, -1.85})) << c.name;
        }
        if (c.state_after == 7) {
            EXPECT_EQ(s.facing, (Vec3{0, 0, c.from_front ? -1.0 : 1.0})) << c.name;
        }
    }
}

TEST(TempleBoss, ShadeHookedTakesTwoBlowsThenHurts) {
    BossState b = BossState::make(ShadeArena{});
    ShadePart& s = std::get<ShadePart>(b.part);
    b.state = 2;
    ASSERT_EQ(b.hook_hit().event, 67);
    EXPECT_TRUE(b.take_sword_hit(10, Vec3{0, 0, 1}, false));
    EXPECT_EQ(b.state, 9);
    EXPECT_EQ(s.hits_taken, 1u);
    EXPECT_TRUE(b.take_sword_hit(10, Vec3{0, 0, 1}, false));
    EXPECT_EQ(b.state, 10);
    EXPECT_EQ(b.health, 130.0);
    // A lethal blow: health stops at 0 and he dies.
    b.state = 9;
    b.health = 5;
    EXPECT_TRUE(b.take_sword_hit(10, Vec3{0, 0, 1}, true));
    EXPECT_EQ(b.health, 0.0);
    EXPECT_EQ(b.state, 15);
}

TEST(TempleBoss, ShadeHandsHisCuesOnAtHisNextStep) {
    ShadeArena arena;
    BossState b = BossState::make(arena);
    b.state = 2;
    ASSERT_FALSE(b.take_sword_hit(10, Vec3{0, 0, 1}, false));  // parried
    const BossStepOutcome out = b.step(0.1, Vec3{0}, arena, {}, false, Vec3{0, 0, 1});
    ASSERT_EQ(out.events.size(), 1u);
    EXPECT_EQ(out.events[0].kind, EventKind::Guarded);
    EXPECT_TRUE(std::get<ShadePart>(b.part).events.empty());
    EXPECT_TRUE(b.step(0.1, Vec3{0}, arena, {}, false, Vec3{0, 0, 1}).events.empty());
}

ShadeArena mirror_hall() {
    ShadeArena a;
    a.arena = Box{Vec3{-12, 12, 131}, Vec3{12, 21, 155}};
    a.mirror = Vec3{0, 12, 143};
    a.floor_y = 12;
    a.vanish_y = 12.3;
    a.start = a.mirror;
    return a;
}

// Steps the shade `seconds` long in frames of 1/60 s; the outcomes' events and swings gathered.
BossStepOutcome run_shade(BossState& b, const ShadeArena& a, double seconds, std::span<const RunSolid> solids = {}) {
    BossStepOutcome all;
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0)); ++i) {
        BossStepOutcome o = b.step(1.0 / 60.0, Vec3{0}, a, solids, false, Vec3{0, 0, 1});
        all.events.insert(all.events.end(), o.events.begin(), o.events.end());
        all.swings.insert(all.swings.end(), o.swings.begin(), o.swings.end());
        all.defeated = all.defeated || o.defeated;
    }
    return all;
}

std::size_t count(const std::vector<TempleEvent>& events, EventKind kind) {
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [&](const TempleEvent& e) { return e.kind == kind; }));
}

// The shade woken in the mirror hall, the player at (0, 12, 140) facing `facing`.
BossState rising_shade(const Vec3& facing) {
    BossState b = BossState::make(mirror_hall());
    ShadePart& s = std::get<ShadePart>(b.part);
    s.player.pos = Vec3{0, 12, 140};
    s.player.facing = facing;
    b.state = 1;
    b.phase_timer = 0.0;
    return b;
}

TEST(TempleBoss, ShadeRisesInFrontOfThePlayerThenStalks) {
    const ShadeArena a = mirror_hall();
    BossState b = rising_shade(Vec3{0, 0, 1});
    ShadePart& s = std::get<ShadePart>(b.part);
    const RunSolid floor[] = {RunSolid{OWNER_SOLID, 0, Box{Vec3{-12, 11, 131}, Vec3{12, 12, 155}}}};
    run_shade(b, a, 1.0 / 60.0, floor);
    EXPECT_EQ(s.warp_point, (Vec3{0, 12, 143}));
    EXPECT_EQ(s.pos, (Vec3{0, 12, 143}));  // standing on the floor
    const BossStepOutcome o = run_shade(b, a, 2.4, floor);
    EXPECT_EQ(b.state, 2);
    EXPECT_EQ(count(o.events, EventKind::BossRoar), 1u);
    EXPECT_FALSE(s.warp_point);
}

TEST(TempleBoss, ShadeTakesTheSpotAheadWhenEveryOtherIsBlocked) {
    const ShadeArena a = mirror_hall();
    BossState b = rising_shade(Vec3{1, 0, 0});
    ShadePart& s = std::get<ShadePart>(b.part);
    const RunSolid blocked[] = {RunSolid{OWNER_SOLID, 0, Box{Vec3{-20, 12, 120}, Vec3{20, 15, 170}}}};
    run_shade(b, a, 1.0 / 60.0, blocked);
    EXPECT_EQ(s.warp_point, (Vec3{3, 12, 140}));
    // With only the spot straight ahead blocked he takes the first turn, 0.6 rad.
    BossState c = rising_shade(Vec3{1, 0, 0});
    ShadePart& t = std::get<ShadePart>(c.part);
    const RunSolid ahead[] = {RunSolid{OWNER_SOLID, 0, Box{Vec3{2.5, 12, 139.5}, Vec3{3.5, 14, 140.5}}}};
    run_shade(c, a, 1.0 / 60.0, ahead);
    ASSERT_TRUE(t.warp_point);
    EXPECT_NEAR(t.warp_point->x, 3.0 * std::cos(0.6), 1e-9);
    EXPECT_NEAR(t.warp_point->z, 140.0 + 3.0 * std::sin(0.6), 1e-9);
}

TEST(TempleBoss, ShadeEnragesOnceAndVanishes) {
    const ShadeArena a = mirror_hall();
    BossState b = BossState::make(a);
    ShadePart& s = std::get<ShadePart>(b.part);
    s.player.pos = Vec3{0, 12, 135};
    b.state = 2;
    b.health = 70;
    const BossStepOutcome first = run_shade(b, a, 1.0 / 60.0);
    EXPECT_EQ(count(first.events, EventKind::BossRoar), 1u);
    ASSERT_EQ(count(first.events, EventKind::Message), 1u);
    EXPECT_EQ(b.state, 12);
    const BossStepOutcome later = run_shade(b, a, 0.7);
    EXPECT_EQ(count(later.events, EventKind::Message), 0u);
    EXPECT_EQ(b.state, 13);
    ASSERT_TRUE(s.warp_point);
    EXPECT_DOUBLE_EQ(s.warp_point->y, 12.3);  // 1.8 m behind the player, at the vanish height
    EXPECT_DOUBLE_EQ(s.warp_point->z, 135 - 1.8);
}

TEST(TempleBoss, ShadeAnswersAWindUpWithASwing) {
    const ShadeArena a = mirror_hall();
    BossState b = BossState::make(a);
    ShadePart& s = std::get<ShadePart>(b.part);
    s.pos = Vec3{0, 12, 146};
    s.player.pos = Vec3{0, 12, 143};
    s.player.phase = 0;
    s.player.phase_time = 0.2;
    b.state = 2;
    run_shade(b, a, 1.0 / 60.0);
    EXPECT_EQ(b.state, 4);
    EXPECT_TRUE(s.quick);
    const BossStepOutcome o = run_shade(b, a, 0.45);
    ASSERT_EQ(o.swings.size(), 1u);
    EXPECT_EQ(o.swings[0].reach, 2.7);
    EXPECT_EQ(o.swings[0].cone, 0.25);
    EXPECT_EQ(o.swings[0].damage, 2u);
    EXPECT_NEAR(o.swings[0].direction.z, -1.0, 1e-6);
    EXPECT_EQ(b.state, 5);
}

TEST(TempleBoss, ShadeDiesAfterHisDeathState) {
    const ShadeArena a = mirror_hall();
    BossState b = BossState::make(a);
    b.state = 15;
    b.phase_timer = 0.0;
    const BossStepOutcome o = run_shade(b, a, 2.65);
    EXPECT_TRUE(o.defeated);
    EXPECT_EQ(b.state, 16);
    EXPECT_EQ(count(o.events, EventKind::BossDeath), 1u);
}

TEST(TempleBoss, ShadeFade) {
    const std::tuple<std::uint8_t, double, double> cases[] = {
        {0, 5.0, 0.0}, {13, 0.5, 0.0}, {1, 1.2, 0.5}, {1, 3.0, 1.0}, {12, 0.3, 0.5},
        {12, 0.9, 0.0}, {14, 0.175, 0.5}, {2, 0.0, 1.0}, {16, 9.0, 1.0},
    };
    BossState b = BossState::make(ShadeArena{});
    for (const auto& [state, time, fade] : cases) {
        b.state = state;
        b.phase_timer = time;
        EXPECT_NEAR(shade_fade(b), fade, 1e-12) << int(state) << " " << time;
    }
    EXPECT_EQ(shade_fade(BossState::make(GolemArena{})), 1.0);
}

// The Rime Giant's hall: a floor, one pillar 6 m north of the giant, the player beyond it.
GolemArena ice_hall() {
    GolemArena a;
    a.arena = Box{Vec3{-12, 0, -20}, Vec3{12, 14, 12}};
    a.pillars = {Box{Vec3{-1, 0, -7}, Vec3{1, 5, -5}}};
    a.start = Vec3{0, 0, 0};
    return a;
}

const RunSolid ICE_FLOOR[] = {RunSolid{OWNER_SOLID, 0, Box{Vec3{-12, -1, -20}, Vec3{12, 0, 12}}}};

BossStepOutcome run_golem(BossState& b, const GolemArena& a, const Vec3& player, double seconds) {
    BossStepOutcome all;
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0)); ++i) {
        BossStepOutcome o = b.step(1.0 / 60.0, player, a, ICE_FLOOR, false, Vec3{0, 0, 1});
        all.events.insert(all.events.end(), o.events.begin(), o.events.end());
        all.strikes.insert(all.strikes.end(), o.strikes.begin(), o.strikes.end());
        all.defeated = all.defeated || o.defeated;
    }
    return all;
}

TEST(TempleBoss, GolemWakesAndChargesIntoAPillar) {
    const GolemArena a = ice_hall();
    BossState b = BossState::make(a);
    const GolemPart& g = std::get<GolemPart>(b.part);
    EXPECT_EQ(g.pillar_strength, (std::vector<std::uint8_t>{2}));
    EXPECT_EQ(golem_standing_pillars(b, a), a.pillars);
    b.state = 1;
    const Vec3 player{0, 0, -10};
    EXPECT_EQ(count(run_golem(b, a, player, 1.62).events, EventKind::BossRoar), 1u);
    EXPECT_EQ(b.state, 2);
    // Stalking, then the wind-up and the charge north into the pillar.
    const BossStepOutcome o = run_golem(b, a, player, 4.0);
    EXPECT_EQ(count(o.events, EventKind::EnemyAttack), 1u);
    EXPECT_EQ(count(o.events, EventKind::BossImpact), 1u);
    EXPECT_EQ(b.state, 5);
    EXPECT_EQ(g.pillar_strength[0], 1);
    EXPECT_EQ(g.last_pillar, 0u);
    EXPECT_TRUE(b.take_sword_hit(10, Vec3{0, 0, -1}, false));  // stunned: the sword wounds it
    // Recovered, it charges again and breaks the pillar.
    const BossStepOutcome second = run_golem(b, a, player, 8.0);
    EXPECT_EQ(count(second.events, EventKind::Shatter), 1u);
    EXPECT_EQ(g.pillar_strength[0], 0);
    EXPECT_TRUE(golem_standing_pillars(b, a).empty());
    EXPECT_TRUE(golem_standing_pillars(b, ShadeArena{}).empty());
}

TEST(TempleBoss, GolemChargeIntoNothingEndsAndHurtsOnce) {
    GolemArena a = ice_hall();
    a.pillars.clear();
    BossState b = BossState::make(a);
    GolemPart& g = std::get<GolemPart>(b.part);
    b.state = 4;
    g.charge_dir = Vec3{0, 0, -1};
    const BossStepOutcome o = run_golem(b, a, Vec3{0, 0, -1}, 1.0);  // the player just ahead
    ASSERT_EQ(o.strikes.size(), 1u);
    EXPECT_EQ(o.strikes[0].radius, 2.0);
    EXPECT_EQ(o.strikes[0].damage, 3u);
    run_golem(b, a, Vec3{0, 0, -1}, 1.7);
    EXPECT_EQ(b.state, 6);  // after 2.6 s without a pillar
    // Well above the giant the charge does not reach the player.
    BossState c = BossState::make(a);
    c.state = 4;
    EXPECT_TRUE(run_golem(c, a, Vec3{0, 3, -1}, 0.5).strikes.empty());
}

TEST(TempleBoss, GolemStompsOnlyWhenHurtAndItsIceLands) {
    const GolemArena a = ice_hall();
    BossState calm = BossState::make(a);
    calm.state = 2;
    run_golem(calm, a, Vec3{0, 0, 2}, 30.0);
    EXPECT_EQ(std::get<GolemPart>(calm.part).marks.size(), 0u);

    BossState b = BossState::make(a);
    b.state = 7;
    b.health = 60;
    const BossStepOutcome o = run_golem(b, a, Vec3{3, 0, 3}, 0.82);
    EXPECT_EQ(count(o.events, EventKind::BossSlam), 1u);
    ASSERT_EQ(o.strikes.size(), 1u);
    EXPECT_EQ(o.strikes[0].radius, 3.2);
    const GolemPart& g = std::get<GolemPart>(b.part);
    ASSERT_EQ(g.marks.size(), 3u);
    EXPECT_EQ(g.marks[0].at, (Vec3{3, 0, 3}));
    for (const IceMark& m : g.marks) {
        EXPECT_LE(std::abs(m.at.x - 3), 3.5);
        EXPECT_LE(m.at.z, 11.0);
    }
    const BossStepOutcome ice = run_golem(b, a, Vec3{3, 0, 3}, 0.92);
    std::size_t landed = 0;
    for (const BossStrike& s : ice.strikes) landed += s.radius == 1.3 && s.damage == 2u ? 1 : 0;
    EXPECT_EQ(landed, 3u);
    EXPECT_TRUE(g.marks.empty());
}

// The Sky Shaft: four perches round the centre, one reflect zone south.
WyvernArena sky_shaft() {
    WyvernArena a;
    a.perches[0] = Vec3{0, 6, -8};
    a.perches[1] = Vec3{8, 6, 0};
    a.perches[2] = Vec3{0, 6, 8};
    a.perches[3] = Vec3{-8, 6, 0};
    a.sunspots = {Box{Vec3{-2, 0, 2}, Vec3{2, 1, 6}}};
    a.arena = Box{Vec3{-10, 0, -10}, Vec3{10, 20, 10}};
    a.floor_y = 0;
    return a;
}

struct WyvernRun {
    BossStepOutcome all;
    std::size_t struck = 0;
};

WyvernRun run_wyvern(BossState& b, const WyvernArena& a, const Vec3& player, double seconds, bool shield,
                     const Vec3& facing) {
    WyvernRun out;
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0)); ++i) {
        BossStepOutcome o = b.step(1.0 / 60.0, player, a, {}, shield, facing);
        out.all.events.insert(out.all.events.end(), o.events.begin(), o.events.end());
        out.all.strikes.insert(out.all.strikes.end(), o.strikes.begin(), o.strikes.end());
        out.all.beams.insert(out.all.beams.end(), o.beams.begin(), o.beams.end());
        out.struck += o.struck ? 1 : 0;
    }
    return out;
}

TEST(TempleBoss, WyvernBreathStrikesOnceAndTheShieldThrowsItBack) {
    const WyvernArena a = sky_shaft();
    BossState b = BossState::make(a);
    const WyvernPart& w = std::get<WyvernPart>(b.part);
    EXPECT_EQ(w.facing, (Vec3{0, 0, 1}));  // from perch 0 toward the centre
    b.state = 1;
    // The player stands in the beam's path, outside the reflect zone.
    const Vec3 player{0, 0, -1};
    const WyvernRun breath = run_wyvern(b, a, player, 1.4 + 1.2 + 1.0, true, Vec3{0, 0, -1});
    EXPECT_EQ(count(breath.all.events, EventKind::BreathStarted), 1u);
    EXPECT_EQ(breath.struck, 1u);
    EXPECT_TRUE(breath.all.beams.empty());

    BossState c = BossState::make(a);
    c.state = 2;
    c.phase_timer = 0.0;
    const Vec3 in_zone{0, 0, 4};
    const WyvernRun caught = run_wyvern(c, a, in_zone, 0.35, true, Vec3{0, 0, -1});
    ASSERT_EQ(caught.all.beams.size(), 1u);
    EXPECT_EQ(caught.all.beams[0].from, (Vec3{0, 1.2, 4}));
    EXPECT_EQ(count(caught.all.events, EventKind::ShieldCatch), 1u);
    EXPECT_EQ(c.state, 4);
    const WyvernRun fell = run_wyvern(c, a, in_zone, 0.92, false, Vec3{0, 0, -1});
    EXPECT_EQ(count(fell.all.events, EventKind::BossImpact), 1u);
    EXPECT_EQ(c.state, 5);
    EXPECT_NEAR(std::get<WyvernPart>(c.part).pos.y, 1.2, 1e-9);
}

TEST(TempleBoss, WyvernEnragesOnceWhenItRisesWounded) {
    const WyvernArena a = sky_shaft();
    BossState b = BossState::make(a);
    b.state = 5;
    b.health = 120;
    EXPECT_TRUE(b.take_sword_hit(50, Vec3{1, 0, 0}, false));
    EXPECT_EQ(b.health, 90.0);
    const WyvernRun rise = run_wyvern(b, a, Vec3{0, 0, 0}, 5.1, false, Vec3{0, 0, 1});
    EXPECT_EQ(count(rise.all.events, EventKind::BossRoar), 1u);
    EXPECT_EQ(b.state, 9);  // circling
    EXPECT_TRUE(std::get<WyvernPart>(b.part).enraged);
    const WyvernRun later = run_wyvern(b, a, Vec3{0, 0, 0}, 8.0, false, Vec3{0, 0, 1});
    EXPECT_EQ(count(later.all.events, EventKind::BossRoar), 0u);
}

TEST(TempleBoss, WyvernDiveHurtsOnceAndItsIceStaysInside) {
    const WyvernArena a = sky_shaft();
    BossState b = BossState::make(a);
    WyvernPart& w = std::get<WyvernPart>(b.part);
    w.enraged = true;
    w.rain_timer = 5.99;
    w.pos = Vec3{0, 7, 0};
    b.state = 10;
    const Vec3 player{9.5, 0, 9.5};  // in a corner
    const WyvernRun dive = run_wyvern(b, a, player, 0.82 + 1.1, false, Vec3{0, 0, 1});
    std::size_t dive_hits = 0, ice = 0;
    for (const BossStrike& s : dive.all.strikes) {
        dive_hits += s.damage == 3u && s.radius == 1.9 ? 1 : 0;
        ice += s.damage == 2u && s.radius == 1.3 ? 1 : 0;
    }
    EXPECT_EQ(dive_hits, 1u);
    EXPECT_EQ(ice, 5u);  // the rain of the first frame has landed
    b.state = 9;
    w.rain_timer = 5.99;
    run_wyvern(b, a, player, 0.05, false, Vec3{0, 0, 1});
    ASSERT_EQ(w.marks.size(), 5u);
    for (const IceMark& m : w.marks) {
        EXPECT_LE(m.at.x, 9.0);
        EXPECT_LE(m.at.z, 9.0);
        EXPECT_EQ(m.at.y, 0.0);
    }
    EXPECT_TRUE(breath_hits_player(0, 0, Vec3{0, 0, 10}, Vec3{0.5, 0, 11.4}));   // 15 % beyond the aim
    EXPECT_FALSE(breath_hits_player(0, 0, Vec3{0, 0, 10}, Vec3{0, 0, 12.6}));  // 1 m past its end
    EXPECT_FALSE(breath_hits_player(0, 0, Vec3{0, 0, 10}, Vec3{0, 3.5, 5}));     // above the beam
    EXPECT_TRUE(breath_hits_player(0, 0, Vec3{0, 0, 0}, Vec3{0.9, 0, 0}));      // aim on the head
}

struct WormRun {
    BossStepOutcome all;
    std::vector<double> spat_at;
    std::vector<std::uint8_t> states;
};

WormRun run_worm(BossState& b, const WormArena& a, const Vec3& player, double seconds) {
    WormRun out;
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 100.0)); ++i) {
        BossStepOutcome o = b.step(0.01, player, a, {}, false, Vec3{0, 0, 1});
        if (count(o.events, EventKind::BossSpit) > 0) out.spat_at.push_back(b.phase_timer);
        out.all.events.insert(out.all.events.end(), o.events.begin(), o.events.end());
        out.all.strikes.insert(out.all.strikes.end(), o.strikes.begin(), o.strikes.end());
        out.all.defeated = out.all.defeated || o.defeated;
        if (out.states.empty() || out.states.back() != b.state) out.states.push_back(b.state);
    }
    return out;
}

TEST(TempleBoss, WormCycleSpitsThreeGlobsAndLungesOnce) {
    const WormArena a = worm_arena();
    BossState b = BossState::make(a);
    b.state = 1;
    const Vec3 player{2.9, 1, 2.9};  // near the island's corner
    const WormRun r = run_worm(b, a, player, 1.3 + 3.15 + 2.2 + 1.52 + 1.1 + 1.6 + 0.05);
    EXPECT_EQ(r.states, (std::vector<std::uint8_t>{1, 2, 3, 4, 6, 7, 1}));
    EXPECT_NE(std::get<WormPart>(b.part).hole, 2);  // back up at another hole
    ASSERT_EQ(r.spat_at.size(), 3u);
    EXPECT_NEAR(r.spat_at[0], 0.55, 0.011);
    EXPECT_NEAR(r.spat_at[1], 1.5, 0.011);
    EXPECT_NEAR(r.spat_at[2], 2.45, 0.011);
    EXPECT_EQ(count(r.all.events, EventKind::BossEmerge), 1u);
    EXPECT_EQ(count(r.all.events, EventKind::BossRear), 1u);
    ASSERT_EQ(count(r.all.events, EventKind::BossSlam), 1u);
    std::size_t globs = 0, lunges = 0;
    for (const BossStrike& s : r.all.strikes) {
        EXPECT_EQ(s.damage, 2u);
        if (s.radius == 1.5) {
            ++globs;
            EXPECT_LE(s.at.x, 2.5);  // inside the island shrunk by 0.5
            EXPECT_LE(s.at.z, 2.5);
            EXPECT_EQ(s.at.y, 1.0);
        }
        if (s.radius == 2.4) {
            ++lunges;
            EXPECT_EQ(s.at, (Vec3{2.4, 1, 2.4}));
        }
    }
    EXPECT_EQ(globs, 3u);
    EXPECT_EQ(lunges, 1u);
}

TEST(TempleBoss, WormHookedOnlyWhileRearingAndDyingDropsItsGlobs) {
    const WormArena a = worm_arena();
    BossState b = BossState::make(a);
    b.state = 2;
    run_worm(b, a, Vec3{0, 1, 0}, 0.6);  // one glob in flight
    EXPECT_EQ(b.hook_hit().event, HOOK_NOTHING);
    ASSERT_EQ(std::get<WormPart>(b.part).spits.size(), 1u);
    b.state = 8;
    b.phase_timer = 0.0;
    const WormRun r = run_worm(b, a, Vec3{0, 1, 0}, 2.65);
    EXPECT_TRUE(r.all.strikes.empty());
    EXPECT_TRUE(r.all.defeated);
    EXPECT_EQ(count(r.all.events, EventKind::BossSinks), 1u);
}

TEST(TempleBoss, StartPoints) {
    ShadeArena shade;
    shade.start = Vec3{0, 12, 143};
    const BossState s = BossState::make(shade);
    EXPECT_EQ(std::get<ShadePart>(s.part).pos, shade.start);
    EXPECT_EQ(std::get<ShadePart>(s.part).home, shade.start);
    EXPECT_EQ(std::get<ShadePart>(s.part).facing, (Vec3{0, 0, -1}));
    GolemArena golem;
    golem.start = Vec3{0, 18, 180};
    EXPECT_EQ(std::get<GolemPart>(BossState::make(golem).part).pos, golem.start);
}

TEST(TempleBoss, WyvernHookPullsItDownInsideTheArena) {
    BossState b = BossState::make(wyvern_arena());
    WyvernPart& w = std::get<WyvernPart>(b.part);
    w.pos = Vec3{9.5, 12, -3};
    b.state = 10;
    EXPECT_EQ(b.hook_point(), (Vec3{9.5, 12.9, -3}));
    EXPECT_EQ(b.hook_hit().event, 67);
    EXPECT_EQ(b.state, 4);
    EXPECT_EQ(w.move_from, (Vec3{9.5, 12, -3}));
    EXPECT_EQ(w.move_to, (Vec3{8, 3.2, -3}));
}

TEST(TempleBoss, GolemIsNeverHooked) {
    BossState b = BossState::make(GolemArena{});
    for (std::uint8_t s = 0; s < 10; ++s) {
        b.state = s;
        EXPECT_EQ(b.hook_point(), std::nullopt);
        EXPECT_EQ(b.hook_hit().event, HOOK_NOTHING);
    }
}

TEST(TempleBoss, LeviathanCrystals) {
    BossState b = BossState::make(leviathan_spec(0));
    LeviathanPart& l = std::get<LeviathanPart>(b.part);
    for (std::size_t i = 0; i < SPINE_POINTS; ++i) l.spine[i] = Vec3{0, 0, double(i)};
    b.state = 2;
    EXPECT_EQ(b.hook_point(), (Vec3{0, leviathan_radius(5) + 0.45, 5}));
    for (int crystal = 0; crystal < 3; ++crystal) {
        b.state = 3;
        const BossHit hit = b.hook_hit();
        EXPECT_EQ(hit.event, 55);
        EXPECT_EQ(b.state, 6);
        EXPECT_EQ(l.crystals[crystal], 0);
    }
    b.state = 3;
    EXPECT_EQ(b.hook_point(), std::nullopt);
    EXPECT_EQ(b.hook_hit().event, HOOK_NOTHING);
}

TEST(TempleBoss, LeviathanBodyRadius) {
    EXPECT_DOUBLE_EQ(leviathan_radius(0), 0.95);
    EXPECT_DOUBLE_EQ(leviathan_radius(3), 0.95 + (3.0 / 23.0) * 0.2 / 0.15);
    EXPECT_DOUBLE_EQ(leviathan_radius(23), 0.25);
    EXPECT_DOUBLE_EQ(leviathan_radius(9), 1.15 - 0.9 * std::pow((9.0 / 23.0 - 0.15) / 0.85, 1.3));
}

TEST(TempleBoss, LeviathanArena) {
    const LeviathanArena a = leviathan_spec(7);
    ASSERT_EQ(a.perches.size(), 12u);
    EXPECT_EQ(a.perches[0], (Vec3{-17.3, 24, 50}));
    EXPECT_EQ(a.perches[5], (Vec3{17.3, 24, 70}));
    EXPECT_EQ(a.perches[6], (Vec3{-8, 24, 42.7}));
    EXPECT_EQ(a.perches[11], (Vec3{8, 24, 77.3}));
    EXPECT_EQ(a.crystals.size(), 3u);
    EXPECT_EQ(a.water_volume, 7u);
    EXPECT_EQ(leviathan_crown_landing(a), (Vec3{0, 36.6 + 0.7, 58}));
    LeviathanArena behind = a;
    behind.crown.z = 50;  // the statue's near face lies beyond the crown: land on that side
    EXPECT_EQ(leviathan_crown_landing(behind), (Vec3{0, 36.6 + 0.7, 52}));
}

TEST(TempleBoss, StepOfAnotherKindDoesNothing) {
    BossState b = BossState::make(worm_arena());
    const BossState before = b;
    const BossStepOutcome out = b.step(0.016, Vec3{0}, GolemArena{}, {}, false, Vec3{0, 0, 1});
    EXPECT_TRUE(out.events.empty() && out.strikes.empty() && !out.defeated);
    EXPECT_EQ(b, before);
}

TEST(TempleBoss, RunShowsAHookLineOncePerVisit) {
    TempleLevel level;
    Boss boss;
    boss.data = worm_arena();
    level.bosses.push_back(boss);
    TempleRun run(level);
    run.apply_boss_hook(0);  // dormant: nothing
    EXPECT_TRUE(run.events.empty());
    for (int attempt = 0; attempt < 2; ++attempt) {
        run.bosses[0] = BossState::make(worm_arena());
        run.bosses[0].state = 3;
        run.events.clear();
        run.apply_boss_hook(0);
        ASSERT_FALSE(run.events.empty());
        EXPECT_EQ(run.events[0].kind, EventKind::BossPulledDown);
        EXPECT_EQ(run.events.size(), attempt == 0 ? 2u : 1u);
    }
    EXPECT_THROW(run.apply_boss_hook(1), mirt::PanicUnwind);
}

}  // namespace
