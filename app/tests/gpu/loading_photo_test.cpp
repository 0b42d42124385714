// The loading photograph on the GPU: read from the assets, held by the HUD
// and drawn under the first tip card over the whole screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/boot/boot.h"
#include "app/hud/hud.h"
#include "app/loading_scene.h"
#include "app/renderer/capture.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/support/fixtures.h"
#include "app/tests/support/log_setup.h"

namespace boot = mirt::app::boot;
namespace ls = mirt::app::loading_scene;
namespace r = mirt::app::renderer;
namespace fs = std::filesystem;

namespace {

TEST(LoadingPhotoGpu, PhotographCoversTheFirstCard) {
    mirt::test::ensure_logger();
    const mirt::test::TempDir dir("mirt-loading-photo");
    const fs::path assets = dir.path() / "assets";
    const mirt::test::EnvScope env({{"MIRT_ASSETS", assets.c_str()}, {"MIRT_CAPTURE_SIZE", nullptr}});
    // A red picture twice as wide as high, as PNG bytes under the photograph's name.
    std::vector<std::uint8_t> red(200 * 100 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    fs::create_directories(assets / "loading");
    ASSERT_TRUE(r::write_rgba_png(assets / "loading" / "beam.webp", 200, 100, red).ok());

    boot::RendererResult made = boot::block_on_renderer(boot::start_renderer(nullptr));
    ASSERT_TRUE(made.ok()) << made.error();
    r::RendererState& rd = r::state_of(**made);
    boot::block_on(ls::LoadingScene::load_photograph(rd));

    const auto capture = [&](float t) {
        for (float time : {t, t + 2.0f}) {
            rd.hud->begin_frame(rd.config.width, rd.config.height, 1.0f, time, std::nullopt);
            ls::draw_loading_screen(*rd.hud, "WAKING MIRT AND DEZO", 0.1f);
        }
        const bool drawn = rd.hud->photo_drawn;
        const fs::path png = dir.path() / "photo.png";
        EXPECT_TRUE(r::capture_hud_png(rd.instance, rd.device.get(), rd.queue.get(), *rd.hud, rd.config.width,
                                       rd.config.height, rd.config.view_format, png)
                        .ok());
        const auto image = mirt::test::read_png(png);
        EXPECT_TRUE(image.ok());
        return std::make_pair(drawn, mirt::test::pixel_at(image->pixels, rd.config.width, 700, 150));
    };
    // Card slot 0 shows the photograph: the upper middle turns red.
    const auto [with_photo, red_pixel] = capture(0.0f);
    EXPECT_TRUE(with_photo);
    EXPECT_GT(red_pixel.r, red_pixel.b + 60) << red_pixel.r << "," << red_pixel.g << "," << red_pixel.b;
    // Slot 1 (from 8 s) shows none.
    const auto [without, plain] = capture(8.5f);
    EXPECT_FALSE(without);
    EXPECT_LT(plain.r, plain.b + 20) << plain.r << "," << plain.g << "," << plain.b;
    made = mirt::core::Err("released");
}

}  // namespace
