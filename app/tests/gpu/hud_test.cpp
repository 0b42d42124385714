// The overlay pipeline on the CPU Vulkan driver: text and shapes drawn over
// the HUD-only clear into an offscreen sRGB target, clip rectangles, the
// vertex buffer's growth and the HUD-only PNG capture.

#include "app/hud/hud.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/gpu/gpu.h"
#include "app/renderer/capture.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/support/fixtures.h"

namespace fs = std::filesystem;
using namespace mirt::app::hud;
using mirt::test::Rgba;

namespace {

constexpr std::uint32_t W = 640, H = 400;
constexpr WGPUTextureFormat FORMAT = mirt::test::OffscreenHud::FORMAT;

// One device and one Hud (one pipeline) for the whole program.
mirt::test::OffscreenHud& offscreen() {
    static mirt::test::OffscreenHud o("hud-test", W, H);
    return o;
}

Hud& hud() { return offscreen().hud; }

// The frame's HUD drawn over the near-black clear, read back.
std::vector<std::uint8_t> draw() { return offscreen().draw(); }

Rgba at(const std::vector<std::uint8_t>& px, std::uint32_t x, std::uint32_t y) {
    return mirt::test::pixel_at(px, W, x, y);
}

// The clear colour (0.004, 0.004, 0.0055) as stored in an sRGB target
// (about 13, 13, 18; drivers round the conversion their own way).
bool is_clear(Rgba p) {
    return std::abs(p.r - 13) <= 1 && std::abs(p.g - 13) <= 1 && std::abs(p.b - 18) <= 1 &&
           p.a == 255;
}

}  // namespace

TEST(HudGpu, TextIsBrightWhereItIsDrawnAndTheClearColourElsewhere) {
    Hud& h = hud();
    h.begin_frame(W, H, 1.0f, 0.0f, std::nullopt);
    const float w = h.text(FONT_BOLD, "K3STRO", 320, 160, 64, {1, 1, 1, 1}, ALIGN_CENTER);
    ASSERT_GT(w, 100.0f);
    const std::vector<std::uint8_t> px = draw();

    // The text's line box: x 320 ± w/2, y 160 to 160 + 64.
    const auto x0 = static_cast<std::uint32_t>(320.0f - w / 2.0f) - 2;
    const auto x1 = static_cast<std::uint32_t>(320.0f + w / 2.0f) + 2;
    int bright = 0;
    for (std::uint32_t y = 0; y < H; ++y) {
        for (std::uint32_t x = 0; x < W; ++x) {
            const Rgba p = at(px, x, y);
            const bool in_box = x >= x0 && x < x1 && y >= 158 && y < 228;
            if (in_box) {
                bright += p.r > 200 && p.g > 200 && p.b > 200;
            } else {
                ASSERT_TRUE(is_clear(p)) << x << "," << y;
            }
        }
    }
    // Six bold letters 64 pixels tall cover thousands of pixels.
    EXPECT_GT(bright, 2000);
}

TEST(HudGpu, ClipRectanglesCutSegmentsAtTheTargetEdges) {
    Hud& h = hud();
    h.begin_frame(W, H, 1.0f, 0.0f, std::nullopt);
    const Color red{1, 0, 0, 1};
    h.push_clip(-10, 20, 100, 50);  // the origin is held at 0, the width kept: x 0..100
    h.rect(0, 0, W, H, red);
    h.push_clip(600, 380, 100, 100);  // cut at the right and bottom edges
    h.rect(0, 0, W, H, red);
    h.push_clip(700, 0, 10, 10);  // wholly right of the target: nothing
    h.rect(0, 0, W, H, red);
    h.push_clip(0, 0, 0, 300);  // zero width: nothing
    h.rect(0, 0, W, H, red);
    h.pop_clip();
    h.pop_clip();
    h.pop_clip();
    h.pop_clip();
    const std::vector<std::uint8_t> px = draw();

    const Rgba red_px{255, 0, 0, 255};
    EXPECT_EQ(at(px, 0, 20), red_px);
    EXPECT_EQ(at(px, 99, 69), red_px);
    EXPECT_TRUE(is_clear(at(px, 100, 20)));
    EXPECT_TRUE(is_clear(at(px, 50, 70)));
    EXPECT_TRUE(is_clear(at(px, 50, 19)));
    EXPECT_EQ(at(px, 639, 399), red_px);
    EXPECT_EQ(at(px, 600, 380), red_px);
    EXPECT_TRUE(is_clear(at(px, 599, 399)));
    EXPECT_TRUE(is_clear(at(px, 300, 200)));
}

TEST(HudGpu, VertexBufferGrowsByPowersOfTwoAndNeverShrinks) {
    Hud& h = hud();
    h.begin_frame(W, H, 1.0f, 0.0f, std::nullopt);
    h.rect(10, 10, 20, 20, {0, 1, 0, 1});
    draw();
    const std::uint64_t start = h.vertex_capacity();
    EXPECT_GE(start, 4096u);

    h.begin_frame(W, H, 1.0f, 0.0f, std::nullopt);
    while (h.vertices().size() <= start) h.rect(300, 300, 4, 4, {0, 0, 1, 1});
    const std::vector<std::uint8_t> px = draw();
    EXPECT_EQ(h.vertex_capacity(), start * 2);
    EXPECT_EQ(at(px, 301, 301), (Rgba{0, 0, 255, 255}));

    h.begin_frame(W, H, 1.0f, 0.0f, std::nullopt);
    h.rect(10, 10, 20, 20, {0, 1, 0, 1});
    draw();
    EXPECT_EQ(h.vertex_capacity(), start * 2);

    // A frame without geometry records no pass: the target keeps the clear.
    h.begin_frame(W, H, 1.0f, 0.0f, std::nullopt);
    const std::vector<std::uint8_t> empty = draw();
    EXPECT_TRUE(is_clear(at(empty, 20, 20)));
}

TEST(HudGpu, HudOnlyCaptureWritesThePng) {
    mirt::test::GpuContext& c = offscreen().gpu;
    Hud& h = hud();
    h.begin_frame(W, H, 1.0f, 0.0f, std::nullopt);
    h.rounded_rect(100, 100, 200, 100, 12, {1, 1, 1, 1});
    const fs::path path =
        fs::temp_directory_path() / ("mirt-hud-shot-" + std::to_string(::getpid()) + ".png");
    const auto written = mirt::app::renderer::capture_hud_png(
        c.instance, c.device.get(), c.queue.get(), h, W, H, FORMAT, path);
    ASSERT_TRUE(written.ok()) << written.error();

    const auto image = mirt::test::read_png(path);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, W);
    EXPECT_EQ(image->height, H);
    auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        return mirt::test::pixel_at(image->pixels, W, x, y);
    };
    EXPECT_EQ(pixel(200, 150), (Rgba{255, 255, 255, 255}));
    EXPECT_NE(pixel(101, 101), (Rgba{255, 255, 255, 255}));  // the rounded corner
    EXPECT_TRUE(is_clear(pixel(50, 50)));
    fs::remove(path);
}
