// The cinematic overlay drawn on the CPU Vulkan driver over a grey picture:
// black before the first shot, letterbox bars, the subtitle box with its
// lines, the opening's flash and the fade.

#include "app/hud/cinematic_overlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/hud/hud.h"
#include "app/tests/gpu/support/offscreen.h"

namespace {

namespace hud = mirt::app::hud;
using mirt::test::Rgba;

constexpr std::uint32_t W = 640, H = 400;

mirt::test::OffscreenHud& offscreen() {
    static mirt::test::OffscreenHud o("cinematic-overlay-test", W, H);
    return o;
}

// The overlay over a mid-grey screen, read back.
std::vector<std::uint8_t> draw(const hud::CinematicOverlayView& view) {
    hud::Hud& h = offscreen().hud;
    h.begin_frame(W, H, 1.0f, 0.0f, std::nullopt);
    h.rect(0.0f, 0.0f, W, H, {0.5f, 0.5f, 0.5f, 1.0f});
    hud::draw_cinematic_overlay(h, view);
    return offscreen().draw();
}

int brightness(Rgba p) { return p.r + p.g + p.b; }

// The brightest pixel of a row band.
int brightest(const std::vector<std::uint8_t>& px, std::uint32_t y0, std::uint32_t y1) {
    int best = 0;
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = 0; x < W; ++x) best = std::max(best, brightness(mirt::test::pixel_at(px, W, x, y)));
    }
    return best;
}

hud::CinematicOverlayView playing(double time, double fade) {
    hud::CinematicOverlayView v;
    v.running = true;
    v.id = "wake";
    v.title = "Impact";
    v.time = time;
    v.has_shot = true;
    v.fade = fade;
    return v;
}

}  // namespace

TEST(CinematicOverlayGpu, BarsSubtitleFlashAndFade) {
    const int grey = brightness(mirt::test::pixel_at(draw({}), W, W / 2, H / 2));
    EXPECT_LT(grey, 30) << "before the first shot the screen is black";

    // The picture between the bars stays; the bars are dark.
    const std::vector<std::uint8_t> open = draw(playing(5.0, 0.0));
    const int middle = brightness(mirt::test::pixel_at(open, W, W / 2, H / 2));
    EXPECT_GT(middle, 400);
    EXPECT_LT(brightness(mirt::test::pixel_at(open, W, W / 2, 5)), middle / 3);
    EXPECT_LT(brightness(mirt::test::pixel_at(open, W, 5, H - 5)), middle / 3);

    // A line: a dark box above the bottom bar with white text in it.
    hud::CinematicOverlayView spoken = playing(28.0, 0.0);
    spoken.subtitle = hud::CinematicSubtitle{"Dezo", "Wake up. Wake up!"};
    const std::vector<std::uint8_t> line = draw(spoken);
    const hud::SubtitleLayout l = hud::layout_subtitle(1, W, H);
    const auto box_top = static_cast<std::uint32_t>(l.box_y);
    const auto box_bottom = static_cast<std::uint32_t>(l.box_y + l.box_h);
    EXPECT_LT(brightness(mirt::test::pixel_at(line, W, static_cast<std::uint32_t>(l.box_x) + 4, box_top + 4)),
              middle / 2);
    EXPECT_GT(brightest(line, static_cast<std::uint32_t>(l.top) + 18, box_bottom), 700) << "the white line";
    EXPECT_LT(brightest(open, box_top + 2, box_bottom - 2), 700) << "no line, no white text";

    // The stop's flash whitens the picture; a half fade darkens it, a full
    // fade covers everything, the subtitle too.
    EXPECT_GT(brightness(mirt::test::pixel_at(draw(playing(20.63, 0.0)), W, W / 2, H / 2)), middle + 100);
    const int half = brightness(mirt::test::pixel_at(draw(playing(5.0, 0.5)), W, W / 2, H / 2));
    EXPECT_LT(half, middle - 100);
    EXPECT_GT(half, 30);
    spoken.fade = 1.0;
    EXPECT_LT(brightest(draw(spoken), 0, H), 30);
}
