#pragma once
// What the pause menu draws in one frame: the open tab's page data, built
// fresh from the application state, and the frame record the chrome gets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/menu/pause_menu.h"

namespace mirt::app::menu {

// The Game page ("spel").
struct GamePage {
    std::string save_name;                  // the game being played
    std::optional<std::string> save_error;  // the last failed save's message
    std::optional<std::vector<SaveEntry>> saves;  // the saves list while open
    double since_save = 0.0;                // s since the last successful save
    bool temple = false;                    // a temple run is going on
    bool unsaved = false;
    bool slot_open = false;
    bool can_skip_tutorial = false;
    std::uint8_t tutorial = 2;  // 0 off, 1 on, 2 not offered
};

// A page whose content this build does not draw: the fallback of a
// colony tab without a colony, and every page not built yet.
struct BlankPage {};

using MenuPage = std::variant<BlankPage, GamePage>;

struct MenuFrame {
    MenuPage page;
    std::vector<std::string_view> groups;  // the group bar
    std::vector<std::uint32_t> tabs;       // the tabs of the current group
    std::uint32_t tab = 0;
    float scroll = 0.0f;
};

}  // namespace mirt::app::menu
