#pragma once
// The pause menu's state: its tabs and what it keeps between frames.

#include <cstdint>

namespace mirt::app::menu {

// The pause menu with its tabs. Holds what the interface cues watch until
// the rest of its feature is built; the application keeps it absent until
// then.
struct PauseMenu {
    std::uint32_t tab = 0;           // the tab shown
    std::uint32_t clones_row = 0;    // selected row of the clones list
    std::uint32_t missions_row = 0;  // selected row of the missions list
    bool designer_open = false;      // the clone designer is open
};

}  // namespace mirt::app::menu
