// Temple body mover: gravity and jumps, landing, pushing out of moving boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/temple/traverse.h"

namespace {

using namespace mirt::core::temple;

const std::vector<RunSolid> FLOOR = {RunSolid{OWNER_SOLID, 0, Box{Vec3{-50, -1, -50}, Vec3{50, 0, 50}}}};

MoverBody standing() {
    MoverBody b;
    b.on_ground = true;
    b.ground = Ground{GroundKind::Solid, 0};
    return b;
}

TEST(TempleMover, StandingStillStaysOnTheFloor) {
    MoverBody b = standing();
    for (int i = 0; i < 10; ++i) {
        b.step(PLAYER_MOVER_PARAMS, {}, 0.05, FLOOR, Vec3{0.0});
        EXPECT_EQ(b.pos, Vec3{0.0});
        EXPECT_EQ(b.vel.y, 0.0);
        EXPECT_TRUE(b.on_ground);
    }
}

TEST(TempleMover, ZeroStepOnlyClearsTheFlags) {
    MoverBody b = standing();
    b.vel = Vec3{1, 2, 3};
    b.jumped = true;
    b.landing_speed = 4.0;
    MoverInput jump;
    jump.jump_pressed = true;
    b.step(PLAYER_MOVER_PARAMS, jump, 0.0, FLOOR, Vec3{1, 0, 0});
    MoverBody expected = standing();
    expected.vel = Vec3{1, 2, 3};
    EXPECT_EQ(b, expected);
}

TEST(TempleMover, FallSpeedIsCappedAndLandingReportedOnce) {
    MoverBody b;
    b.pos = Vec3{0, 100, 0};
    double lowest = 0.0;
    int frames = 0;
    while (!b.on_ground && frames < 1000) {
        b.step(PLAYER_MOVER_PARAMS, {}, 0.05, FLOOR, Vec3{0.0});
        lowest = std::min(lowest, b.vel.y);
        ++frames;
    }
    ASSERT_TRUE(b.on_ground);
    EXPECT_EQ(lowest, -30.0);
    EXPECT_EQ(b.landing_speed, 30.0);
    EXPECT_EQ(b.pos.y, 0.0);
    b.step(PLAYER_MOVER_PARAMS, {}, 0.05, FLOOR, Vec3{0.0});
    EXPECT_EQ(b.landing_speed, 0.0);
}

TEST(TempleMover, ReleasedJumpEndsSooner) {
    auto apex = [](bool held) {
        MoverBody b = standing();
        MoverInput in;
        in.jump_pressed = true;
        in.jump_held = held;
        double top = 0.0;
        for (int i = 0; i < 60; ++i) {
            b.step(PLAYER_MOVER_PARAMS, in, 0.01, FLOOR, Vec3{0.0});
            in.jump_pressed = false;
            top = std::max(top, b.pos.y);
        }
        return top;
    };
    const double held = apex(true);
    const double released = apex(false);
    EXPECT_NEAR(held, 9.0 * 9.0 / (2 * 24.0), 0.1);
    EXPECT_NEAR(released, held / 1.9, 0.1);
}

TEST(TempleMover, FastBodyDoesNotTunnelThroughAThinWall) {
    std::vector<RunSolid> zudadi = FLOOR;
    zudadi.push_back(RunSolid{OWNER_SOLID, 0, Box{Vec3{2, 0, -5}, Vec3{2.05, 3, 5}}});
    MoverBody b = standing();
    b.sweep(0.3, 1.5, Vec3{5, 0, 0}, zudadi, false);
    EXPECT_EQ(b.pos.x, 2.0 - 0.3);
}

TEST(TempleMover, PlatformEntryIsTheGround) {
    std::vector<RunSolid> zudadi = FLOOR;
    zudadi.push_back(RunSolid{OWNER_PLATFORM, 3, Box{Vec3{-1, 1, -1}, Vec3{1, 1.5, 1}}});
    MoverBody b;
    b.pos = Vec3{0, 2, 0};
    for (int i = 0; i < 10; ++i) b.step(PLAYER_MOVER_PARAMS, {}, 0.05, zudadi, Vec3{0.0});
    EXPECT_EQ(b.ground, (Ground{GroundKind::Platform, 3}));
    EXPECT_EQ(b.pos.y, 1.5);
}

TEST(TempleMover, PushOut) {
    struct Case {
        const char* name;
        Box solid;
        Vec3 expected;
    };
    const Case cases[] = {
        // 0.1 m deep from its -x side: out the shallowest way, toward -x.
        {"side", Box{Vec3{0.2, 0, -2}, Vec3{3, 2, 2}}, Vec3{0.2 - 0.3 - 1e-4, 0, 0}},
        {"low box lifts", Box{Vec3{-1, 0, -1}, Vec3{1, 0.3, 1}}, Vec3{0, 0.3 + 1e-4, 0}},
        {"high box pushes", Box{Vec3{-0.5, 0, 0.1}, Vec3{0.5, 0.6, 3}}, Vec3{0, 0, 0.1 - 0.3 - 1e-4}},
        {"apart", Box{Vec3{1, 0, 1}, Vec3{2, 1, 2}}, Vec3{0, 0, 0}},
    };
    for (const Case& c : cases) {
        MoverBody b = standing();
        b.push_out(PLAYER_MOVER_PARAMS, c.solid);
        EXPECT_NEAR(b.pos.x, c.expected.x, 1e-12) << c.name;
        EXPECT_NEAR(b.pos.y, c.expected.y, 1e-12) << c.name;
        EXPECT_NEAR(b.pos.z, c.expected.z, 1e-12) << c.name;
    }
}

}  // namespace
