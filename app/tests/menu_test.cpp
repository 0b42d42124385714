// The focus search over menu rectangles: the neighbour in a direction, ties
// broken by the nearer centre, and a focus that went missing.
#include "app/menu/menu_nav.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace menu = mirt::app::menu;
using mirt::app::hud::HudAction;

TEST(MenuNav, StepsBetweenRectangles) {
    // A wide button, a row of three below it, a wide button below the row.
    const std::vector<menu::NavItem> items = {
        {{46, 0, 0}, {0, 0, 300, 60}},
        {{48, 0, 0}, {0, 100, 90, 140}},
        {{48, 0, 1}, {105, 100, 195, 140}},
        {{48, 0, 2}, {210, 100, 300, 140}},
        {{48, 0, 4}, {0, 150, 300, 190}},
    };
    menu::NavFocus focus;
    EXPECT_EQ(menu::menu_nav_step(focus, items, 255), menu::NAV_NO_MOVE);
    EXPECT_EQ(focus.hit, (HudAction{46, 0, 0})) << "the top item takes a missing focus";

    struct Step {
        std::uint8_t direction;
        std::uint8_t result;
        HudAction focus;
    };
    const Step steps[] = {
        {0, 0, {46, 0, 0}},               // nothing above: the direction is given back
        {1, menu::NAV_MOVED, {48, 0, 1}},  // equal scores: the nearer centre
        {3, menu::NAV_MOVED, {48, 0, 2}},
        {3, 3, {48, 0, 2}},
        {1, menu::NAV_MOVED, {48, 0, 4}},
        {0, menu::NAV_MOVED, {48, 0, 1}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(menu::menu_nav_step(focus, items, s.direction), s.result);
        EXPECT_EQ(focus.hit, s.focus);
    }

    // A focus that vanished goes to the item nearest its old place.
    focus.hit = HudAction{99, 0, 0};
    focus.rect = menu::NavRect{200, 95, 300, 135};
    EXPECT_EQ(menu::menu_nav_step(focus, items, 255), menu::NAV_NO_MOVE);
    EXPECT_EQ(focus.hit, (HudAction{48, 0, 2}));
}

}  // namespace
