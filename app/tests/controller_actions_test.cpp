// The controller actions over a play core: the Menu button opens the pause
// menu and the menu holds the pad, the Dezo chord, and what a change of
// situation leaves suppressed. Raw mouse motion and the player's look.
#include "app/controller_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "app/app.h"
#include "app/app_world.h"
#include "app/title/title.h"
#include "app/menu/pause_menu.h"
#include "app/play/play_core.h"

namespace {

namespace app = mirt::app;
namespace platform = mirt::app::platform;

platform::PadReading pressing(std::initializer_list<std::size_t> buttons) {
    platform::PadReading pad;
    for (std::size_t b : buttons) pad.buttons[b] = {1.0, true};
    return pad;
}

bool any_pressed(const platform::PadReading& pad) {
    for (const auto& b : pad.buttons) {
        if (b.pressed || b.value > 0.0) return true;
    }
    return false;
}

std::unique_ptr<app::App> play_app() {
    auto a = std::make_unique<app::App>(mirt::core::Err("no data folder"));
    a->play = std::make_unique<app::play::PlayCore>(app::play::play_core_defaults());
    return a;
}

TEST(ControllerActions, WithoutAPadNothingComesBack) {
    auto a = play_app();
    EXPECT_FALSE(app::handle_controller_actions(*a, std::nullopt, 0.016, false));
    EXPECT_FALSE(a->pad_in_use);
}

TEST(ControllerActions, MenuOpensThePauseMenuWhichThenHoldsThePad) {
    auto a = play_app();
    a->play->input.set_key("KeyW", true);
    ASSERT_TRUE(a->play->input.is_held("vooruit"));
    const auto taken = app::handle_controller_actions(*a, pressing({platform::PAD_MENU}), 0.016, false);
    ASSERT_TRUE(taken);
    EXPECT_FALSE(any_pressed(*taken));
    EXPECT_TRUE(a->pad_in_use);
    ASSERT_TRUE(a->pause_menu_open && a->pause_menu);
    EXPECT_EQ(a->pause_menu->tab, 0u);
    EXPECT_FALSE(a->play->input.is_held("vooruit")) << "held input is released";

    const auto held = app::handle_controller_actions(*a, pressing({platform::PAD_A}), 0.016, false);
    ASSERT_TRUE(held);
    EXPECT_FALSE(any_pressed(*held));

    // Back in play the A still held from the menu does not act.
    a->pause_menu_open = false;
    const auto after = app::handle_controller_actions(*a, pressing({platform::PAD_A}), 0.016, false);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->buttons[platform::PAD_A].pressed);
}

TEST(ControllerActions, TheDezoChordTakesXAndLb) {
    struct Step {
        std::initializer_list<std::size_t> buttons;
        bool command;
    };
    auto a = play_app();
    const Step steps[] = {
        {{platform::PAD_LB}, false},
        {{platform::PAD_LB, platform::PAD_X}, true},  // X goes down while LB is held
        {{platform::PAD_LB, platform::PAD_X}, false},
        {{}, false},
        {{platform::PAD_X}, false},
        {{platform::PAD_X, platform::PAD_LB}, true},  // LB goes down while X is held
    };
    int n = 0;
    for (const Step& s : steps) {
        const auto out = app::handle_controller_actions(*a, pressing(s.buttons), 0.016, false);
        ASSERT_TRUE(out);
        EXPECT_EQ(a->play->input.action_value("dezo_cmd"), s.command) << "step " << n;
        EXPECT_FALSE(out->buttons[platform::PAD_X].pressed || out->buttons[platform::PAD_LB].pressed);
        ++n;
    }
    // Buttons no action uses are handed on.
    const auto rest = app::handle_controller_actions(*a, pressing({platform::PAD_A, platform::PAD_RT}), 0.016, false);
    EXPECT_TRUE(rest->buttons[platform::PAD_A].pressed && rest->buttons[platform::PAD_RT].pressed);
}

TEST(ControllerActions, BlockedHandsTheFilteredReadingOn) {
    auto a = play_app();
    const auto out = app::handle_controller_actions(*a, pressing({platform::PAD_MENU}), 0.016, true);
    ASSERT_TRUE(out);
    EXPECT_FALSE(a->pause_menu_open);
    EXPECT_TRUE(out->buttons[platform::PAD_MENU].pressed);
}

TEST(MouseLook, MotionTurnsThePlayerOnlyWhenItsCameraListens) {
    auto a = play_app();
    const auto heading = [&] { return a->play->player.controller.forward; };
    const glm::dvec3 before = heading();
    // No window: the cursor is free, and a free cursor turns nothing.
    app::device_event(*a, {100.0, 0.0});
    EXPECT_EQ(heading(), before);

    app::player_mouse_look(*a, 100.0, 0.0);
    const glm::dvec3 after = heading();
    const double turned = std::atan2(glm::dot(glm::cross(before, after), a->play->player.controller.up),
                                     glm::dot(before, after));
    EXPECT_NEAR(turned, -0.26, 1e-9);
    EXPECT_NEAR(a->play->look_offset[0], 0.26, 1e-12);
    // The pitch stays within the controller's limits.
    app::player_mouse_look(*a, 0.0, 1e6);
    EXPECT_EQ(a->play->player.controller.pitch, a->play->player.controller.pitch_limits().second);
}

TEST(WindowFocus, LosingFocusReleasesWhatIsHeld) {
    auto a = play_app();
    app::EventLoop loop;
    a->play->input.set_key("KeyW", true);
    app::window_event(*a, loop, mirt::app::platform::Focused{true});
    EXPECT_TRUE(a->play->input.is_held("vooruit"));
    app::window_event(*a, loop, mirt::app::platform::Focused{false});
    EXPECT_FALSE(a->play->input.is_held("vooruit"));
    EXPECT_FALSE(loop.exit_asked);
}

}  // namespace
