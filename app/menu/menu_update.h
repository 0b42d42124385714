#pragma once
// The open pause menu's frame: the open tab's page gathered from the
// application state, the chrome drawn with it, the pad focus shown as the
// hovered element with its ring, and the page's scroll range kept.

namespace mirt::app {
struct App;
}

namespace mirt::app::hud {
class Hud;
}

namespace mirt::app::menu {

struct GamePage;
struct MenuFrame;

// The Game page's data from the application state.
GamePage gather_game_page(const App& app);

// The frame record of the current tab.
MenuFrame build_menu_frame(const App& app);

// Draws the open menu on a started Hud frame; nothing while it is closed.
void update_and_draw(App& app, hud::Hud& hud);

}  // namespace mirt::app::menu
