#pragma once
// The title screen's state: what the data folder holds when the run shows
// the title screen, the menu's scroll, prompt and pad focus, and the title
// clock.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/hud/hud_action.h"
#include "app/menu/menu_nav.h"
#include "app/platform/pad_buttons.h"
#include "core/base/result.h"
#include "desktop/slots.h"

namespace mirt::app {
struct StartSwitches;
}  // namespace mirt::app

namespace mirt::app::title {

// Hit keys of the title's entries (the HUD action tags).
enum TitleKey : std::uint8_t {
    TITLE_NEW_GAME = 46,
    TITLE_LOAD = 47,    // value: slot index
    TITLE_TEMPLE = 48,  // value: temple index
    TITLE_METROPOOL = 49,
    TITLE_RIDEROVIR = 50,
    TITLE_BUITENPOST = 51,
    TITLE_COMPANIONS = 52,
    TITLE_HANGAR = 53,
    TITLE_SANDBOUND = 54,
    TITLE_RIMELING = 55,
    TITLE_ORBITAL = 56,
};

inline bool is_title_key(const hud::HudAction& hit) {
    return hit.tag >= TITLE_NEW_GAME && hit.tag <= TITLE_ORBITAL;
}

struct TitleState {
    std::vector<mirt::desktop::SlotInfo> slots;  // as the storage lists them
    mirt::desktop::NewSlot new_slot;             // proposal for a new game
    std::optional<std::string> pending_open;     // a slot to open on the next frame
    std::optional<std::string> error;            // message of the last failed start

    // Menu scroll in HUD pixels: the target, the offset drawn and the
    // largest offset (written by each frame's drawing, never below 0).
    float scroll = 0.0f;
    float scroll_shown = 0.0f;
    float scroll_max = 0.0f;
    bool press_any_button = true;  // the prompt instead of the entries

    double clock = 0.0;              // title clock, seconds
    double scene_ready_clock = 0.0;  // the clock when the scene was stored
    bool scene_loaded = false;       // the loading stages have been started

    menu::NavFocus pad_focus;
    platform::PadButtons pad_buttons;

    // The entry chosen last.
    std::optional<hud::HudAction> chosen;
};

// The title screen's state when the run shows it: none when the switches
// go straight into a world, or when there is no data folder (the start-up
// slot then reports the problem).
std::unique_ptr<TitleState> title_road(const StartSwitches& switches,
                                       const core::Result<std::filesystem::path>& data_dir);

}  // namespace mirt::app::title
