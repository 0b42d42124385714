// Grappling hook: where anchors are and when they can be used, the scoring of
// a candidate, the aimed anchor and the clear sight between two points;
// firing, flying, being pulled and hanging.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "core/temple/run.h"

namespace {

using namespace mirt::core::temple;

constexpr double EYE = 1.45;

// A floor at y 0; one burnable barricade, a shuttling platform and a wyvern.
TempleLevel hook_level() {
    TempleLevel l;
    l.kind = LEVEL_SAND;
    l.kill_floor_y = -20.0;
    l.add_slab(-50, 50, -1, 0, -50, 50, std::nullopt, MATERIAL_FLOOR);
    l.rooms.push_back(Room{Box{Vec3{-60, -1, -60}, Vec3{60, 20, 60}}, Vec3{0, 0, 0}, Vec3{0, 0, 1}});
    l.barricades.push_back(Barricade{});
    Platform p;
    p.kind = PLATFORM_SHUTTLE;
    p.base = Vec3{0, 3, 6};
    p.p[0] = 4;
    p.p[1] = 3;
    p.p[2] = 6;
    p.p[3] = 4;
    p.half = Vec3{1, 0.25, 1};
    l.platforms.push_back(p);
    Boss wyvern;
    WyvernArena arena;
    arena.arena = Box{Vec3{-20, 0, -20}, Vec3{20, 10, 20}};
    wyvern.data = arena;
    l.bosses.push_back(wyvern);
    return l;
}

HookPoint at(Vec3 p) {
    HookPoint h;
    h.point = p;
    return h;
}

// The wyvern out of the sky (a state the hook catches) with its body at `pos`.
void ground_wyvern(TempleRun& run, Vec3 pos) {
    run.bosses[0].state = 9;
    std::get<WyvernPart>(run.bosses[0].part).pos = pos;
}

TEST(TempleGrapple, WhereAnchorsAreAndWhenTheyWork) {
    TempleLevel l = hook_level();
    l.hook_points.push_back(at(Vec3{1, 2, 3}));  // 0 plain
    HookPoint burn = at(Vec3{4, 5, 6});
    burn.barricade = 0;
    l.hook_points.push_back(burn);  // 1 behind the barricade
    HookPoint blink = at(Vec3{7, 8, 9});
    blink.cycle = HookCycle{2.0, 1.0, 0.0};
    l.hook_points.push_back(blink);  // 2 on 2 s, off 1 s
    blink.cycle->phase = -4.5;
    l.hook_points.push_back(blink);  // 3 the same, a cycle and a half behind
    HookPoint ride = at(Vec3{0, 0.5, 0});
    ride.platform = 0;
    l.hook_points.push_back(ride);  // 4 on the platform

    struct Case {
        const char* name;
        double clock;
        std::uint32_t barricade;
        Anchor anchor;
        std::optional<Vec3> expected;
    };
    const Case cases[] = {
        {"plain", 0.0, BARRICADE_STANDING, {0, 0}, Vec3{1, 2, 3}},
        {"past the list", 0.0, BARRICADE_GONE, {0, 5}, std::nullopt},
        {"barricade standing", 0.0, BARRICADE_STANDING, {0, 1}, std::nullopt},
        {"barricade burning", 0.0, BARRICADE_RELEASED, {0, 1}, std::nullopt},
        {"barricade gone", 0.0, BARRICADE_GONE, {0, 1}, Vec3{4, 5, 6}},
        {"cycle start", 0.0, 0, {0, 2}, Vec3{7, 8, 9}},
        {"cycle end of on", 1.99, 0, {0, 2}, Vec3{7, 8, 9}},
        {"cycle off begins", 2.0, 0, {0, 2}, std::nullopt},
        {"cycle end of off", 2.99, 0, {0, 2}, std::nullopt},
        {"cycle on again", 3.0, 0, {0, 2}, Vec3{7, 8, 9}},
        // With phase -4.5 the sum stays negative and is shifted into 0..3.
        {"negative phase on", 0.0, 0, {0, 3}, Vec3{7, 8, 9}},   // 1.5 into the cycle
        {"negative phase off", 0.5, 0, {0, 3}, std::nullopt},   // 2.0
        {"negative phase wraps", 1.5, 0, {0, 3}, Vec3{7, 8, 9}},  // 0.0
        {"on the platform at rest", 0.0, 0, {0, 4}, Vec3{0, 3.5, 6}},
        {"on the platform half way", 2.0, 0, {0, 4}, Vec3{4, 3.5, 6}},
        {"boss past the list", 0.0, 0, {1, 1}, std::nullopt},
        {"no such kind", 0.0, 0, {2, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempleRun run(l);
        run.clock = c.clock;
        run.barricade_states[0].state = c.barricade;
        const std::optional<Vec3> got = run.traverse_active(c.anchor);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR((*got)[k], (*c.expected)[k], 1e-12);
        }
    }
}

TEST(TempleGrapple, BossAnchorIsItsHookPoint) {
    TempleRun run(hook_level());
    EXPECT_EQ(run.traverse_active(Anchor{ANCHOR_BOSS, 0}), std::nullopt);  // still asleep
    ground_wyvern(run, Vec3{2, 0, 8});
    EXPECT_EQ(run.traverse_active(Anchor{ANCHOR_BOSS, 0}), (Vec3{2, 0.9, 8}));
}

TEST(TempleGrapple, CandidateRules) {
    const Vec3 eye{0, 0, 0};
    const Vec3 ahead{0, 0, 1};
    const Vec3 sixty_off{std::sqrt(0.75), 0, 0.5};
    const Box wall{Vec3{-5, -5, 0}, Vec3{5, 5, 0.2}};  // shifted to its near face per case
    auto wall_at = [&](double z) {
        return std::vector<RunSolid>{RunSolid{OWNER_SOLID, 0, Box{wall.min + Vec3{0, 0, z}, wall.max + Vec3{0, 0, z}}}};
    };
    struct Case {
        const char* name;
        Vec3 point;
        Vec3 aim;
        std::vector<RunSolid> solids;
        std::optional<double> score;
    };
    const Case cases[] = {
        {"straight ahead", Vec3{0, 0, 10}, ahead, {}, 0.5},
        {"15 m and 60 degrees off", Vec3{0, 0, 15}, sixty_off, {}, 0.75 + 5.0},
        {"past 15 m", Vec3{0, 0, 15.01}, ahead, {}, std::nullopt},
        {"0.8 m", Vec3{0, 0, 0.8}, ahead, {}, 0.04},
        {"0.79 m", Vec3{0, 0, 0.79}, ahead, {}, std::nullopt},
        {"behind", Vec3{0, 0, -5}, ahead, {}, std::nullopt},
        {"more than 60 degrees off", Vec3{1, 0, 0.57}, ahead, {}, std::nullopt},
        {"zero aim", Vec3{0, 0, 5}, Vec3{0.0}, {}, std::nullopt},
        {"wall 0.5 m before", Vec3{0, 0, 10}, ahead, wall_at(9.5), 0.5},
        {"wall 0.6 m before", Vec3{0, 0, 10}, ahead, wall_at(9.4), 0.5},
        {"wall 1 m before", Vec3{0, 0, 10}, ahead, wall_at(9.0), std::nullopt},
        {"wall behind the anchor", Vec3{0, 0, 10}, ahead, wall_at(11.0), 0.5},
        {"box around the eye", Vec3{0, 0, 10}, ahead,
         {RunSolid{OWNER_SOLID, 0, Box{Vec3{-1, -1, -1}, Vec3{1, 1, 1}}}}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> got = grapple_candidate(c.point, eye, c.aim, c.solids);
        ASSERT_EQ(got.has_value(), c.score.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.score, 1e-12);
        }
    }
}

TEST(TempleGrapple, AimedAnchor) {
    TempleLevel l = hook_level();
    l.hook_points.push_back(at(Vec3{0, EYE, 10}));  // 0 straight ahead
    l.hook_points.push_back(at(Vec3{0, EYE, 10}));  // 1 the same spot
    l.hook_points.push_back(at(Vec3{3, EYE, 8}));   // 2 off to the side
    TempleRun run(l);
    run.has_grappling_hook = 1;
    run.body.pos = Vec3{0, 0, 0};
    ground_wyvern(run, Vec3{0, EYE - 0.9, 5});  // its hook point ahead, nearer

    const Vec3 ahead{0, 0, 3};  // any length
    // The wyvern is nearer on the same line: lowest score.
    EXPECT_EQ(run.grapple_target(ahead), (Anchor{ANCHOR_BOSS, 0}));
    // Equal scores: elements before bosses, the lower index first.
    std::get<WyvernPart>(run.bosses[0].part).pos = Vec3{0, EYE - 0.9, 10};
    EXPECT_EQ(run.grapple_target(ahead), (Anchor{ANCHOR_HOOK_POINT, 0}));
    // Aiming at the side one picks it.
    EXPECT_EQ(run.grapple_target(Vec3{3, 0, 8}), (Anchor{ANCHOR_HOOK_POINT, 2}));

    // Hanging from hook point 0, the same aim finds the next best.
    run.traverse.mode = Traverse::HookHanging;
    run.traverse.anchor_kind = ANCHOR_HOOK_POINT;
    run.traverse.anchor_index = 0;
    EXPECT_EQ(run.grapple_target(ahead), (Anchor{ANCHOR_HOOK_POINT, 1}));
    // Only hanging passes the anchor over; flying toward it does not.
    run.traverse.mode = Traverse::HookFlying;
    EXPECT_EQ(run.grapple_target(ahead), (Anchor{ANCHOR_HOOK_POINT, 0}));

    EXPECT_EQ(run.grapple_target(Vec3{0.0}), std::nullopt);
    EXPECT_EQ(run.grapple_target(Vec3{0, 0, -1}), std::nullopt);
    run.has_grappling_hook = 0;
    EXPECT_EQ(run.grapple_target(ahead), std::nullopt);
}

TEST(TempleGrapple, RunBoxesHideAnchors) {
    TempleLevel l = hook_level();
    l.hook_points.push_back(at(Vec3{0, EYE, 10}));
    l.zudadi.push_back(SolidBox{Box{Vec3{-2, 0, 7}, Vec3{2, 4, 8}}, MATERIAL_MASONRY, 1});
    TempleRun run(l);
    run.has_grappling_hook = 1;
    EXPECT_EQ(run.grapple_target(Vec3{0, 0, 1}), std::nullopt);
    EXPECT_DOUBLE_EQ(run.clear_distance(Vec3{0, EYE, 0}, Vec3{0, EYE, 10}), 7.0);
}

TEST(TempleGrapple, ClearDistance) {
    TempleLevel l = hook_level();
    l.zudadi.push_back(SolidBox{Box{Vec3{-2, 0, 7}, Vec3{2, 4, 8}}, MATERIAL_MASONRY, 1});
    const TempleRun run(l);
    const Vec3 p{0, 2, 0};
    EXPECT_EQ(run.clear_distance(p, p), 0.0);
    EXPECT_DOUBLE_EQ(run.clear_distance(p, Vec3{0, 2, 5}), 5.0);       // nothing in between
    EXPECT_DOUBLE_EQ(run.clear_distance(p, Vec3{0, 2, 20}), 7.0);      // the wall's near face
    EXPECT_DOUBLE_EQ(run.clear_distance(Vec3{0, 2, 7.5}, Vec3{0, 2, 20}), 12.5);  // from inside it
    // The platform counts: straight up from under it to above it.
    EXPECT_DOUBLE_EQ(run.clear_distance(Vec3{0, 1, 6}, Vec3{0, 10, 6}), 1.75);
}

// [SECTION] Hook modes

constexpr double DT = 0.05;

std::vector<EventKind> kinds(const TempleRun& run) {
    std::vector<EventKind> out;
    for (const TempleEvent& e : run.events) out.push_back(e.kind);
    return out;
}

TraverseMode hook(Traverse mode, std::uint64_t kind, std::uint64_t index) {
    return TraverseMode::hooked(mode, Anchor{kind, index});
}

// A player standing at the origin with the hook; hook point 0 14 m ahead at
// hand height, hook point 1 3 m to the right.
TempleRun hook_run() {
    TempleLevel l = hook_level();
    l.hook_points.push_back(at(Vec3{0, EYE, 14}));
    l.hook_points.push_back(at(Vec3{3, EYE, 0}));
    TempleRun run(l);
    run.has_grappling_hook = 1;
    run.body.on_ground = true;
    run.body.ground = Ground{GroundKind::Solid, 0};
    return run;
}

TempleInput fire(Vec3 aim) {
    TempleInput in;
    in.aim = aim;
    in.grapple_pressed = 1;
    return in;
}

TEST(TempleHook, Firing) {
    struct Case {
        const char* name;
        TraverseMode before;
        bool owned;
        Vec3 aim;
        TraverseMode after;  // rope aside
        std::vector<EventKind> events;
    };
    const Case cases[] = {
        {"at a crystal", {}, true, Vec3{0, 0, 1}, hook(Traverse::HookFlying, 0, 0), {EventKind::HookFired}},
        {"at nothing", {}, true, Vec3{0, 0, -1}, {}, {EventKind::HookMissed}},
        {"without the hook", {}, false, Vec3{0, 0, 1}, {}, {}},
        {"from another crystal", hook(Traverse::HookHanging, 0, 1), true, Vec3{0, 0, 1},
         hook(Traverse::HookFlying, 0, 0), {EventKind::HookFired}},
        {"while pulled", hook(Traverse::HookPulling, 0, 1), true, Vec3{0, 0, 1}, hook(Traverse::HookPulling, 0, 1),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempleRun run = hook_run();
        run.has_grappling_hook = c.owned ? 1 : 0;
        run.traverse = c.before;
        if (c.before.mode == Traverse::HookHanging) run.body.pos = Vec3{3, 0, 0};
        run.update(DT, fire(c.aim));
        TraverseMode got = run.traverse;
        got.rope = 0.0;
        got.stuck_time = 0.0;
        EXPECT_EQ(got, c.after);
        EXPECT_EQ(kinds(run), c.events);
    }
}

TEST(TempleHook, FlyPullAndHang) {
    TempleRun run = hook_run();
    run.update(DT, fire(Vec3{0, 0, 1}));
    // 14 m of rope at 45 m/s: still flying after six frames, there in the seventh.
    for (int frame = 2; frame <= 6; ++frame) run.update(DT, TempleInput{});
    ASSERT_EQ(run.traverse.mode, Traverse::HookFlying);
    EXPECT_NEAR(run.traverse.rope, 6 * 45 * DT, 1e-9);
    EXPECT_EQ(run.body.pos, (Vec3{0, 0, 0}));
    run.events.clear();
    run.update(DT, TempleInput{});
    EXPECT_EQ(run.traverse, hook(Traverse::HookPulling, 0, 0));
    ASSERT_EQ(kinds(run), std::vector<EventKind>{EventKind::HookReached});
    EXPECT_EQ(run.events[0].point, (Vec3{0, EYE, 14}));

    // Pulled at 17 m/s until the hand is within 0.35 m.
    run.update(DT, TempleInput{});
    EXPECT_NEAR(run.body.pos.z, 17 * DT, 1e-9);
    EXPECT_EQ(run.player_facing, (Vec3{0, 0, 1}));
    int frames = 1;
    while (run.traverse.mode == Traverse::HookPulling && frames < 40) {
        run.update(DT, TempleInput{});
        ++frames;
    }
    EXPECT_EQ(frames, 18);  // 17 pulls of at most 0.85 m, then the arrival
    EXPECT_EQ(run.traverse, hook(Traverse::HookHanging, 0, 0));
    EXPECT_EQ(run.events.back().kind, EventKind::HookArrived);

    // Hanging right under the crystal, then letting go along the move.
    run.update(DT, TempleInput{});
    EXPECT_EQ(run.body.pos, (Vec3{0, 0, 14}));
    EXPECT_EQ(run.body.vel, Vec3{0.0});
    TempleInput let_go;
    let_go.move = Vec3{1, 0, 0};
    let_go.release_pressed = 1;
    run.update(DT, let_go);
    EXPECT_EQ(run.traverse.mode, Traverse::Free);
    EXPECT_EQ(run.body.vel, (Vec3{3, 1.5, 0}));
    EXPECT_EQ(run.climb_cooldown, 0.3);
    EXPECT_EQ(run.player_facing, (Vec3{1, 0, 0}));
    EXPECT_EQ(run.events.back().kind, EventKind::HookReleased);
}

TEST(TempleHook, AnchorGoneSetsFree) {
    const Traverse modes[] = {Traverse::HookFlying, Traverse::HookPulling, Traverse::HookHanging};
    for (const Traverse m : modes) {
        SCOPED_TRACE(static_cast<int>(m));
        TempleRun run = hook_run();
        run.level.hook_points[0].barricade = 0;  // still standing
        run.traverse = hook(m, 0, 0);
        run.update(DT, TempleInput{});
        EXPECT_EQ(run.traverse, TraverseMode{});
        EXPECT_TRUE(run.events.empty());  // dropped without a cue
        EXPECT_EQ(run.body.pos.x, 0.0);
    }
}

TEST(TempleHook, BossAnchorEndsInItsHookReaction) {
    TempleRun run = hook_run();
    ground_wyvern(run, Vec3{0, EYE - 0.9, 3});
    run.update(DT, fire(Vec3{0, 0, 1}));
    EXPECT_EQ(run.traverse.mode, Traverse::HookFlying);
    EXPECT_EQ((Anchor{run.traverse.anchor_kind, run.traverse.anchor_index}), (Anchor{ANCHOR_BOSS, 0}));
    run.update(DT, TempleInput{});
    EXPECT_EQ(run.traverse.mode, Traverse::Free);
    EXPECT_EQ(run.bosses[0].state, 4);  // knocked down
    ASSERT_GE(run.events.size(), 3u);
    EXPECT_EQ(run.events[1].kind, EventKind::BossImpact);
    EXPECT_EQ(run.events[2].text, "Hit! You pulled him out of the sky. Strike now!");
}

TEST(TempleHook, BlockedPullGivesUp) {
    TempleRun run = hook_run();
    run.level.zudadi.push_back(SolidBox{Box{Vec3{-2, 0, 2}, Vec3{2, 4, 3}}, MATERIAL_MASONRY, 1});
    run.fixed_zudadi.push_back(RunSolid{OWNER_SOLID, 0, run.level.zudadi.back().box});
    run.traverse = hook(Traverse::HookPulling, 0, 0);
    int frames = 0;
    while (run.traverse.mode == Traverse::HookPulling && frames < 40) {
        run.update(DT, TempleInput{});
        ++frames;
    }
    // Two frames to reach the wall, then stuck for more than 0.3 s.
    EXPECT_EQ(run.traverse.mode, Traverse::Free);
    EXPECT_EQ(frames, 9);
    EXPECT_NEAR(run.body.pos.z, 2.0 - 0.3, 1e-9);
}

}  // namespace
