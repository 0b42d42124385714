// Temple foes: spawning, hit boxes, sword strikes by body and kind, stun
// blows and the robot's step report.
#include <gtest/gtest.h>

#include "core/temple/foe.h"

namespace {

using namespace mirt::core::temple;

// A foe of spawn kind `kind` at the origin, ready (state 2), facing +x.
Creature foe(std::uint8_t kind, std::uint8_t state = 2) {
    Creature c = Creature::from_spawn(AmbushSpawn{Vec3{0, 0, 0}, kind});
    c.state = state;
    c.facing = Vec3{1, 0, 0};
    return c;
}

const Vec3 FROM_FRONT{-1, 0, 0};  // the strike travels against the foe's facing
const Vec3 FROM_BEHIND{1, 0, 0};

TEST(TempleFoe, SpawnsByKind) {
    struct Case {
        std::uint8_t kind;
        std::uint8_t body;
        double health;
        std::uint8_t state;
        double guard;
        Text profile;
    };
    const Case cases[] = {
        {0, BODY_ROBOT, 60, 0, 0, ""},          {1, BODY_CREATURE, 30, 0, 1, ""},
        {2, BODY_CREATURE, 45, 0, 0, ""},       {3, BODY_CREATURE, 90, 0, 1, ""},
        {4, BODY_CREATURE, 14, 0, 0, ""},       {5, BODY_CREATURE, 30, 7, 0, ""},
        {6, BODY_WATER, 50, 0, 0, ""},          {7, BODY_WATER, 60, 0, 0, ""},
        {8, BODY_WATER, 8, 2, 0, ""},           {9, BODY_BRAWLER, 70, 0, 0, "slash"},
        {10, BODY_BRAWLER, 90, 0, 0, "slash"},  {11, BODY_BRAWLER, 170, 0, 0, "slam"},
        {12, BODY_BRAWLER, 32, 0, 0, "pounce"}, {13, BODY_BRAWLER, 40, 0, 0, "spit"},
    };
    for (const Case& c : cases) {
        const Creature f = Creature::from_spawn(AmbushSpawn{Vec3{2, 3, 4}, c.kind});
        EXPECT_EQ(f.kind, c.body) << int(c.kind);
        EXPECT_EQ(f.health, c.health) << int(c.kind);
        EXPECT_EQ(f.max_health, c.health) << int(c.kind);
        EXPECT_EQ(f.state, c.state) << int(c.kind);
        EXPECT_EQ(f.guard, c.guard) << int(c.kind);
        EXPECT_EQ(f.profile, c.profile) << int(c.kind);
        EXPECT_EQ(f.pos, (Vec3{2, c.kind == 5 ? 2.0 : 3.0, 4})) << int(c.kind);
        EXPECT_EQ(f.home.y, 3.0) << int(c.kind);
    }
    EXPECT_DOUBLE_EQ(Creature::from_spawn(AmbushSpawn{Vec3{1, 0, 2}, 6}, 3).swim_phase, 0.37 + 1.22 + 6.51);
}

TEST(TempleFoe, HitBoxes) {
    struct Case {
        std::uint8_t kind;
        double w;
        double lo;
        double hi;
    };
    // Every foe stands at y 10.
    const Case cases[] = {
        {0, 0.45, 10, 11.8},        {1, 0.4, 10, 10.7},         {2, 0.55, 10, 12.2},
        {3, 0.45, 10, 11.9},        {4, 0.45, 10, 11.8},        {6, 0.3, 9.75, 10.25},
        {7, 0.85, 10, 11.1},        {8, 0.5, 9.55, 10.45},      {9, 0.45 * 1.15, 10, 10 + 1.75 * 1.15},
        {10, 0.5 * 1.15, 10, 10 + 1.85 * 1.15}, {11, 0.9 * 1.1, 10, 10 + 2.6 * 1.1},
        {12, 0.4 * 1.1, 10, 10 + 2.0 * 1.1},    {13, 0.45 * 1.15, 10, 10 + 1.75 * 1.15},
    };
    for (const Case& c : cases) {
        Creature f = foe(c.kind);
        f.pos = Vec3{1, 10, -2};
        const Box b = f.hit_box();
        EXPECT_DOUBLE_EQ(b.min.x, 1 - c.w) << int(c.kind);
        EXPECT_DOUBLE_EQ(b.max.z, -2 + c.w) << int(c.kind);
        EXPECT_DOUBLE_EQ(b.min.y, c.lo) << int(c.kind);
        EXPECT_DOUBLE_EQ(b.max.y, c.hi) << int(c.kind);
    }
}

struct StrikeCase {
    const char* name;
    std::uint8_t kind;
    std::uint8_t state;
    Vec3 dir;
    bool heavy;
    bool piercing;
    bool lands;
    double health_lost;  // of a strike of 10
    std::uint8_t state_after;
};

TEST(TempleFoe, SwordStrikes) {
    const StrikeCase cases[] = {
        {"robot staggers", 0, 2, FROM_FRONT, false, false, true, 10, 6},
        {"robot keeps lunging", 0, 4, FROM_FRONT, false, false, true, 10, 4},
        {"robot asleep", 0, 0, FROM_FRONT, false, false, false, 0, 0},
        {"kever shell", 1, 2, FROM_BEHIND, false, false, true, 2.5, 6},
        {"kever pierced", 1, 2, FROM_FRONT, false, true, true, 10, 6},
        {"wachter blocks the front", 2, 2, FROM_FRONT, false, false, false, 0, 2},
        {"wachter pierced in front", 2, 2, FROM_FRONT, false, true, true, 10, 6},
        {"wachter from behind", 2, 2, FROM_BEHIND, false, false, true, 10, 6},
        {"ridder blocks", 3, 2, FROM_FRONT, false, false, false, 0, 2},
        {"ridder guard broken", 3, 3, FROM_FRONT, true, false, false, 0, 6},
        {"ridder from behind", 3, 2, FROM_BEHIND, false, false, true, 10, 6},
        {"ridder attacking is open", 3, 4, FROM_FRONT, false, false, true, 10, 4},
        {"kruiper rising", 5, 9, FROM_FRONT, false, false, true, 10, 6},
        {"kever buried state", 1, 9, FROM_FRONT, false, false, false, 0, 9},
        {"sidderaal closed", 6, 2, FROM_FRONT, false, false, false, 0, 2},
        {"sidderaal open", 6, 5, FROM_FRONT, false, false, true, 10, 5},
        {"schelpwachter rings", 7, 2, FROM_FRONT, false, false, false, 0, 2},
        {"schelpwachter flipped", 7, 6, FROM_FRONT, true, false, true, 0, 7},
        {"schelpwachter open", 7, 4, FROM_FRONT, false, false, true, 10, 4},
        {"schelpwachter on its back", 7, 7, FROM_FRONT, false, false, true, 15, 7},
        {"kwalmijn bursts", 8, 2, FROM_FRONT, false, false, true, 10, 8},
        {"water dormant", 8, 0, FROM_FRONT, false, false, false, 0, 0},
        {"duelist counters", 10, 2, FROM_FRONT, false, false, false, 0, 6},
        {"duelist from the side", 10, 2, Vec3{0, 0, 1}, false, false, true, 10, 7},
        {"duelist heavy", 10, 5, FROM_FRONT, true, false, true, 10, 7},
        {"brute shrugs", 11, 2, FROM_BEHIND, false, false, true, 10, 2},
        {"brute heavy staggers", 11, 2, FROM_BEHIND, true, false, true, 10, 7},
        {"brute winding up", 11, 3, FROM_BEHIND, true, false, true, 10, 3},
        {"stalker guarded in attack", 12, 4, FROM_FRONT, false, false, true, 10, 4},
        {"brawler asleep", 12, 1, FROM_FRONT, false, false, false, 0, 1},
    };
    for (const StrikeCase& c : cases) {
        Creature f = foe(c.kind, c.state);
        f.state_timer = 1.0;
        const double before = f.health;
        EXPECT_EQ(f.take_strike(10, 0.1, c.dir, 1.0, c.heavy, c.piercing), c.lands) << c.name;
        EXPECT_DOUBLE_EQ(before - f.health, c.health_lost) << c.name;
        EXPECT_EQ(f.state, c.state_after) << c.name;
    }
}

TEST(TempleFoe, StaggerAndKnockBack) {
    Creature bat = foe(FOE_VLEERMUIS);
    bat.health = 100;
    EXPECT_TRUE(bat.take_strike(10, 0.1, FROM_BEHIND, 1.0, false, false));
    EXPECT_EQ(bat.stagger, 0.9);
    EXPECT_EQ(bat.vel, Vec3(0.0));  // bats are not thrown

    Creature robot = foe(0);
    EXPECT_TRUE(robot.take_strike(10, 0.1, Vec3{0, 0, 1}, 2.0, false, false));
    EXPECT_EQ(robot.stagger, 0.3);
    EXPECT_EQ(robot.vel, (Vec3{0, 0, 10}));
    EXPECT_EQ(robot.hit_flash, 0.18);

    Creature brute = foe(FOE_BRUTE);
    brute.take_strike(10, 0.1, Vec3{0, 0, 1}, 2.0, true, false);
    EXPECT_DOUBLE_EQ(brute.vel.z, 2.5);
    Creature duelist = foe(FOE_DUELIST);
    duelist.take_strike(10, 0.1, FROM_BEHIND, 1.0, true, false);
    EXPECT_EQ(duelist.stagger, 1.1);

    Creature ridder = foe(FOE_RIDDER);
    ridder.take_strike(10, 0.1, FROM_FRONT, 1.0, true, false);
    EXPECT_EQ(ridder.guard, 0.0);
    EXPECT_EQ(ridder.stagger, 1.6);
    EXPECT_TRUE(ridder.take_strike(10, 0.1, FROM_FRONT, 1.0, false, false));  // guard gone
}

TEST(TempleFoe, DeathStates) {
    struct Case {
        std::uint8_t kind;
        std::uint8_t dying;
        std::uint8_t dead;
    };
    const Case cases[] = {{0, 7, 8}, {2, 10, 11}, {8, 8, 9}, {9, 8, 9}};
    for (const Case& c : cases) {
        Creature f = foe(c.kind);
        f.take_strike(1000, 0, FROM_BEHIND, 0, true, true);
        EXPECT_EQ(f.state, c.dying) << int(c.kind);
        EXPECT_EQ(f.dead_state(), c.dead) << int(c.kind);
    }
}

TEST(TempleFoe, SwordsmanCountersEveryThirdGuardedStrike) {
    Creature f = foe(FOE_SWORDSMAN);
    f.health = 1000;
    std::vector<bool> landed;
    for (int i = 0; i < 6; ++i) {
        f.state = 2;
        landed.push_back(f.take_strike(10, 0.1, FROM_FRONT, 1.0, false, false));
    }
    EXPECT_EQ(landed, (std::vector<bool>{true, true, false, true, true, false}));
    EXPECT_EQ(f.countered, 1);
    EXPECT_EQ(f.hits_taken, 4u);
}

TEST(TempleFoe, SchelpwachterFlippedTakesMore) {
    Creature f = foe(FOE_SCHELPWACHTER);
    EXPECT_FALSE(f.take_strike(10, 0.1, FROM_FRONT, 1.0, false, false));
    EXPECT_EQ(f.clang, 1);
    EXPECT_EQ(f.health, 60.0);
    f.state = 3;
    f.state_timer = 0.2;  // only just opening
    EXPECT_FALSE(f.take_strike(10, 0.1, FROM_FRONT, 1.0, false, false));
    f.state_timer = 0.4;
    EXPECT_TRUE(f.take_strike(10, 0.1, FROM_FRONT, 1.0, false, false));
    EXPECT_EQ(f.health, 50.0);
}

TEST(TempleFoe, SidderaalChargedOpen) {
    Creature f = foe(FOE_SIDDERAAL, 4);
    EXPECT_FALSE(f.take_strike(10, 0.1, FROM_FRONT, 1.0, false, false));
    f.charge = 1.5;
    EXPECT_TRUE(f.take_strike(10, 0.1, FROM_FRONT, 1.0, false, false));
}

TEST(TempleFoe, StunBlowExposesABrawlerOnce) {
    Creature f = foe(FOE_STALKER);
    f.health = 100;
    EXPECT_TRUE(f.take_stun_blow(4, FROM_BEHIND, true));
    EXPECT_EQ(f.health, 96.0);
    EXPECT_EQ(f.state, 7);
    EXPECT_EQ(f.stagger, 0.4);
    EXPECT_EQ(f.exposed, 1.5);
    EXPECT_DOUBLE_EQ(f.vel.x, 0.8 * 1.3);
    f.take_strike(10, 0.1, FROM_BEHIND, 0.0, false, false);
    EXPECT_EQ(f.health, 81.0);
    f.take_strike(10, 0.1, FROM_BEHIND, 0.0, false, false);
    EXPECT_EQ(f.health, 71.0);

    Creature brute = foe(FOE_BRUTE);
    EXPECT_TRUE(brute.take_stun_blow(4, FROM_BEHIND, true));
    EXPECT_EQ(brute.state, 2);  // a brute is not staggered
}

TEST(TempleFoe, StunBlowOnOtherBodiesIsALightStrike) {
    Creature f = foe(0);
    EXPECT_TRUE(f.take_stun_blow(5, Vec3{1, 0, 0}, true));
    EXPECT_EQ(f.health, 55.0);
    EXPECT_EQ(f.stagger, 0.35);
    EXPECT_DOUBLE_EQ(f.vel.x, 0.5);
    Creature g = foe(0);
    g.take_stun_blow(5, Vec3{1, 0, 0}, false);
    EXPECT_EQ(g.stagger, 0.3);
}

TEST(TempleFoe, RobotReportCarriesItsAttack) {
    Creature f = foe(0);
    const FoeStepReport r = f.step(0.016, Vec3{3, 0, 0}, true, {});
    EXPECT_EQ(r.reach, 2.3);
    EXPECT_EQ(r.cone, 0.35);
    EXPECT_EQ(r.damage, 2u);
    EXPECT_EQ(r.mirror_only, 0);
}

}  // namespace
