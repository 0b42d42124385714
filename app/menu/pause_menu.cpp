// The pause menu's tab and group moves, opening and closing.
#include "app/menu/pause_menu.h"

#include <algorithm>

#include "app/app.h"
#include "app/menu/menu_tabs.h"
#include "app/platform/window.h"
#include "app/play/play_core.h"

namespace mirt::app::menu {

namespace {

std::size_t position_in(const std::vector<std::uint32_t>& list, std::uint32_t value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? 0 : static_cast<std::size_t>(it - list.begin());
}

std::size_t wrapped(std::size_t i, int delta, std::size_t n) {
    const long long m = static_cast<long long>(n);
    return static_cast<std::size_t>(((static_cast<long long>(i) + delta) % m + m) % m);
}

void release_held(App& app) {
    if (app.play) app.play->input.release_all();
}

}  // namespace

void PauseMenu::select_tab(std::uint32_t index) {
    const MenuTab& row = menu_tab(index);
    tab = index;
    group_last_tab.insert_or_assign(std::string(row.group), index);
    scroll = 0.0f;
    saves_list.reset();
    if (row.id == "clones") clones_row = 0;
}

void PauseMenu::step_group(int delta, bool colony) {
    const std::vector<std::string_view> groups = menu_group_list();
    if (groups.empty()) return;
    const std::string_view current = menu_tab(tab).group;
    const auto it = std::find(groups.begin(), groups.end(), current);
    const std::size_t i = it == groups.end() ? 0 : static_cast<std::size_t>(it - groups.begin());
    select_group(groups[wrapped(i, delta, groups.size())], colony);
}

void PauseMenu::select_group(std::string_view name, bool colony) {
    const std::vector<std::uint32_t> tabs = menu_group_tabs(name);
    if (tabs.empty()) return;
    const std::array<bool, TAB_COUNT> offered = tab_available(colony);
    const auto last = group_last_tab.find(name);
    const std::uint32_t candidate = last != group_last_tab.end() ? last->second : tabs.front();
    if (std::find(tabs.begin(), tabs.end(), candidate) != tabs.end() && offered[candidate]) {
        select_tab(candidate);
        return;
    }
    for (const std::uint32_t t : tabs) {
        if (offered[t]) {
            select_tab(t);
            return;
        }
    }
}

void PauseMenu::step_tab(int delta) {
    const std::vector<std::uint32_t> tabs = menu_group_tabs(menu_tab(tab).group);
    if (tabs.size() < 2) return;
    select_tab(tabs[wrapped(position_in(tabs, tab), delta, tabs.size())]);
}

bool colony_loaded(const App& app) { return app.colony != nullptr; }

PauseMenu& pause_menu(App& app) {
    if (!app.pause_menu) app.pause_menu = std::make_unique<PauseMenu>();
    return *app.pause_menu;
}

void open_menu_tab(App& app, std::optional<std::string_view> id) {
    PauseMenu& m = pause_menu(app);
    const std::array<bool, TAB_COUNT> offered = tab_available(colony_loaded(app));
    const std::optional<std::uint32_t> index = id ? tab_index(*id) : std::nullopt;
    if (index && offered[*index]) {
        app.pause_menu_open = true;
        m.select_tab(*index);
        return;
    }
    if (!index && offered[m.tab]) {
        app.pause_menu_open = true;
        m.select_tab(m.tab);
        return;
    }
    for (std::uint32_t t = 0; t < TAB_COUNT; ++t) {
        if (offered[t]) {
            app.pause_menu_open = true;
            m.select_tab(t);
            return;
        }
    }
}

void toggle_tab(App& app, std::string_view id) {
    PauseMenu& m = pause_menu(app);
    if (app.pause_menu_open && tab_id(m.tab) == id) {
        app.pause_menu_open = false;
        m.designer_open = false;
        m.saves_list.reset();
        return;
    }
    open_menu_tab(app, id);
}

void close_menu(App& app) {
    PauseMenu& m = pause_menu(app);
    app.pause_menu_open = false;
    m.designer_open = false;
    m.saves_list.reset();
    m.pad_active = false;
    // The pointer goes back to play as play wants it; play on foot leaves it
    // free until it captures it for looking around.
}

void toggle_pause_menu(App& app) {
    if (app.pause_menu_open) {
        close_menu(app);
    } else {
        open_menu_tab(app, "spel");
        if (app.window) app.window->release_cursor();
    }
    release_held(app);
}

}  // namespace mirt::app::menu
