// World-anchored boxes of the play HUD: projection, callout and dialogue
// sizes, name tag pips, dialogue hit areas and highlight, on a Hud without a
// GPU.

#include "app/hud/hud_callouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/hud/hud.h"
#include "app/hud/play_hud.h"
#include "app/hud/rich_text.h"

using namespace mirt::app::hud;

namespace {

constexpr float W = 1280.0f;
constexpr float H = 800.0f;

Hud fresh_hud(std::optional<std::array<float, 2>> pointer = std::nullopt) {
    Hud hud = Hud::without_gpu();
    hud.begin_frame(1280, 800, 1.0f, 0.0f, pointer);
    return hud;
}

// Clip w is the point's z; clip x and y are its x and y.
ClipMatrix depth_as_w() {
    ClipMatrix m{};
    m[0] = 1.0f;
    m[5] = 1.0f;
    m[10] = 1.0f;
    m[11] = 1.0f;
    return m;
}

// A world point that lands on the screen point (sx, sy) at clip w = z.
WorldPoint on_screen(float sx, float sy, float z = 1.0f) {
    return {(sx / W * 2.0f - 1.0f) * z, (1.0f - sy / H * 2.0f) * z, z};
}

bool same_colour(const HudVertex& v, Color c) {
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(v.color[i] - c[i]) > 1e-5f) return false;
    }
    return true;
}

std::size_t count_colour(const Hud& hud, Color c) {
    return static_cast<std::size_t>(
        std::count_if(hud.vertices().begin(), hud.vertices().end(), [&](const HudVertex& v) { return same_colour(v, c); }));
}

}  // namespace

TEST(HudCallouts, ProjectsWorldPointsAndDropsThoseBehind) {
    const struct {
        WorldPoint p;
        bool drawn;
        float sx, sy;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, true, 640.0f, 400.0f},    {{1.0f, 1.0f, 1.0f}, true, 1280.0f, 0.0f},
        {{0.5f, -0.5f, 2.0f}, true, 800.0f, 500.0f},   {{3.0f, 0.0f, 1.0f}, true, 2560.0f, 400.0f},
        {{0.0f, 0.0f, 0.002f}, true, 640.0f, 400.0f},  {{0.0f, 0.0f, 0.0f}, false, 0.0f, 0.0f},
        {{0.0f, 0.0f, 0.001f}, false, 0.0f, 0.0f},     {{0.2f, 0.3f, -1.0f}, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const auto s = project_to_screen(depth_as_w(), c.p, W, H);
        ASSERT_EQ(s.has_value(), c.drawn) << c.p[2];
        if (!s) continue;
        EXPECT_NEAR((*s)[0], c.sx, 1e-3f);
        EXPECT_NEAR((*s)[1], c.sy, 1e-3f);
    }

    Hud hud = fresh_hud();
    speech_callout(hud, depth_as_w(), {0.0f, 0.0f, 0.0f}, "Zodu", "On the camera plane");
    draw_name_tag(hud, depth_as_w(), {"Ada", "Smith", 4, {0.0f, 0.0f, -2.0f}});
    draw_dialogue(hud, depth_as_w(), {false, 0, "Trader", "Buy?", {"Yes", "No"}, {0.0f, 0.0f, -1.0f}});
    EXPECT_TRUE(hud.vertices().empty());
    EXPECT_TRUE(hud.hit_areas().empty());
    speech_callout(hud, depth_as_w(), {0.0f, 0.0f, 0.002f}, "Zodu", "Just in front");
    EXPECT_FALSE(hud.vertices().empty());
}

TEST(HudCallouts, SpeechCalloutBoxWrapsAndClamps) {
    Hud hud = fresh_hud();
    const float wrap = std::min(0.44f * W, 340.0f) - 28.0f;

    // Empty text: the minimum box, centred, its tail tip 7 px above the anchor.
    CalloutBox b = speech_callout_box(hud, 640.0f, 400.0f, "");
    EXPECT_FLOAT_EQ(b.w, 68.0f);
    EXPECT_FLOAT_EQ(b.h, 38.0f);
    EXPECT_FLOAT_EQ(b.x, 606.0f);
    EXPECT_FLOAT_EQ(b.y, 346.0f);
    EXPECT_FLOAT_EQ(b.tail_x, 640.0f);
    EXPECT_FLOAT_EQ(b.y + b.h + 9.0f, 400.0f - 7.0f);

    // Near the edges the box is clamped and the tail stays 18 px inside.
    const struct {
        float sx, sy, x, y;
        bool tail_at_left;
    } edges[] = {{0.0f, 400.0f, 8.0f, 346.0f, true}, {1280.0f, 400.0f, W - 68.0f - 8.0f, 346.0f, false},
                 {640.0f, 10.0f, 606.0f, 8.0f, true}};
    for (const auto& e : edges) {
        b = speech_callout_box(hud, e.sx, e.sy, "");
        EXPECT_FLOAT_EQ(b.x, e.x) << e.sx;
        EXPECT_FLOAT_EQ(b.y, e.y) << e.sy;
        if (e.sx == 640.0f) continue;
        EXPECT_FLOAT_EQ(b.tail_x, e.tail_at_left ? b.x + 18.0f : b.x + b.w - 18.0f) << e.sx;
    }

    // A long line wraps to the width; a placeholder anywhere uses the taller lines.
    const std::string words =
        "The storm will reach the ridge before dark, so we should bring the herds down to the lower valley now";
    const struct {
        std::string text;
        float lh;
    } texts[] = {{words, 16.4997f}, {words + " {interact}", 21.2139f}};
    for (const auto& t : texts) {
        b = speech_callout_box(hud, 640.0f, 600.0f, t.text);
        ASSERT_GE(b.lines.size(), 2u);
        EXPECT_EQ(b.lines, layout_prompt(hud, t.text, 13.5f, wrap));
        float widest = 0.0f;
        for (const std::string& line : b.lines) widest = std::max(widest, rich_line_width(hud, line, 13.5f));
        EXPECT_LE(widest, wrap);
        EXPECT_FLOAT_EQ(b.line_height, t.lh);
        EXPECT_FLOAT_EQ(b.w, widest + 28.0f);
        EXPECT_FLOAT_EQ(b.h, static_cast<float>(b.lines.size()) * t.lh + 38.0f);
        EXPECT_FLOAT_EQ(b.y, 600.0f - 16.0f - b.h);
    }
}

TEST(HudCallouts, NameTagPipsFollowRating) {
    const Color FILLED = {1.0f, 0.3231f, 0.1946f, 1.0f};
    const Color EMPTY = {1.0f, 1.0f, 1.0f, 0.22f};
    const struct {
        std::uint64_t rating;
        std::size_t filled;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {5, 3}, {9, 5}, {10, 5}};
    for (const auto& c : cases) {
        Hud hud = fresh_hud();
        draw_name_tag(hud, depth_as_w(), {"Ada", "Smith", c.rating, on_screen(640.0f, 400.0f)});
        EXPECT_EQ(count_colour(hud, FILLED), 6 * c.filled) << c.rating;
        EXPECT_EQ(count_colour(hud, EMPTY), 6 * (5 - c.filled)) << c.rating;
    }
}

TEST(HudCallouts, DialogueSizeAndChoiceHitAreas) {
    Hud hud = fresh_hud();
    const HudDialogue d{false, 0, "Trader", "Want to trade?", {"Yes", "No", "Later", "Never", "Maybe"},
                        on_screen(640.0f, 500.0f)};
    const CalloutBox b = dialogue_box(hud, 640.0f, 500.0f, d);
    ASSERT_EQ(b.lines.size(), 1u);
    EXPECT_FLOAT_EQ(b.h, 16.4997f + 37.0f + 3.0f * 36.0f);
    EXPECT_FLOAT_EQ(b.w, std::max(rich_line_width(hud, "Want to trade?", 13.5f), 120.0f) + 28.0f);
    EXPECT_FLOAT_EQ(b.y, 500.0f - 16.0f - b.h);

    HudDialogue empty = d;
    empty.body.clear();
    empty.choices.clear();
    const CalloutBox e = dialogue_box(hud, 640.0f, 500.0f, empty);
    EXPECT_FLOAT_EQ(e.w, 148.0f);
    EXPECT_FLOAT_EQ(e.h, 37.0f);

    draw_dialogue(hud, depth_as_w(), d);
    ASSERT_EQ(hud.hit_areas().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const HitArea& a = hud.hit_areas()[i];
        const float yc = b.y + 27.0f + b.line_height + 6.0f + 36.0f * static_cast<float>(i);
        EXPECT_EQ(a.action, (HudAction{DIALOGUE_TAG, 0, i}));
        EXPECT_EQ(action_text(a.action), "Dialogue(" + std::to_string(i) + ")");
        EXPECT_FLOAT_EQ(a.x0, b.x + 12.0f);
        EXPECT_FLOAT_EQ(a.x1, b.x + b.w - 12.0f);
        EXPECT_FLOAT_EQ(a.y0, yc);
        EXPECT_FLOAT_EQ(a.y1, yc + 30.0f);
    }

    // Inside a clip rectangle the areas are cut to it; one outside is dropped.
    Hud clipped = fresh_hud();
    const float first = b.y + 27.0f + b.line_height + 6.0f;
    clipped.push_clip(0.0f, 0.0f, W, first + 40.0f);
    draw_dialogue(clipped, depth_as_w(), d);
    clipped.pop_clip();
    ASSERT_EQ(clipped.hit_areas().size(), 2u);
    EXPECT_FLOAT_EQ(clipped.hit_areas()[1].y1, first + 40.0f);
}

TEST(HudCallouts, KeyboardChoiceAndHoveredChoiceAreHighlighted) {
    const Color LIT_RIM = {0.2122f, 0.6867f, 1.0f, 1.0f};
    HudDialogue d{true, 1, "Trader", "Want to trade?", {"Yes", "No", "Later"}, on_screen(640.0f, 500.0f)};

    Hud hud = fresh_hud();
    const CalloutBox b = dialogue_box(hud, 640.0f, 500.0f, d);
    const float first = b.y + 27.0f + b.line_height + 6.0f;
    const auto lit_rows = [&](const Hud& h) {
        std::vector<int> rows;
        for (const HudVertex& v : h.vertices()) {
            if (!same_colour(v, LIT_RIM)) continue;
            const int row = static_cast<int>(std::floor((v.pos[1] - first + 3.0f) / 36.0f));
            if (rows.empty() || rows.back() != row) rows.push_back(row);
        }
        return rows;
    };
    // Glyphs drawn in the right part of each choice row: the pad glyph.
    const auto glyph_rows = [&](const Hud& h) {
        std::vector<int> rows;
        for (const HudVertex& v : h.vertices()) {
            if (v.params[3] != static_cast<float>(MODE_GLYPH) || v.pos[0] < b.x + b.w * 0.6f || v.pos[1] < first) continue;
            const int row = static_cast<int>(std::floor((v.pos[1] - first) / 36.0f));
            if (rows.empty() || rows.back() != row) rows.push_back(row);
        }
        return rows;
    };

    draw_dialogue(hud, depth_as_w(), d);
    EXPECT_EQ(lit_rows(hud), (std::vector<int>{1}));
    EXPECT_EQ(glyph_rows(hud), (std::vector<int>{1}));

    // The pointer over the first choice: found at the next frame's start.
    Hud hovered = fresh_hud();
    draw_dialogue(hovered, depth_as_w(), d);
    const HitArea a0 = hovered.hit_areas()[0];
    hovered.begin_frame(1280, 800, 1.0f, 0.1f, std::array<float, 2>{a0.x0 + 5.0f, a0.y0 + 5.0f});
    ASSERT_EQ(hovered.hover(), (HudAction{DIALOGUE_TAG, 0, 0}));
    draw_dialogue(hovered, depth_as_w(), d);
    EXPECT_EQ(lit_rows(hovered), (std::vector<int>{0, 1}));
    EXPECT_EQ(glyph_rows(hovered), (std::vector<int>{1}));

    // Without keyboard picking nothing is lit.
    d.keyboard = false;
    Hud pointer_only = fresh_hud();
    draw_dialogue(pointer_only, depth_as_w(), d);
    EXPECT_TRUE(lit_rows(pointer_only).empty());
    EXPECT_TRUE(glyph_rows(pointer_only).empty());
}

TEST(HudCallouts, PlayHudDrawsTheViewsBoxes) {
    PlayHudView v;
    v.view_proj = depth_as_w();
    v.dialogue = HudDialogue{false, 0, "Trader", "Want to trade?", {"Yes", "No"}, on_screen(640.0f, 500.0f)};
    Hud hud = fresh_hud();
    draw_play_hud(hud, v);
    EXPECT_EQ(hud.hit_areas().size(), 2u);

    // Zodu's callout needs both the flag and a line.
    const auto count = [&](const PlayHudView& view) {
        Hud h = fresh_hud();
        draw_play_hud(h, view);
        return h.vertices().size();
    };
    PlayHudView z;
    z.view_proj = depth_as_w();
    z.zodu_pos = on_screen(300.0f, 300.0f);
    const std::size_t plain = count(z);
    z.zodu_text = "Look up";
    EXPECT_EQ(count(z), plain);
    z.zodu_speaking = true;
    EXPECT_GT(count(z), plain);
}
