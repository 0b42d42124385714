// Input action state: default bindings, presses and their taking, held
// actions, axes, analog rises and hand-overs.
#include "core/input/input_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace in = mirt::core::input;

namespace {

in::InputState defaults() { return in::InputState::with_defaults(); }

}  // namespace

TEST(InputState, OneKeyPressesEveryActionItDrives) {
    in::InputState s = defaults();
    EXPECT_TRUE(s.set_key("KeyC", true));
    for (const char* action : {"melee_dodge", "duiken", "hurken", "achterom"}) {
        EXPECT_TRUE(s.take_pressed(action)) << action;
        EXPECT_FALSE(s.take_pressed(action)) << action << " is taken once";
    }
    EXPECT_TRUE(s.is_held("hurken"));
    s.set_key("KeyC", false);
    EXPECT_FALSE(s.is_held("hurken"));
    s.set_key("ControlLeft", true);
    EXPECT_TRUE(s.is_held("hurken"));
}

TEST(InputState, UnboundKeysAreHeldButPressNothing) {
    in::InputState s = defaults();
    EXPECT_FALSE(s.set_key("KeyZ", true));
    EXPECT_TRUE(s.pressed.empty());
    EXPECT_TRUE(s.held_keys.contains("KeyZ"));
    EXPECT_FALSE(s.is_held("wapenwiel"));
    EXPECT_FALSE(s.is_held("camera"));
}

TEST(InputState, AxisAddsKeysAndAnalogDrivesAndSaturates) {
    struct Case {
        bool right_key;
        double right_analog;
        double left_analog;
        double expected;
    };
    const Case cases[] = {
        {true, 0.0, 0.4, 0.6},
        {true, 0.7, 0.0, 1.0},
        {false, 0.0, 1.0, -1.0},
        {true, 0.0, 1.0, 0.0},
        {false, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        in::InputState s = defaults();
        if (c.right_key) s.set_key("KeyD", true);
        s.set_action_value("rechts", c.right_analog);
        s.set_action_value("links", c.left_analog);
        EXPECT_DOUBLE_EQ(s.axis("rechts", "links"), c.expected)
            << c.right_key << " " << c.right_analog << " " << c.left_analog;
    }
}

TEST(InputState, AnalogRisePressesOnceAndWaitsForRestAfterARelease) {
    in::InputState s = defaults();
    s.set_action_value("jetpack", 0.3);
    s.set_action_value("jetpack", 0.8);
    EXPECT_TRUE(s.take_pressed("jetpack"));
    EXPECT_FALSE(s.take_pressed("jetpack"));

    s.release_all();
    s.set_action_value("jetpack", 0.8);
    s.set_action_value("jetpack", 0.9);
    EXPECT_FALSE(s.take_pressed("jetpack")) << "no press until the drive comes to rest";
    EXPECT_TRUE(s.action_value("jetpack"));
    EXPECT_DOUBLE_EQ(s.axis("jetpack", "duiken"), 0.9);

    s.set_action_value("jetpack", -2.0);  // counts as 0
    EXPECT_FALSE(s.action_value("jetpack"));
    s.set_action_value("jetpack", 0.5);
    EXPECT_TRUE(s.take_pressed("jetpack"));
}

TEST(InputState, ReleaseKeepsPressesAndClearDropsThem) {
    in::InputState s = defaults();
    s.set_key("Space", true);
    s.release_all();
    EXPECT_FALSE(s.is_held("springen"));
    EXPECT_TRUE(s.take_pressed("springen"));

    s.set_key("Space", true);
    s.clear_all();
    EXPECT_FALSE(s.take_pressed("springen"));
}

TEST(InputState, SnapshotRestoresHeldKeysWithoutANewPress) {
    in::InputState s = defaults();
    s.set_key("KeyW", true);
    s.set_action_value("links", 0.25);
    const in::InputSnapshot snap = s.snapshot();
    EXPECT_EQ(snap.held_keys, std::vector<std::string>{"KeyW"});
    EXPECT_EQ(snap.pressed, (std::vector<std::string>{"links", "vooruit"}));
    s.clear_all();
    s.restore(snap);
    EXPECT_TRUE(s.is_held("vooruit"));
    EXPECT_DOUBLE_EQ(s.axis("rechts", "links"), -0.25);
    EXPECT_TRUE(s.awaiting_release.empty());
}

TEST(InputState, DefaultTableBindsInRowOrder) {
    const in::InputState s = defaults();
    EXPECT_EQ(s.bindings.at("ShiftLeft"), (std::vector<std::string>{"sprint", "rem", "truc"}));
    EXPECT_EQ(s.bindings.at("KeyH"), (std::vector<std::string>{"claxon", "hoverboard"}));
    EXPECT_EQ(s.bindings.at("KeyC"),
              (std::vector<std::string>{"melee_dodge", "duiken", "hurken", "achterom"}));
    EXPECT_EQ(s.bindings.size(), 33u);
}
