// The loading screen on the headless renderer at the default capture size:
// the renderer start without any asset, the photograph's absence logged,
// and one captured frame with the wordmark, the stage text and the bar
// where the layout puts them.

#include "app/loading_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/boot/boot.h"
#include "app/renderer/capture.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/support/fixtures.h"
#include "core/base/log.h"

namespace boot = mirt::app::boot;
namespace ls = mirt::app::loading_scene;
namespace r = mirt::app::renderer;
namespace fs = std::filesystem;
using mirt::test::capture_stderr;
using mirt::test::Echo;

namespace {

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(LoadingScreenGpu, PreviewFrameWithoutAssets) {
    const mirt::test::TempDir dir("mirt-loading-test");
    const fs::path assets = dir.path() / "assets";
    fs::create_directories(assets);
    ::setenv("HOME", dir.path().c_str(), 1);
    ::setenv("MIRT_ASSETS", assets.c_str(), 1);
    ::unsetenv("MIRT_CAPTURE_SIZE");
    ::unsetenv("MIRT_TERRAIN");
    ::setenv("MIRT_LOG", "info,dawn=warn,tint=warn", 1);
    ::setenv("MIRT_LOG_STYLE", "never", 1);
    mirt::log::init();

    // Renderer start: no image anywhere, the renderer is still built.
    boot::RendererResult made = mirt::core::Err("not started");
    const std::string start_log = capture_stderr(
        [&] { made = boot::block_on_renderer(boot::start_renderer(nullptr)); }, Echo::yes);
    ASSERT_TRUE(made.ok()) << made.error();
    r::RendererState& rd = r::state_of(**made);
    EXPECT_TRUE(contains(start_log, " INFO  mirt_app::app::boot] wolkenruis gebakken in ")) << start_log;
    EXPECT_TRUE(contains(start_log, " WARN  mirt_app::app::boot] textures/stone.webp: asset niet gevonden: "
                                    "textures/stone.webp (gezocht: "))
        << start_log;
    EXPECT_TRUE(contains(start_log, " WARN  mirt_app::app::boot] textures/slate.webp: "));
    EXPECT_TRUE(contains(start_log, " WARN  mirt_app::app::boot] rotsmateriaal ontbreekt — rotsen zonder reliëf"));
    EXPECT_FALSE(contains(start_log, "terreinmaterialen")) << "terrain mode old reads no terrain file";
    ASSERT_EQ(rd.config.width, 960u);
    ASSERT_EQ(rd.config.height, 600u);

    // The photograph is absent.
    const std::string photo_log = capture_stderr(
        [&] { boot::block_on(ls::LoadingScene::load_photograph(rd)); }, Echo::yes);
    EXPECT_TRUE(contains(photo_log, " WARN  mirt_app::loading_scene] loading photograph unavailable: "
                                    "asset niet gevonden: loading/beam.webp (gezocht: "))
        << photo_log;
    // A file that is there but no image is refused with the decoder's text.
    fs::create_directories(assets / "loading");
    std::ofstream(assets / "loading" / "beam.webp") << "not a picture";
    const std::string broken_log = capture_stderr(
        [&] { boot::block_on(ls::LoadingScene::load_photograph(rd)); }, Echo::yes);
    EXPECT_TRUE(contains(broken_log, " WARN  mirt_app::loading_scene] loading photograph: "
                                     "unknown image format\n"))
        << broken_log;

    // Two frames, as the preview draws them; the second is captured.
    for (float t : {0.0f, 2.0f}) {
        rd.hud->begin_frame(rd.config.width, rd.config.height, 1.0f, t, std::nullopt);
        ls::draw_loading_screen(*rd.hud, "WAKING THE WILDLIFE", 0.55f);
    }
    const fs::path png = dir.path() / "load.png";
    const auto saved = r::capture_hud_png(rd.instance, rd.device.get(), rd.queue.get(), *rd.hud,
                                          rd.config.width, rd.config.height, rd.config.view_format,
                                          png);
    ASSERT_TRUE(saved.ok()) << saved.error();
    const auto image = mirt::test::read_png(png);
    ASSERT_TRUE(image.ok()) << image.error();
    ASSERT_EQ(image->width, 960u);
    ASSERT_EQ(image->height, 600u);

    auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        return mirt::test::pixel_at(image->pixels, 960, x, y);
    };
    // Pixels of a rectangle whose every channel reaches `level`.
    auto bright_in = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                         int level) {
        std::size_t n = 0;
        for (std::uint32_t y = y0; y < y1; ++y) {
            for (std::uint32_t x = x0; x < x1; ++x) {
                const auto p = pixel(x, y);
                if (p.r >= level && p.g >= level && p.b >= level) ++n;
            }
        }
        return n;
    };

    // Not one colour.
    std::set<mirt::test::Rgba> colours;
    for (std::uint32_t y = 0; y < 600; y += 7) {
        for (std::uint32_t x = 0; x < 960; x += 7) colours.insert(pixel(x, y));
    }
    EXPECT_GT(colours.size(), 50u);

    const ls::LoadingLayout l = ls::loading_layout(960.0f, 600.0f, 2.0f);
    const auto C = static_cast<std::uint32_t>(l.margin);
    // The wordmark at the top-left margin, 1.2 × its letter size high.
    const auto wm_bottom = static_cast<std::uint32_t>(l.margin + 1.2f * l.wordmark_size);
    EXPECT_GT(bright_in(C, C, C + 260, wm_bottom, 200), 40u);
    // The stage text line at G - 32, size 11.
    const auto stage_y = static_cast<std::uint32_t>(l.bottom - 32.0f);
    EXPECT_GT(bright_in(C, stage_y, C + 200, stage_y + 16, 150), 20u);
    // Nothing bright in the empty middle of the screen.
    EXPECT_EQ(bright_in(500, 200, 900, 300, 200), 0u);

    // The bar: blue fill near its left end, the dark track past 55 %.
    const auto bar_y = static_cast<std::uint32_t>(l.bar_top + 2.5f);
    const auto fill = pixel(C + 20, bar_y);
    EXPECT_GT(fill.b, 200) << fill.r << "," << fill.g << "," << fill.b;
    EXPECT_GT(fill.b, fill.r + 80);
    EXPECT_GT(fill.g, fill.r + 30);
    const auto track = pixel(static_cast<std::uint32_t>(l.margin + 0.8f * l.content_width), bar_y);
    EXPECT_LT(track.b, 90) << track.r << "," << track.g << "," << track.b;
    // Above the bar the bottom shade is dark again.
    const auto above = pixel(C + 20, static_cast<std::uint32_t>(l.bar_top - 6.0f));
    EXPECT_LT(above.b, 120);

    made = mirt::core::Err("released");
}

}  // namespace
