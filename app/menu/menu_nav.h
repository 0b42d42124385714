#pragma once
// Focus navigation over a menu's clickable elements: the directional
// neighbour search, the nearest element and the focus step a pad direction
// makes.

#include <cstdint>
#include <optional>
#include <span>

#include "app/hud/hud_action.h"

namespace mirt::app::menu {

struct NavRect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    friend bool operator==(const NavRect&, const NavRect&) = default;
};

struct NavItem {
    hud::HudAction hit;
    NavRect rect;
};

// The element holding the focus and where it was last seen.
struct NavFocus {
    std::optional<hud::HudAction> hit;
    std::optional<NavRect> rect;
};

// Results of menu_nav_step: 0 to 3 give back the unused direction.
inline constexpr std::uint8_t NAV_NO_MOVE = 4;
inline constexpr std::uint8_t NAV_MOVED = 5;

// The neighbour of `focus` in `direction` (0 up, 1 down, 2 left, 3 right).
std::optional<std::size_t> menu_nav_find(const NavRect& focus, std::span<const NavItem> items,
                                         std::uint8_t direction);

// The item whose centre is nearest to (x, y); the first of equals.
std::optional<std::size_t> menu_nav_nearest(std::span<const NavItem> items, float x, float y);

// Moves the focus one step (direction 255: none) and says what happened.
std::uint8_t menu_nav_step(NavFocus& focus, std::span<const NavItem> items,
                           std::uint8_t direction);

}  // namespace mirt::app::menu
