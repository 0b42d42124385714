// Temple run: creation, the frame's order, lines and events, going down and
// the respawn, rooms, zones and the way out, platforms and solid boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/temple/levels/construct.h"
#include "core/temple/run.h"

namespace {

using namespace mirt::core::temple;

// A 100 m square floor at y 0 in one room; the kill floor at -20.
TempleLevel flat_level(double half = 50.0) {
    TempleLevel l;
    l.kind = LEVEL_SAND;
    l.kill_floor_y = -20.0;
    l.add_slab(-half, half, -1.0, 0.0, -half, half, std::nullopt, MATERIAL_FLOOR);
    l.rooms.push_back(Room{Box{Vec3{-60, -1, -60}, Vec3{60, 20, 60}}, Vec3{0, 0, 0}, Vec3{0, 0, 1}});
    return l;
}

std::vector<EventKind> kinds(const TempleRun& run) {
    std::vector<EventKind> out;
    for (const TempleEvent& e : run.events) out.push_back(e.kind);
    return out;
}

bool has_event(const TempleRun& run, EventKind kind) {
    return std::any_of(run.events.begin(), run.events.end(), [&](const TempleEvent& e) { return e.kind == kind; });
}

Platform shuttle(Vec3 base, Vec3 target, double period, Vec3 half) {
    Platform p;
    p.kind = PLATFORM_SHUTTLE;
    p.base = base;
    p.p[0] = target.x;
    p.p[1] = target.y;
    p.p[2] = target.z;
    p.p[3] = period;
    p.half = half;
    return p;
}

TempleInput walk(double x, double z) {
    TempleInput in;
    in.move = Vec3{x, 0, z};
    return in;
}

// [SECTION] Creation and the frame

TEST(TempleRun, NewRunOfTheConstruct) {
    const TempleRun run(construct_level());
    EXPECT_EQ(run.clock, 0.0);
    EXPECT_EQ(run.air, 25.0);
    EXPECT_EQ(run.hearts, 10u);
    EXPECT_EQ(run.max_hearts, 10u);
    EXPECT_EQ(run.body.pos, (Vec3{0, 0, 0}));
    EXPECT_EQ(run.player_facing, (Vec3{0, 0, 1}));
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0].kind, EventKind::Message);
    EXPECT_EQ(run.events[0].text, run.level.intro_line);
    EXPECT_EQ(run.said_lines, std::vector<Text>{run.level.intro_line});
    EXPECT_EQ(run.fixed_zudadi.size(), 1u);  // only the floor is solid

    // One creature per spawn, linked to its ambush, dormant with full health.
    ASSERT_EQ(run.creatures.size(), 16u);
    const std::vector<std::uint64_t> ambush = {0, 0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
    EXPECT_EQ(run.creature_ambush, ambush);
    struct Expect {
        std::size_t index;
        std::uint8_t kind, subtype, state;
        double health, y;
    };
    const Expect cases[] = {
        {0, 0, 0, 0, 60, 0},  {3, 1, 3, 0, 90, 0},   {5, 1, 2, 0, 45, 0},  {8, 1, 1, 0, 30, 0},
        {9, 3, 9, 0, 70, 0},  {11, 3, 10, 0, 90, 0}, {12, 3, 11, 0, 170, 0}, {15, 3, 13, 0, 40, 0},
    };
    for (const Expect& e : cases) {
        const Creature& c = run.creatures[e.index];
        EXPECT_EQ(c.kind, e.kind) << e.index;
        EXPECT_EQ(c.subtype, e.subtype) << e.index;
        EXPECT_EQ(c.state, e.state) << e.index;
        EXPECT_EQ(c.health, e.health) << e.index;
        EXPECT_EQ(c.pos.y, e.y) << e.index;
    }
    EXPECT_EQ(run.creatures[3].guard, 1);
    EXPECT_EQ(run.creatures[5].guard, 0);
}

TEST(TempleRun, EmptyLevelHasNoIntroAndEmptyLists) {
    TempleLevel l = flat_level();
    l.start_tide = 2;
    const TempleRun run(l);
    EXPECT_TRUE(run.events.empty());
    EXPECT_TRUE(run.platform_sink.empty() && run.bosses.empty() && run.creatures.empty());
    EXPECT_EQ(run.tide_level, 2.0);
    EXPECT_EQ(run.tide_target, 2);
}

TEST(TempleRun, TimeStepIsClampedAndNonPositiveStepsDoNothing) {
    TempleRun run(flat_level());
    run.update(0.0, {});
    run.update(-1.0, {});
    EXPECT_EQ(run.clock, 0.0);
    EXPECT_FALSE(run.body.on_ground);  // not even the mover ran
    run.update(0.2, {});
    EXPECT_DOUBLE_EQ(run.clock, 0.05);
}

TEST(TempleRun, ShakingThawsSixTimesAsFast) {
    TempleRun shaking(flat_level());
    TempleRun waiting(flat_level());
    shaking.frozen = waiting.frozen = 3.0;
    TempleInput press = walk(1, 0);
    press.jump_pressed = 1;
    for (int i = 0; i < 5; ++i) {
        shaking.update(0.05, press);
        waiting.update(0.05, {});
    }
    EXPECT_NEAR(3.0 - shaking.frozen, 6.0 * (3.0 - waiting.frozen), 1e-9);
    // The frozen player's move and jump were cleared.
    EXPECT_EQ(shaking.body.pos.x, 0.0);
    EXPECT_FALSE(has_event(shaking, EventKind::Jumped));
}

// [SECTION] Lines

TEST(TempleRun, SayAndSayOnce) {
    TempleRun run(flat_level());
    const Text a = "A line.";
    const Text b = "Another line.";
    run.say_once(a);
    run.say_once(a);
    EXPECT_EQ(run.events.size(), 1u);
    run.say(b);
    run.say(a);  // said again, and moved to the end
    EXPECT_EQ(run.events.size(), 3u);
    EXPECT_EQ(run.said_lines, (std::vector<Text>{b, a}));
    run.say_once(b);
    EXPECT_EQ(run.events.size(), 3u);
    // Equality is on the bytes, not on where the text is stored.
    const std::string copy(a);
    run.say_once(copy);
    EXPECT_EQ(run.events.size(), 3u);
}

// [SECTION] Scripted movement

struct Segment {
    int frames;
    TempleInput input;
};

struct MoveCase {
    const char* name;
    TempleLevel (*level)();
    void (*setup)(TempleRun&);
    std::vector<Segment> script;
    Vec3 expected;
};

TempleLevel plain() { return flat_level(); }

TempleLevel ledge(double height) {
    TempleLevel l = flat_level();
    l.zudadi.push_back(SolidBox{Box{Vec3{1, 0, -5}, Vec3{10, height, 5}}, MATERIAL_STEP, 1});
    return l;
}
TempleLevel ledge_05() { return ledge(0.5); }
TempleLevel ledge_06() { return ledge(0.6); }

TempleLevel water(double surface) {
    TempleLevel l = flat_level();
    l.water_volumes.push_back(WaterVolume{Box{Vec3{-50, -1, -50}, Vec3{50, 5, 50}}, surface, surface, surface});
    return l;
}
TempleLevel wading() { return water(1.25); }
TempleLevel shallow() { return water(0.3); }

TempleLevel current() {
    TempleLevel l = wading();
    l.currents.push_back(Current{TempleCondition{CONDITION_ALWAYS, 0, 0, {}},
                                 Box{Vec3{-5, -1, -5}, Vec3{5, 3, 5}}, Vec3{0, 0, 2}});
    return l;
}

TempleLevel icy() {
    TempleLevel l = flat_level();
    l.zudadi[0].kind = MATERIAL_ICE;
    return l;
}
TempleLevel icy_with_grip() {
    TempleLevel l = icy();
    l.zudadi.push_back(SolidBox{Box{Vec3{-50, -1, -50}, Vec3{50, 0, 50}}, MATERIAL_GRIP, 1});
    return l;
}

// The Core Cathedral's counterweights sit on fixed rails; the other platforms
// turn with the rotor, not with the clock.
TempleLevel core_level() {
    TempleLevel l = flat_level();
    l.kind = LEVEL_CORE;
    Platform weight;
    weight.half = Vec3{2, 0.3, 2};
    Platform ring = weight;
    ring.kind = PLATFORM_CIRCLE;
    ring.base = Vec3{0, 5, 0};
    ring.p[0] = 4;
    ring.p[1] = 10;
    l.platforms = {weight, weight, ring};
    return l;
}

void nothing(TempleRun&) {}
void raise_guard(TempleRun& run) {
    run.has_mirror_shield = 1;
    run.player_defence.guard = 1;
}

TempleInput guard_walk() {
    TempleInput in = walk(1, 0);
    in.block_held = 1;
    return in;
}
TempleInput sprint() {
    TempleInput in = walk(1, 0);
    in.sprint_held = 1;
    return in;
}

// Positions after one settling frame and the script, in steps of 0.05 s. On
// the ground each velocity component moves 38 * 0.05 = 1.9 m/s per frame
// toward its target, on ice 0.266 m/s.
TEST(TempleRun, ScriptedMovementTable) {
    const MoveCase cases[] = {
        {"walk", plain, nothing, {{10, walk(1, 0)}}, {1.965, 0, 0}},
        {"walk along -z", plain, nothing, {{10, walk(0, -1)}}, {0, 0, -1.965}},
        {"sprint", plain, nothing, {{10, sprint()}}, {2.845, 0, 0}},
        {"walk then stop", plain, nothing, {{20, walk(1, 0)}, {10, {}}}, {4.2, 0, 0}},
        {"slide on ice", icy, nothing, {{20, walk(1, 0)}, {10, {}}}, {4.0145, 0, 0}},
        {"grip patch on ice", icy_with_grip, nothing, {{20, walk(1, 0)}, {10, {}}}, {4.2, 0, 0}},
        {"step up 0.5 m", ledge_05, nothing, {{20, walk(1, 0)}}, {4.065, 0.5, 0}},
        {"blocked by 0.6 m", ledge_06, nothing, {{20, walk(1, 0)}}, {0.7, 0, 0}},
        {"wading 1.25 m", wading, nothing, {{10, walk(1, 0)}}, {1.1345, 0, 0}},
        {"shallow 0.3 m", shallow, nothing, {{10, walk(1, 0)}}, {1.965, 0, 0}},
        {"guarding", plain, raise_guard, {{10, guard_walk()}}, {0.4851, 0, 0}},
        // 2 m/s of current, 0.6 of it without the boots: 0.06 m per frame,
        // the settling frame included.
        {"carried by a current", current, nothing, {{10, {}}}, {0, 0, 0.66}},
    };
    for (const MoveCase& c : cases) {
        TempleRun run(c.level());
        c.setup(run);
        run.update(0.05, {});
        ASSERT_TRUE(run.body.on_ground) << c.name;
        for (const Segment& s : c.script) {
            for (int i = 0; i < s.frames; ++i) run.update(0.05, s.input);
        }
        EXPECT_NEAR(run.body.pos.x, c.expected.x, 1e-9) << c.name;
        EXPECT_NEAR(run.body.pos.y, c.expected.y, 1e-9) << c.name;
        EXPECT_NEAR(run.body.pos.z, c.expected.z, 1e-9) << c.name;
    }
}

TEST(TempleRun, JetpackThrustsOnlyInTheCoreCathedral) {
    TempleInput up;
    up.jetpack_held = 1;
    TempleInput down = up;
    down.dive_held = 1;
    struct Case {
        TempleLevel (*level)();
        std::uint8_t cutscene;
        TempleInput input;
        double vel_y;  // after 1 s in the air, 20 m over the floor
    };
    const Case cases[] = {
        {core_level, 0, up, 8.0},
        {core_level, 0, down, -6.0},
        {core_level, 1, up, -24.0},
        {plain, 0, up, -24.0},
    };
    for (const Case& c : cases) {
        TempleRun run(c.level());
        run.body.pos.y = 20.0;
        run.cutscene_active = c.cutscene;
        for (int i = 0; i < 20; ++i) run.update(0.05, c.input);
        EXPECT_NEAR(run.body.vel.y, c.vel_y, 1e-9);
        EXPECT_EQ(run.jetpack_on, c.vel_y > -24.0);
    }
}

TEST(TempleRun, FacingTurnsTowardTheMove) {
    TempleRun run(flat_level());
    run.update(0.05, {});
    run.update(0.05, walk(1, 0));  // a quarter turn at 15 rad/s takes 0.105 s
    const double turned = std::atan2(run.player_facing.z, run.player_facing.x);
    EXPECT_NEAR(turned, std::numbers::pi / 2 - 0.75, 1e-12);
    for (int i = 0; i < 3; ++i) run.update(0.05, walk(1, 0));
    EXPECT_NEAR(run.player_facing.x, 1.0, 1e-12);
    EXPECT_NEAR(run.player_facing.z, 0.0, 1e-12);
}

// Frame (1-based) on which `pred` first holds, stepping `dt` with `input_at`.
template <class Input, class Pred>
int first_frame(TempleRun& run, double dt, int limit, Input input_at, Pred pred) {
    for (int f = 1; f <= limit; ++f) {
        run.update(dt, input_at(f));
        if (pred(run)) return f;
    }
    return -1;
}

TempleInput press_on(int frame, int when, TempleInput base = {}) {
    base.jump_pressed = frame == when ? 1 : 0;
    base.jump_held = frame >= when ? 1 : 0;
    return base;
}

TEST(TempleRun, JumpBufferRemembersAPressBeforeLanding) {
    TempleLevel l = flat_level();
    l.start = Vec3{0, 2, 0};
    TempleRun probe(l);
    const int landing = first_frame(probe, 0.01, 200, [](int) { return TempleInput{}; },
                                    [](const TempleRun& r) { return r.body.on_ground; });
    ASSERT_GT(landing, 25);

    struct Case {
        int before;  // frames of 0.01 s between the press and the landing frame
        bool jumps;
    };
    for (const Case c : {Case{10, true}, Case{20, false}}) {
        TempleRun run(l);
        const int jumped = first_frame(run, 0.01, landing + 5,
                                       [&](int f) { return press_on(f, landing - c.before); },
                                       [](const TempleRun& r) { return has_event(r, EventKind::Jumped); });
        EXPECT_EQ(jumped == landing + 1, c.jumps) << c.before;
        if (!c.jumps) {
            EXPECT_EQ(jumped, -1);
        }
    }
}

TEST(TempleRun, CoyoteTimeAfterLeavingALedge) {
    TempleLevel l = flat_level();
    l.zudadi.push_back(SolidBox{Box{Vec3{-5, 0, -5}, Vec3{0, 3, 5}}, MATERIAL_STEP, 1});
    l.start = Vec3{-0.5, 3, 0};
    TempleRun probe(l);
    probe.update(0.01, {});
    const int left = first_frame(probe, 0.01, 200, [](int) { return walk(1, 0); },
                                 [](const TempleRun& r) { return !r.body.on_ground; });
    ASSERT_GT(left, 0);

    struct Case {
        int after;
        bool jumps;
    };
    for (const Case c : {Case{10, true}, Case{15, false}}) {
        TempleRun run(l);
        run.update(0.01, {});
        const int jumped = first_frame(run, 0.01, left + 20,
                                       [&](int f) { return press_on(f, left + c.after, walk(1, 0)); },
                                       [](const TempleRun& r) { return has_event(r, EventKind::Jumped); });
        EXPECT_EQ(jumped == left + c.after, c.jumps) << c.after;
        if (!c.jumps) {
            EXPECT_EQ(jumped, -1);
        }
    }
}

TEST(TempleRun, JumpAndLandingCues) {
    TempleRun run(flat_level());
    run.update(0.05, {});
    TempleInput jump;
    jump.jump_pressed = jump.jump_held = 1;
    run.update(0.05, jump);
    EXPECT_EQ(kinds(run).back(), EventKind::Jumped);
    TempleInput hold;
    hold.jump_held = 1;
    const int landed = first_frame(run, 0.05, 40, [&](int) { return hold; },
                                   [](const TempleRun& r) { return r.body.on_ground; });
    ASSERT_GT(landed, 0);
    ASSERT_TRUE(has_event(run, EventKind::Landed));
    const TempleEvent& cue = run.events.back();
    EXPECT_EQ(cue.kind, EventKind::Landed);
    EXPECT_GT(cue.value, 2.0);
}

TEST(TempleRun, RidesAShuttlingPlatform) {
    TempleLevel l = flat_level();
    l.platforms.push_back(shuttle(Vec3{0, 2, 0}, Vec3{4, 2, 0}, 4.0, Vec3{1.5, 0.25, 1.5}));
    l.start = Vec3{0, 2.25, 0};
    TempleRun run(l);
    auto centre_x = [](double t) { return 4.0 * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * t / 4.0)); };

    run.update(0.05, {});  // lands on the platform
    ASSERT_EQ(run.body.ground, (Ground{GroundKind::Platform, 0}));
    for (int i = 0; i < 20; ++i) run.update(0.05, {});
    EXPECT_NEAR(run.body.pos.x, centre_x(run.clock) - centre_x(0.05), 1e-9);
    EXPECT_NEAR(run.body.pos.y, 2.25, 1e-9);

    TempleInput jump;
    jump.jump_pressed = jump.jump_held = 1;
    run.update(0.05, jump);
    run.update(0.05, {});
    EXPECT_EQ(run.platform_carry, Vec3{0.0});
}

// [SECTION] Platforms and sinking

TEST(TempleRun, PlatformPositions) {
    TempleLevel l = flat_level();
    const Platform moving = shuttle(Vec3{0, 1, 0}, Vec3{6, 1, 0}, 4.0, Vec3{1, 0.25, 1});
    Platform circle = moving;
    circle.kind = PLATFORM_CIRCLE;
    circle.p[0] = 3;  // radius
    circle.p[1] = 8;  // period
    circle.p[2] = 0;  // phase
    Platform floating = moving;
    floating.kind = PLATFORM_FLOATING;
    floating.base = Vec3{0, 2, 0};
    floating.p[0] = 0;
    l.platforms = {moving, circle, floating};
    l.water_volumes.push_back(WaterVolume{Box{Vec3{-5, -1, -5}, Vec3{5, 6, 5}}, 0.5, 2.0, 4.0});
    TempleRun run(l);

    EXPECT_EQ(run.platform_position(0).centre(), (Vec3{0, 1, 0}));
    EXPECT_EQ(run.platform_position(1).centre(), (Vec3{0, 1, -3}));
    EXPECT_EQ(run.platform_position(2).centre(), (Vec3{0, 2, 0}));  // low water stays below
    run.clock = 2.0;
    const Vec3 mid = run.platform_position(0).centre();
    EXPECT_NEAR(mid.x, 6.0, 1e-12);
    run.tide_level = 2.0;
    EXPECT_NEAR(run.platform_position(2).max.y, 4.3, 1e-12);

    run.tide_level = 0.0;
    EXPECT_EQ(run.water_volume_at(Vec3{0, 0.5, 0}), std::nullopt);  // on the surface at low tide
    EXPECT_EQ(run.water_volume_at(Vec3{0, -1.005, 0}), std::optional<std::uint64_t>{0});
}

// A sinking platform 5 m over the floor, its top at 5.25.
TempleLevel sinking_level(Vec3 start) {
    TempleLevel l = flat_level();
    Platform p;
    p.kind = PLATFORM_FIXED;
    p.base = Vec3{0, 5, 0};
    p.half = Vec3{2, 0.25, 2};
    l.platforms.push_back(p);
    l.start = start;
    return l;
}

TEST(TempleRun, SinkingPlatform) {
    TempleRun run(sinking_level(Vec3{0, 5.25, 0}));
    run.update(0.05, {});  // lands: stand timer starts next frame
    for (int i = 0; i < 6; ++i) run.update(0.05, {});  // 0.30 s on it
    EXPECT_EQ(run.platform_sink[0].depth, 0.0);
    run.update(0.05, {});  // 0.35 s: not above the delay
    EXPECT_EQ(run.platform_sink[0].depth, 0.0);
    run.update(0.05, {});  // 0.40 s
    EXPECT_NEAR(run.platform_sink[0].depth, 0.9 * 0.05, 1e-12);
    // The player rides down with it.
    for (int i = 0; i < 10; ++i) run.update(0.05, {});
    EXPECT_NEAR(run.body.pos.y, 5.25 - run.platform_sink[0].depth, 1e-9);
    EXPECT_EQ(run.body.ground, (Ground{GroundKind::Platform, 0}));
}

TEST(TempleRun, SteppingOffBrieflyKeepsTheDepth) {
    TempleRun run(sinking_level(Vec3{0, 0, 0}));  // under it, not on it
    run.platform_sink[0] = PlatformSink{3.0, 1.0, 0.0};
    for (int i = 0; i < 40; ++i) run.update(0.05, {});  // 2 s away
    EXPECT_EQ(run.platform_sink[0].depth, 3.0);
    EXPECT_EQ(run.platform_sink[0].stand, 0.0);
    for (int i = 0; i < 20; ++i) run.update(0.05, {});  // past 2.5 s it rises at 1.6 m/s
    EXPECT_NEAR(run.platform_sink[0].depth, 3.0 - 1.6 * 0.05 * 10, 1e-9);
}

TEST(TempleRun, CoreCathedralPlatformsAndTractorAim) {
    TempleRun run(core_level());
    EXPECT_EQ(run.platform_position(0).centre(), (Vec3{-22, 8.4, -23}));
    run.counterweight_progress[1] = 0.5;
    EXPECT_EQ(run.platform_position(1).centre(), (Vec3{22, 40.4, 23.5}));
    const Vec3 ring = run.platform_position(2).centre();
    run.clock = 30.0;
    EXPECT_EQ(run.platform_position(2).centre(), ring);
    run.rotor_angle = 0.24 * 2.5;  // a quarter of the ring's period
    EXPECT_NEAR(run.platform_position(2).centre().x, 4.0, 1e-12);

    // Aim along -z at counterweight 0 from 30 m and from 40 m.
    const Vec3 aim{0, 0, -1};
    run.body.pos = Vec3{-22, 8.4 + 0.8 - 1.2, 7};
    EXPECT_EQ(run.tractor_aim(aim), std::optional<std::uint64_t>{0});
    run.body.pos.z = 17;
    EXPECT_EQ(run.tractor_aim(aim), std::nullopt);
    run.body.pos.z = 7;
    run.counterweight_progress[0] = 1.0;
    EXPECT_EQ(run.tractor_aim(aim), std::nullopt);
    run.counterweight_progress[0] = 0.0;
    run.level.zudadi.push_back(SolidBox{Box{Vec3{-30, 0, -10}, Vec3{-10, 20, -9}}, MATERIAL_MASONRY, 1});
    run.fixed_zudadi.push_back(RunSolid{OWNER_SOLID, 0, run.level.zudadi.back().box});
    EXPECT_EQ(run.tractor_aim(aim), std::nullopt);  // a wall in between

    TempleRun elsewhere(flat_level());
    EXPECT_EQ(elsewhere.tractor_aim(aim), std::nullopt);
}

// [SECTION] Solid boxes

TEST(TempleRun, SolidBoxesOfDoorsChestsAndBarriers) {
    TempleLevel l = flat_level();
    Door door;
    door.closed = Box{Vec3{0, 0, 0}, Vec3{1, 3, 0.2}};
    door.slide = Vec3{0, 3, 0};
    door.open_gone = 1;
    l.doors.push_back(door);
    Chest guarded;
    guarded.position = Vec3{5, 0, 5};
    Chest loose;
    loose.position = Vec3{-5, 1, -5};
    loose.size = 1;
    loose.facing = Vec3{-0.7, 0, -0.71};
    l.chests = {guarded, loose};
    ArenaDef arena;
    arena.guarded_chest = 0;
    l.arenas.push_back(arena);
    l.levers.push_back(Lever{});
    l.lever_barriers.push_back(LeverBarrier{Box{Vec3{9, 0, 9}, Vec3{10, 1, 10}}, 0, 2.0, 3.0});
    TempleRun run(l);
    const std::size_t base = run.fixed_zudadi.size();

    auto count = [&] { return run.solid_boxes().size() - base; };
    run.door_states[0].open = 0.998;
    // The door and the loose chest; the guarded chest waits for its arena.
    ASSERT_EQ(count(), 2u);
    EXPECT_NEAR(run.solid_boxes()[base].box.min.y, 0.998 * 3, 1e-12);
    // A big chest facing more along z than 0.5 lies along z.
    EXPECT_EQ(run.solid_boxes()[base + 1].box, (Box{Vec3{-5.5, 1, -5.75}, Vec3{-4.5, 1.95, -4.25}}));
    run.door_states[0].open = 0.999;
    EXPECT_EQ(count(), 1u);

    run.arenas[0].phase = ARENA_FIGHTING;
    EXPECT_EQ(count(), 1u);
    run.arenas[0].phase = ARENA_CLEARED;
    ASSERT_EQ(count(), 2u);
    // A small chest facing along z lies along z.
    const Box chest = run.solid_boxes()[base].box;
    EXPECT_NEAR(chest.min.x, 4.64, 1e-12);
    EXPECT_NEAR(chest.max.z, 5.5, 1e-12);
    EXPECT_NEAR(chest.max.y, 0.6, 1e-12);

    run.lever_states[0].pulled = 1;
    for (const auto& [time, solid] : {std::pair{1.99, false}, {2.0, true}, {4.99, true}, {5.0, false}}) {
        run.lever_states[0].time = time;
        EXPECT_EQ(count(), solid ? 3u : 2u) << time;
    }
}

// The flat level with the golem's fight in it.
TempleRun golem_run(const GolemArena& golem) {
    TempleLevel l = flat_level();
    Boss boss;
    boss.data = golem;
    l.bosses.push_back(boss);
    return TempleRun(l);
}

TEST(TempleRun, GolemArmourIsSolidWhileInPlace) {
    GolemArena golem;
    golem.parts = {Box{Vec3{0, 0, 0}, Vec3{1, 1, 1}}, Box{Vec3{2, 0, 0}, Vec3{3, 1, 1}}};
    TempleRun run = golem_run(golem);
    const std::size_t base = run.fixed_zudadi.size();
    EXPECT_EQ(run.solid_boxes().size(), base);
    run.bosses[0].parts = {0, 1, 1};  // more flags than parts: the extra one counts for nothing
    const std::vector<RunSolid> solids = run.solid_boxes();
    ASSERT_EQ(solids.size(), base + 1);
    EXPECT_EQ(solids.back().box, golem.parts[1]);
}

TEST(TempleRun, GolemPillarsAreSolidWhileStanding) {
    GolemArena golem;
    golem.pillars = {Box{Vec3{0, 0, 0}, Vec3{1, 4, 1}}, Box{Vec3{5, 0, 0}, Vec3{6, 4, 1}}};
    TempleRun run = golem_run(golem);
    const std::size_t base = run.fixed_zudadi.size();
    ASSERT_EQ(run.solid_boxes().size(), base + 2);
    std::get<GolemPart>(run.bosses[0].part).pillar_strength[0] = 0;
    const std::vector<RunSolid> solids = run.solid_boxes();
    ASSERT_EQ(solids.size(), base + 1);
    EXPECT_EQ(solids.back().box, golem.pillars[1]);
}

// [SECTION] Going down

TempleLevel small_floor() {
    TempleLevel l = flat_level(2.0);
    l.rooms[0].respawn = Vec3{1, 0, -1};
    l.rooms[0].facing = Vec3{1, 0, 0};
    return l;
}

TEST(TempleRun, FallingBelowTheLevelRespawnsAtTheRoomPoint) {
    TempleRun run(small_floor());
    run.events.clear();
    int fell = -1;
    for (int f = 1; f <= 400 && fell < 0; ++f) {
        run.update(0.05, walk(0, 1));
        if (has_event(run, EventKind::Fell)) fell = f;
        if (fell < 0) run.events.clear();
    }
    ASSERT_GT(fell, 0);
    EXPECT_EQ(kinds(run), (std::vector<EventKind>{EventKind::Hurt, EventKind::Fell}));
    EXPECT_EQ(run.hearts, 8u);
    EXPECT_LT(run.body.pos.y, -20.0);

    // Still falling below the kill floor: no more hearts are lost and the
    // respawn comes after 0.45 s.
    int frames = 0;
    while (!has_event(run, EventKind::Respawned) && frames < 40) {
        run.events.clear();
        run.update(0.05, walk(0, 1));
        ++frames;
    }
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(kinds(run), std::vector<EventKind>{EventKind::Respawned});
    EXPECT_EQ(run.hearts, 8u);
    EXPECT_EQ(run.body.pos, (Vec3{1, 0, -1}));
    EXPECT_EQ(run.body.vel, Vec3{0.0});
    EXPECT_EQ(run.player_facing, (Vec3{1, 0, 0}));
}

TEST(TempleRun, LosingTheLastHeartRefillsWithTheLine) {
    const Text refill = "Phew, that was close. Your hearts are full again.";
    TempleRun run(small_floor());
    for (int round = 0; round < 2; ++round) {
        run.hearts = 0;
        run.down_timer = 0.5;
        run.events.clear();
        run.update(0.05, {});
        ASSERT_EQ(run.events.size(), 2u);
        EXPECT_EQ(run.events[0].kind, EventKind::Message);
        EXPECT_EQ(run.events[0].text, refill);
        EXPECT_EQ(run.events[1].kind, EventKind::Respawned);
        EXPECT_EQ(run.hearts, 10u);
    }
    run.down_timer = 0.46;
    run.events.clear();
    run.update(0.005, {});
    EXPECT_FALSE(has_event(run, EventKind::Respawned));
}

TEST(TempleRun, RespawnResetsAnAmbushInProgressButKeepsACleared) {
    TempleRun run(construct_level());
    run.ambush_states[0] = AmbushState{1.0, 1, 0};
    run.ambush_states[1] = AmbushState{1.0, 1, 1};
    run.creatures[0].pos = Vec3{9, 0, 9};
    run.creatures[0].state = 4;
    run.creatures[3].state = 4;
    run.attack_turn = 3;
    run.down_timer = 0.5;
    run.update(0.05, {});
    EXPECT_EQ(run.ambush_states[0], AmbushState{});
    EXPECT_EQ(run.ambush_states[1], (AmbushState{1.0, 1, 1}));
    EXPECT_EQ(run.creatures[0].pos, (Vec3{-4, 0, 17}));
    EXPECT_EQ(run.creatures[0].state, 0);
    EXPECT_EQ(run.creatures[3].state, 4);
    EXPECT_FALSE(run.attack_turn.has_value());
}

TEST(TempleRun, RespawnUnderDeepWaterSwims) {
    TempleLevel l = small_floor();
    l.water_volumes.push_back(WaterVolume{Box{Vec3{-5, -1, -5}, Vec3{5, 6, 5}}, 3, 3, 3});
    TempleRun run(l);
    run.down_timer = 0.5;
    run.update(0.05, {});
    EXPECT_TRUE(run.swimming);
    EXPECT_NEAR(run.body.pos.y, 1.8, 1e-12);
}

// [SECTION] Rooms, zones and the way out

TEST(TempleRun, RoomChangesOnlyOnLanding) {
    TempleLevel l = flat_level();
    l.rooms.insert(l.rooms.begin(), Room{Box{Vec3{1, -1, -5}, Vec3{10, 20, 5}}, Vec3{5, 0, 0}, Vec3{0, 0, 1}});
    TempleRun run(l);
    run.update(0.05, {});
    EXPECT_EQ(run.room, 1u);
    TempleInput jump = walk(1, 0);
    jump.jump_pressed = jump.jump_held = 1;
    run.update(0.05, jump);
    TempleInput go = walk(1, 0);
    go.jump_held = 1;
    int in_air_inside = 0;
    int landed = -1;
    for (int f = 0; f < 40 && landed < 0; ++f) {
        run.events.clear();
        run.update(0.05, go);
        if (!run.body.on_ground && run.body.pos.x > 1.3) {
            ++in_air_inside;
            EXPECT_EQ(run.room, 1u);
        }
        if (run.body.on_ground) landed = f;
    }
    ASSERT_GT(in_air_inside, 0);
    EXPECT_EQ(run.room, 0u);
    EXPECT_TRUE(has_event(run, EventKind::RoomEntered));
}

TEST(TempleRun, ZonesAndTheirLines) {
    TempleLevel l = flat_level();
    const Text locked = "You need the hook.";
    const Text hint = "A hint.";
    l.zones.push_back(Zone{"Hall", Box{Vec3{-1, -1, -1}, Vec3{1, 5, 1}}, hint, locked});
    l.zones.push_back(Zone{"Yard", Box{Vec3{-1, -1, -1}, Vec3{20, 5, 1}}, std::nullopt, std::nullopt});
    TempleRun run(l);
    std::vector<Text> messages;
    auto visit = [&](double x) {
        run.body.pos.x = x;
        run.events.clear();
        run.update(0.05, {});
        messages.clear();
        for (const TempleEvent& e : run.events) {
            if (e.kind == EventKind::Message || e.kind == EventKind::ZoneEntered) messages.push_back(e.text);
        }
    };
    visit(0);  // both zones hold the player: the first one counts
    EXPECT_EQ(messages, (std::vector<Text>{"Hall", locked}));
    visit(0);
    EXPECT_TRUE(messages.empty());
    visit(10);
    EXPECT_EQ(messages, std::vector<Text>{"Yard"});
    visit(30);  // outside every zone: the current zone stays
    EXPECT_TRUE(messages.empty());
    visit(10);
    EXPECT_TRUE(messages.empty());
    visit(0);
    EXPECT_EQ(messages, (std::vector<Text>{"Hall", locked}));
    run.has_grappling_hook = 1;
    visit(10);
    visit(0);
    EXPECT_EQ(messages, (std::vector<Text>{"Hall", hint}));
    visit(10);
    visit(0);
    EXPECT_EQ(messages, std::vector<Text>{"Hall"});
    EXPECT_EQ(run.zones_visited, (std::vector<std::uint8_t>{1, 1}));
}

TEST(TempleRun, ExitOpensByItsCondition) {
    TempleLevel l = flat_level();
    l.ambush_triggers.push_back(AmbushTrigger{});
    l.exit_condition = TempleCondition{CONDITION_AMBUSH_CLEARED, 0, 0, {}};
    l.exit_point = Vec3{0, 0, 0};
    TempleRun run(l);
    for (int i = 0; i < 3; ++i) run.update(0.05, {});
    EXPECT_EQ(run.exit_open, 0);  // standing in the light before it opens does nothing
    EXPECT_EQ(run.exit_reached, 0);
    run.ambush_states[0].cleared = 1;
    run.update(0.05, {});
    EXPECT_EQ(kinds(run), (std::vector<EventKind>{EventKind::ExitOpened, EventKind::ExitReached}));
    run.events.clear();
    run.update(0.05, {});
    EXPECT_TRUE(run.events.empty());
}

TEST(TempleRun, TheConstructsExitNeverOpens) {
    TempleRun run(construct_level());
    run.body.pos = run.level.exit_point;
    for (int i = 0; i < 20; ++i) run.update(0.05, walk(0, -0.1));
    EXPECT_EQ(run.exit_open, 0);
    EXPECT_EQ(run.exit_reached, 0);
}

// [SECTION] Doors and barricades

TEST(TempleRun, DoorsAndBarricadesStep) {
    TempleLevel l = flat_level();
    Door door;
    door.lock = LOCK_NONE;
    door.condition = TempleCondition{CONDITION_ALWAYS, 0, 0, {}};
    door.opening_time = 0.0;  // opens as fast as 0.05 s
    door.sound = 4;
    door.line = "The door opens.";
    l.doors.push_back(door);
    Barricade ice;
    ice.condition = TempleCondition{CONDITION_DOOR_OPEN, 0, 0, {}};
    ice.ice = 1;
    ice.solid = 1;
    ice.auto_release = 1;
    ice.box = Box{Vec3{3, 0, 3}, Vec3{4, 2, 4}};
    l.barricades.push_back(ice);
    TempleRun run(l);
    // The door opens fully in one frame, and the barricade that waits for it
    // is released in the same door step.
    run.update(0.05, {});
    ASSERT_EQ(run.events.size(), 4u);
    EXPECT_EQ(run.events[0].kind, EventKind::DoorOpening);
    EXPECT_EQ(run.events[0].byte, 4);
    EXPECT_EQ(run.events[1].text, "The door opens.");
    EXPECT_EQ(run.door_states[0].open, 1.0);
    EXPECT_EQ(run.events[2].kind, EventKind::BarricadeReleased);
    EXPECT_EQ(run.events[2].byte, 1);
    EXPECT_EQ(run.events[3].text, "The ice is melting!");
    run.events.clear();
    run.update(0.05, {});
    EXPECT_TRUE(run.events.empty());
    for (int i = 0; i < 30; ++i) run.update(0.05, {});
    EXPECT_EQ(run.barricade_states[0].state, BARRICADE_GONE);
}

TEST(TempleRun, Conditions) {
    TempleRun run(flat_level());
    using C = TempleCondition;
    struct Case {
        C condition;
        bool met;
    };
    const Case cases[] = {
        {C{CONDITION_ALL, 0, 0, {}}, true},
        {C{CONDITION_ANY, 0, 0, {}}, false},
        {C{CONDITION_TORCHES_LIT, 0, 0, {}}, true},
        {C{CONDITION_TORCHES_LIT, 0, 0, {C{0, 0, 3, {}}}}, false},
        {C{CONDITION_ARENA_IDLE, 0, 7, {}}, true},
        {C{CONDITION_ARENA_CLEARED, 0, 7, {}}, false},
        {C{CONDITION_COUNTERWEIGHT_LOCKED, 0, 0, {}}, false},
        {C{CONDITION_TIDE_AT, 0, 0, {}}, true},
        {C{CONDITION_TIDE_AT, 1, 0, {}}, false},
        {C{CONDITION_ANY, 0, 0, {C{CONDITION_NEVER, 0, 0, {}}, C{CONDITION_ALWAYS, 0, 0, {}}}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(run.condition_met(c.condition), c.met) << int(c.condition.kind);
}

}  // namespace
