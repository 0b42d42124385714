// The menu backdrop, the wordmark and a few menu widgets drawn by the
// overlay pipeline on the CPU Vulkan driver into an offscreen sRGB target:
// pixels show up where the shapes and letters are.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/hud/hud.h"
#include "app/menu_backdrop.h"
#include "app/menu_widgets.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/wordmark.h"

using namespace mirt::app;
using namespace mirt::app::hud;
using mirt::test::Rgba;

namespace {

constexpr std::uint32_t W = 640, H = 400;

mirt::test::OffscreenHud& offscreen() {
    static mirt::test::OffscreenHud o("ui-test", W, H);
    return o;
}

Hud& shared_hud() { return offscreen().hud; }

std::vector<std::uint8_t> draw() { return offscreen().draw(); }

Rgba at(const std::vector<std::uint8_t>& px, std::uint32_t x, std::uint32_t y) {
    return mirt::test::pixel_at(px, W, x, y);
}

bool is_dark(Rgba p) { return p.r < 40 && p.g < 40 && p.b < 60; }

}  // namespace

TEST(UiGpu, WordmarkOverTheBackdrop) {
    Hud& h = shared_hud();
    // Two frames, so that the wordmark's age counts from the first.
    h.begin_frame(W, H, 1.0f, 0.0f, std::nullopt);
    h.begin_frame(W, H, 1.0f, 2.0f, std::nullopt);
    menu_backdrop::menu_backdrop(h, W, H, 1.0f);
    const float size = 64.0f, top = 120.0f, cx = 320.0f;
    const float height = wordmark::draw_wordmark(h, cx, top, size, 2.0f);
    EXPECT_EQ(height, 76.8f);
    const float half = wordmark::wordmark_width(h, size) * 0.5f;
    const std::vector<std::uint8_t> px = draw();

    // Letters: white towards their top, light blue towards the baseline.
    int white = 0, blue = 0;
    for (std::uint32_t y = static_cast<std::uint32_t>(top);
         y < static_cast<std::uint32_t>(top + size); ++y) {
        for (auto x = static_cast<std::uint32_t>(cx - half); x < cx + half; ++x) {
            const Rgba p = at(px, x, y);
            if (p.r > 230 && p.g > 230 && p.b > 230) ++white;
            if (p.b > 230 && p.r < 190 && p.g > 170) blue += y > top + 0.7f * size;
        }
    }
    EXPECT_GT(white, 300);
    EXPECT_GT(blue, 300);

    // The underline at top + 1.08 × size: bright at the centre, faint at the ends.
    const auto line_y = static_cast<std::uint32_t>(top + 1.08f * size);
    const Rgba centre = at(px, static_cast<std::uint32_t>(cx), line_y);
    EXPECT_GT(centre.b, 200);
    EXPECT_GT(centre.g, 150);
    EXPECT_LT(at(px, static_cast<std::uint32_t>(cx + half - 2), line_y).g, centre.g - 60);

    // Corners are the dark backdrop under the vignette.
    EXPECT_TRUE(is_dark(at(px, 3, 3)));
    EXPECT_TRUE(is_dark(at(px, W - 3, H - 3)));
    EXPECT_EQ(at(px, 3, 3).a, 255);
}

TEST(UiGpu, WidgetsShowWhereTheyAreDrawn) {
    Hud& h = shared_hud();
    h.begin_frame(W, H, 1.0f, 5.0f, std::nullopt);
    h.rect(0, 0, W, H, {0, 0, 0, 1});
    menu_widgets::meter_bar(h, 11, 40, 40, 200, 10, 0.5f, 3);  // green, half full
    menu_widgets::toggle_switch(h, 12, 40, 80, true);
    menu_widgets::toggle_switch(h, 13, 120, 80, false);
    menu_widgets::menu_item_frame(h, 14, 40, 140, 300, 40, 5, true, false);
    menu_widgets::glyph_tile(h, 400, 40, "LB", 40);
    const std::vector<std::uint8_t> px = draw();

    // Meter: green fill on the left half, the dark track beyond it.
    const Rgba fill = at(px, 60, 46);
    EXPECT_GT(fill.g, 150);
    EXPECT_GT(fill.g, fill.r);
    EXPECT_TRUE(is_dark(at(px, 200, 46)));

    // Switch on: white knob at the right over a blue track; off: knob at the left.
    const Rgba knob_on = at(px, 40 + 23 + 10, 93);
    EXPECT_GT(knob_on.r, 240);
    EXPECT_GT(knob_on.b, 240);
    const Rgba track_on = at(px, 40 + 4, 81);
    EXPECT_GT(track_on.b, 150);
    EXPECT_LT(track_on.r, 150);
    EXPECT_GT(at(px, 120 + 3 + 10, 93).r, 240);
    EXPECT_LT(at(px, 120 + 23 + 10, 93).r, 140);

    // Selected row: white accent bar at its left, blue body.
    const Rgba bar = at(px, 41, 160);
    EXPECT_GT(bar.r, 240);
    const Rgba body = at(px, 60, 160);
    EXPECT_GT(body.b, body.r + 60);

    // Key tile: bright letters inside it.
    int bright = 0;
    for (std::uint32_t y = 40; y < 80; ++y) {
        for (std::uint32_t x = 400; x < 452; ++x) bright += at(px, x, y).r > 220;
    }
    EXPECT_GT(bright, 40);
}
