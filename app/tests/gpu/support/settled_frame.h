#pragma once
// One settled frame of a headless renderer for the picture tests: two frames
// (the exposure settles on the first) into an offscreen target, read back and
// written as a PNG to MIRT_SCENE_PNG_DIR, or to the renderer's temporary home.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/renderer/capture.h"
#include "app/renderer/post.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"

namespace mirt::test {

inline std::vector<std::uint8_t> render_settled(HeadlessRenderer& h, const app::renderer::FrameInput& f,
                                                const std::string& name) {
    namespace r = app::renderer;
    r::RendererState& rd = h.state();
    rd.post->exposure_reset = true;
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 2; ++i) {
        rd.prepare_frame(f);
        r::Shot shot(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
        rd.record_passes(shot.encoder(), shot.view(), f);
        pixels = shot.finish(rd.instance, rd.device.get(), rd.queue.get()).expect("read-back");
    }
    const char* keep = std::getenv("MIRT_SCENE_PNG_DIR");
    const std::filesystem::path out = (keep != nullptr ? std::filesystem::path(keep) : h.home) / name;
    EXPECT_TRUE(r::write_rgba_png(out, rd.config.width, rd.config.height, pixels).ok()) << out;
    return pixels;
}

}  // namespace mirt::test
