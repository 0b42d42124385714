#pragma once
// The pause menu's fixed tables: the seventeen tabs with their labels and
// headings, the seven groups of the group bar, the tabs of a group, which
// tabs a run without a colony offers, and the elements the pad steps
// between on a page.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/menu/menu_nav.h"

namespace mirt::app::hud {
struct HitArea;
}

namespace mirt::app::menu {

// One row of the tab table.
struct MenuTab {
    std::string_view id;        // the key by which callers name the tab
    std::string_view label;     // its name in the tab strip
    std::string_view group;     // its group in the group bar
    std::string_view title;     // page heading
    std::string_view subtitle;  // under the heading; may be empty
};

inline constexpr std::uint32_t TAB_COUNT = 17;
inline constexpr std::uint32_t TAB_SPEL = 0;
inline constexpr std::uint32_t TAB_SETTINGS = 9;
inline constexpr std::uint32_t TAB_MAP = 11;

extern const std::array<MenuTab, TAB_COUNT> MENU_TABS;

// The group bar, in display order.
inline constexpr std::array<std::string_view, 7> MENU_GROUPS = {"Overview", "Map",    "Colony", "Farming",
                                                                 "Research", "Design", "Planet"};

// The row of a tab index; an index above 16 stops the program.
const MenuTab& menu_tab(std::uint32_t index);
// The id of a tab index; an index above 16 stops the program.
std::string_view tab_id(std::uint32_t index);
// The index of an id (exact, case-sensitive); none for another text.
std::optional<std::uint32_t> tab_index(std::string_view id);

// The groups that hold at least one tab, in display order.
std::vector<std::string_view> menu_group_list();
// The tabs of a group (exact name) in table order; empty for another text.
std::vector<std::uint32_t> menu_group_tabs(std::string_view group);

// Which tabs are offered: all, except the colony's eight (stats, clones,
// genetica, agriculture, companions, reservaat, ranch, alchemy) without a
// colony.
std::array<bool, TAB_COUNT> tab_available(bool colony_loaded);

// Kinds of hit keys the pause menu draws.
inline constexpr std::uint8_t HIT_MENU_TAB = 22;
inline constexpr std::uint8_t HIT_MENU_SUB = 23;
inline constexpr std::uint8_t HIT_MENU_CLOSE = 24;
inline constexpr std::uint8_t HIT_MENU_ACTION = 25;
inline constexpr std::uint8_t HIT_MENU_MAP = 26;
inline constexpr std::uint8_t HIT_MENU_BP_GRID = 27;
inline constexpr std::uint8_t HIT_FARM = 28;

// A link the pad follows instead of a hit area's own rectangle.
struct PadLink {
    hud::HudAction source;
    hud::HudAction target;
    NavRect rect;
};

// The page's pad targets from last frame's hit areas: the action and farm
// areas not named by a link (areas of one key merged into one rectangle),
// then each link whose target is among the areas.
std::vector<NavItem> menu_pad_targets(std::span<const hud::HitArea> areas, std::span<const PadLink> links);

}  // namespace mirt::app::menu
