// Small HUD drawers: named icons and badge glyphs, the section heading, the
// step button and the row entrance; prompt keys: placeholders, key groups,
// the wrapped prompt, the legend and the action chip over a test key table.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/hud/hud.h"
#include "app/hud/named_icons.h"
#include "app/hud/prompt_keys.h"
#include "app/hud/section_widgets.h"

namespace {

using namespace mirt::app::hud;

Hud frame_hud(float time = 0.0f, std::optional<std::array<float, 2>> pointer = std::nullopt) {
    Hud hud = Hud::without_gpu();
    hud.begin_frame(1280, 800, 1.0f, time, pointer);
    return hud;
}

constexpr std::size_t QUAD = 6;

TEST(NamedIcons, TableLookupAndBlocks) {
    struct Case {
        std::string_view name;
        std::size_t blocks;
    };
    const Case cases[] = {{"paw", 4}, {"Paw", 2}, {"", 2}, {"sun", 9}, {"brush", 2}, {"crosshair", 5}, {"lock", 4}};
    for (const Case& c : cases) EXPECT_EQ(icon_blocks(c.name).size(), c.blocks) << c.name;
    EXPECT_EQ(icon_blocks("Paw").data(), icon_blocks("no such icon").data()) << "the plus sign";

    // Size 8: whole-pixel blocks; size 12: multiples of 1.5 px.
    Hud hud = frame_hud();
    named_icon(hud, "bolt", 10.0f, 20.0f, 8.0f, {1, 1, 1, 1});
    ASSERT_EQ(hud.vertices().size(), 3 * QUAD);
    float x_min = 1e9f;
    for (const HudVertex& v : hud.vertices()) x_min = std::min(x_min, v.pos[0]);
    EXPECT_FLOAT_EQ(x_min, 12.0f) << "the bolt's leftmost block starts at 2 units";
    Hud big = frame_hud();
    named_icon(big, "bolt", 0.0f, 0.0f, 12.0f, {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(big.vertices()[0].half[0], 1.5f) << "a 2-unit block at 1.5 px a unit";
}

TEST(NamedIcons, BadgeGlyphs) {
    Hud bolt = frame_hud();
    bolt_glyph(bolt, 50.0f, 50.0f, 10.0f, {1, 1, 1, 1});
    Hud drop = frame_hud();
    drop_glyph(drop, 50.0f, 50.0f, 10.0f, {1, 1, 1, 1});
    EXPECT_EQ(bolt.vertices().size(), 6u) << "two triangles";
    EXPECT_EQ(drop.vertices().size(), QUAD + 3) << "a disc and its point";
    float top = 1e9f;
    for (const HudVertex& v : drop.vertices()) top = std::min(top, v.pos[1]);
    EXPECT_FLOAT_EQ(top, 42.0f) << "the point is up";
}

TEST(SectionWidgets, HeadingAndStepButton) {
    Hud hud = frame_hud();
    EXPECT_FLOAT_EQ(draw_section_heading(hud, 10, 40, ""), 70.0f);
    EXPECT_FLOAT_EQ(draw_section_heading(hud, 10, 40, "A much longer heading title"), 70.0f);

    // The button registers its code; under the pointer it grows.
    Hud button = frame_hud(0.0f, std::array<float, 2>{117.0f, 117.0f});
    step_button(button, 100, 100, "+", 42);
    ASSERT_EQ(button.hit_areas().size(), 1u);
    EXPECT_EQ(button.hit_areas()[0].action, (HudAction{25, 0, 42}));
    EXPECT_FLOAT_EQ(button.hit_areas()[0].x1, 134.0f);
    float width = 0.0f;
    for (int i = 1; i <= 30; ++i) {
        button.begin_frame(1280, 800, 1.0f, i / 60.0f, std::array<float, 2>{117.0f, 117.0f});
        const std::size_t first = button.vertices().size();
        step_button(button, 100, 100, "+", 42);
        float x0 = 1e9f, x1 = -1e9f;
        for (std::size_t k = first; k < button.vertices().size(); ++k) {
            x0 = std::min(x0, button.vertices()[k].pos[0]);
            x1 = std::max(x1, button.vertices()[k].pos[0]);
        }
        width = x1 - x0;
    }
    Hud idle = frame_hud();
    step_button(idle, 100, 100, "+", 42);
    float x0 = 1e9f, x1 = -1e9f;
    for (const HudVertex& v : idle.vertices()) {
        x0 = std::min(x0, v.pos[0]);
        x1 = std::max(x1, v.pos[0]);
    }
    EXPECT_GT(width, (x1 - x0) * 1.08f) << "hovered, it grows toward 112 %";
}

TEST(SectionWidgets, RowEntrance) {
    const auto row = [](float t, std::size_t r) {
        Hud hud = frame_hud();
        hud.shape_quad(100, 100, 200, 120, 150, 110, 50, 10, 0, 0.5f, 0, {1, 1, 1, 1});
        std::vector<HudVertex> v = hud.vertices();
        animate_row_entrance(v, 0, t, r, 150, 110);
        return v;
    };
    const std::vector<HudVertex> waiting = row(0.1f, 2);  // before 0.04 + 0.07
    EXPECT_FLOAT_EQ(waiting[0].color[3], 0.0f);
    EXPECT_NEAR(waiting[0].pos[0], 150 + (100 - 150) * 0.985f - 26.0f, 1e-3f);
    const std::vector<HudVertex> done = row(0.04f + 0.07f + 0.32f, 2);
    EXPECT_FLOAT_EQ(done[0].color[3], 1.0f);
    EXPECT_FLOAT_EQ(done[0].pos[0], 100.0f);
    std::vector<HudVertex> none = row(0.5f, 0);
    const std::vector<HudVertex> copy = none;
    animate_row_entrance(none, none.size(), 0.0f, 0, 0, 0);
    EXPECT_EQ(none[0].pos[0], copy[0].pos[0]);
}

// Action 1 "interact": E, or the pad's X; 2 "sprint": hold Shift, or L3;
// 3 "throw": right and left mouse together, or LT+RT; 4 "scan": keyboard
// only.
class TestKeys final : public ActionKeySource {
public:
    std::optional<std::uint8_t> action_named(std::string_view name) const override {
        if (name == "interact") return 1;
        if (name == "sprint") return 2;
        if (name == "throw") return 3;
        if (name == "scan") return 4;
        return std::nullopt;
    }
    ActionKeys action_keys(std::uint8_t a, bool pad) const override {
        using K = KeyToken::Kind;
        switch (a) {
            case 1: return pad ? ActionKeys{{{K::Pad, "", 2}}, 0} : ActionKeys{{{K::Key, "E", 0}}, 0};
            case 2: return pad ? ActionKeys{{{K::Pad, "", 10}}, 0} : ActionKeys{{{K::Key, "Shift", 0}}, KEYS_HOLD};
            case 3:
                return pad ? ActionKeys{{{K::Pad, "", 6}, {K::Pad, "", 7}}, KEYS_TOGETHER}
                           : ActionKeys{{{K::Mouse, "", 1}, {K::Mouse, "", 0}}, KEYS_TOGETHER};
            case 4: return pad ? ActionKeys{} : ActionKeys{{{K::Key, "V", 0}}, 0};
            default: return {};
        }
    }
};

class PromptKeys : public ::testing::Test {
protected:
    void SetUp() override { install_action_key_source(&keys_); }
    void TearDown() override { install_action_key_source(nullptr); }
    TestKeys keys_;
};

TEST_F(PromptKeys, PlaceholdersBecomeRuns) {
    const PromptPainter& p = key_prompt_painter();
    using R = PromptRun;
    EXPECT_EQ(p.expand("{interact} Repair {pad:a}{pad:rs}"),
              (std::vector<R>{{R::Kind::Action, "", 1}, {R::Kind::Text, " Repair ", 0}, {R::Kind::Button, "", 0},
                              {R::Kind::Button, "", 17}}));
    EXPECT_EQ(p.expand("{{x}} {nothing} {pad:zz} {"), (std::vector<R>{{R::Kind::Text, "{x} {nothing} {pad:zz} {", 0}}));
    EXPECT_TRUE(p.expand("").empty());
}

TEST_F(PromptKeys, KeyGroupWidths) {
    Hud hud = frame_hud();
    const float z = 12.0f;
    const float m = std::round(1.34f * z);
    const float e = key_token_width(hud, {KeyToken::Kind::Key, "E", 0}, z);
    EXPECT_FLOAT_EQ(e, m) << "a narrow key takes the standard cap";
    EXPECT_FLOAT_EQ(action_keys_width(hud, 1, z), e);
    const float shift = key_token_width(hud, {KeyToken::Kind::Key, "Shift", 0}, z);
    EXPECT_FLOAT_EQ(action_keys_width(hud, 2, z), hud.spaced_text_width("HOLD", 8.0f, 0.6f) + 4.0f + shift);
    const float plus = hud.text_width(FONT_REGULAR, "+", 12.0f) + 4.0f;
    EXPECT_FLOAT_EQ(action_keys_width(hud, 3, z), 2 * std::round(0.72f * m) + plus);
    hud.gamepad_prompts = true;
    EXPECT_FLOAT_EQ(action_keys_width(hud, 4, z), 0.0f) << "no pad key";
    EXPECT_FLOAT_EQ(key_token_width(hud, {KeyToken::Kind::Pad, "", 4}, z), std::round(1.3f * m)) << "LB pill";
    EXPECT_FLOAT_EQ(key_token_width(hud, {KeyToken::Kind::Pad, "", 0}, z), m);
    // Drawing takes the measured width.
    EXPECT_FLOAT_EQ(draw_action_keys(hud, 3, 0, 0, z, 1.0f), action_keys_width(hud, 3, z));
}

TEST_F(PromptKeys, WrappedPromptsKeepPlaceholdersAndParagraphs) {
    Hud hud = frame_hud();
    const PromptPainter& p = key_prompt_painter();
    EXPECT_EQ(layout_prompt(hud, "first\n\nsecond", 13.0f, 500.0f, p), (std::vector<std::string>{"first", "second"}));
    const std::vector<std::string> lines = layout_prompt(hud, "{interact} Repair the\tgenerator now", 13.0f, 80.0f, p);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("{interact}")) << "a placeholder is one word";
    hud.gamepad_prompts = true;
    // Without a pad key the action adds no width and no gap.
    EXPECT_FLOAT_EQ(rich_line_width(hud, "{scan}go", 13.0f, p), rich_line_width(hud, "go", 13.0f, p));
}

TEST_F(PromptKeys, LegendKeepsRowsWithKeysAndFadesIn) {
    Hud hud = frame_hud();
    hud.gamepad_prompts = true;
    const std::vector<LegendEntry> none = {{4, "Scan"}, {9, "Nothing"}};
    draw_prompt_legend(hud, none, 1200, 700);
    EXPECT_TRUE(hud.vertices().empty());

    hud.gamepad_prompts = false;
    const std::vector<LegendEntry> rows = {{1, "Use"}, {9, "Nothing"}, {4, "Scan"}};
    draw_prompt_legend(hud, rows, 1200, 700);
    ASSERT_FALSE(hud.vertices().empty());
    const float bottom_now = hud.vertices()[0].pos[1];
    EXPECT_FLOAT_EQ(hud.vertices()[0].color[3], 0.0f) << "first shown: transparent";
    for (int i = 1; i <= 20; ++i) {
        hud.begin_frame(1280, 800, 1.0f, i * 0.02f, std::nullopt);
        draw_prompt_legend(hud, rows, 1200, 700);
    }
    EXPECT_FLOAT_EQ(hud.vertices()[0].color[3], 0.55f);
    EXPECT_FLOAT_EQ(hud.vertices()[0].pos[1], bottom_now - 6.0f) << "risen 6 px into place";
    // Two rows: 24 × 2 + 16 high.
    float top = 1e9f;
    for (const HudVertex& v : hud.vertices()) top = std::min(top, v.pos[1]);
    EXPECT_LE(top, 700.0f - 64.0f);
}

TEST_F(PromptKeys, ActionChipHeightsAndInactiveSubtitle) {
    const auto extent = [](const Hud& hud) {
        float top = 1e9f;
        for (const HudVertex& v : hud.vertices()) top = std::min(top, v.pos[1]);
        return top;
    };
    Hud plain = frame_hud();
    draw_action_chip(plain, 1, "Repair", std::nullopt, 640, 700, true);
    Hud sub = frame_hud();
    draw_action_chip(sub, 1, "Repair", "Needs parts", 640, 700, false);
    // The shadow reaches 12 − 4 = 8 px above the chip.
    EXPECT_FLOAT_EQ(extent(plain), 700.0f - 34.0f - 8.0f);
    EXPECT_FLOAT_EQ(extent(sub), 700.0f - 50.0f - 8.0f);
    const HudVertex& last = sub.vertices().back();
    EXPECT_FLOAT_EQ(last.color[0], 1.0f);
    EXPECT_FLOAT_EQ(last.color[1], 0.6724f) << "amber while not active";
}

// Every glyph draws exactly as wide as it measures; at alpha 0 it still
// returns its width and draws nothing visible.
TEST(InputGlyphs, DrawnWidthIsTheMeasuredWidth) {
    using K = KeyToken::Kind;
    std::vector<KeyToken> tokens = {{K::Key, "T", 0}, {K::Key, "Space", 0}, {K::Mouse, "", 0}, {K::Mouse, "", 1},
                                    {K::Mouse, "", 2}};
    for (std::uint8_t b = 0; b < 18; ++b) tokens.push_back({K::Pad, "", b});
    for (const KeyToken& t : tokens) {
        for (const float alpha : {1.0f, 0.0f}) {
            Hud hud = frame_hud();
            const float w = key_token_width(hud, t, 12.0f);
            EXPECT_FLOAT_EQ(draw_key_token(hud, t, 10.0f, 40.0f, 12.0f, alpha), w) << t.name << int(t.id);
            ASSERT_FALSE(hud.vertices().empty());
            if (alpha == 0.0f) {
                for (const HudVertex& v : hud.vertices()) EXPECT_EQ(v.color[3], 0.0f) << t.name << int(t.id);
            }
        }
    }
    Hud hud = frame_hud();
    const float h = std::round(1.34f * 12.0f);
    EXPECT_FLOAT_EQ(key_token_width(hud, {K::Key, "T", 0}, 12.0f), h) << "a short label gives a square key";
    EXPECT_GT(key_token_width(hud, {K::Pad, "", 4}, 12.0f), key_token_width(hud, {K::Pad, "", 0}, 12.0f));
    EXPECT_FLOAT_EQ(key_token_width(hud, {K::Mouse, "", 2}, 12.0f),
                    key_token_width(hud, {K::Mouse, "", 0}, 12.0f) + 0.9f * 12.0f);
}

// Without an installed source the game's table names the actions and gives
// their default keys and pad inputs.
TEST(PromptTable, DefaultSourceDrawsTheTableKeys) {
    using R = PromptRun;
    using K = KeyToken::Kind;
    EXPECT_EQ(key_prompt_painter().expand("{interact} open"),
              (std::vector<R>{{R::Kind::Action, "", 4}, {R::Kind::Text, " open", 0}}));
    const ActionKeySource& keys = action_key_source();
    EXPECT_EQ(keys.action_keys(4, false).tokens, (std::vector<KeyToken>{{K::Key, "E", 0}}));
    const ActionKeys block = keys.action_keys(*keys.action_named("block"), false);
    EXPECT_EQ(block.combination, KEYS_HOLD);
    EXPECT_EQ(block.tokens, (std::vector<KeyToken>{{K::Mouse, "", 1}}));
    const ActionKeys thrown = keys.action_keys(*keys.action_named("beam_throw"), true);
    EXPECT_EQ(thrown.combination, KEYS_TOGETHER);
    EXPECT_EQ(thrown.tokens, (std::vector<KeyToken>{{K::Pad, "", 6}, {K::Pad, "", 7}}));
    Hud hud = frame_hud();
    EXPECT_GT(rich_line_width(hud, "{interact}go", 13.0f, key_prompt_painter()),
              rich_line_width(hud, "go", 13.0f, key_prompt_painter()));
}

}  // namespace
