// The renderer built headless on the CPU Vulkan driver: construction log
// lines, every module and pipeline of the catalogue, a HUD-only frame saved
// as a PNG through the capture, and resize of the scene targets.

#include "app/renderer/renderer_state.h"

#include "app/renderer/gpu_timer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/renderer/capture.h"
#include "app/renderer/post.h"
#include "app/renderer/terrain_materials.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/support/fixtures.h"
#include "core/base/log.h"

namespace r = mirt::app::renderer;
namespace fs = std::filesystem;

namespace {

// [SECTION] One renderer for the whole program -------------------------------------

struct Built {
    std::unique_ptr<r::Renderer> renderer;
    std::string log;  // what construction wrote to standard error
    fs::path dir;     // HOME and output folder of this run

    Built() = default;
    Built(Built&&) = default;
    ~Built() {
        if (renderer) {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    }
};

Built build() {
    Built b;
    b.dir = fs::temp_directory_path() / ("mirt-renderer-test-" + std::to_string(::getpid()));
    fs::create_directories(b.dir);
    // A fresh HOME without a settings file, the default filter, no colour.
    ::setenv("HOME", b.dir.c_str(), 1);
    ::setenv("MIRT_CAPTURE_SIZE", "640x400", 1);
    ::setenv("MIRT_LOG", "info,dawn=warn,tint=warn", 1);
    ::setenv("MIRT_LOG_STYLE", "never", 1);
    for (const char* name :
         {"MIRT_GFX_CLOUDS", "MIRT_GFX_GODRAYS", "MIRT_GFX_SHADOWS", "MIRT_GFX_GRASS",
          "MIRT_GFX_TALLGRASS", "MIRT_GFX_FERNS", "MIRT_GFX_INSECTS", "MIRT_GFX_BLOOM",
          "MIRT_GFX_DOF", "MIRT_GFX_MSAA", "MIRT_GFX_NIGHTGLOW", "MIRT_GFX_WETREFL"}) {
        ::unsetenv(name);
    }
    mirt::log::init();

    r::RendererInit init;
    init.cloud_base_edge = 4;
    init.cloud_base.assign(4 * 4 * 4 * 4, 128);
    init.cloud_detail_edge = 2;
    init.cloud_detail.assign(2 * 2 * 2 * 4, 255);

    // Echoed: keeps the timing line in the test output.
    mirt::core::Result<std::unique_ptr<r::Renderer>> made = mirt::core::Err("not built");
    b.log = mirt::test::capture_stderr([&] { made = r::renderer_new(nullptr, init); },
                                       mirt::test::Echo::yes);
    b.renderer = std::move(made).expect("renderer_new");
    return b;
}

Built& built() {
    static Built b = build();
    return b;
}

r::RendererState& renderer() { return r::state_of(*built().renderer); }

// [SECTION] Construction ---------------------------------------------------------------

// Each test builds the renderer in its own process (CTest runs them apart),
// so the tests are few and each covers a whole path.

TEST(Renderer, HeadlessConstruction) {
    const std::string& log = built().log;
    EXPECT_NE(log.find(" INFO  mirt_app::renderer] adapter: AdapterInfo { name: "),
              std::string::npos)
        << log;
    // A start without settings file or overrides: everything on, MSAA with 4 samples.
    EXPECT_NE(log.find(" INFO  mirt_app::renderer] gfx: wolken=aan godrays=aan schaduw=aan "
                       "gras=aan hooggras=aan varens=aan insecten=aan bloom=aan dof=aan "
                       "msaa=4× natte-spiegeling=aan\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" pijplijnen in "), std::string::npos) << log;

    const r::RendererState& rd = renderer();
    EXPECT_FALSE(rd.surface);
    EXPECT_EQ(rd.config.width, 640u);
    EXPECT_EQ(rd.config.height, 400u);
    EXPECT_EQ(rd.config.view_format, WGPUTextureFormat_RGBA8UnormSrgb);
    EXPECT_EQ(rd.output_gamma, 0.0f);
    EXPECT_EQ(rd.sample_count, 4u);
    EXPECT_EQ(rd.render_scale, 1.0f);

    for (const r::ModuleDef& def : r::module_defs()) {
        EXPECT_NE(rd.modules.get(def.id), nullptr) << def.label;
    }
    for (const r::PipelineDef& def : r::pipeline_defs()) {
        EXPECT_NE(rd.pipelines.get(def.id), nullptr) << def.label;
    }

    EXPECT_EQ(rd.depth_target.info.width, 640u);
    EXPECT_EQ(rd.depth_target.info.sample_count, 4u);
    EXPECT_EQ(rd.msaa_target.info.format, WGPUTextureFormat_RGBA16Float);
    EXPECT_TRUE(rd.globals_bind_group);
    EXPECT_TRUE(rd.godrays_bind_group);
    EXPECT_TRUE(rd.farm_projection.bind_group);
    EXPECT_NE(rd.hud, nullptr);
    // Terrain looks, the post chain at the output size and the cloud front.
    ASSERT_NE(rd.terrain_materials, nullptr);
    EXPECT_TRUE(rd.terrain_materials->old_pipeline);
    EXPECT_TRUE(rd.terrain_materials->flat_pipeline);
    EXPECT_TRUE(rd.terrain_materials->bind_group);
    ASSERT_NE(rd.post, nullptr);
    EXPECT_EQ(rd.post->scene_hdr.info.width, 640u);
    EXPECT_EQ(rd.post->bloom_a.info.width, 80u);
    EXPECT_TRUE(rd.post->exposure_pipeline);
    EXPECT_TRUE(rd.cloud_front);
    // The CPU driver offers timestamp queries: both GPU timers exist.
    EXPECT_NE(rd.timer_forward, nullptr);
    EXPECT_NE(rd.timer_shadow, nullptr);
}

// [SECTION] HUD frame and resize -----------------------------------------------------------

TEST(Renderer, HudFrameSavedAsPngThenResize) {
    r::RendererState& rd = renderer();
    rd.hud->begin_frame(640, 400, 1.0f, 0.0f, std::nullopt);
    rd.hud->text(mirt::app::hud::FONT_BOLD, "K3STRO", 320.0f, 150.0f, 72.0f,
                 {1.0f, 1.0f, 1.0f, 1.0f}, mirt::app::hud::ALIGN_CENTER);
    // Headless the title frame has no surface to draw on.
    EXPECT_EQ(rd.render_title(), r::FrameStatus::Ok);
    rd.submit_empty();

    const fs::path png = built().dir / "title.png";
    const auto saved = r::capture_hud_png(rd.instance, rd.device.get(), rd.queue.get(), *rd.hud,
                                          rd.config.width, rd.config.height,
                                          rd.config.view_format, png);
    ASSERT_TRUE(saved.ok()) << saved.error();

    const auto image = mirt::test::read_png(png);
    ASSERT_TRUE(image.ok()) << image.error();
    ASSERT_EQ(image->width, 640u);
    ASSERT_EQ(image->height, 400u);

    auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        return mirt::test::pixel_at(image->pixels, 640, x, y);
    };
    // The near-black clear (0.004, 0.004, 0.0055) stored sRGB-encoded.
    for (auto [x, y] : {std::pair{0u, 0u}, {639u, 0u}, {0u, 399u}, {639u, 399u}, {320u, 350u}}) {
        const auto p = pixel(x, y);
        EXPECT_NEAR(p.r, 13, 1) << x << "," << y;
        EXPECT_NEAR(p.g, 13, 1);
        EXPECT_NEAR(p.b, 18, 1);
        EXPECT_EQ(p.a, 255);
    }
    // Bright text pixels, all inside the line's box around the centre.
    std::size_t bright = 0, bright_outside = 0;
    for (std::uint32_t y = 0; y < 400; ++y) {
        for (std::uint32_t x = 0; x < 640; ++x) {
            const auto p = pixel(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) {
                ++bright;
                bright_outside += !(x > 100 && x < 540 && y >= 140 && y < 260);
            }
        }
    }
    EXPECT_GT(bright, 1000u);
    EXPECT_EQ(bright_outside, 0u);

    // Resize rebuilds the scene targets at the render scale.
    rd.render_scale = 0.5f;
    rd.resize(1365, 768);
    EXPECT_EQ(rd.config.width, 1365u);
    EXPECT_EQ(rd.config.height, 768u);
    EXPECT_EQ(rd.depth_target.info.width, 683u);  // 682.5 rounds up
    EXPECT_EQ(rd.depth_target.info.height, 384u);
    EXPECT_EQ(rd.msaa_target.info.width, 683u);
    EXPECT_EQ(rd.depth_target.info.sample_count, 4u);
    EXPECT_EQ(rd.post->scene_hdr.info.width, 683u);
    EXPECT_EQ(rd.post->bloom_a.info.width, 85u);
    EXPECT_EQ(rd.post->bloom_a.info.height, 48u);

    // A zero side changes nothing, not even the configuration.
    const WGPUBindGroup godrays = rd.godrays_bind_group.get();
    rd.resize(0, 720);
    rd.resize(1280, 0);
    EXPECT_EQ(rd.config.width, 1365u);
    EXPECT_EQ(rd.config.height, 768u);
    EXPECT_EQ(rd.depth_target.info.width, 683u);
    EXPECT_EQ(rd.godrays_bind_group.get(), godrays);

    rd.render_scale = 0.25f;
    rd.resize(1, 1);
    EXPECT_EQ(rd.depth_target.info.width, 1u);
    EXPECT_EQ(rd.depth_target.info.height, 1u);

    rd.render_scale = 1.0f;
    rd.resize(640, 400);
    EXPECT_EQ(rd.depth_target.info.width, 640u);

    // The film export's size: a zero side becomes 1; the targets follow.
    rd.set_render_size(0, 300);
    EXPECT_EQ(rd.output_size().width, 1u);
    EXPECT_EQ(rd.output_size().height, 300u);
    EXPECT_EQ(rd.depth_target.info.height, 300u);
    EXPECT_EQ(rd.post->scene_hdr.info.height, 300u);
    EXPECT_EQ(rd.post->bloom_a.info.width, 1u);
}

}  // namespace
