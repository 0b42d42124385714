#pragma once
// The title screen's start: what the data folder holds when the run shows
// the title screen.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "desktop/slots.h"

namespace mirt::app {
struct StartSwitches;
}  // namespace mirt::app

namespace mirt::app::title {

// The title screen's start. The title screen adds its own animation and
// menu state.
struct TitleState {
    std::vector<mirt::desktop::SlotInfo> slots;  // as the storage lists them
    mirt::desktop::NewSlot new_slot;             // proposal for a new game
    std::optional<std::string> open_slot;        // MIRT_OPEN_SLOT: open at once
};

// The title screen's state when the run shows it: none when the switches
// go straight into a world, or when there is no data folder (the start-up
// slot then reports the problem).
std::unique_ptr<TitleState> title_road(const StartSwitches& switches,
                                       const core::Result<std::filesystem::path>& data_dir);

}  // namespace mirt::app::title
