// The controller actions: preliminaries, the pad filter and the dispatch
// chain. Of the chain's stages those whose feature exists in play act here:
// opening the pause menu, the menu's hold on the pad and the Dezo command
// chord; the wheels, panels, command view, weapons, stowing and melee join
// with their features.
#include "app/controller_actions.h"

#include <cmath>
#include <string_view>

#include "app/app.h"
#include "app/menu/menu_input.h"
#include "app/menu/pause_menu.h"
#include "app/platform/window.h"
#include "app/play/play_core.h"
#include "core/input/pad_filter.h"

namespace mirt::app {

namespace {

// The actions the pad writes each frame.
constexpr std::string_view PAD_ACTIONS[] = {"melee_light", "melee_heavy", "melee_dodge", "melee_lock",
                                            "melee_block", "melee_equip"};
constexpr double PAD_ACTIVE_AXIS = 0.25;

core::input::PadFrame to_frame(const platform::PadReading& pad) {
    core::input::PadFrame f;
    f.axes = pad.axes;
    for (std::size_t i = 0; i < platform::PAD_BUTTONS; ++i) {
        f.values[i] = pad.buttons[i].value;
        f.pressed[i] = pad.buttons[i].pressed;
    }
    return f;
}

platform::PadReading to_reading(const core::input::PadFrame& f) {
    platform::PadReading pad;
    pad.axes = f.axes;
    for (std::size_t i = 0; i < platform::PAD_BUTTONS; ++i) pad.buttons[i] = {f.values[i], f.pressed[i]};
    return pad;
}

void clear_button(core::input::PadFrame& f, std::size_t b) {
    f.values[b] = 0.0;
    f.pressed[b] = false;
}

bool down(const core::input::PadFrame& f, std::size_t b) {
    return f.pressed[b] || f.values[b] > core::input::PAD_BUTTON_DOWN;
}

}  // namespace

std::optional<platform::PadReading> handle_controller_actions(App& app, const std::optional<platform::PadReading>& pad,
                                                              double dt, bool blocked) {
    if (app.play) {
        for (const std::string_view action : PAD_ACTIONS) app.play->input.set_action_value(action, 0.0);
    }

    core::input::PadSituation situation;
    situation.blocked = blocked;
    situation.pause_menu = app.pause_menu_open;
    const core::input::PadContext context = core::input::pad_context(situation);
    if (!pad) {
        // Keeps the filter's context current for the pad's return.
        core::input::PadFrame none;
        (void)app.pad_filter.apply(context, none);
        return std::nullopt;
    }
    core::input::PadFrame frame = to_frame(*pad);
    const auto edges = app.pad_filter.apply(context, frame);

    for (std::size_t i = 0; i < platform::PAD_BUTTONS; ++i) {
        if (down(frame, i)) app.pad_in_use = true;
    }
    for (const double axis : frame.axes) {
        if (std::fabs(axis) > PAD_ACTIVE_AXIS) app.pad_in_use = true;
    }
    if (blocked) return to_reading(frame);

    // Pause: Menu opens the pause menu.
    if (edges[platform::PAD_MENU] && !app.pause_menu_open) {
        menu::toggle_pause_menu(app);
        return platform::PadReading{};
    }
    // The open menu reads the pad itself.
    if (app.pause_menu_open) {
        (void)menu::handle_controller(app, to_reading(frame), dt);
        if (app.play) app.play->input.clear_all();
        return platform::PadReading{};
    }

    // Y belongs to the companion command and the tactics.
    clear_button(frame, platform::PAD_Y);

    // Stowing needs a ground drop to take.
    if (app.play) app.play->input.set_action_value("opbergen", 0.0);

    // The Dezo command: X with LB held, or LB with X held.
    const bool x_down = down(frame, platform::PAD_X);
    const bool lb_down = down(frame, platform::PAD_LB);
    const bool command = (edges[platform::PAD_X] && lb_down) || (edges[platform::PAD_LB] && x_down);
    if (app.play) app.play->input.set_action_value("dezo_cmd", command ? 1.0 : 0.0);
    clear_button(frame, platform::PAD_X);
    clear_button(frame, platform::PAD_LB);
    return to_reading(frame);
}

}  // namespace mirt::app
