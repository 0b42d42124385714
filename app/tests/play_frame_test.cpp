// The play frame's time step and cheats, and the play keyboard routing
// driving the player through whole frames.

#include "app/play/play_frame.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "app/app.h"
#include "app/app_world.h"
#include "app/platform/events.h"
#include "app/play/play_core.h"
#include "app/play/play_keys.h"
#include "core/planet/planet.h"
#include "app/play/play_build.h"
#include "save/save_doc.h"
#include "save/json.h"
#include "save/demo.h"
#include "app/boot/booted_world.h"

using namespace mirt::app;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<App> play_app() {
    auto app = std::make_unique<App>(mirt::core::Err("geen datamap"));
    app->play = std::make_unique<play::PlayCore>(play::play_core_defaults());
    return app;
}

void key(App& app, std::string_view code, bool pressed, bool repeat = false) {
    play::play_key(app, {code, pressed, repeat});
}

TEST(PlayFrame, TimeStep) {
    const play::FrameClock::time_point t0{};
    std::optional<play::FrameClock::time_point> last;
    const play::FrameStep first = play::time_step(last, t0);
    EXPECT_DOUBLE_EQ(first.dt, 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(first.frame_ms, 16.666666666666668);
    EXPECT_EQ(last, t0);

    const struct {
        std::chrono::microseconds gap;
        double dt;
    } cases[] = {
        {20ms, 0.02}, {300ms, 0.25}, {1000ms, 0.25}, {1500ms, 1.0 / 60.0}, {-5ms, 0.0},
    };
    for (const auto& c : cases) {
        last = t0;
        const play::FrameStep s = play::time_step(last, t0 + c.gap);
        EXPECT_DOUBLE_EQ(s.dt, c.dt) << c.gap.count();
        EXPECT_DOUBLE_EQ(s.frame_ms, std::max(0.0, c.gap.count() / 1000.0));
    }
}

TEST(PlayFrame, HoldingForwardForSixtyFramesMovesThePlayer) {
    auto app = play_app();
    const glm::dvec3 start = app->play->player.controller.up;
    const play::FrameClock::time_point t0{};
    key(*app, "KeyW", true);
    for (int i = 0; i < 60; ++i) {
        if (i > 0) key(*app, "KeyW", true, true);  // the key's auto-repeats
        play::play_frame(*app, t0 + i * 16667us);
    }
    const glm::dvec3 end = app->play->player.controller.up;
    const double metres = std::acos(std::clamp(glm::dot(start, end), -1.0, 1.0)) * app->play->ground.radius;
    EXPECT_GT(metres, 1.0) << "a second of walking";
    EXPECT_EQ(app->frame_counter, 60u);

    key(*app, "KeyW", false);
    const glm::dvec3 stop = app->play->player.controller.up;
    for (int i = 60; i < 120; ++i) play::play_frame(*app, t0 + i * 16667us);
    const glm::dvec3 rest = app->play->player.controller.up;
    const double drift = std::acos(std::clamp(glm::dot(stop, rest), -1.0, 1.0)) * app->play->ground.radius;
    EXPECT_LT(drift, metres / 2.0) << "released, the player slows to a stop";
}

TEST(PlayKeys, KeysReachTheInputStateUnlessAStepTakesThem) {
    auto app = play_app();
    auto& input = app->play->input;
    key(*app, "KeyW", true);
    key(*app, "KeyW", true, true);
    EXPECT_TRUE(input.is_held("vooruit")) << "repeats keep the key held";
    key(*app, "F6", true);
    EXPECT_TRUE(input.held_keys.contains("F6")) << "F6 outside the outpost demo is an ordinary key";
    key(*app, "KeyR", true, true);
    EXPECT_FALSE(input.held_keys.contains("KeyR")) << "a repeat of a once-per-press key is dropped";
    key(*app, "ShiftLeft", true);
    EXPECT_TRUE(app->play->shift_held);
    EXPECT_TRUE(input.held_keys.contains("ShiftLeft")) << "the mirror lets the key go on";
    key(*app, "ShiftLeft", false);
    EXPECT_FALSE(app->play->shift_held);
    key(*app, "F3", true);
    EXPECT_TRUE(app->play->perf.shown);
    EXPECT_FALSE(input.held_keys.contains("F3"));
}

TEST(PlayKeys, TheWindowEventHandlerRoutesKeysToPlay) {
    auto app = play_app();
    EventLoop loop;
    window_event(*app, loop, platform::KeyInput{"KeyW", true, false});
    EXPECT_TRUE(app->play->input.is_held("vooruit"));
    window_event(*app, loop, platform::KeyInput{"KeyW", false, false});
    EXPECT_FALSE(app->play->input.is_held("vooruit"));
    EXPECT_FALSE(loop.exit_asked);
}

TEST(PlayKeys, EscapeTogglesThePauseMenuAndXTheAttackMode) {
    auto app = play_app();
    key(*app, "Escape", true);
    EXPECT_TRUE(app->pause_menu_open);
    key(*app, "Escape", false);
    key(*app, "Escape", true, true);
    EXPECT_FALSE(app->pause_menu_open) << "repeats count for Escape";

    app->pause_menu_open = true;
    key(*app, "KeyX", true);
    EXPECT_TRUE(app->play->attack_mode) << "with the pause menu open too";
    ASSERT_TRUE(app->play->dezo_line);
    EXPECT_EQ(app->play->dezo_line->text, "Attack mode ON. I'll take down anything you attack.");
    key(*app, "KeyX", true);
    EXPECT_EQ(app->play->dezo_line->text, "Attack mode off.");
}

// A hangar demo document: the player turns to the marker's look direction
// (its part along the local up dropped), Dezo greets, and the scenes see
// the flag; an ordinary document stages nothing.
TEST(PlayBuild, DemoMarkersStageTheWorld) {
    auto app = play_app();
    boot::BootedWorld world;
    const std::uint64_t n = 2;
    const std::size_t v = 6 * (n + 1) * (n + 1);
    world.planet = std::make_shared<mirt::core::Planet>(n, 1000.0, std::optional<double>{},
                                                              std::vector<float>(v, 0.0f),
                                                              std::vector<mirt::core::PlanetBiome>(v),
                                                              std::vector<std::uint8_t>{});
    world.save.emplace();
    play::place_player(*app, world);
    EXPECT_FALSE(app->play->demo.hangar);
    EXPECT_FALSE(app->play->dezo_line);

    mirt::save::json::Object extra;
    extra.emplace("kijk", mirt::save::json::Value(mirt::save::json::Array{
                              mirt::save::json::Value(1.0), mirt::save::json::Value(5.0), mirt::save::json::Value(0.0)}));
    mirt::save::write_demo_marker(*world.save, mirt::save::DEMO_WORLDS[3], std::move(extra));
    app = play_app();
    play::place_player(*app, world);
    EXPECT_TRUE(app->play->demo.hangar);
    EXPECT_FALSE(app->play->demo.companions);
    ASSERT_TRUE(app->play->dezo_line);
    EXPECT_EQ(app->play->dezo_line->text, "Hangar: every ship we can fly, lined up. Walk up to one and press E to board.");
    const glm::dvec3 facing = app->play->player.controller.facing;
    EXPECT_NEAR(facing.x, 1.0, 1e-9) << "the player starts at the pole, so only x remains";
    EXPECT_NEAR(facing.y, 0.0, 1e-9);
}

TEST(PlayFrame, FrontCameraLooksAtTheFaceFromTwoMetresAhead) {
    auto app = play_app();
    ::setenv("MIRT_FRONTCAM", "ja", 1);
    play::play_frame(*app, {});
    ::unsetenv("MIRT_FRONTCAM");
    const auto& p = app->play->player.controller;
    const auto& cam = app->play->camera.camera;
    const glm::dvec3 head = p.up * (p.altitude + app->play->ground.surface_height_at(p.up)) + p.up * 1.45;
    EXPECT_NEAR(glm::distance(cam.look_at, head), 0.0, 1e-9);
    EXPECT_NEAR(glm::dot(cam.eye_pos - head, p.facing), 2.2, 1e-9);
    EXPECT_NEAR(glm::dot(cam.eye_pos - head, p.up), 0.15, 1e-9);
}

TEST(PlayFrame, AutosaveWaitsForASlotAndTheRetryTime) {
    play::PlayCore play = play::play_core_defaults();
    play.autosave_timer = 45.0;
    EXPECT_FALSE(play::autosave_due(play, true)) << "more than 45 s";
    play.autosave_timer = 1e6;
    EXPECT_FALSE(play::autosave_due(play, false)) << "never without an open slot";
    EXPECT_TRUE(play::autosave_due(play, true));
    play.autosave_retry_at = play.play_clock + 15.0;
    EXPECT_FALSE(play::autosave_due(play, true)) << "after a failure the retry time holds it back";
}

TEST(PlayFrame, NoclipLineShowsOnceInTheFirstSecondsOfPlay) {
    auto app = play_app();
    app->cheats.noclip = true;
    play::apply_cheats(*app);
    ASSERT_TRUE(app->play->dezo_line);
    EXPECT_EQ(app->play->dezo_line->text, "Cheat active: walking through walls (noclip). F9 to turn it off.");
    app->play->dezo_line.reset();
    play::apply_cheats(*app);
    EXPECT_FALSE(app->play->dezo_line);

    auto late = play_app();
    late->play->play_clock = 5.0;
    late->cheats.noclip = true;
    play::apply_cheats(*late);
    EXPECT_FALSE(late->play->dezo_line);
}

}  // namespace
