// Window and input layer parts that need no display: the key name table,
// pad reading (axes, trigger hysteresis, button order) and the scale rule.
#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/events.h"
#include "app/platform/gamepad.h"
#include "app/platform/keycodes.h"
#include "app/platform/window.h"

namespace {

using namespace mirt::app::platform;

// [SECTION] Key names ----------------------------------------------------------

TEST(KeyCodes, NamesOfCommonKeys) {
    struct Case {
        int scancode;
        std::optional<std::string_view> code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, "KeyA"},
        {SDL_SCANCODE_W, "KeyW"},
        {SDL_SCANCODE_Z, "KeyZ"},
        {SDL_SCANCODE_0, "Digit0"},
        {SDL_SCANCODE_1, "Digit1"},
        {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
        {SDL_SCANCODE_RETURN, "Enter"},
        {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
        {SDL_SCANCODE_KP_0, "Numpad0"},
        {SDL_SCANCODE_UP, "ArrowUp"},
        {SDL_SCANCODE_DOWN, "ArrowDown"},
        {SDL_SCANCODE_LEFT, "ArrowLeft"},
        {SDL_SCANCODE_RIGHT, "ArrowRight"},
        {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
        {SDL_SCANCODE_RSHIFT, "ShiftRight"},
        {SDL_SCANCODE_LCTRL, "ControlLeft"},
        {SDL_SCANCODE_RCTRL, "ControlRight"},
        {SDL_SCANCODE_LALT, "AltLeft"},
        {SDL_SCANCODE_RALT, "AltRight"},
        {SDL_SCANCODE_LGUI, "MetaLeft"},
        {SDL_SCANCODE_RGUI, "MetaRight"},
        {SDL_SCANCODE_F12, "F12"},
        {SDL_SCANCODE_ESCAPE, "Escape"},
        {SDL_SCANCODE_SPACE, "Space"},
        {SDL_SCANCODE_GRAVE, "Backquote"},
        {SDL_SCANCODE_EQUALS, "Equal"},
        {SDL_SCANCODE_APOSTROPHE, "Quote"},
        {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
        {SDL_SCANCODE_APPLICATION, "ContextMenu"},
        {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
        {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
        {SDL_SCANCODE_AUDIOPLAY, "MediaPlayPause"},
        // No W3C name: ignored.
        {SDL_SCANCODE_UNKNOWN, std::nullopt},
        {SDL_SCANCODE_BRIGHTNESSUP, std::nullopt},
        {SDL_SCANCODE_KP_A, std::nullopt},
        {-1, std::nullopt},
        {SDL_NUM_SCANCODES, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_code_name(c.scancode), c.code) << "scancode " << c.scancode;
    }
}

// SDL numbers these ranges contiguously; a shifted row shows up here.
TEST(KeyCodes, RangesFollowTheirScancodes) {
    for (int i = 0; i < 26; ++i) {
        const std::string want = std::string("Key") + static_cast<char>('A' + i);
        EXPECT_EQ(key_code_name(SDL_SCANCODE_A + i), std::optional<std::string_view>(want));
    }
    // SDL puts 1..9 first and 0 last, on the top row and on the numpad.
    for (int d = 1; d <= 9; ++d) {
        EXPECT_EQ(key_code_name(SDL_SCANCODE_1 + d - 1),
                  std::optional<std::string_view>("Digit" + std::to_string(d)));
        EXPECT_EQ(key_code_name(SDL_SCANCODE_KP_1 + d - 1),
                  std::optional<std::string_view>("Numpad" + std::to_string(d)));
    }
    for (int f = 1; f <= 12; ++f) {
        EXPECT_EQ(key_code_name(SDL_SCANCODE_F1 + f - 1),
                  std::optional<std::string_view>("F" + std::to_string(f)));
    }
    for (int f = 13; f <= 24; ++f) {
        EXPECT_EQ(key_code_name(SDL_SCANCODE_F13 + f - 13),
                  std::optional<std::string_view>("F" + std::to_string(f)));
    }
}

TEST(KeyCodes, EveryNameAndScancodeAppearsOnce) {
    std::set<std::string_view> names;
    std::set<int> scancodes;
    for (const KeyCodeName& row : key_code_table()) {
        EXPECT_TRUE(names.insert(row.code).second) << "name twice: " << row.code;
        EXPECT_TRUE(scancodes.insert(row.scancode).second) << "scancode twice: " << row.scancode;
        EXPECT_EQ(key_code_name(row.scancode), std::optional<std::string_view>(row.code));
    }
}

TEST(KeyCodes, ComparisonIsCaseSensitive) {
    EXPECT_NE(key_code_name(SDL_SCANCODE_W), std::optional<std::string_view>("keyw"));
    EXPECT_NE(key_code_name(SDL_SCANCODE_W), std::optional<std::string_view>("W"));
}

TEST(MouseKeys, PseudoKeyNames) {
    EXPECT_EQ(mouse_button_key(MouseButton::left), "MouseLeft");
    EXPECT_EQ(mouse_button_key(MouseButton::right), "MouseRight");
    EXPECT_EQ(mouse_button_key(MouseButton::middle), "");
    EXPECT_EQ(mouse_button_key(MouseButton::other), "");
}

// [SECTION] Pad axes and triggers -----------------------------------------------

TEST(PadAxes, ScaleAndClamp) {
    struct Case {
        std::int16_t raw;
        float stick;
        float trigger;
    };
    const Case cases[] = {
        {-32768, -1.0f, 0.0f},
        {-32767, -1.0f, 0.0f},
        {0, 0.0f, 0.0f},
        {32767, 1.0f, 1.0f},
        {16384, 16384.0f / 32767.0f, 16384.0f / 32767.0f},
        {-100, -100.0f / 32767.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stick_axis(c.raw), c.stick) << c.raw;
        EXPECT_EQ(trigger_axis(c.raw), c.trigger) << c.raw;
    }
}

TEST(PadTriggers, HysteresisSequences) {
    struct Step {
        float value;
        bool pressed;
    };
    const std::vector<std::vector<Step>> sequences = {
        // Rising: on exactly at 0.75, not below.
        {{0.0f, false}, {0.5f, false}, {0.7499f, false}, {0.75f, true}, {1.0f, true}},
        // Falling: stays on through the band, off exactly at 0.65.
        {{0.9f, true}, {0.74f, true}, {0.66f, true}, {0.65f, false}, {0.7f, false}, {0.74f, false}},
        // Jitter inside the band never switches.
        {{0.7f, false}, {0.72f, false}, {0.68f, false}},
        {{0.8f, true}, {0.7f, true}, {0.72f, true}, {0.68f, true}, {0.6f, false}, {0.76f, true}},
    };
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        TriggerLatch latch;
        for (std::size_t i = 0; i < sequences[s].size(); ++i) {
            const Step& step = sequences[s][i];
            EXPECT_EQ(latch.update(step.value), step.pressed) << "sequence " << s << " step " << i;
        }
    }
}

RawPad raw_with_triggers(std::int16_t left, std::int16_t right) {
    RawPad raw;
    raw.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = left;
    raw.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = right;
    return raw;
}

TEST(PadReading, TriggersKeepTheirOwnState) {
    PadTriggers triggers;
    // 0.8 and 0.7: left switches on, right stays off.
    PadReading r = pad_reading(raw_with_triggers(26214, 22937), triggers);
    EXPECT_TRUE(r.buttons[PAD_LT].pressed);
    EXPECT_FALSE(r.buttons[PAD_RT].pressed);
    EXPECT_DOUBLE_EQ(r.buttons[PAD_LT].value, static_cast<double>(26214.0f / 32767.0f));
    // Both at 0.7: left is held inside the band, right still off.
    r = pad_reading(raw_with_triggers(22937, 22937), triggers);
    EXPECT_TRUE(r.buttons[PAD_LT].pressed);
    EXPECT_FALSE(r.buttons[PAD_RT].pressed);
    // Left drops to 0.6 and releases; right rises to 0.8.
    r = pad_reading(raw_with_triggers(19660, 26214), triggers);
    EXPECT_FALSE(r.buttons[PAD_LT].pressed);
    EXPECT_TRUE(r.buttons[PAD_RT].pressed);
}

TEST(PadReading, ButtonsInStandardOrder) {
    struct Case {
        SDL_GameControllerButton sdl;
        int slot;  // -1: not read
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PAD_A},
        {SDL_CONTROLLER_BUTTON_B, PAD_B},
        {SDL_CONTROLLER_BUTTON_X, PAD_X},
        {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LB},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RB},
        {SDL_CONTROLLER_BUTTON_BACK, PAD_VIEW},
        {SDL_CONTROLLER_BUTTON_START, PAD_MENU},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_L3},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_R3},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_GUIDE, -1},
    };
    EXPECT_EQ(PAD_BUTTONS, 16u);
    for (const Case& c : cases) {
        RawPad raw;
        raw.buttons[static_cast<std::size_t>(c.sdl)] = true;
        PadTriggers triggers;
        const PadReading r = pad_reading(raw, triggers);
        for (int slot = 0; slot < static_cast<int>(PAD_BUTTONS); ++slot) {
            const bool want = slot == c.slot;
            EXPECT_EQ(r.buttons[static_cast<std::size_t>(slot)].pressed, want)
                << "SDL button " << c.sdl << " slot " << slot;
            EXPECT_EQ(r.buttons[static_cast<std::size_t>(slot)].value, want ? 1.0 : 0.0);
        }
    }
}

TEST(PadReading, SticksInOrderWithoutNegation) {
    RawPad raw;
    raw.axes[SDL_CONTROLLER_AXIS_LEFTX] = 32767;
    raw.axes[SDL_CONTROLLER_AXIS_LEFTY] = -32768;  // stick pushed up
    raw.axes[SDL_CONTROLLER_AXIS_RIGHTX] = -32768;
    raw.axes[SDL_CONTROLLER_AXIS_RIGHTY] = 16384;
    raw.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = 32767;
    PadTriggers triggers;
    const PadReading r = pad_reading(raw, triggers);
    EXPECT_EQ(r.axes[0], 1.0);
    EXPECT_EQ(r.axes[1], -1.0);
    EXPECT_EQ(r.axes[2], -1.0);
    EXPECT_EQ(r.axes[3], static_cast<double>(16384.0f / 32767.0f));
    // A small deflection is not cut off: no dead zone.
    raw.axes[SDL_CONTROLLER_AXIS_LEFTX] = 300;
    EXPECT_GT(pad_reading(raw, triggers).axes[0], 0.0);
}

TEST(Gamepads, StartWithoutAPadReadsNothing) {
    auto pads = Gamepads::start();
    ASSERT_NE(pads, nullptr);
    std::vector<Event> events;
    EventPump().poll(events);
    for (const Event& e : events) {
        if (const auto* added = std::get_if<ControllerAdded>(&e)) pads->device_added(added->device_index);
    }
    if (pads->count() == 0) {
        EXPECT_FALSE(pads->read().has_value());
    }
    pads->device_removed(12345);  // unknown id: no effect
}

// [SECTION] Scale factor ---------------------------------------------------------

TEST(ScaleFactor, OverrideThenDpiThenRatio) {
    using T = std::optional<std::string_view>;
    struct Case {
        T override_text;
        T dpi;
        std::optional<double> ratio;
        double want;
    };
    const Case cases[] = {
        {"2", "144", 3.0, 2.0},
        {"1.25", std::nullopt, std::nullopt, 1.25},
        {"+1.5", std::nullopt, std::nullopt, 1.5},
        {std::nullopt, "144", 3.0, 1.5},
        {std::nullopt, "192.0", std::nullopt, 2.0},
        {std::nullopt, std::nullopt, 2.0, 2.0},
        {std::nullopt, std::nullopt, std::nullopt, 1.0},
        // Unusable values fall through to the next source.
        {"0", "144", std::nullopt, 1.5},
        {"-2", std::nullopt, std::nullopt, 1.0},
        {"inf", std::nullopt, std::nullopt, 1.0},
        {"nan", std::nullopt, 2.0, 2.0},
        {"", "96", std::nullopt, 1.0},
        {"big", "abc", 0.0, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_scale_factor(c.override_text, c.dpi, c.ratio), c.want)
            << c.override_text.value_or("-") << " / " << c.dpi.value_or("-");
    }
}

TEST(ScaleFactor, PhysicalLength) {
    EXPECT_EQ(physical_length(1440, 1.0), 1440);
    EXPECT_EQ(physical_length(1440, 1.5), 2160);
    EXPECT_EQ(physical_length(900, 1.25), 1125);
    EXPECT_EQ(physical_length(0, 2.0), 1);
    EXPECT_EQ(physical_length(1440, 1e9), 32767);
}

}  // namespace
