// The title menu without a window: the screenshot switch's value, the
// column's layout and scroll extent, the prompt's rules and the wheel.
#include "app/title/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/hud/hud.h"
#include "app/title/title_frame.h"
#include "app/title/title_menu.h"

namespace {

namespace title = mirt::app::title;
using mirt::app::hud::HitArea;
using mirt::app::hud::Hud;
using mirt::app::hud::HudAction;

TEST(TitleShot, ValueSplitsAtTheFirstColon) {
    struct Case {
        std::optional<std::string> value;
        std::optional<std::string> path;  // none: the switch is off
        double seconds;
    };
    const Case cases[] = {
        {"shots/title.png:3", "shots/title.png", 3.0},
        {"title.png:abc", "title.png", 1.0},
        {"title.png", std::nullopt, 0.0},
        {"c:/tmp/t.png:2", "c", 1.0},
        {"title.png:-1", "title.png", -1.0},
        {"title.png:+2.5", "title.png", 2.5},
        {"title.png: 2", "title.png", 1.0},
        {":4", "", 4.0},
        {std::nullopt, std::nullopt, 0.0},
    };
    for (const Case& c : cases) {
        const auto shot = title::parse_title_shot(c.value);
        ASSERT_EQ(shot.has_value(), c.path.has_value()) << c.value.value_or("(unset)");
        if (!shot) continue;
        EXPECT_EQ(shot->path, *c.path);
        EXPECT_EQ(shot->seconds, c.seconds) << *c.value;
    }
    // NaN parses; a clock never reaches it.
    const auto nan = title::parse_title_shot(std::string("t.png:NaN"));
    ASSERT_TRUE(nan);
    EXPECT_FALSE(10.0 >= nan->seconds);
}

const HitArea* area_of(const Hud& hud, const HudAction& key) {
    const auto& areas = hud.hit_areas();
    const auto it = std::find_if(areas.begin(), areas.end(), [&](const HitArea& a) { return a.action == key; });
    return it == areas.end() ? nullptr : &*it;
}

// One drawn frame of the menu on a 1280 × 720 HUD without a scene.
void draw(title::TitleState& state, Hud& hud, double clock = 5.0) {
    hud.begin_frame(1280, 720, 1.0f, static_cast<float>(clock), std::nullopt);
    title::draw_title_menu(state, hud, {clock, false, false, 1.0f});
}

TEST(TitleMenu, ColumnLayoutWithoutSaves) {
    Hud hud = Hud::without_gpu();
    title::TitleState state;
    state.press_any_button = false;
    draw(state, hud);

    const HitArea* new_game = area_of(hud, {title::TITLE_NEW_GAME, 0, 0});
    ASSERT_NE(new_game, nullptr);
    EXPECT_FLOAT_EQ(new_game->x0, 640.0f - 230.0f);
    EXPECT_FLOAT_EQ(new_game->x1, 640.0f + 230.0f);
    // Without saves the temple row follows the caption directly.
    const HitArea* desert = area_of(hud, {title::TITLE_TEMPLE, 0, 0});
    ASSERT_NE(desert, nullptr);
    EXPECT_FLOAT_EQ(desert->y0, new_game->y0 + 102.0f);
    const HitArea* rimeling = area_of(hud, {title::TITLE_RIMELING, 0, 0});
    ASSERT_NE(rimeling, nullptr);
    EXPECT_FLOAT_EQ(rimeling->y0, desert->y0 + 480.0f);
    // The content ends 528 below the row, plus a 48 px margin.
    EXPECT_FLOAT_EQ(state.scroll_max, desert->y0 + 528.0f + 48.0f - 720.0f);
    EXPECT_EQ(hud.hit_areas().size(), 14u);
}

TEST(TitleMenu, SlotCardsPushTheTemplesDown) {
    Hud hud = Hud::without_gpu();
    title::TitleState state;
    state.press_any_button = false;
    state.slots = {{"game-1", "   ", 20}, {"game-2", "Second", 10}};
    draw(state, hud);
    const HitArea* new_game = area_of(hud, {title::TITLE_NEW_GAME, 0, 0});
    const HitArea* second = area_of(hud, {title::TITLE_LOAD, 0, 1});
    const HitArea* desert = area_of(hud, {title::TITLE_TEMPLE, 0, 0});
    ASSERT_TRUE(new_game && second && desert);
    EXPECT_FLOAT_EQ(second->y0, new_game->y0 + 102.0f + 24.0f + 62.0f);
    EXPECT_FLOAT_EQ(desert->y0, new_game->y0 + 102.0f + 24.0f + 2 * 62.0f + 10.0f);
}

TEST(TitleMenu, PromptBlocksScrollAndClicks) {
    Hud hud = Hud::without_gpu();
    title::TitleState state;
    draw(state, hud);
    EXPECT_EQ(state.scroll_max, 0.0f);
    EXPECT_TRUE(hud.hit_areas().empty());

    title::title_wheel(state, -3.0f);
    EXPECT_EQ(state.scroll, 0.0f);
    // The first click only dismisses the prompt, even over an entry.
    const HitArea fake{{title::TITLE_NEW_GAME, 0, 0}, 0.0f, 0.0f, 100.0f, 100.0f};
    EXPECT_EQ(title::title_click(state, {&fake, 1}, std::array<float, 2>{50.0f, 50.0f}), std::nullopt);
    EXPECT_FALSE(state.press_any_button);
    EXPECT_EQ(title::title_click(state, {&fake, 1}, std::array<float, 2>{50.0f, 50.0f}),
              (HudAction{title::TITLE_NEW_GAME, 0, 0}));
    // Without a known pointer nothing is chosen.
    EXPECT_EQ(title::title_click(state, {&fake, 1}, std::nullopt), std::nullopt);
}

TEST(TitleMenu, ScrollEasesAndSnapsToItsTarget) {
    title::TitleState state;
    state.scroll_max = 500.0f;
    state.scroll = 900.0f;
    title::ease_scroll(state, 0.016f);
    EXPECT_EQ(state.scroll, 500.0f);
    EXPECT_GT(state.scroll_shown, 0.0f);
    EXPECT_LT(state.scroll_shown, 500.0f);
    for (int i = 0; i < 200; ++i) title::ease_scroll(state, 0.016f);
    EXPECT_EQ(state.scroll_shown, 500.0f);
    // A long frame eases at most 0.1 s worth.
    state.scroll = 0.0f;
    title::ease_scroll(state, 2.0f);
    EXPECT_NEAR(state.scroll_shown, 500.0f * std::exp(-1.4f), 0.01f);
}

}  // namespace
