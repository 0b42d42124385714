// The overlay's shapes, rich text lines, menu widgets, menu backdrop and
// wordmark as vertex tables, without a GPU.
//
// Sections: [SECTION] Shapes, [SECTION] Rich text, [SECTION] Widgets,
// [SECTION] Backdrop, [SECTION] Wordmark

#include "app/hud/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/hud/hud.h"
#include "app/hud/rich_text.h"
#include "app/menu_backdrop.h"
#include "app/menu_widgets.h"
#include "app/wordmark.h"
#include "core/base/panic.h"

using namespace mirt::app;
using namespace mirt::app::hud;

namespace {

Hud fresh_hud(float scale = 1.0f, float time = 0.0f) {
    Hud hud = Hud::without_gpu();
    hud.begin_frame(1280, 800, scale, time, std::nullopt);
    return hud;
}

void next_frame(Hud& hud, float time) {
    hud.begin_frame(1280, 800, hud.scale(), time, std::nullopt);
}

struct P {
    float x, y;
};

// Screen positions of the vertices from `first` on.
std::vector<P> positions(const Hud& hud, std::size_t first = 0, std::size_t count = SIZE_MAX) {
    std::vector<P> out;
    const auto& v = hud.vertices();
    for (std::size_t i = first; i < v.size() && out.size() < count; ++i) {
        out.push_back({v[i].pos[0], v[i].pos[1]});
    }
    return out;
}

void expect_positions(const Hud& hud, std::size_t first, const std::vector<P>& want) {
    const std::vector<P> got = positions(hud, first, want.size());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << "vertex " << first + i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << "vertex " << first + i;
    }
}

void expect_color(const float (&c)[4], Color want, float tol = 1e-6f) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i], want[i], tol) << "channel " << i;
}

// The six corners of a quad, in drawing order.
std::vector<P> quad(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
}

bool same_vertices(const std::vector<HudVertex>& a, const std::vector<HudVertex>& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(HudVertex)) == 0;
}

float bold_px_width(const Hud& hud, std::string_view text, float size) {
    return hud.text_width(FONT_BOLD, text, std::fmax(std::round(size * hud.scale()), 4.0f)) /
           hud.scale();
}

}  // namespace

// ============================================================================
// [SECTION] Shapes
// ============================================================================

TEST(UiShapes, EachCallWritesItsQuadModeAndParameters) {
    struct Case {
        const char* name;
        void (*draw)(Hud&);
        std::vector<P> pos;
        float local0[2];  // local of the first vertex
        float half[2];
        float params[4];
        float bottom;
    };
    const Case cases[] = {
        {"shape_quad larger than its shape",
         [](Hud& h) { h.shape_quad(0, 0, 40, 30, 20, 15, 10, 5, 3, 8, 2, {1, 1, 1, 1}); },
         quad(0, 0, 40, 30), {-20, -15}, {10, 5}, {3, 8, 2, 0}, 30},
        {"rect", [](Hud& h) { h.rect(10, 20, 30, 40, {1, 1, 1, 1}); }, quad(10, 20, 40, 60),
         {-15, -20}, {15, 20}, {0, 0.5f, 0, 0}, 60},
        {"rounded_rect", [](Hud& h) { h.rounded_rect(10, 20, 30, 40, 6, {1, 1, 1, 1}); },
         quad(10, 20, 40, 60), {-15, -20}, {15, 20}, {6, 0.75f, 0, 0}, 60},
        {"circle_outline with width 0 draws a 0.5 px ring",
         [](Hud& h) { h.circle_outline(50, 60, 10, 0, {1, 1, 1, 1}); }, quad(40, 50, 60, 70),
         {-10, -10}, {10, 10}, {10, 0.75f, 0.5f, 0}, 70},
        {"circle_outline wider than the radius",
         [](Hud& h) { h.circle_outline(50, 60, 10, 10.75f, {1, 1, 1, 1}); },
         quad(40, 50, 60, 70), {-10, -10}, {10, 10}, {10, 0.75f, 10.75f, 0}, 70},
        {"ring_segment raises the feather to 0.5",
         [](Hud& h) { h.ring_segment(100, 100, 30, 20, 1.5f, 0.4f, 0.1f, {1, 1, 1, 1}); },
         quad(70, 70, 130, 130), {-30, -30}, {30, 20}, {1.5f, 0.5f, 0.4f, 3}, 130},
        {"gradient_rect_soft rim of 0.2 is 0.5",
         [](Hud& h) {
             h.gradient_rect_soft(0, 0, 10, 10, 2, 0.2f, {1, 0, 0, 1}, {0, 0, 1, 1}, 0);
         },
         quad(0, 0, 10, 10), {-5, -5}, {5, 5}, {2, 0.75f, 0.5f, 0}, 10},
        {"rect_four_colours in stripe mode",
         [](Hud& h) {
             const Color c{1, 1, 1, 1};
             h.rect_four_colours(0, 10, 20, 4, 2, 0, MODE_STRIPES, {10, 3}, {c, c, c, c});
         },
         quad(0, 10, 20, 14), {-10, -2}, {10, 2}, {2, 0.75f, 0, 6}, 14},
        {"slanted_quad with a negative height",
         [](Hud& h) { h.slanted_quad(10, 50, 20, -30, 5, {1, 1, 1, 1}); },
         {{15, 50}, {35, 50}, {30, 20}, {15, 50}, {30, 20}, {10, 20}}, {0, 0}, {0, 0},
         {0, 0, 0, 2}, 50},
        {"push_uv_rect", [](Hud& h) { h.push_uv_rect(1, 2, 3, 4, 0, 0, 1, 1, {1, 1, 1, 1}); },
         quad(1, 2, 3, 4), {0, 0}, {0, 0}, {0, 0, 0, 1}, 4},
        {"triangle", [](Hud& h) { h.triangle({5, 9}, {0, 0}, {10, 2}, {1, 1, 1, 1}); },
         {{5, 9}, {0, 0}, {10, 2}}, {0, 0}, {10000, 10000}, {0, 0, 0, 0}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud hud = fresh_hud();
        hud.content_bottom = -1000.0f;
        c.draw(hud);
        expect_positions(hud, 0, c.pos);
        EXPECT_EQ(hud.vertices().size(), c.pos.size());
        const HudVertex& v = hud.vertices()[0];
        EXPECT_FLOAT_EQ(v.local[0], c.local0[0]);
        EXPECT_FLOAT_EQ(v.local[1], c.local0[1]);
        EXPECT_FLOAT_EQ(v.half[0], c.half[0]);
        EXPECT_FLOAT_EQ(v.half[1], c.half[1]);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v.params[i], c.params[i]) << "param " << i;
        EXPECT_FLOAT_EQ(hud.content_bottom, c.bottom);
    }
}

TEST(UiShapes, GradientCornerColours) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, mid{0.5f, 0, 0.5f, 1};
    struct Case {
        float w, h, angle;
        std::array<Color, 4> corners;  // top-left, top-right, bottom-right, bottom-left
    };
    const Case cases[] = {
        {40, 10, 0, {red, blue, blue, red}},
        {40, 10, 90, {red, red, blue, blue}},
        {20, 20, 45, {red, mid, blue, mid}},
        {40, 10, 180, {blue, red, red, blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Hud hud = fresh_hud();
        hud.gradient_rect(0, 0, c.w, c.h, 0, red, blue, c.angle);
        const auto& v = hud.vertices();
        ASSERT_EQ(v.size(), 6u);
        // Drawing order top-left, top-right, bottom-right, top-left, bottom-right, bottom-left.
        expect_color(v[0].color, c.corners[TOP_LEFT], 1e-5f);
        expect_color(v[1].color, c.corners[TOP_RIGHT], 1e-5f);
        expect_color(v[2].color, c.corners[BOTTOM_RIGHT], 1e-5f);
        expect_color(v[5].color, c.corners[BOTTOM_LEFT], 1e-5f);
        EXPECT_EQ(v[0].uv[0], -1.0f);
        EXPECT_EQ(v[0].params[2], 0.0f);
    }
    // A zero-size box divides by the 0.001 floor, not by zero.
    const auto zero = gradient_corners(0, 0, red, blue, 30);
    for (const Color& c : zero) {
        for (float ch : c) EXPECT_TRUE(std::isfinite(ch));
    }
}

TEST(UiShapes, FourColourCornersFollowTheDiagonal) {
    Hud hud = fresh_hud();
    const Color a{1, 0, 0, 1}, b{0, 1, 0, 1}, c{0, 0, 1, 1}, d{1, 1, 1, 0.5f};
    hud.rect_four_colours(0, 0, 10, 10, 0, 0, MODE_SHEEN, {3, 18}, {a, b, c, d});
    const auto& v = hud.vertices();
    // Two triangles sharing the top-left to bottom-right diagonal.
    const Color want[6] = {a, b, c, a, c, d};
    for (int i = 0; i < 6; ++i) {
        expect_color(v[i].color, want[i]);
        EXPECT_EQ(v[i].uv[0], 3.0f);
        EXPECT_EQ(v[i].uv[1], 18.0f);
        EXPECT_EQ(v[i].params[3], 5.0f);
    }
}

TEST(UiShapes, SlantedGradientTakesTopAndBottomColours) {
    Hud hud = fresh_hud();
    const Color top{0.8f, 0.9f, 1, 0.026f}, bottom{1, 1, 1, 0};
    hud.slanted_quad_gradient(0, 0, 10, 100, 35, top, bottom);
    const auto& v = hud.vertices();
    ASSERT_EQ(v.size(), 6u);
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(v[i].pos[1], 0.0f);
        expect_color(v[i].color, top);
    }
    for (int i : {2, 4, 5}) {
        EXPECT_EQ(v[i].pos[1], 100.0f);
        expect_color(v[i].color, bottom);
    }
    EXPECT_EQ(v[0].pos[0], 35.0f);
    EXPECT_EQ(v[5].pos[0], 0.0f);
}

TEST(UiShapes, PreviewPicturesUseTheirCellAndRoundedCorners) {
    Hud hud = fresh_hud();
    hud.preview_image(63, 10, 20, 100, 80, 0.5f, 6);
    const auto& v = hud.vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].uv[0], 768.5f / 1024.0f);
    EXPECT_FLOAT_EQ(v[0].uv[1], 3360.5f / 3584.0f);
    EXPECT_FLOAT_EQ(v[2].uv[0], 1023.5f / 1024.0f);
    EXPECT_FLOAT_EQ(v[2].uv[1], 3583.5f / 3584.0f);
    EXPECT_FLOAT_EQ(v[0].local[0], -50.0f);
    EXPECT_FLOAT_EQ(v[2].local[1], 40.0f);
    EXPECT_FLOAT_EQ(v[0].half[0], 50.0f);
    EXPECT_FLOAT_EQ(v[0].half[1], 40.0f);
    const float params[4] = {6, 0.75f, 0, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[0].params[i], params[i]);
    expect_color(v[0].color, {1, 1, 1, 0.5f});

    const PreviewCell first = preview_cell(5);  // column 1, row 1
    EXPECT_FLOAT_EQ(first.u0, 256.5f / 1024.0f);
    EXPECT_FLOAT_EQ(first.v0, 224.5f / 3584.0f);

    hud.preview_image(64, 0, 0, 10, 10, 1, 0);
    hud.preview_image_tinted(200, 0, 0, 10, 10, {1, 0, 0, 1}, 0);
    EXPECT_EQ(hud.vertices().size(), 6u);
}

TEST(UiShapes, LabelChipIsAtLeast24WideAndCentresItsText) {
    Hud hud = fresh_hud();
    EXPECT_EQ(hud.label_width(0, 0, ""), 24.0f);
    EXPECT_EQ(hud.vertices().size(), 12u);  // fill and rim, no glyphs

    Hud big = fresh_hud(1.5f);
    const float expected = bold_px_width(big, "Escape", 12) + 14.0f;
    const std::size_t before = big.vertices().size();
    EXPECT_FLOAT_EQ(big.label_width(100, 50, "Escape"), expected);
    const auto& v = big.vertices();
    ASSERT_GT(v.size(), before + 12);
    EXPECT_FLOAT_EQ(v[before].pos[0], 100.0f);
    EXPECT_FLOAT_EQ(v[before + 2].pos[1], 74.0f);  // 24 high
    // The glyphs sit inside the chip, balanced about its middle.
    float gx0 = 1e9f, gx1 = -1e9f;
    for (std::size_t i = before + 12; i < v.size(); ++i) {
        gx0 = std::fmin(gx0, v[i].pos[0]);
        gx1 = std::fmax(gx1, v[i].pos[0]);
        EXPECT_EQ(v[i].params[3], 1.0f);
    }
    EXPECT_NEAR((gx0 + gx1) * 0.5f, 100.0f + expected * 0.5f, 2.0f);
}

// ============================================================================
// [SECTION] Rich text
// ============================================================================

namespace {

// "[a5]" is action 5, "[b7]" button 7; action 9 has no binding. Glyphs are
// measured 20 px wide (buttons 14) and drawn as one rect each.
class FakePainter final : public PromptPainter {
public:
    mutable std::vector<std::pair<char, float>> drawn_at;  // kind, x
    mutable std::vector<float> alphas;

    std::vector<PromptRun> expand(std::string_view text) const override {
        std::vector<PromptRun> runs;
        std::string buf;
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == '[' && i + 3 < text.size() && text[i + 3] == ']') {
                if (!buf.empty()) runs.push_back({PromptRun::Kind::Text, buf, 0});
                buf.clear();
                const auto kind =
                    text[i + 1] == 'a' ? PromptRun::Kind::Action : PromptRun::Kind::Button;
                runs.push_back({kind, "", static_cast<std::uint8_t>(text[i + 2] - '0')});
                i += 4;
            } else {
                buf += text[i++];
            }
        }
        if (!buf.empty()) runs.push_back({PromptRun::Kind::Text, buf, 0});
        return runs;
    }
    float action_glyph_width(Hud&, std::uint8_t action, float) const override {
        return action == 9 ? 0.0f : 20.0f;
    }
    float draw_action_glyph(Hud& hud, std::uint8_t, float x, float y, float size,
                            float alpha) const override {
        drawn_at.push_back({'a', x});
        alphas.push_back(alpha);
        hud.rect(x, y, 20, size, {1, 1, 1, alpha});
        return 20.0f;
    }
    float rich_segment_width(Hud&, std::uint8_t, float) const override { return 14.0f; }
    float draw_button_glyph(Hud& hud, std::uint8_t, float x, float cy, float,
                            float alpha) const override {
        drawn_at.push_back({'b', x});
        alphas.push_back(alpha);
        hud.rect(x, cy - 7, 14, 14, {1, 1, 1, alpha});
        return 14.0f;
    }
};

}  // namespace

TEST(UiRichText, PlainLineIsTheShadowedText) {
    FakePainter painter;
    Hud a = fresh_hud(1.25f), b = fresh_hud(1.25f);
    const Color white{1, 1, 1, 0.8f};
    const float wa = draw_rich_line(a, "Press to open", 40, 30, 16, white, ALIGN_LEFT, painter);
    const float wb = b.text_shadow("Press to open", 40, 30, 16, white, ALIGN_LEFT);
    EXPECT_FLOAT_EQ(wa, wb);
    EXPECT_FLOAT_EQ(rich_line_width(a, "Press to open", 16, painter), wb);
    EXPECT_TRUE(same_vertices(a.vertices(), b.vertices()));
}

TEST(UiRichText, GlyphRunsGetThreePixelsEachSide) {
    Hud hud = fresh_hud();
    const float px = 16.0f;
    const float open_w = hud.text_width(FONT_REGULAR, "Open ", px);
    const float now_w = hud.text_width(FONT_REGULAR, " now", px);

    struct Case {
        const char* text;
        float width;
    };
    const Case cases[] = {
        {"Open [a5] now", open_w + 26 + now_w},
        {"Open [a9] now", open_w + now_w},  // no binding: no room, no gap
        {"[b7]", 20},
        {"[a5][b1]", 26 + 20},
        {"", 0},
    };
    FakePainter painter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(rich_line_width(hud, c.text, 16, painter), c.width);
    }

    // Drawing: the glyph starts 3 px after the text and the text resumes 3 px
    // after it; the measured width comes back.
    const float w =
        draw_rich_line(hud, "Open [a5] now", 100, 10, 16, {1, 1, 1, 0.5f}, ALIGN_LEFT, painter);
    EXPECT_FLOAT_EQ(w, open_w + 26 + now_w);
    ASSERT_EQ(painter.drawn_at.size(), 1u);
    EXPECT_FLOAT_EQ(painter.drawn_at[0].second, 100 + open_w + 3);
    EXPECT_EQ(painter.alphas[0], 0.5f);

    // An unbound action draws nothing and the two texts touch.
    painter.drawn_at.clear();
    Hud joined = fresh_hud(), runs = fresh_hud();
    draw_rich_line(joined, "Open [a9] now", 100, 10, 16, {1, 1, 1, 1}, ALIGN_LEFT, painter);
    const float first = runs.text_shadow("Open ", 100, 10, 16, {1, 1, 1, 1});
    runs.text_shadow(" now", 100 + first, 10, 16, {1, 1, 1, 1});
    EXPECT_TRUE(painter.drawn_at.empty());
    EXPECT_TRUE(same_vertices(joined.vertices(), runs.vertices()));
}

TEST(UiRichText, AlignmentPlacesTheMeasuredLine) {
    FakePainter painter;
    struct Case {
        std::uint8_t align;
        float start;  // where the first glyph is drawn, minus its 3 px
    };
    // "[b1][a2]" is 20 + 26 = 46 wide.
    const Case cases[] = {{ALIGN_LEFT, 200}, {ALIGN_CENTER, 177}, {ALIGN_RIGHT, 154}};
    for (const Case& c : cases) {
        painter.drawn_at.clear();
        Hud hud = fresh_hud();
        draw_rich_line(hud, "[b1][a2]", 200, 10, 16, {1, 1, 1, 1}, c.align, painter);
        ASSERT_EQ(painter.drawn_at.size(), 2u);
        EXPECT_FLOAT_EQ(painter.drawn_at[0].second, c.start + 3);
        // The right-aligned line ends at x: second glyph + its width + 3.
        EXPECT_FLOAT_EQ(painter.drawn_at[1].second + 20 + 3, c.start + 46);
    }
    // The button glyph is centred on y + 0.62 × size.
    Hud hud = fresh_hud();
    draw_rich_line(hud, "[b1]", 0, 10, 20, {1, 1, 1, 1}, ALIGN_LEFT, painter);
    EXPECT_FLOAT_EQ(hud.vertices()[0].pos[1], 10 + 12.4f - 7);

    // Empty: nothing drawn, nothing returned, whatever the alignment.
    Hud empty = fresh_hud();
    EXPECT_EQ(draw_rich_line(empty, "", 50, 50, 16, {1, 1, 1, 1}, ALIGN_CENTER, painter), 0.0f);
    EXPECT_TRUE(empty.vertices().empty());
}

TEST(UiRichText, DefaultPainterIsPlainUntilOneIsInstalled) {
    Hud hud = fresh_hud();
    const float plain = hud.text_width(FONT_REGULAR, "Open [a5] now", 16);
    EXPECT_FLOAT_EQ(rich_line_width(hud, "Open [a5] now", 16), plain);

    FakePainter painter;
    install_prompt_painter(&painter);
    EXPECT_FLOAT_EQ(rich_line_width(hud, "[b1]", 16), 20.0f);
    install_prompt_painter(nullptr);
    EXPECT_FLOAT_EQ(rich_line_width(hud, "[b1]", 16), hud.text_width(FONT_REGULAR, "[b1]", 16));
}

// ============================================================================
// [SECTION] Widgets
// ============================================================================

TEST(UiWidgets, WrapBreaksAtWhiteSpaceOnly) {
    Hud hud = fresh_hud(1.5f);
    const float two = hud.text_width(FONT_REGULAR, "alpha beta",
                                     std::round(14 * 1.5f)) / 1.5f;
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Exactly as wide as the width still fits.
        {"alpha beta gamma", two, {"alpha beta", "gamma"}},
        {"alpha beta gamma", two - 0.01f, {"alpha", "beta", "gamma"}},
        // Runs of white space, tabs and line breaks are single breaks.
        {"  alpha \t\n beta\ngamma  ", two, {"alpha beta", "gamma"}},
        // A word wider than the width stands alone, unsplit.
        {"a incomprehensibilities b", 30, {"a", "incomprehensibilities", "b"}},
        {"", 100, {}},
        {" \t \n ", 100, {}},
        // Unicode white space (no-break space, ideographic space) breaks too.
        {"alpha\u00a0beta\u3000gamma", two, {"alpha beta", "gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(menu_widgets::wrap_text(hud, c.text, 14, c.width), c.lines);
    }
}

TEST(UiWidgets, MeterFillWidths) {
    struct Case {
        float fraction;
        float fill;  // 0: only the track
    };
    const Case cases[] = {
        {0.0f, 0}, {-0.5f, 0}, {0.001f, 10}, {0.5f, 100}, {1.0f, 200}, {7.0f, 200},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        Hud hud = fresh_hud();
        menu_widgets::meter_bar(hud, 1, 10, 20, 200, 10, c.fraction, 0);
        const auto& v = hud.vertices();
        if (c.fill == 0) {
            EXPECT_EQ(v.size(), 12u);  // track and its outline
            continue;
        }
        // Track, outline, fill, stripes, gloss, cap glow, cap.
        ASSERT_EQ(v.size(), 42u);
        EXPECT_FLOAT_EQ(v[12 + 1].pos[0] - 10, c.fill);  // fill's top-right corner
        EXPECT_FLOAT_EQ(v[18 + 1].pos[0] - 10, c.fill);  // stripes
        EXPECT_FLOAT_EQ(v[18].uv[0], 10.0f);
        EXPECT_FLOAT_EQ(v[18].params[3], 6.0f);
        EXPECT_FLOAT_EQ(v[36].pos[0], 10 + c.fill - 2);  // the cap's left edge
        expect_color(v[12].color, {0.0762f, 0.3813f, 1.0f, 1.0f});
        // The track's corner radius is min(h / 2, 2).
        EXPECT_FLOAT_EQ(v[0].params[0], 2.0f);
    }
}

TEST(UiWidgets, MeterEasesTowardsChangesAndRecoversFromNaN) {
    Hud hud = fresh_hud(1.0f, 0.0f);
    menu_widgets::meter_bar(hud, 7, 0, 0, 100, 4, 0.2f, 3);
    next_frame(hud, 0.1f);
    menu_widgets::meter_bar(hud, 7, 0, 0, 100, 4, 0.8f, 3);
    const float e = 0.2f + 0.6f * (1.0f - std::exp(-0.5f));
    EXPECT_NEAR(hud.vertices()[12 + 1].pos[0], e * 100.0f, 1e-3f);

    // A NaN fraction shows empty and leaves the eased value usable.
    next_frame(hud, 0.2f);
    menu_widgets::meter_bar(hud, 7, 0, 0, 100, 4, std::nanf(""), 3);
    next_frame(hud, 0.3f);
    menu_widgets::meter_bar(hud, 7, 0, 0, 100, 4, 0.5f, 3);
    ASSERT_EQ(hud.vertices().size(), 42u);
    EXPECT_TRUE(std::isfinite(hud.vertices()[13].pos[0]));

    // The cap glow is the left colour moved halfway to white.
    expect_color(hud.vertices()[30].color, {0.60255f, 0.9867f, 0.7171f, 0.5f}, 1e-5f);
    try {
        menu_widgets::meter_style_colours(5);
        ADD_FAILURE() << "style 5 accepted";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "meter style 5 out of range 0 to 4");
    }
}

TEST(UiWidgets, MenuItemFrameStatesAndPop) {
    struct Case {
        bool selected, hovered;
        std::size_t vertices;
        float scale;  // first drawn: the spring starts on its target
    };
    const Case cases[] = {
        {true, false, 7 * 6, 1.02f},  // shadow, glow, fill, sheen, sweep, outline, bar
        {true, true, 7 * 6, 1.02f},
        {false, true, 2 * 6, 1.012f},
        {false, false, 2 * 6, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.hovered);
        Hud hud = fresh_hud();
        hud.rect(0, 0, 1, 1, {1, 1, 1, 1});
        const menu_widgets::MenuItemPop pop =
            menu_widgets::menu_item_frame(hud, 42, 100, 50, 200, 40, 14, c.selected, c.hovered);
        EXPECT_EQ(pop.first_vertex, 6u);
        EXPECT_EQ(pop.cx, 200.0f);
        EXPECT_EQ(pop.cy, 70.0f);
        EXPECT_FLOAT_EQ(pop.scale, c.scale);
        ASSERT_EQ(hud.vertices().size(), 6 + c.vertices);
        // A radius of 14 draws corners of 5.
        EXPECT_EQ(hud.vertices()[6 + (c.selected ? 12 : 0)].params[0], 5.0f);
    }

    // The selected row: shadow 6 px lower grown by 14, accent bar at the left.
    Hud hud = fresh_hud();
    menu_widgets::menu_item_frame(hud, 1, 100, 50, 200, 40, 5, true, false);
    expect_positions(hud, 0, quad(86, 42, 314, 110));
    expect_positions(hud, 36, quad(100, 54, 103, 86));
    // The glow swings between 6 and 10 px: at t = 0 it is 8.
    expect_positions(hud, 6, quad(92, 42, 308, 98));

    // Popping scales the row's vertices about its centre.
    Hud popped = fresh_hud();
    const menu_widgets::MenuItemPop pop{0, 10, 10, 2.0f};
    popped.rect(5, 5, 10, 10, {1, 1, 1, 1});
    menu_widgets::pop_vertices(popped, pop);
    expect_positions(popped, 0, quad(0, 0, 20, 20));
}

TEST(UiWidgets, SelectingARowSpringsItsScale) {
    Hud hud = fresh_hud(1.0f, 0.0f);
    menu_widgets::menu_item_frame(hud, 9, 0, 0, 100, 30, 5, false, false);
    float peak = 1.0f, last = 1.0f;
    for (int f = 1; f <= 120; ++f) {
        next_frame(hud, static_cast<float>(f) / 60.0f);
        last = menu_widgets::menu_item_frame(hud, 9, 0, 0, 100, 30, 5, true, false).scale;
        peak = std::fmax(peak, last);
    }
    EXPECT_NEAR(last, 1.02f, 1e-4f);
    EXPECT_GE(peak, 1.02f);
}

TEST(UiWidgets, ToggleKnobTravelsWithOvershoot) {
    auto knob_x = [](const Hud& hud) { return hud.vertices()[18].pos[0]; };  // knob quad
    Hud first_on = fresh_hud();
    EXPECT_EQ(menu_widgets::toggle_switch(first_on, 3, 50, 10, true), 46.0f);
    ASSERT_EQ(first_on.vertices().size(), 24u);  // track, outline, knob shadow, knob
    EXPECT_FLOAT_EQ(knob_x(first_on), 73.0f);
    EXPECT_FLOAT_EQ(first_on.vertices()[18].pos[1], 13.0f);
    expect_color(first_on.vertices()[0].color, {0.0762f, 0.3813f, 1, 1}, 1e-6f);
    expect_color(first_on.vertices()[5].color, {0.0080f, 0.0612f, 0.5520f, 1}, 1e-6f);

    Hud hud = fresh_hud(1.0f, 0.0f);
    menu_widgets::toggle_switch(hud, 3, 50, 10, false);
    EXPECT_FLOAT_EQ(knob_x(hud), 53.0f);
    expect_color(hud.vertices()[0].color, {1, 1, 1, 0.14f});
    float max_x = 0.0f;
    for (int f = 1; f <= 90; ++f) {
        next_frame(hud, static_cast<float>(f) / 60.0f);
        menu_widgets::toggle_switch(hud, 3, 50, 10, true);
        max_x = std::fmax(max_x, knob_x(hud));
        for (const HudVertex& v : hud.vertices()) {
            for (float ch : v.color) {
                EXPECT_GE(ch, 0.0f);
                EXPECT_LE(ch, 1.0f);
            }
        }
    }
    EXPECT_GT(max_x, 73.5f);  // a visible overshoot
    EXPECT_NEAR(knob_x(hud), 73.0f, 0.05f);
}

TEST(UiWidgets, KeyHintAndGlyphTileLayout) {
    Hud hud = fresh_hud();
    const float kw = hud.label_width(0, 0, "Scroll");
    Hud a = fresh_hud();
    EXPECT_FLOAT_EQ(menu_widgets::key_hint(a, 10, 20, "Scroll", ""), kw + 9);

    Hud b = fresh_hud();
    const float caption = b.spaced_text_width("FLOORS", 11.5f, 1.3f);
    EXPECT_FLOAT_EQ(menu_widgets::key_hint(b, 10, 20, "Scroll", "floors"), kw + 9 + caption);
    // Upper-cased, not as written.
    EXPECT_GT(caption, b.spaced_text_width("floors", 11.5f, 1.3f));

    Hud c = fresh_hud();
    EXPECT_FLOAT_EQ(menu_widgets::glyph_tile(c, 40, 10, "LB", 30), 39.0f);
    const auto& v = c.vertices();
    expect_positions(c, 0, quad(32, 5, 87, 51));   // shadow: 3 px lower, grown by 8
    expect_positions(c, 6, quad(40, 10, 79, 40));  // fill
    // The text (shadow then white) is centred on the tile.
    float x0 = 1e9f, x1 = -1e9f;
    std::size_t glyphs = 0;
    for (std::size_t i = 18; i < v.size(); ++i) {
        x0 = std::fmin(x0, v[i].pos[0]);
        x1 = std::fmax(x1, v[i].pos[0]);
        ++glyphs;
    }
    EXPECT_EQ(glyphs, 24u);
    EXPECT_NEAR((x0 + x1) * 0.5f, 59.5f, 1.5f);
    expect_color(v[18].color, {0, 0, 0, 0.4f});
    expect_color(v.back().color, {1, 1, 1, 1});
}

// ============================================================================
// [SECTION] Backdrop
// ============================================================================

TEST(UiBackdrop, ElementCountAndDeterminism) {
    Hud a = fresh_hud(1.0f, 12.5f), b = fresh_hud(1.0f, 12.5f);
    menu_backdrop::menu_backdrop(a, 960, 600, 1.0f);
    menu_backdrop::menu_backdrop(b, 960, 600, 1.0f);
    // Base, 3 glows, 3 shafts, 46 motes with 12 halos, 4 vignette bands.
    EXPECT_EQ(a.vertices().size(), (1 + 3 + 3 + 46 + 12 + 4) * 6u);
    EXPECT_TRUE(same_vertices(a.vertices(), b.vertices()));

    std::vector<std::uint32_t> halos;
    for (std::uint32_t j = 0; j < menu_backdrop::MOTE_COUNT; ++j) {
        if (menu_backdrop::mote(j, 960, 600, 0).halo) halos.push_back(j);
        EXPECT_EQ(menu_backdrop::mote(j, 960, 600, 0).halo,
                  menu_backdrop::mote(j, 300, 100, 77).halo);
    }
    EXPECT_EQ(halos, (std::vector<std::uint32_t>{1, 7, 10, 15, 19, 25, 27, 28, 30, 32, 38, 41}));
}

TEST(UiBackdrop, GeometryAtTimeZero) {
    Hud hud = fresh_hud();
    menu_backdrop::menu_backdrop(hud, 1000, 500, 1.0f);
    const auto& v = hud.vertices();
    expect_positions(hud, 0, quad(0, 0, 1000, 500));
    expect_color(v[0].color, {0.0037f, 0.0137f, 0.0685f, 0.5f});
    expect_color(v[5].color, {0.0009f, 0.0018f, 0.0048f, 0.8f});
    // Glow 1: centre (180, 60 + 15), R = 210, disc radius 42, grown by 210.
    const float cy = 60.0f + 15.0f;
    expect_positions(hud, 6, quad(180 - 252, cy - 252, 180 + 252, cy + 252));
    EXPECT_FLOAT_EQ(v[6].half[0], 42.0f);
    EXPECT_FLOAT_EQ(v[6].params[0], 42.0f);
    EXPECT_FLOAT_EQ(v[6].params[1], 210.0f);
    // Shaft 1: top-left at 0.22 W, bottom-left 0.35 H further left, 0.07 W wide.
    expect_positions(hud, 24, {{220, 0}, {290, 0}, {115, 500}, {220, 0}, {115, 500}, {45, 500}});
    // Vignette: the last band fades in towards the right edge.
    const std::size_t last = v.size() - 6;
    expect_positions(hud, last, quad(840, 0, 1000, 500));
    EXPECT_FLOAT_EQ(v[last].color[3], 0.0f);
    EXPECT_FLOAT_EQ(v[last + 1].color[3], 0.45f);
}

TEST(UiBackdrop, MotesRiseAndWrap) {
    const float W = 800, H = 400;
    for (std::uint32_t j = 0; j < menu_backdrop::MOTE_COUNT; ++j) {
        SCOPED_TRACE(j);
        const menu_backdrop::Mote m0 = menu_backdrop::mote(j, W, H, 0);
        EXPECT_GE(m0.y, -20.0f);
        EXPECT_LT(m0.y, H + 20.0f);
        EXPECT_GE(m0.radius, 0.8f);
        EXPECT_LE(m0.radius, 2.4f);
        EXPECT_GE(m0.alpha, 0.0f);
        EXPECT_LE(m0.alpha, 0.52f);
        // One second later it is 6 to 20 px higher, or wrapped to the bottom.
        const menu_backdrop::Mote m1 = menu_backdrop::mote(j, W, H, 1);
        const float rise = m0.y - m1.y;
        if (rise > 0.0f) {
            EXPECT_GE(rise, 6.0f - 1e-3f);
            EXPECT_LE(rise, 20.0f + 1e-3f);
        } else {
            EXPECT_NEAR(rise + (H + 40.0f), 13.0f, 7.0f + 1e-3f);
        }
        // Hours later it is still on its band.
        const menu_backdrop::Mote late = menu_backdrop::mote(j, W, H, 10000);
        EXPECT_GE(late.y, -20.0f);
        EXPECT_LT(late.y, H + 20.0f);
    }
}

TEST(UiBackdrop, OpacityFadesOnlyItsOwnVertices) {
    struct Case {
        float opacity;
        float factor;
    };
    const Case cases[] = {{0.0f, 0.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}, {1.5f, 1.0f}, {0.9995f, 1.0f}};
    Hud full = fresh_hud(1.0f, 3.0f);
    full.rect(0, 0, 5, 5, {1, 1, 1, 1});
    menu_backdrop::menu_backdrop(full, 640, 400, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        Hud hud = fresh_hud(1.0f, 3.0f);
        hud.rect(0, 0, 5, 5, {1, 1, 1, 1});
        menu_backdrop::menu_backdrop(hud, 640, 400, c.opacity);
        const auto& v = hud.vertices();
        ASSERT_EQ(v.size(), full.vertices().size());
        EXPECT_EQ(v[0].color[3], 1.0f);  // drawn before: untouched
        for (std::size_t i = 6; i < v.size(); ++i) {
            EXPECT_FLOAT_EQ(v[i].color[3], full.vertices()[i].color[3] * c.factor);
        }
    }
}

// ============================================================================
// [SECTION] Wordmark
// ============================================================================

namespace {

constexpr float CX = 400, TOP = 100, SIZE = 64;

struct Drawn {
    Hud hud;
    float height;
};

Drawn wordmark_at(float t, float scale = 1.0f) {
    Hud hud = fresh_hud(scale);
    const float h = wordmark::draw_wordmark(hud, CX, TOP, SIZE, t);
    return {std::move(hud), h};
}

// Glyph vertices (mode 1), in order: per letter its shadow, then itself.
std::vector<HudVertex> glyph_vertices(const Hud& hud) {
    std::vector<HudVertex> out;
    for (const HudVertex& v : hud.vertices()) {
        if (v.params[3] == 1.0f) out.push_back(v);
    }
    return out;
}

}  // namespace

TEST(UiWordmark, MetricsAndHeight) {
    Hud hud = fresh_hud();
    float sum = 0.0f;
    for (const char* c : {"K", "3", "S", "T", "R", "O"}) sum += bold_px_width(hud, c, SIZE);
    EXPECT_FLOAT_EQ(wordmark::wordmark_width(hud, SIZE), sum + 5 * 0.14f * SIZE);
    for (float t : {0.0f, 0.2f, 0.5f, 0.8f, 30.0f}) {
        EXPECT_FLOAT_EQ(wordmark_at(t).height, 1.2f * SIZE) << t;
    }

    // Below scale 1 the letters are measured at round(size × scale), at least 4 px.
    Hud small = fresh_hud(0.5f);
    float small_sum = 0.0f;
    for (const char* c : {"K", "3", "S", "T", "R", "O"}) {
        small_sum += small.text_width(FONT_BOLD, c, 4.0f) / 0.5f;
    }
    EXPECT_FLOAT_EQ(wordmark::wordmark_width(small, 6), small_sum + 5 * 0.14f * 6);
    EXPECT_FLOAT_EQ(wordmark::draw_wordmark(small, 100, 10, 6, 1), 7.2f);
}

TEST(UiWordmark, EntranceAtTheStart) {
    const Drawn d = wordmark_at(0.0f);
    const Drawn done = wordmark_at(5.0f);
    const auto& v = d.hud.vertices();
    // The glow is at full strength from the start.
    expect_color(v[0].color, {0.0467f, 0.2582f, 1.0f, 0.18f});
    const float wt = wordmark::wordmark_width(d.hud, SIZE);
    EXPECT_FLOAT_EQ(v[0].half[0], 0.35f * wt);
    EXPECT_FLOAT_EQ(v[0].pos[0], CX - 0.35f * wt - 0.8f * SIZE);

    // Every letter transparent and 0.3 × size to the right.
    const auto start = glyph_vertices(d.hud), end = glyph_vertices(done.hud);
    ASSERT_EQ(start.size(), end.size());
    ASSERT_EQ(start.size(), 6u * 2 * 6);
    for (std::size_t i = 0; i < start.size(); ++i) {
        EXPECT_EQ(start[i].color[3], 0.0f);
        EXPECT_NEAR(start[i].pos[0] - end[i].pos[0], 0.3f * SIZE, 1e-3f);
    }
    // The underline has no length yet.
    const HudVertex& line = v[v.size() - 12];
    EXPECT_EQ(line.pos[0], CX);
    EXPECT_EQ(v[v.size() - 11].pos[0], CX);
}

TEST(UiWordmark, LettersArriveInTurn) {
    const auto mid = glyph_vertices(wordmark_at(0.5f).hud);
    const auto end = glyph_vertices(wordmark_at(5.0f).hud);
    ASSERT_EQ(mid.size(), end.size());
    // At 0.5 s the last letter (start 0.15 s, 0.35 s long) has just arrived:
    // every letter is in place at full alpha.
    for (std::size_t i = 0; i < mid.size(); ++i) {
        EXPECT_NEAR(mid[i].pos[0], end[i].pos[0], 1e-3f);
        EXPECT_NEAR(mid[i].color[3], end[i].color[3], 1e-6f);
    }
    // At 0.2 s the first letter is further along than the last.
    const auto early = glyph_vertices(wordmark_at(0.2f).hud);
    const std::size_t per_letter = 12;
    EXPECT_GT(early[6].color[3], early[early.size() - 1].color[3]);
    EXPECT_LT(early[6].pos[0] - end[6].pos[0], early.back().pos[0] - end.back().pos[0]);
    EXPECT_EQ(early.size(), 6 * per_letter);

    // From 0.8 s nothing moves.
    EXPECT_TRUE(same_vertices(wordmark_at(0.8f).hud.vertices(), wordmark_at(9.0f).hud.vertices()));
}

TEST(UiWordmark, LetterGradientAndShadow) {
    const auto g = glyph_vertices(wordmark_at(2.0f).hud);
    for (std::size_t letter = 0; letter < 6; ++letter) {
        SCOPED_TRACE(letter);
        // The shadow sits 3 px lower in its own colour.
        for (std::size_t i = 0; i < 6; ++i) {
            const HudVertex& s = g[letter * 12 + i];
            const HudVertex& l = g[letter * 12 + 6 + i];
            expect_color(s.color, {0, 0.02f, 0.1f, 0.5f});
            EXPECT_FLOAT_EQ(s.pos[1] - l.pos[1], 3.0f);
        }
        // Top vertices lighter than bottom ones; the bottom is near the end colour
        // (its y is the baseline plus a pixel, about 0.95 × size down).
        const HudVertex& top = g[letter * 12 + 6];
        const HudVertex& bottom = g[letter * 12 + 6 + 2];
        EXPECT_GT(top.color[0], bottom.color[0]);
        EXPECT_NEAR(bottom.color[0], 0.3231f, 0.02f);
        EXPECT_NEAR(bottom.color[1], 0.6867f, 0.01f);
        EXPECT_EQ(bottom.color[2], 1.0f);
        EXPECT_EQ(bottom.color[3], 1.0f);
        // Same y, same colour.
        EXPECT_EQ(g[letter * 12 + 6].color[0], g[letter * 12 + 7].color[0]);
    }
}

TEST(UiWordmark, UnderlineGrowsFromTheCentre) {
    struct Case {
        float t;
        float half_fraction;  // of Wt / 2
    };
    const Case cases[] = {{0.3f, 0.0f}, {0.55f, 0.875f}, {0.8f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const Drawn d = wordmark_at(c.t);
        const auto& v = d.hud.vertices();
        const float half = c.half_fraction * wordmark::wordmark_width(d.hud, SIZE) * 0.5f;
        const float y = TOP + 1.08f * SIZE;
        const std::size_t left = v.size() - 12, right = v.size() - 6;
        expect_positions(d.hud, left, quad(CX - half, y, CX, y + 1.5f));
        expect_positions(d.hud, right, quad(CX, y, CX + half, y + 1.5f));
        // Bright at the centre, transparent at both ends.
        EXPECT_EQ(v[left].color[3], 0.0f);
        EXPECT_FLOAT_EQ(v[left + 1].color[3], 0.9f);
        EXPECT_FLOAT_EQ(v[right].color[3], 0.9f);
        EXPECT_EQ(v[right + 1].color[3], 0.0f);
        expect_color(v[right].color, {0.5f, 0.85f, 1.0f, 0.9f});
        EXPECT_EQ(v[left].params[0], 0.75f);
    }
}
