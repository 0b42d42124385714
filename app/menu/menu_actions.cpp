// The action dispatcher and the Game page's codes.
#include "app/menu/menu_actions.h"

#include <array>
#include <chrono>
#include <memory>

#include "app/app.h"
#include "app/menu/menu_tabs.h"
#include "app/play/dezo_line.h"
#include "app/save_game.h"
#include "app/storage.h"
#include "core/base/log.h"
#include "desktop/slots.h"

namespace mirt::app::menu {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::menu";
constexpr double FOLDER_LINE_SECONDS = 6.0;
constexpr double SWITCH_LINE_SECONDS = 6.0;

// The tabs' handlers in table order. The pages of the other tabs hand
// their codes to their own handlers once they are part of the game.
constexpr std::array<PageActions, TAB_COUNT> PAGE_ACTIONS = {
    game_page_action,  // spel
    nullptr,           // stats: no actions
    nullptr,           // clones
    nullptr,           // genetica
    nullptr,           // agriculture: no actions
    nullptr,           // missies
    nullptr,           // calls
    nullptr,           // relaties
    nullptr,           // gear
    nullptr,           // settings
    nullptr,           // cheats
    nullptr,           // map: no actions
    nullptr,           // blauwdrukken
    nullptr,           // companions
    nullptr,           // reservaat
    nullptr,           // ranch
    nullptr,           // alchemy
};

void queue_switch(App& app, std::optional<std::string> target, float countdown) {
    app.pending_slot_switch = std::make_unique<storage::QueuedSlotSwitch>();
    app.pending_slot_switch->countdown = countdown;
    app.pending_slot_switch->id = std::move(target);
}

std::uint64_t unix_now() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

}  // namespace

PageActions page_actions(std::uint32_t tab) { return PAGE_ACTIONS[tab < TAB_COUNT ? tab : 0]; }

void menu_action(App& app, std::uint64_t code) {
    PauseMenu& m = pause_menu(app);
    // The clone designer takes every code while open, once it exists.
    if (m.designer_open) return;
    (void)menu_tab(m.tab);  // an index past the table stops here
    if (const PageActions handler = page_actions(m.tab)) handler(app, code);
}

void game_page_action(App& app, std::uint64_t code) {
    PauseMenu& m = pause_menu(app);
    switch (code) {
        case CODE_RESUME: close_menu(app); return;
        case CODE_SAVE: (void)save_game_with_visit(app); return;
        case CODE_SETTINGS: open_menu_tab(app, "settings"); return;
        case CODE_QUIT:
            // The save reports its own failure; nothing is queued then.
            if (app.save_doc && !save_game_with_visit(app)) return;
            queue_switch(app, std::nullopt, QUIT_COUNTDOWN);
            return;
        case CODE_LOAD_LIST:
            m.saves_list = saved_games_list(app);
            m.scroll = 0.0f;
            return;
        case CODE_CHECKPOINT:
        case CODE_LEAVE_TEMPLE:
            // The temple run's own menu entries, during a run only.
            return;
        case CODE_TUTORIAL:
        case CODE_SKIP_TUTORIAL:
            // The tutorial's switches, once the tutorial is part of the game.
            return;
        case CODE_LIST_BACK:
            m.saves_list.reset();
            m.scroll = 0.0f;
            return;
        case CODE_SAVES_FOLDER:
            if (core::Result<void> shown = storage::open_saves_folder(app.data_dir); !shown) {
                play::dezo_say(app, shown.error(), FOLDER_LINE_SECONDS);
            }
            return;
        default: break;
    }
    if (code < CODE_LOAD_ROW || !m.saves_list) return;
    const std::uint64_t row = code - CODE_LOAD_ROW;
    if (row >= m.saves_list->size()) return;
    const SaveEntry& entry = (*m.saves_list)[row];
    if (entry.current) return;
    std::string target = entry.slot_id;
    if (app.save_doc && !save_game_with_visit(app)) return;
    queue_switch(app, std::move(target), LOAD_COUNTDOWN);
}

std::string save_age_text(std::uint64_t now, std::uint64_t saved) {
    if (saved == 0) return "";
    const std::uint64_t s = now > saved ? now - saved : 0;
    if (s < 60) return "just now";
    if (s < 3600) return std::to_string(s / 60) + " min ago";
    if (s < 86400) return std::to_string(s / 3600) + " h ago";
    if (s < 2 * 86400) return "yesterday";
    return std::to_string(s / 86400) + " days ago";
}

std::vector<SaveEntry> saved_games_list(const App& app) {
    const std::optional<std::string> open = storage::open_slot_id();
    const std::uint64_t now = unix_now();
    std::vector<SaveEntry> out;
    for (const desktop::SlotInfo& slot : storage::list_local_slots(app.data_dir)) {
        out.push_back({slot.id, slot.name, save_age_text(now, slot.savedAtUnix), open == slot.id});
    }
    return out;
}

void run_slot_switch(App& app, double dt) {
    if (!app.pending_slot_switch) return;
    if (!storage::count_down(*app.pending_slot_switch, static_cast<float>(dt))) return;
    const std::optional<std::string> target = std::move(app.pending_slot_switch->id);
    app.pending_slot_switch.reset();
    MIRT_INFO(LOG_TARGET, "wissel naar {}", target ? *target : std::string("titelscherm"));
    if (core::Result<void> started = storage::pending_slot_switch(target); !started) {
        play::dezo_say(app, started.error(), SWITCH_LINE_SECONDS);
        return;
    }
    app.exit_requested = true;
}

}  // namespace mirt::app::menu
