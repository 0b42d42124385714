// The pause menu's per-frame update.
#include "app/menu/menu_update.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/hud/hud.h"
#include "app/menu/menu_chrome.h"
#include "app/menu/menu_page.h"
#include "app/menu/menu_tabs.h"
#include "app/menu/pause_menu.h"
#include "app/play/play_core.h"
#include "save/save_doc.h"

namespace mirt::app::menu {

namespace {

void focus_ring(hud::Hud& hud, const PauseMenu& m) {
    for (const NavItem& item : menu_pad_targets(hud.hit_areas(), {})) {
        if (item.hit != m.pad_focus.hit) continue;
        const NavRect& r = item.rect;
        const float a = (0.25f * std::sin(5.0f * hud.now()) + 0.75f) * 0.85f;
        const float radius = std::min(18.0f, (r.y1 - r.y0) / 2.0f + 4.0f);
        hud.shape_quad(r.x0 - 4.0f, r.y0 - 4.0f, r.x1 + 4.0f, r.y1 + 4.0f, (r.x0 + r.x1) / 2.0f, (r.y0 + r.y1) / 2.0f,
                       (r.x1 - r.x0) / 2.0f + 4.0f, (r.y1 - r.y0) / 2.0f + 4.0f, radius, 0.75f, 2.0f,
                       {0.0f, 1.0f, 1.0f, a});
        return;
    }
}

}  // namespace

GamePage gather_game_page(const App& app) {
    GamePage p;
    if (app.save_doc && !app.save_doc->name.empty()) {
        p.save_name = app.save_doc->name;
    } else if (app.play) {
        p.save_name = app.play->world_name;
    }
    p.save_error = app.save_error;
    if (app.pause_menu) p.saves = app.pause_menu->saves_list;
    if (app.play) p.since_save = app.play->autosave_timer;
    p.temple = app.temple != nullptr;
    p.unsaved = app.unsaved_changes;
    p.slot_open = app.save_doc != nullptr;
    // The tutorial belongs to a colony with an open slot; until it is part
    // of the game its row is not offered.
    p.tutorial = 2;
    return p;
}

MenuFrame build_menu_frame(const App& app) {
    MenuFrame f;
    const std::uint32_t tab = app.pause_menu ? app.pause_menu->tab : 0;
    const MenuTab& row = menu_tab(tab);
    f.tab = tab;
    f.groups = menu_group_list();
    f.tabs = menu_group_tabs(row.group);
    f.scroll = app.pause_menu ? app.pause_menu->scroll : 0.0f;
    if (!tab_available(colony_loaded(app))[tab]) {
        f.page = BlankPage{};
    } else if (row.id == "spel") {
        f.page = gather_game_page(app);
    } else {
        f.page = BlankPage{};
    }
    return f;
}

void update_and_draw(App& app, hud::Hud& hud) {
    if (!app.pause_menu_open) return;
    PauseMenu& m = pause_menu(app);
    const MenuFrame frame = build_menu_frame(app);
    if (m.pad_focus.hit && app.pad_in_use) hud.set_hover(m.pad_focus.hit);
    const float reach = draw_menu_chrome(hud, frame);
    if (m.pad_focus.hit && app.pad_in_use) focus_ring(hud, m);
    if (!std::isnan(reach)) {
        m.max_scroll = reach;
        m.scroll = std::min(m.scroll, m.max_scroll);
    }
}

}  // namespace mirt::app::menu
