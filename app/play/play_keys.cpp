// The play layer's keyboard routing. Each step handles the key and stops,
// or lets it go on; a feature that is not part of the game yet keeps its
// step as a comment where its call belongs.
#include "app/play/play_keys.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "app/app.h"
#include "app/menu/pause_menu.h"
#include "app/platform/window.h"
#include "app/play/dezo_line.h"
#include "app/play/play_core.h"
#include "app/storage.h"
#include "core/base/log.h"

namespace mirt::app::play {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::input";

// Keys that act once per press: their auto-repeats are dropped.
constexpr std::array<std::string_view, 11> ONCE_PER_PRESS = {"KeyB", "KeyC", "KeyK", "KeyL", "KeyO", "KeyQ",
                                                             "KeyR", "F5",   "F9",   "F10",  "F11"};
constexpr std::array<std::string_view, 8> DEV_KEYS = {"F1", "F2", "F3", "F4", "F6", "F7", "F8", "F12"};

bool one_of(std::string_view code, std::span<const std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), code) != keys.end();
}

// Leaves full screen, or enters borderless full screen on the current
// display, and stores the new state in the settings.
void toggle_fullscreen(App& app) {
    SDL_Window* w = app.window->sdl_window();
    const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(w, full ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    const core::Result<void> stored = storage::set_fullscreen_preference(app.data_dir, !full);
    if (!stored) dezo_say(app, "Display setting not saved: " + stored.error(), 6.0);
}

// Step 1: modifier mirrors and the global function keys. True when the
// routing ends here.
bool global_keys(App& app, const KeyEvent& key) {
    PlayCore& play = *app.play;
    if (key.code == "ControlLeft" || key.code == "ControlRight") play.control_held = key.pressed;
    if (key.code == "ShiftLeft" || key.code == "ShiftRight") play.shift_held = key.pressed;
    if (key.repeat && one_of(key.code, ONCE_PER_PRESS)) return true;
    const bool global = key.code == "F5" || key.code == "F9" || key.code == "F10" || key.code == "F11";
    if (!global) return false;
    if (!key.pressed) return true;
    if (key.code == "F5") {
        // Save hook: F5 goes to the save command (with the visit) whether or
        // not a save is open; the save command is not built yet.
        MIRT_DEBUG(LOG_TARGET, "F5: nog geen opslagcommando");
    } else if (key.code == "F9") {
        const bool was_open = app.pause_menu_open;
        menu::toggle_tab(app, "cheats");
        if (app.pause_menu_open != was_open && app.pause_menu_open && app.window) app.window->release_cursor();
    } else if (key.code == "F10") {
        // Film mode, once it is built.
    } else if (key.code == "F11" && app.window) {
        toggle_fullscreen(app);
    }
    return true;
}

// Step 4: developer and demo function keys. True when the routing ends.
bool developer_keys(App& app, const KeyEvent& key) {
    if (!one_of(key.code, DEV_KEYS)) return false;
    // F6 and F7 act only in the outpost demo; elsewhere they go on.
    if (key.code == "F6" || key.code == "F7") return false;
    if (!key.pressed || key.repeat) return true;
    if (key.code == "F3") {
        app.play->perf.shown = !app.play->perf.shown;
    }
    // F1 fire, F2 robbery, F4 brawl, F8 weather, F12 reckless driver: the
    // city's and the weather's developer hooks, once they exist.
    return true;
}

// Step 7: companion and tool keys. True when the routing ends.
bool companion_and_tool_keys(App& app, const KeyEvent& key) {
    const std::string_view c = key.code;
    const bool press = key.pressed && !key.repeat;
    if (c == "KeyT") {
        if (key.repeat) return false;
        app.pad_in_use = false;
        // The companions' command key (press and release).
        return true;
    }
    if (c == "KeyI" && !app.pause_menu_open) {
        // Toggles the companion panel on a press.
        return true;
    }
    if (c == "KeyU" && !app.pause_menu_open) {
        // Toggles the underground view on a press.
        return true;
    }
    // KeyF: the Bond Strike when ready; tactics mode's keys.
    if (c == "KeyZ" && !key.repeat && !app.pause_menu_open) {
        app.pad_in_use = false;
        // The execute command (press and release).
        return true;
    }
    // KeyQ, Digit1-4 and Tab while the companion controls are available.
    if (c == "KeyN" && !app.pause_menu_open) {
        // Places bait on a press.
        return true;
    }
    if (c == "KeyG" && !app.pause_menu_open && key.pressed && !app.build) {
        // The deep water scan.
        return true;
    }
    if (c == "KeyX") {
        if (press) {
            PlayCore& play = *app.play;
            play.attack_mode = !play.attack_mode;
            dezo_say(app, play.attack_mode ? "Attack mode ON. I'll take down anything you attack." : "Attack mode off.",
                     2.2);
        }
        return press;
    }
    // Backspace: the road undo in the build menu and the tutorial skip.
    if (c == "Escape" && key.pressed) {
        cancel_or_menu(app);
        return true;
    }
    return false;
}

}  // namespace

void cancel_or_menu(App& app) {
    // The DNA analysis, the god beam, the Haven crew panel, the space view,
    // the clone designer, the part-assembly view, an attack order, build
    // mode, a companion call and the animal selection are cancelled first,
    // as they exist.
    menu::toggle_pause_menu(app);
    MIRT_DEBUG(LOG_TARGET, "pauzemenu: {}", app.pause_menu_open ? "spel" : "dicht");
}

void play_key(App& app, const KeyEvent& key) {
    if (global_keys(app, key)) return;
    // 2. Dialogue choices and panels: the tribute call, a visitor call, the
    //    clone job panel.
    // 3. The strategy and RTS command layers.
    if (developer_keys(app, key)) return;
    // 5. Farm keys and the story site's interact key.
    // 6. The carried object's keys.
    if (companion_and_tool_keys(app, key)) return;
    // 8-11. The part-assembly hand, the blueprint editor, the build menu
    //       and the beast action ring.
    app.play->input.set_key(key.code, key.pressed);
}

}  // namespace mirt::app::play
