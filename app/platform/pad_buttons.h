#pragma once
// Pad menu navigation: button press edges and one navigation direction per
// frame from the D-pad or the left stick, with key-repeat.

#include <array>
#include <cstdint>
#include <optional>

#include "app/platform/gamepad.h"

namespace mirt::app::platform {

// Navigation directions.
enum PadDirection : std::uint8_t { NAV_UP = 0, NAV_DOWN = 1, NAV_LEFT = 2, NAV_RIGHT = 3, NAV_NONE = 255 };

inline constexpr double PAD_REPEAT_DELAY = 0.4;     // first repeat of a held direction
inline constexpr double PAD_REPEAT_PERIOD = 0.125;  // later repeats
inline constexpr double PAD_ANY_AXIS = 0.3;         // an axis beyond this counts as input
inline constexpr double PAD_STICK_ON = 0.5;         // stick deflection that gives a direction
inline constexpr double PAD_STICK_KEEP = 0.3;       // the old direction holds down to this
inline constexpr double PAD_STICK_SWITCH = 0.2;     // lead a new direction needs over the old
inline constexpr double PAD_TRIGGER_DOWN = 0.5;

// One frame's result.
struct PadNav {
    std::array<bool, 10> pressed{};  // press edges of buttons 0 to 9
    bool any_input = false;          // a button down or an axis beyond 0.3
    std::uint8_t direction = NAV_NONE;
};

struct PadButtons {
    std::array<bool, PAD_BUTTONS> held{};
    std::array<bool, PAD_BUTTONS> consumed{};
    double repeat_timer = 0.0;
    double next_repeat = PAD_REPEAT_DELAY;
    std::uint8_t repeat_direction = NAV_NONE;
    bool stick_latch = false;  // the stick must return to centre before it navigates
    std::uint8_t stick_direction = NAV_NONE;

    // The reset of a menu that just took the pad: every button counts as
    // held, the repeat starts over and the stick is latched.
    void reset_all_held();

    PadNav update(const std::optional<PadReading>& pad, double dt);
};

}  // namespace mirt::app::platform
