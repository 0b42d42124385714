// The pause menu: its tab table and groups, moving between tabs and groups
// with and without a colony, the pad targets of a page, the Game page's
// codes, and the menu's keys and pad over a drawn page: the highlighted
// control, the tab and the code each input leads to.
#include "app/menu/pause_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/colony_scene/colony_scene.h"
#include "app/hud/hud.h"
#include "app/menu/game_page.h"
#include "app/menu/menu_actions.h"
#include "app/menu/menu_input.h"
#include "app/menu/menu_tabs.h"
#include "app/menu/menu_update.h"
#include "app/play/play_core.h"
#include "app/storage.h"

namespace {

namespace app = mirt::app;
namespace menu = mirt::app::menu;
namespace platform = mirt::app::platform;
using mirt::app::hud::HudAction;

std::unique_ptr<app::App> play_app() {
    auto a = std::make_unique<app::App>(mirt::core::Err("no data folder"));
    a->play = std::make_unique<app::play::PlayCore>(app::play::play_core_defaults());
    return a;
}

TEST(MenuTabs, GroupsAndTheirTabs) {
    const std::vector<std::string_view> groups = menu::menu_group_list();
    EXPECT_EQ(groups, (std::vector<std::string_view>{"Overview", "Map", "Colony", "Farming", "Research", "Design",
                                                     "Planet"}));
    struct Case {
        std::string_view group;
        std::vector<std::uint32_t> tabs;
    };
    const Case cases[] = {
        {"Overview", {0, 5, 6, 7, 8, 9, 10}}, {"Map", {11}},      {"Colony", {1, 2, 3}}, {"Farming", {4}},
        {"Research", {16}},                    {"Design", {12}},   {"Planet", {13, 14, 15}},
        {"overview", {}},                      {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(menu::menu_group_tabs(c.group), c.tabs) << c.group;
    EXPECT_EQ(menu::menu_tab(9).subtitle, "");
    EXPECT_EQ(menu::tab_index("blauwdrukken"), 12u);
    EXPECT_EQ(menu::tab_index("Spel"), std::nullopt);
    const auto without = menu::tab_available(false);
    EXPECT_EQ(std::count(without.begin(), without.end(), true), 9);
    EXPECT_TRUE(without[0] && !without[1] && !without[16] && without[11]);
}

TEST(MenuTabs, PadTargetsMergeOneKeyAndFollowLinks) {
    const HudAction a{menu::HIT_MENU_ACTION, 0, 1};
    const HudAction b{menu::HIT_MENU_ACTION, 0, 2};
    const HudAction linked{menu::HIT_MENU_ACTION, 0, 3};
    const HudAction tab{menu::HIT_MENU_TAB, 0, 0};
    const std::vector<app::hud::HitArea> areas = {
        {tab, 0, 0, 10, 10}, {a, 0, 20, 50, 40}, {b, 0, 50, 50, 70}, {a, 60, 25, 90, 45}, {linked, 0, 80, 9, 90}};
    const std::vector<menu::PadLink> links = {{linked, linked, {0, 80, 200, 90}},
                                              {b, HudAction{menu::HIT_MENU_ACTION, 0, 99}, {0, 0, 1, 1}}};
    const std::vector<menu::NavItem> items = menu::menu_pad_targets(areas, links);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].hit, a);
    EXPECT_EQ(items[0].rect, (menu::NavRect{0, 20, 90, 45})) << "two pieces of one row";
    EXPECT_EQ(items[1].hit, linked);
    EXPECT_EQ(items[1].rect, (menu::NavRect{0, 80, 200, 90})) << "the link's own rectangle";
    EXPECT_TRUE(menu::menu_pad_targets({}, {}).empty());
}

TEST(PauseMenuMoves, GroupsAndTabsWithAndWithoutAColony) {
    struct Case {
        bool colony;
        std::uint32_t from;
        int group_step;
        int tab_step;
        std::uint32_t to;
    };
    const Case cases[] = {
        {false, 11, +1, 0, 11},  // nothing to enter after "Map" without a colony
        {false, 0, -1, 0, 0},    // nor before "Overview"
        {true, 0, -1, 0, 13},    // with a colony: "Planet"
        {true, 11, +1, 0, 1},    // "Colony"
        {false, 10, 0, +1, 0},   // the tabs of a group wrap
        {false, 0, 0, -1, 10},
        {false, 11, 0, +1, 11},  // a group of one tab does not step
    };
    for (const Case& c : cases) {
        menu::PauseMenu m;
        m.select_tab(c.from);
        if (c.group_step != 0) m.step_group(c.group_step, c.colony);
        if (c.tab_step != 0) m.step_tab(c.tab_step);
        EXPECT_EQ(m.tab, c.to) << c.from << " " << c.group_step << " " << c.tab_step;
    }
    // Entering a group returns to the tab last used in it; any selection
    // closes the saves list and resets the scroll.
    menu::PauseMenu m;
    m.select_tab(8);
    m.select_group("Map", false);
    m.saves_list = std::vector<menu::SaveEntry>{};
    m.scroll = 90.0f;
    m.select_group("Overview", false);
    EXPECT_EQ(m.tab, 8u);
    EXPECT_FALSE(m.saves_list);
    EXPECT_EQ(m.scroll, 0.0f);
}

TEST(PauseMenuMoves, OpeningFallsBackToAnOfferedTab) {
    auto a = play_app();
    menu::open_menu_tab(*a, "clones");
    EXPECT_TRUE(a->pause_menu_open);
    EXPECT_EQ(a->pause_menu->tab, 0u) << "no colony: the Game tab";
    a->pause_menu->select_tab(8);
    menu::open_menu_tab(*a, std::nullopt);
    EXPECT_EQ(a->pause_menu->tab, 8u) << "no id: the current tab";
    menu::toggle_tab(*a, "gear");
    EXPECT_FALSE(a->pause_menu_open);
    menu::toggle_tab(*a, "map");
    EXPECT_TRUE(a->pause_menu_open);
    EXPECT_EQ(a->pause_menu->tab, menu::TAB_MAP);
}

TEST(GamePage, StatusLineByState) {
    struct Case {
        std::optional<std::string> error;
        bool slot;
        bool unsaved;
        double since;
        std::string text;
    };
    const Case cases[] = {
        {"Save failed: disk full", true, true, 0.0, "Save failed: disk full"},
        {std::nullopt, false, true, 0.0, "No save loaded \xe2\x80\x94 nothing to save."},
        {std::nullopt, true, true, 0.0, "Unsaved changes"},
        {std::nullopt, true, false, 1.9, "Just saved"},
        {std::nullopt, true, false, 125.4, "Saved 125 s ago"},
    };
    for (const Case& c : cases) {
        menu::GamePage p;
        p.save_error = c.error;
        p.slot_open = c.slot;
        p.unsaved = c.unsaved;
        p.since_save = c.since;
        EXPECT_EQ(menu::game_status_text(p), c.text);
    }
    EXPECT_EQ(menu::save_age_text(1000, 0), "");
    EXPECT_EQ(menu::save_age_text(1000, 990), "just now");
    EXPECT_EQ(menu::save_age_text(10000, 10000 - 185), "3 min ago");
    EXPECT_EQ(menu::save_age_text(100000, 100000 - 7300), "2 h ago");
    EXPECT_EQ(menu::save_age_text(500000, 500000 - 90000), "yesterday");
    EXPECT_EQ(menu::save_age_text(900000, 900000 - 3 * 86400), "3 days ago");
}

TEST(GamePage, CodesWithoutASlot) {
    auto a = play_app();
    menu::open_menu_tab(*a, "spel");
    // Quitting with no slot open queues the title at once, without a save.
    menu::menu_action(*a, menu::CODE_QUIT);
    ASSERT_TRUE(a->pending_slot_switch);
    EXPECT_FLOAT_EQ(a->pending_slot_switch->countdown, 1.0f);
    EXPECT_FALSE(a->pending_slot_switch->id);
    a->pending_slot_switch.reset();
    // The saves list: a row that is the open slot, or past the list, does
    // nothing; another row queues that slot.
    a->pause_menu->saves_list =
        std::vector<menu::SaveEntry>{{"game-2", "Two", "", true}, {"game-1", "One", "3 min ago", false}};
    menu::menu_action(*a, menu::CODE_LOAD_ROW + 0);
    menu::menu_action(*a, menu::CODE_LOAD_ROW + 2);
    EXPECT_FALSE(a->pending_slot_switch);
    menu::menu_action(*a, menu::CODE_LOAD_ROW + 1);
    ASSERT_TRUE(a->pending_slot_switch);
    EXPECT_EQ(a->pending_slot_switch->id, "game-1");
    EXPECT_FLOAT_EQ(a->pending_slot_switch->countdown, 0.3f);
    menu::menu_action(*a, menu::CODE_LIST_BACK);
    EXPECT_FALSE(a->pause_menu->saves_list);
    menu::menu_action(*a, menu::CODE_SETTINGS);
    EXPECT_EQ(a->pause_menu->tab, menu::TAB_SETTINGS);
    menu::menu_action(*a, menu::CODE_RESUME);
    EXPECT_TRUE(a->pause_menu_open) << "the Settings tab has no resume code";
    a->pause_menu->select_tab(menu::TAB_SPEL);
    menu::menu_action(*a, menu::CODE_RESUME);
    EXPECT_FALSE(a->pause_menu_open);
}

// The menu's input over the drawn Game page: keys go through the input
// state, the pad through the menu's pad handler; after each input a frame
// is drawn, whose controls the next input navigates.
class MenuInput : public ::testing::Test {
protected:
    void SetUp() override {
        a_ = play_app();
        menu::open_menu_tab(*a_, "spel");
        draw();
    }

    void draw() {
        t_ += 1.0f / 60.0f;
        hud_.begin_frame(1280, 720, 1.0f, t_, std::nullopt);
        menu::update_and_draw(*a_, hud_);
    }

    void key(std::string_view code) {
        a_->play->input.set_key(code, true);
        a_->play->input.set_key(code, false);
        menu::handle_input(*a_);
        draw();
    }

    void pad(std::optional<std::size_t> button) {
        platform::PadReading r;
        if (button) r.buttons[*button] = {1.0, true};
        (void)menu::handle_controller(*a_, r, 1.0 / 60.0, &hud_);
        draw();
        if (button && a_->pause_menu_open) pad(std::nullopt);  // released again
    }

    std::unique_ptr<app::App> a_;
    app::hud::Hud hud_ = app::hud::Hud::without_gpu();
    float t_ = 0.0f;
};

TEST_F(MenuInput, KeysAndPadMoveTheFocusTabsAndCodes) {
    using Input = std::pair<std::optional<std::string_view>, std::optional<std::size_t>>;  // key or pad button
    struct Step {
        Input input;
        std::optional<std::uint64_t> focus;  // the highlighted control's code
        std::uint32_t tab;
        bool open;
        bool saves_list;  // code 4 opened it, code 10 closed it
    };
    const Step steps[] = {
        {{std::nullopt, std::nullopt}, menu::CODE_RESUME, 0, true, false},  // the pad takes the top control
        {{std::nullopt, platform::PAD_DPAD_DOWN}, menu::CODE_LOAD_LIST, 0, true, false},  // "Save" is disabled
        {{std::nullopt, platform::PAD_DPAD_DOWN}, menu::CODE_SETTINGS, 0, true, false},
        {{std::nullopt, platform::PAD_DPAD_UP}, menu::CODE_LOAD_LIST, 0, true, false},
        {{std::nullopt, platform::PAD_A}, menu::CODE_LIST_BACK, 0, true, true},  // the list opens; "Back" is nearest
        {{std::nullopt, platform::PAD_B}, menu::CODE_RESUME, 0, true, false},    // B closes the list first
        {{"KeyE", std::nullopt}, std::nullopt, menu::TAB_MAP, true, false},        // next group
        {{"KeyQ", std::nullopt}, std::nullopt, 0, true, false},                    // back: the tab it left
        {{"ArrowRight", std::nullopt}, std::nullopt, 5, true, false},              // next tab of the group
        {{std::nullopt, platform::PAD_RT}, std::nullopt, 6, true, false},
        {{std::nullopt, platform::PAD_LB}, std::nullopt, 6, true, false},          // nothing before Overview
        {{std::nullopt, platform::PAD_LT}, std::nullopt, 5, true, false},
        {{"ArrowLeft", std::nullopt}, std::nullopt, 0, true, false},
        {{std::nullopt, platform::PAD_DPAD_DOWN}, menu::CODE_RESUME, 0, true, false},  // the focus comes back
        {{std::nullopt, platform::PAD_A}, menu::CODE_RESUME, 0, false, false},        // code 0 closes
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.input.first) {
            key(*s.input.first);
        } else {
            pad(s.input.second);
        }
        const menu::PauseMenu& m = *a_->pause_menu;
        EXPECT_EQ(m.tab, s.tab) << "step " << n;
        EXPECT_EQ(a_->pause_menu_open, s.open) << "step " << n;
        EXPECT_EQ(m.saves_list.has_value(), s.saves_list) << "step " << n;
        if (s.focus) {
            EXPECT_EQ(m.pad_focus.hit, (HudAction{menu::HIT_MENU_ACTION, 0, *s.focus})) << "step " << n;
        }
        ++n;
    }
}

TEST_F(MenuInput, HeldMenuButtonFromOpeningDoesNotCloseIt) {
    platform::PadReading held;
    held.buttons[platform::PAD_MENU] = {1.0, true};
    EXPECT_FALSE(menu::handle_controller(*a_, held, 1.0 / 60.0, &hud_));
    EXPECT_TRUE(a_->pause_menu_open);
    EXPECT_FALSE(menu::handle_controller(*a_, platform::PadReading{}, 1.0 / 60.0, &hud_));
    EXPECT_TRUE(menu::handle_controller(*a_, held, 1.0 / 60.0, &hud_));
    EXPECT_FALSE(a_->pause_menu_open);
}

TEST_F(MenuInput, TheChromeRegistersGroupsTabsAndCloseAndMeasuresThePage) {
    std::vector<std::uint8_t> kinds;
    for (const auto& area : hud_.hit_areas()) kinds.push_back(area.action.tag);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), menu::HIT_MENU_TAB), 7);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), menu::HIT_MENU_SUB), 7);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), menu::HIT_MENU_CLOSE), 1);
    // Resume, Load game, Settings, Quit: "Save" without a slot has no area.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), menu::HIT_MENU_ACTION), 4);
    hud_.begin_frame(1920, 1080, 1.0f, t_ += 0.1f, std::nullopt);
    menu::update_and_draw(*a_, hud_);
    EXPECT_EQ(a_->pause_menu->max_scroll, 0.0f) << "the page fits 1080 px";
    // A short window scrolls the page; the scroll is pulled back when the
    // page grows shorter again.
    hud_.begin_frame(1280, 420, 1.0f, t_ += 0.1f, std::nullopt);
    menu::update_and_draw(*a_, hud_);
    EXPECT_GT(a_->pause_menu->max_scroll, 100.0f);
    a_->pause_menu->scroll = 1000.0f;
    hud_.begin_frame(1280, 420, 1.0f, t_ += 0.1f, std::nullopt);
    menu::update_and_draw(*a_, hud_);
    EXPECT_EQ(a_->pause_menu->scroll, a_->pause_menu->max_scroll);
    // A group with one tab shows no strip.
    a_->pause_menu->select_tab(menu::TAB_MAP);
    draw();
    kinds.clear();
    for (const auto& area : hud_.hit_areas()) kinds.push_back(area.action.tag);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), menu::HIT_MENU_SUB), 0);
}

}  // namespace
