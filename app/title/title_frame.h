#pragma once
// One title-screen frame and the title's window-event layer.

#include <optional>
#include <string>
#include <string_view>

#include "app/hud/hud_action.h"
#include "app/platform/events.h"

namespace mirt::app {
struct App;
}

namespace mirt::app::title {

// The title screenshot switch MIRT_TITLE_SHOT, "path:seconds".
struct TitleShot {
    std::string path;
    double seconds = 1.0;
};

// Splits at the first ":"; a time that does not parse is 1.0. No value or
// no ":" switches the capture off.
std::optional<TitleShot> parse_title_shot(const std::optional<std::string>& value);

// One title frame: clock, loading stages, pad, menu, screenshot switch,
// render and interface cues.
void update_and_draw(App& app);

// The title's layer of the window events: true when the event was used
// here (every kind but resize and close request).
bool title_window_event(App& app, const platform::Event& event);

}  // namespace mirt::app::title
