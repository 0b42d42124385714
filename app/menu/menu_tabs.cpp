// The pause menu's tab table, groups and pad targets.
#include "app/menu/menu_tabs.h"

#include <algorithm>
#include <string>

#include "app/hud/hud.h"
#include "core/base/panic.h"

namespace mirt::app::menu {

const std::array<MenuTab, TAB_COUNT> MENU_TABS = {{
    {"spel", "Game", "Overview", "Paused", "Esc to keep playing"},
    {"stats", "Stats", "Colony", "Statistics", "Population, economy & progress"},
    {"clones", "Clones", "Colony", "Job Assignment",
     "Put your clones to work \xe2\x80\x94 \xe2\x86\x91\xe2\x86\x93 select, \xe2\x86\x90\xe2\x86\x92 count \xc2\xb7 "
     "top button = quick random clone"},
    {"genetica", "Genetics", "Colony", "Genetics", "Design a clone down to its DNA, or study your colony's genes"},
    {"agriculture", "Farming", "Farming", "Living off the Land",
     "Fields, harvests and the people who feed your colony"},
    {"missies", "Missions", "Overview", "Missions", "What you've found, and where you can go"},
    {"calls", "Calls", "Overview", "Calls", "Visitors who hailed your base \xc2\xb7 answer a missed call here"},
    {"relaties", "Relations", "Overview", "Relations", "Who else is out there, and where you stand with them"},
    {"gear", "Inventory", "Overview", "Inventory", "What Mirt wears and carries \xc2\xb7 assign gear to Mirt"},
    {"settings", "Settings", "Overview", "Play Your Way", ""},
    {"cheats", "Cheats", "Overview", "Cheats", "For developers \xc2\xb7 F9 opens this tab \xc2\xb7 settings are saved"},
    {"map", "World", "Map", "Your Planet from Above", "Drag to rotate, scroll to zoom, click to mark a point"},
    {"blauwdrukken", "Workshop", "Design", "Workshop",
     "Design your own vehicles, buildings and machines from parts, then print them into the world"},
    {"companions", "Companions", "Planet", "Companions", "Tamed animals: bond, age and orders"},
    {"reservaat", "Reserve", "Planet", "Reserve", "Breeding programs: breed a species toward a target gene"},
    {"ranch", "Ranch", "Planet", "Ranch", "Livestock: jobs, genes and growth"},
    {"alchemy", "Herbs & Alchemy", "Research", "Herbs & Alchemy",
     "Explore the planet. Care for your colony. Arrows select \xc2\xb7 Enter / X confirm"},
}};

namespace {

constexpr std::array<std::string_view, 8> COLONY_TABS = {"stats",     "clones",     "genetica", "agriculture",
                                                         "companions", "reservaat", "ranch",    "alchemy"};

NavRect rect_of(const hud::HitArea& a) { return {a.x0, a.y0, a.x1, a.y1}; }

}  // namespace

const MenuTab& menu_tab(std::uint32_t index) {
    if (index >= TAB_COUNT) mirt::panic("menu tab " + std::to_string(index) + " past the table");
    return MENU_TABS[index];
}

std::string_view tab_id(std::uint32_t index) { return menu_tab(index).id; }

std::optional<std::uint32_t> tab_index(std::string_view id) {
    for (std::uint32_t i = 0; i < TAB_COUNT; ++i) {
        if (MENU_TABS[i].id == id) return i;
    }
    return std::nullopt;
}

std::vector<std::string_view> menu_group_list() {
    std::vector<std::string_view> out;
    for (std::string_view g : MENU_GROUPS) {
        if (!menu_group_tabs(g).empty()) out.push_back(g);
    }
    return out;
}

std::vector<std::uint32_t> menu_group_tabs(std::string_view group) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < TAB_COUNT; ++i) {
        if (MENU_TABS[i].group == group) out.push_back(i);
    }
    return out;
}

std::array<bool, TAB_COUNT> tab_available(bool colony_loaded) {
    std::array<bool, TAB_COUNT> out{};
    for (std::uint32_t i = 0; i < TAB_COUNT; ++i) {
        const bool colony_tab =
            std::find(COLONY_TABS.begin(), COLONY_TABS.end(), MENU_TABS[i].id) != COLONY_TABS.end();
        out[i] = colony_loaded || !colony_tab;
    }
    return out;
}

std::vector<NavItem> menu_pad_targets(std::span<const hud::HitArea> areas, std::span<const PadLink> links) {
    const auto linked = [&](const hud::HudAction& a) {
        return std::any_of(links.begin(), links.end(),
                           [&](const PadLink& l) { return l.source == a || l.target == a; });
    };
    std::vector<NavItem> out;
    for (const hud::HitArea& area : areas) {
        if (area.action.tag != HIT_MENU_ACTION && area.action.tag != HIT_FARM) continue;
        if (linked(area.action)) continue;
        const auto same = std::find_if(out.begin(), out.end(), [&](const NavItem& i) { return i.hit == area.action; });
        if (same == out.end()) {
            out.push_back({area.action, rect_of(area)});
            continue;
        }
        same->rect = {std::min(same->rect.x0, area.x0), std::min(same->rect.y0, area.y0),
                      std::max(same->rect.x1, area.x1), std::max(same->rect.y1, area.y1)};
    }
    for (const PadLink& link : links) {
        const bool present = std::any_of(areas.begin(), areas.end(),
                                         [&](const hud::HitArea& a) { return a.action == link.target; });
        if (present) out.push_back({link.target, link.rect});
    }
    return out;
}

}  // namespace mirt::app::menu
