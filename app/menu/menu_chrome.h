#pragma once
// The pause menu's chrome: backdrop, wordmark, group bar, close button,
// header, tab strip, the scrolled content area with the open page, the
// scroll bar and the footer of key or pad hints.

#include <cstdint>
#include <string_view>

#include "app/hud/hud.h"
#include "app/menu/menu_page.h"

namespace mirt::app::menu {

inline constexpr float CONTENT_LEFT = 56.0f;
inline constexpr float CONTENT_TOP_STRIP = 254.0f;  // with a tab strip
inline constexpr float CONTENT_TOP = 200.0f;        // without one
inline constexpr float FOOTER_ROOM = 70.0f;

// The menu's text tones and accents.
inline constexpr hud::Color MENU_WHITE = {1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr hud::Color MENU_SECONDARY = {1.0f, 1.0f, 1.0f, 0.62f};
inline constexpr hud::Color MENU_FAINT = {1.0f, 1.0f, 1.0f, 0.38f};
inline constexpr hud::Color MENU_ACCENT = {0.0762f, 0.3813f, 1.0f, 1.0f};       // #4ea6ff
inline constexpr hud::Color MENU_DEEP_ACCENT = {0.0080f, 0.0612f, 0.5520f, 1.0f};  // #1646c4

// The content area's top for a group with `tabs` tabs.
float content_top(std::size_t tabs);

// FNV-1a over a name and the eight little-endian bytes of a number: the
// ids of the menu's animation values.
std::uint64_t element_id(std::string_view name, std::uint64_t number);

// The footer's page hint for the pad on a tab.
std::string_view pad_page_hint(std::string_view tab_id);

// Draws the menu for one frame; returns how far the page reaches below the
// visible content area (at least 0).
float draw_menu_chrome(hud::Hud& hud, const MenuFrame& frame);

}  // namespace mirt::app::menu
