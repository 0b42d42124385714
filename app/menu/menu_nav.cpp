// Focus navigation over a menu's clickable elements.
#include "app/menu/menu_nav.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirt::app::menu {

namespace {

constexpr std::uint8_t NONE = 255;
constexpr float BEYOND = 1.0f;        // centre offset that counts as lying in a direction
constexpr float ROW_OVERLAP = 1.5f;   // left/right: largest vertical offset in heights
constexpr float CROSS_WEIGHT = 2.0f;
constexpr float TIE = 0.01f;

float centre_x(const NavRect& r) { return 0.5f * (r.x0 + r.x1); }
float centre_y(const NavRect& r) { return 0.5f * (r.y0 + r.y1); }

// Edge-to-edge gap of two intervals, at least 0.
float gap(float a0, float a1, float b0, float b1) {
    return std::max({b0 - a1, a0 - b1, 0.0f});
}

}  // namespace

std::optional<std::size_t> menu_nav_find(const NavRect& focus, std::span<const NavItem> items,
                                         std::uint8_t direction) {
    const float fx = centre_x(focus);
    const float fy = centre_y(focus);
    std::optional<std::size_t> best;
    float best_score = std::numeric_limits<float>::infinity();
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const NavRect& r = items[i].rect;
        if (r == focus) continue;
        const float cx = centre_x(r);
        const float cy = centre_y(r);
        bool lies = false;
        switch (direction) {
            case 0: lies = cy < fy - BEYOND; break;
            case 1: lies = cy > fy + BEYOND; break;
            case 2: lies = cx < fx - BEYOND; break;
            case 3: lies = cx > fx + BEYOND; break;
            default: return std::nullopt;
        }
        if (!lies) continue;
        const bool vertical = direction <= 1;
        if (!vertical) {
            const float tallest = std::max(focus.y1 - focus.y0, r.y1 - r.y0);
            if (std::fabs(cy - fy) > ROW_OVERLAP * tallest) continue;
        }
        const float along = vertical ? gap(focus.y0, focus.y1, r.y0, r.y1)
                                     : gap(focus.x0, focus.x1, r.x0, r.x1);
        const float across = vertical ? gap(focus.x0, focus.x1, r.x0, r.x1)
                                      : gap(focus.y0, focus.y1, r.y0, r.y1);
        const float score = along + CROSS_WEIGHT * across;
        const float distance = std::hypot(cx - fx, cy - fy);
        const bool lower = score < best_score - TIE;
        const bool tie_nearer = std::fabs(score - best_score) <= TIE && distance < best_distance;
        if (!best || lower || tie_nearer) {
            best = i;
            best_score = score;
            best_distance = distance;
        }
    }
    return best;
}

std::optional<std::size_t> menu_nav_nearest(std::span<const NavItem> items, float x, float y) {
    std::optional<std::size_t> best;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const float d = std::hypot(centre_x(items[i].rect) - x, centre_y(items[i].rect) - y);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

std::uint8_t menu_nav_step(NavFocus& focus, std::span<const NavItem> items,
                           std::uint8_t direction) {
    const bool has_direction = direction != NONE;
    if (items.empty()) return has_direction ? direction : NAV_NO_MOVE;

    const auto current = focus.hit ? std::find_if(items.begin(), items.end(),
                                                  [&](const NavItem& item) { return item.hit == *focus.hit; })
                                   : items.end();
    if (current != items.end()) {
        focus.rect = current->rect;
        if (!has_direction) return NAV_NO_MOVE;
        const std::optional<std::size_t> next = menu_nav_find(current->rect, items, direction);
        if (!next) return direction;
        focus.hit = items[*next].hit;
        focus.rect = items[*next].rect;
        return NAV_MOVED;
    }

    std::size_t pick = 0;
    if (focus.rect) {
        pick = *menu_nav_nearest(items, centre_x(*focus.rect), centre_y(*focus.rect));
    } else {
        for (std::size_t i = 1; i < items.size(); ++i) {
            const float top = std::round(items[i].rect.y0);
            const float best_top = std::round(items[pick].rect.y0);
            if (top < best_top || (top == best_top && items[i].rect.x0 < items[pick].rect.x0)) pick = i;
        }
    }
    focus.hit = items[pick].hit;
    focus.rect = items[pick].rect;
    return has_direction ? NAV_MOVED : NAV_NO_MOVE;
}

}  // namespace mirt::app::menu
