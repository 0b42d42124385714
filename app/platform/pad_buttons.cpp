// Pad menu navigation: edges, D-pad and stick direction, key-repeat.
#include "app/platform/pad_buttons.h"

#include <algorithm>
#include <cmath>

namespace mirt::app::platform {

namespace {

// The component of the stick (x, y) along a direction.
double along(std::uint8_t direction, double x, double y) {
    switch (direction) {
        case NAV_UP: return -y;
        case NAV_DOWN: return y;
        case NAV_LEFT: return -x;
        case NAV_RIGHT: return x;
        default: return 0.0;
    }
}

void reset_repeat(PadButtons& state) {
    state.repeat_direction = NAV_NONE;
    state.repeat_timer = 0.0;
    state.next_repeat = PAD_REPEAT_DELAY;
}

}  // namespace

void PadButtons::reset_all_held() {
    held.fill(true);
    consumed.fill(false);
    reset_repeat(*this);
    stick_direction = NAV_NONE;
    stick_latch = true;
}

PadNav PadButtons::update(const std::optional<PadReading>& pad, double dt) {
    PadNav nav;
    if (!pad) {
        held.fill(false);
        stick_direction = NAV_NONE;
        reset_repeat(*this);
        return nav;
    }

    for (std::size_t i = 0; i < PAD_BUTTONS; ++i) {
        const PadButton& b = pad->buttons[i];
        const bool trigger = i == PAD_LT || i == PAD_RT;
        const bool down = trigger ? (b.value > PAD_TRIGGER_DOWN || (b.pressed && b.value == 0.0))
                                  : b.pressed;
        const bool edge = down && !held[i] && !consumed[i];
        if (!down) consumed[i] = false;
        if (i < nav.pressed.size()) nav.pressed[i] = edge;
        held[i] = down;
        nav.any_input = nav.any_input || down;
    }
    for (const double axis : pad->axes) nav.any_input = nav.any_input || std::fabs(axis) > PAD_ANY_AXIS;

    std::uint8_t dpad = NAV_NONE;
    for (std::uint8_t d = 0; d < 4; ++d) {
        const std::size_t button = PAD_DPAD_UP + d;
        if (held[button] && !consumed[button]) {
            dpad = d;
            break;
        }
    }

    const double x = pad->axes[0];
    const double y = pad->axes[1];
    std::uint8_t candidate;
    double length;
    if (std::fabs(x) >= std::fabs(y)) {
        candidate = x >= 0.0 ? NAV_RIGHT : NAV_LEFT;
        length = std::fabs(x);
    } else {
        candidate = y >= 0.0 ? NAV_DOWN : NAV_UP;
        length = std::fabs(y);
    }
    const double kept = along(stick_direction, x, y);
    const bool keep = stick_direction != NAV_NONE && kept >= PAD_STICK_KEEP &&
                      !(candidate != stick_direction && length >= PAD_STICK_ON &&
                        length > kept + PAD_STICK_SWITCH);
    if (!keep) {
        stick_direction = length >= PAD_STICK_ON ? candidate : NAV_NONE;
        if (length < PAD_STICK_ON) stick_latch = false;
    }

    const std::uint8_t direction = dpad != NAV_NONE ? dpad : stick_latch ? NAV_NONE : stick_direction;
    if (direction == NAV_NONE) {
        reset_repeat(*this);
    } else if (direction != repeat_direction) {
        repeat_direction = direction;
        repeat_timer = 0.0;
        next_repeat = PAD_REPEAT_DELAY;
        nav.direction = direction;
    } else {
        repeat_timer += std::max(dt, 0.0);
        if (repeat_timer >= next_repeat) {
            next_repeat = std::max(next_repeat + PAD_REPEAT_PERIOD, repeat_timer);
            nav.direction = direction;
        }
    }
    return nav;
}

}  // namespace mirt::app::platform
