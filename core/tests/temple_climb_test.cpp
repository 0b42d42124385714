// Climbing: grabbing a handhold wall, climbing along it and over its top,
// catching a ledge, hanging and pulling up, and the free-flight cheat.
#include <gtest/gtest.h>

#include <vector>

#include "core/temple/run.h"

namespace {

using namespace mirt::core::temple;

constexpr double DT = 0.05;

std::vector<EventKind> kinds(const TempleRun& run) {
    std::vector<EventKind> out;
    for (const TempleEvent& e : run.events) out.push_back(e.kind);
    return out;
}

TempleInput moving(double x, double z) {
    TempleInput in;
    in.move = Vec3{x, 0, z};
    return in;
}

// A floor, a wall 5 m high from x 2 to 3 with a handhold box in front of it
// (x 1.7 to 2, z -2 to 2, facing -x), and the player standing at x 1.5.
TempleRun wall_run() {
    TempleLevel l;
    l.kill_floor_y = -20.0;
    l.add_slab(-50, 50, -1, 0, -50, 50, std::nullopt, MATERIAL_FLOOR);
    l.zudadi.push_back(SolidBox{Box{Vec3{2, 0, -5}, Vec3{3, 5, 5}}, MATERIAL_MASONRY, 1});
    l.handholds.push_back(Handhold{Box{Vec3{1.7, 0, -2}, Vec3{2, 5, 2}}, Vec3{-1, 0, 0}});
    TempleRun run(l);
    run.body.pos = Vec3{1.5, 0, 0};
    run.body.on_ground = true;
    run.body.ground = Ground{GroundKind::Solid, 0};
    return run;
}

TempleRun climbing_at(Vec3 pos) {
    TempleRun run = wall_run();
    run.body.pos = pos;
    run.body.on_ground = false;
    run.traverse.mode = Traverse::Climbing;
    run.traverse.handhold = 0;
    return run;
}

TEST(TempleClimb, GrabbingAHandhold) {
    struct Case {
        const char* name;
        Vec3 move;
        double feet_y;
        bool grabs;
    };
    const Case cases[] = {
        {"straight in", Vec3{1, 0, 0}, 0.0, true},
        {"cosine 0.6", Vec3{0.6, 0, 0.8}, 0.0, true},
        {"cosine 0.5", Vec3{0.5, 0, std::sqrt(0.75)}, 0.0, false},
        {"along the wall", Vec3{0, 0, 1}, 0.0, false},
        {"near the top", Vec3{1, 0, 0}, 4.85, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempleRun run = wall_run();
        if (c.feet_y > 0.0) {
            run.fixed_zudadi.push_back(RunSolid{OWNER_SOLID, 0, Box{Vec3{0, 0, -1}, Vec3{1.8, c.feet_y, 1}}});
            run.body.pos.y = c.feet_y;
        }
        run.update(DT, moving(c.move.x, c.move.z));
        EXPECT_EQ(run.traverse.mode, c.grabs ? Traverse::Climbing : Traverse::Free);
        if (c.grabs) {
            EXPECT_EQ(run.traverse.handhold, 0u);
            EXPECT_DOUBLE_EQ(run.body.pos.x, 2.0 - 0.31);
            EXPECT_EQ(run.body.vel, Vec3{0.0});
            EXPECT_EQ(kinds(run), std::vector<EventKind>{EventKind::HandholdGrabbed});
        }
    }
    // No grab while the cooldown runs.
    TempleRun cooling = wall_run();
    cooling.climb_cooldown = 0.1;
    cooling.update(DT, moving(1, 0));
    EXPECT_EQ(cooling.traverse.mode, Traverse::Free);
}

TEST(TempleClimb, MovingOnTheWall) {
    struct Case {
        const char* name;
        Vec3 start;
        TempleInput input;
        Traverse mode;
        Vec3 pos;
        std::vector<EventKind> events;
    };
    TempleInput jump;
    jump.jump_pressed = 1;
    const Case cases[] = {
        {"up", Vec3{1.69, 1, 0}, moving(1, 0), Traverse::Climbing, Vec3{1.69, 1.12, 0}, {}},
        {"down", Vec3{1.69, 1, 0}, moving(-1, 0), Traverse::Climbing, Vec3{1.69, 0.88, 0}, {}},
        {"sideways", Vec3{1.69, 1, 0}, moving(0, 1), Traverse::Climbing, Vec3{1.69, 1, 0.096}, {}},
        {"stops short of the side", Vec3{1.69, 1, 1.8}, moving(0, 1), Traverse::Climbing, Vec3{1.69, 1, 1.85}, {}},
        {"lets go at the bottom", Vec3{1.69, 0.1, 0}, moving(-1, 0), Traverse::Free, Vec3{1.69, 0, 0}, {}},
        {"over the top", Vec3{1.69, 3.75, 0}, moving(1, 0), Traverse::ClimbingUp, Vec3{1.69, 3.75, 0},
         {EventKind::ClimbUpStarted}},
        {"not yet over the top", Vec3{1.69, 3.7, 0}, moving(1, 0), Traverse::Climbing, Vec3{1.69, 3.82, 0}, {}},
        {"jumps off", Vec3{1.69, 2, 0}, jump, Traverse::Free, Vec3{1.69, 2, 0}, {EventKind::Jumped}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempleRun run = climbing_at(c.start);
        run.update(DT, c.input);
        EXPECT_EQ(run.traverse.mode, c.mode);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(run.body.pos[k], c.pos[k], 1e-9) << k;
        EXPECT_EQ(kinds(run), c.events);
        EXPECT_EQ(run.player_facing, (Vec3{1, 0, 0}));
    }

    TempleRun off = climbing_at(Vec3{1.69, 2, 0});
    TempleInput j;
    j.jump_pressed = 1;
    off.update(DT, j);
    EXPECT_EQ(off.body.vel, (Vec3{-4, 7, 0}));
    EXPECT_EQ(off.climb_cooldown, 0.45);
    TempleRun bottom = climbing_at(Vec3{1.69, 0.1, 0});
    bottom.update(DT, moving(-1, 0));
    EXPECT_EQ(bottom.climb_cooldown, 0.4);
}

TEST(TempleClimb, ClimbingUpTakesAThirdOfASecond) {
    TempleRun run = climbing_at(Vec3{1.69, 3.75, 0});
    run.update(DT, moving(1, 0));
    ASSERT_EQ(run.traverse.mode, Traverse::ClimbingUp);
    EXPECT_EQ(run.traverse.to, (Vec3{2.44, 5.01, 0}));
    for (int frame = 1; frame <= 4; ++frame) run.update(DT, TempleInput{});
    // A little past half way: nearly risen, barely over the edge.
    EXPECT_GT(run.body.pos.y, 3.75 + 0.9 * 1.26);
    EXPECT_LT(run.body.pos.x, 1.69 + 0.1 * 0.75);
    for (int frame = 5; frame <= 7; ++frame) run.update(DT, TempleInput{});
    EXPECT_EQ(run.traverse.mode, Traverse::ClimbingUp);  // 7 x 0.05 s < 0.38 s
    run.update(DT, TempleInput{});
    EXPECT_EQ(run.traverse.mode, Traverse::Free);
    EXPECT_EQ(run.body.pos, (Vec3{2.44, 5.01, 0}));
    EXPECT_TRUE(run.body.on_ground);
    EXPECT_EQ(run.climb_cooldown, 0.25);
}

// A player 10 m up in the air, falling from rest, with a ledge box in front
// (from x 0.5) whose top lies `above` over where the feet are after the
// frame's fall of 0.06 m; `ceiling` puts a slab 1.2 m above the ledge top.
TempleRun ledge_run(double above, bool ceiling) {
    TempleLevel l;
    l.kill_floor_y = -20.0;
    l.add_slab(-50, 50, -1, 0, -50, 50, std::nullopt, MATERIAL_FLOOR);
    const double top = 10.0 - 0.06 + above;
    l.zudadi.push_back(SolidBox{Box{Vec3{0.5, 0, -2}, Vec3{3, top, 2}}, MATERIAL_MASONRY, 1});
    if (ceiling) l.zudadi.push_back(SolidBox{Box{Vec3{0.5, top + 1.2, -2}, Vec3{3, top + 1.4, 2}}, MATERIAL_MASONRY, 1});
    TempleRun run(l);
    run.body.pos = Vec3{0, 10, 0};
    return run;
}

TEST(TempleClimb, CatchingALedge) {
    struct Case {
        const char* name;
        double above;
        bool ceiling;
        Vec3 move;
        double vy;
        bool grabs;
    };
    const Case cases[] = {
        {"in reach", 1.58, false, Vec3{1, 0, 0}, 0.0, true},
        {"lowest", 1.02, false, Vec3{1, 0, 0}, 0.0, true},
        {"too high", 1.67, false, Vec3{1, 0, 0}, 0.0, false},
        {"too low", 0.95, false, Vec3{1, 0, 0}, 0.0, false},
        {"no room on top", 1.58, true, Vec3{1, 0, 0}, 0.0, false},
        {"moving too little", 1.58, false, Vec3{0.25, 0, 0}, 0.0, false},
        {"moving away", 1.58, false, Vec3{-1, 0, 0}, 0.0, false},
        {"still rising", 1.58, false, Vec3{1, 0, 0}, 5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempleRun run = ledge_run(c.above, c.ceiling);
        run.body.vel.y = c.vy;
        run.update(DT, moving(c.move.x, c.move.z));
        ASSERT_EQ(run.traverse.mode, c.grabs ? Traverse::Hanging : Traverse::Free);
        if (!c.grabs) continue;
        const double top = 9.94 + c.above;
        EXPECT_DOUBLE_EQ(run.traverse.ledge_y, top);
        EXPECT_EQ(run.traverse.wall_dir, (Vec3{1, 0, 0}));
        EXPECT_DOUBLE_EQ(run.body.pos.x, 0.5 - 0.31);
        EXPECT_DOUBLE_EQ(run.body.pos.y, top - 1.5);
        EXPECT_EQ(run.body.vel, Vec3{0.0});
        EXPECT_EQ(kinds(run), std::vector<EventKind>{EventKind::LedgeGrabbed});
    }
}

TEST(TempleClimb, HangingFromALedge) {
    TempleRun run = ledge_run(1.58, false);
    run.update(DT, moving(1, 0));
    ASSERT_EQ(run.traverse.mode, Traverse::Hanging);
    const Vec3 hang = run.body.pos;
    run.update(DT, TempleInput{});  // no push: he stays
    EXPECT_EQ(run.body.pos, hang);
    EXPECT_EQ(run.traverse.mode, Traverse::Hanging);

    TempleRun up = run;
    up.update(DT, moving(1, 0));
    ASSERT_EQ(up.traverse.mode, Traverse::ClimbingUp);
    EXPECT_EQ(up.traverse.to, (Vec3{hang.x + 0.72, 11.52 + 0.01, 0}));
    EXPECT_EQ(up.events.back().kind, EventKind::ClimbUpStarted);

    // Pushing away lets go; the ledge cannot be caught again at once.
    run.update(DT, moving(-1, 0));
    EXPECT_EQ(run.traverse.mode, Traverse::Free);
    EXPECT_EQ(run.climb_cooldown, 0.4);
    TempleRun again = run;
    again.update(DT, moving(1, 0));
    EXPECT_EQ(again.traverse.mode, Traverse::Free);
    run.climb_cooldown = 0.0;
    run.update(DT, moving(1, 0));
    EXPECT_EQ(run.traverse.mode, Traverse::Hanging);
}

TEST(TempleClimb, FreeFlightCheat) {
    TempleRun run = wall_run();
    run.cheat_noclip = 1;
    run.traverse.mode = Traverse::Hanging;
    run.climb_cooldown = 0.3;
    run.body.pos = Vec3{0, -30, 0};  // below the kill floor: no fall
    TempleInput in = moving(1, 0);
    in.sprint_held = 1;
    in.jump_held = 1;
    run.update(DT, in);
    EXPECT_NEAR(run.body.pos.x, 22 * DT, 1e-12);
    EXPECT_NEAR(run.body.pos.y, -30 + 0.8 * 22 * DT, 1e-12);
    EXPECT_EQ(run.traverse, TraverseMode{});
    EXPECT_EQ(run.climb_cooldown, 0.3);
    EXPECT_FALSE(run.body.on_ground);
    EXPECT_TRUE(run.events.empty());
    in.sprint_held = 0;
    in.jump_held = 0;
    in.dive_held = 1;
    in.move = Vec3{0.0};
    run.update(DT, in);
    EXPECT_NEAR(run.body.pos.y, -30 + 0.8 * 22 * DT - 0.8 * 8 * DT, 1e-12);
}

}  // namespace
