// The title road: the slots of the data folder and the proposal for a new
// game.
#include "app/title/title.h"

#include "app/switches.h"

namespace mirt::app::title {

std::unique_ptr<TitleState> title_road(const StartSwitches& switches,
                                       const core::Result<std::filesystem::path>& data_dir) {
    if (switches.skips_title_screen()) return nullptr;
    if (!data_dir) return nullptr;
    auto title = std::make_unique<TitleState>();
    title->slots = mirt::desktop::list_slots(*data_dir);
    title->new_slot = mirt::desktop::next_free_slot(*data_dir);
    title->pending_open = switches.open_slot;
    title->press_any_button = !title->pending_open.has_value();
    return title;
}

}  // namespace mirt::app::title
