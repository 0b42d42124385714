#pragma once
// The pause menu's action codes: one dispatcher that carries out the code
// of a chosen control against the current tab's page, and the Game page's
// codes (resume, save, settings, quit, the saves list and loading).

#include <cstdint>
#include <string>
#include <vector>

#include "app/menu/pause_menu.h"

namespace mirt::app {
struct App;
}

namespace mirt::app::menu {

// Game page codes.
inline constexpr std::uint64_t CODE_RESUME = 0;
inline constexpr std::uint64_t CODE_SAVE = 1;
inline constexpr std::uint64_t CODE_SETTINGS = 2;
inline constexpr std::uint64_t CODE_QUIT = 3;
inline constexpr std::uint64_t CODE_LOAD_LIST = 4;
inline constexpr std::uint64_t CODE_CHECKPOINT = 5;
inline constexpr std::uint64_t CODE_LEAVE_TEMPLE = 6;
inline constexpr std::uint64_t CODE_TUTORIAL = 7;
inline constexpr std::uint64_t CODE_SKIP_TUTORIAL = 8;
inline constexpr std::uint64_t CODE_LIST_BACK = 10;
inline constexpr std::uint64_t CODE_SAVES_FOLDER = 11;
inline constexpr std::uint64_t CODE_LOAD_ROW = 1000;  // + the row of the saves list

inline constexpr float QUIT_COUNTDOWN = 1.0f;  // s before the title comes back
inline constexpr float LOAD_COUNTDOWN = 0.3f;  // s before another save opens

// The handler of one page's codes.
using PageActions = void (*)(App& app, std::uint64_t code);

// The handler of a tab's codes; none for a tab whose codes do nothing (or
// whose page is not part of this build yet).
PageActions page_actions(std::uint32_t tab);

// Carries out a code against the current tab; unknown codes do nothing.
void menu_action(App& app, std::uint64_t code);

// The Game page's codes.
void game_page_action(App& app, std::uint64_t code);

// The age of a save made at `saved` seen at `now` (Unix seconds): "just
// now", "{} min ago", "{} h ago", "yesterday", "{} days ago"; empty for an
// unknown time (0).
std::string save_age_text(std::uint64_t now, std::uint64_t saved);

// The saves of the data folder, newest first, the open slot marked.
std::vector<SaveEntry> saved_games_list(const App& app);

// Counts a queued slot switch down by the frame's time and, when due,
// restarts the game on its target (the title screen without one) and ends
// this run; a switch that cannot start is said and dropped.
void run_slot_switch(App& app, double dt);

}  // namespace mirt::app::menu
