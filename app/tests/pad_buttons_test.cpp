// Pad menu navigation: press edges, the repeat of a held direction and the
// stick's latch.
#include "app/platform/pad_buttons.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

namespace {

namespace platform = mirt::app::platform;

platform::PadReading pad_with(std::initializer_list<std::size_t> held, double stick_x = 0.0,
                              double stick_y = 0.0) {
    platform::PadReading pad;
    for (const std::size_t b : held) pad.buttons[b] = {1.0, true};
    pad.axes[0] = stick_x;
    pad.axes[1] = stick_y;
    return pad;
}

TEST(PadButtons, HeldDirectionRepeatsAfterTheDelay) {
    platform::PadButtons buttons;
    const auto pad = pad_with({platform::PAD_DPAD_DOWN});
    std::vector<double> fired;
    const double dt = 0.005;
    for (int i = 0; i <= 140; ++i) {
        if (buttons.update(pad, dt).direction == platform::NAV_DOWN) fired.push_back(i * dt);
    }
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_NEAR(fired[0], 0.0, 1e-9);
    EXPECT_NEAR(fired[1], 0.4, dt);
    EXPECT_NEAR(fired[2], 0.525, dt);
    EXPECT_NEAR(fired[3], 0.65, dt);
}

TEST(PadButtons, EdgesTriggersAndTheStick) {
    platform::PadButtons buttons;
    EXPECT_TRUE(buttons.update(pad_with({platform::PAD_A}), 0.016).pressed[platform::PAD_A]);
    EXPECT_FALSE(buttons.update(pad_with({platform::PAD_A}), 0.016).pressed[platform::PAD_A]);

    platform::PadReading trigger;
    trigger.buttons[platform::PAD_LT] = {0.4, true};
    EXPECT_FALSE(buttons.update(trigger, 0.016).pressed[platform::PAD_LT]) << "0.4 is not down";
    trigger.buttons[platform::PAD_LT] = {0.6, false};
    EXPECT_TRUE(buttons.update(trigger, 0.016).pressed[platform::PAD_LT]);

    // The D-pad overrides the stick.
    platform::PadButtons fresh;
    EXPECT_EQ(fresh.update(pad_with({platform::PAD_DPAD_LEFT}, 0.9, 0.0), 0.016).direction, platform::NAV_LEFT);

    // After a reset a button still held does not fire, and the stick acts
    // only once it came back to the centre.
    platform::PadButtons latched;
    latched.reset_all_held();
    const platform::PadNav held = latched.update(pad_with({platform::PAD_A}, 0.0, 0.9), 0.016);
    EXPECT_FALSE(held.pressed[platform::PAD_A]);
    EXPECT_EQ(held.direction, platform::NAV_NONE);
    EXPECT_EQ(latched.update(pad_with({}, 0.0, 0.0), 0.016).direction, platform::NAV_NONE);
    EXPECT_EQ(latched.update(pad_with({}, 0.0, 0.9), 0.016).direction, platform::NAV_DOWN);

    // No pad: nothing, and the held state is gone.
    const platform::PadNav none = latched.update(std::nullopt, 0.016);
    EXPECT_FALSE(none.any_input);
    EXPECT_EQ(none.direction, platform::NAV_NONE);
}

}  // namespace
