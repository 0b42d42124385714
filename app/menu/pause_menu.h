#pragma once
// The pause menu's state: its tabs and what it keeps between frames.

namespace mirt::app::menu {

// The pause menu with its tabs.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct PauseMenu {};

}  // namespace mirt::app::menu
