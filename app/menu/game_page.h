#pragma once
// The Game page of the pause menu: the game's name and save status, the
// main entries (resume, save, load, settings, quit, or a temple run's),
// the tutorial switches and the help line; or the list of saved games.

#include <string>

#include "app/menu/menu_page.h"

namespace mirt::app::hud {
class Hud;
}

namespace mirt::app::menu {

// The status pill's text: the failed save's message, "No save loaded —
// nothing to save.", "Unsaved changes", "Just saved" or "Saved {:.0} s ago".
std::string game_status_text(const GamePage& page);

// Draws the page at (x, y) with width w (content coordinates, y scrolled).
void draw_game_page(hud::Hud& hud, const GamePage& page, float x, float y, float w);

}  // namespace mirt::app::menu
