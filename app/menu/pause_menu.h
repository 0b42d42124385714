#pragma once
// The pause menu's state inside the application and the operations that
// open it, close it and move between its tabs and groups.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/menu/menu_nav.h"
#include "app/platform/pad_buttons.h"

namespace mirt::app {
struct App;
}

namespace mirt::app::menu {

// One row of the Game page's list of saved games.
struct SaveEntry {
    std::string slot_id;
    std::string name;
    std::string age;       // "{} min ago", "{} h ago", "{} days ago"
    bool current = false;  // the slot that is open now
    friend bool operator==(const SaveEntry&, const SaveEntry&) = default;
};

struct PauseMenu {
    std::uint32_t tab = 0;  // the current tab, 0 to 16
    // The tab last made current in each group.
    std::map<std::string, std::uint32_t, std::less<>> group_last_tab;
    std::optional<std::vector<SaveEntry>> saves_list;  // the Game page's list while open
    std::uint32_t clones_row = 0;
    std::uint32_t missions_row = 0;
    std::uint32_t relations_row = 0;
    float scroll = 0.0f;      // the open page's scroll offset, px
    float max_scroll = 0.0f;  // its largest offset, from the chrome
    bool designer_open = false;  // the clone designer is open
    // The pad: active from its first frame after opening until it closes
    // the menu; the focus is cleared by every tab change.
    bool pad_active = false;
    std::uint32_t pad_last_tab = 0;
    NavFocus pad_focus;
    platform::PadButtons pad_buttons;

    // Makes a tab current: remembered for its group, scroll 0, the saves
    // list closed, the clones row reset for "clones".
    void select_tab(std::uint32_t index);
    // The previous (−1) or next (+1) group, wrapping; a group without an
    // offered tab is not entered.
    void step_group(int delta, bool colony_loaded);
    // The group's remembered tab when offered, else its first offered tab.
    void select_group(std::string_view name, bool colony_loaded);
    // The previous, same (0) or next tab of the current group, wrapping.
    void step_tab(int delta);
};

// Whether the application holds a colony.
bool colony_loaded(const App& app);

// The menu of the application, made on first use.
PauseMenu& pause_menu(App& app);

// Opens the menu on the tab `id` when it is offered; an absent or unknown
// id reopens the current tab when offered; else the first offered tab.
void open_menu_tab(App& app, std::optional<std::string_view> id);
// Closes the menu on the tab `id`, else opens it there.
void toggle_tab(App& app, std::string_view id);
// Closes the menu (the designer and the saves list go) and gives the
// pointer back to play.
void close_menu(App& app);
// The pad's Menu button and Escape: closes an open menu, else opens it on
// "spel" with the pointer freed; held input is released either way.
void toggle_pause_menu(App& app);

}  // namespace mirt::app::menu
