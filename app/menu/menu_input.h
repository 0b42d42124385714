#pragma once
// The pause menu's input: the keys of a frame, the pad while the menu holds
// it (with focus navigation over the page's controls), the pointer over the
// open menu, and the hit keys that a click or a confirm carries out.

#include <cstdint>
#include <optional>

#include "app/hud/hud_action.h"
#include "app/platform/events.h"
#include "app/platform/gamepad.h"

namespace mirt::app {
struct App;
}

namespace mirt::app::hud {
class Hud;
}

namespace mirt::app::menu {

inline constexpr double SCROLL_STEP = 140.0;      // px a pad step scrolls a page
inline constexpr double WHEEL_LINE = 42.0;        // px a wheel line scrolls a page
inline constexpr double KLONEN_LINE_SECONDS = 6.0;

// The keys of a play frame, whether the menu is open or not: the map and
// clones shortcuts, the group keys and the tab stepping; every key of an
// open menu's frame is used up at its end.
void handle_input(App& app);

// Carries out one hit key of the pause menu; kinds outside 22 to 28 do
// nothing.
void apply_hit(App& app, const hud::HudAction& hit);

// The pad while the menu is open, navigating over last frame's controls on
// the renderer's Hud; true when it closed the menu.
bool handle_controller(App& app, const std::optional<platform::PadReading>& pad, double dt);
// The same over the controls of `hud` (none: no focus navigation).
bool handle_controller(App& app, const std::optional<platform::PadReading>& pad, double dt, hud::Hud* hud);

// The pad's focus step over last frame's controls of the page on `hud`;
// `direction` is a platform::PadDirection.
void menu_pad_navigate(App& app, hud::Hud& hud, bool a_pressed, std::uint8_t direction);

// The window's pointer while the menu is open: position, clicks and the
// wheel. True when the event was the menu's.
bool menu_window_event(App& app, const platform::Event& event);

}  // namespace mirt::app::menu
