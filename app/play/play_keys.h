#pragma once
// The play layer's keyboard routing: every key no modal layer took goes,
// in a fixed order of precedence, to the global function keys, the
// dialogues and panels, the tools and finally the input state, where it
// becomes the actions the frame reads.

#include <string_view>

namespace mirt::app {
struct App;
}

namespace mirt::app::play {

struct KeyEvent {
    std::string_view code;  // physical key name, such as "KeyW"
    bool pressed = false;
    bool repeat = false;  // an automatic repeat while the key is held
};

// Routes one key event of play.
void play_key(App& app, const KeyEvent& key);

// Escape with nothing to cancel: the pause menu opens on its "spel" tab, or
// closes when it is open.
void cancel_or_menu(App& app);

}  // namespace mirt::app::play
