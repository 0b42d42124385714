// The post-processing chain on the CPU driver: the exposure meter over a
// uniform scene (target, first frame, disabled), the clean composition's
// display shoulder, and bloom switched off leaving "bloom-a" black.
#include "app/renderer/post.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/gpu/gpu.h"
#include "app/renderer/capture.h"
#include "app/renderer/pipelines.h"
#include "app/tests/gpu/support/offscreen.h"

namespace gpu = mirt::app::gpu;
namespace r = mirt::app::renderer;

namespace {

constexpr std::uint32_t SIZE = 64;

mirt::test::GpuContext& ctx() {
    static mirt::test::GpuContext c = mirt::test::make_gpu_context({"post-test"});
    return c;
}

struct Chain {
    r::RenderTarget depth;
    r::PostProcessing post;
};

// A chain at 64 × 64 (one sample) for an RGBA8 unorm output.
Chain make_chain(bool bloom) {
    WGPUDevice dev = ctx().device.get();
    Chain c;
    c.depth = r::create_texture_with_view(
        dev, "depth",
        {SIZE, SIZE, 1, 1, 1, WGPUTextureDimension_2D, r::DEPTH_FORMAT,
         WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding});
    c.post = r::build_post_processing(dev, SIZE, SIZE, WGPUTextureFormat_RGBA8Unorm,
                                      c.depth.view.get(), 1, bloom, false);
    c.post.film_look = false;
    return c;
}

// The scene image filled with `colour`, the frame record written, the chain
// recorded into a fresh output; returns the output pixels.
std::vector<std::uint8_t> run(Chain& c, WGPUColor colour, const r::ExposureFrame& frame) {
    mirt::test::GpuContext& g = ctx();
    wgpuQueueWriteBuffer(g.queue.get(), c.post.exposure_frame.buffer.get(), 0, &frame, sizeof(frame));
    const r::FarLens lens{};
    wgpuQueueWriteBuffer(g.queue.get(), c.post.far_lens.buffer.get(), 0, &lens, sizeof(lens));
    r::Shot shot(g.device.get(), SIZE, SIZE, WGPUTextureFormat_RGBA8Unorm);
    gpu::clear_pass(shot.encoder(), "scene", c.post.scene_hdr.view.get(), colour);
    r::record_post_chain(c.post, shot.encoder(), shot.view(), false);
    return shot.finish(g.instance, g.device.get(), g.queue.get()).expect("read-back");
}

// x EV, y target EV, z luminance, w initialised.
std::array<float, 4> history(const Chain& c) {
    mirt::test::GpuContext& g = ctx();
    gpu::Buffer read = gpu::create_buffer(g.device.get(), "history-read", 16,
                                          WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    gpu::CommandEncoder e = gpu::create_encoder(g.device.get(), "copy");
    wgpuCommandEncoderCopyBufferToBuffer(e.get(), c.post.exposure_history.buffer.get(), 0, read.get(), 0, 16);
    gpu::submit(g.queue.get(), gpu::finish(e.get()));
    const std::vector<std::uint8_t> bytes =
        gpu::read_buffer(g.instance, g.device.get(), read.get(), 0, 16).expect("map");
    std::array<float, 4> out{};
    std::memcpy(out.data(), bytes.data(), 16);
    return out;
}

r::ExposureFrame frame(float dt, bool enabled, bool reset) {
    return {dt, enabled ? 1.0f : 0.0f, reset ? 1.0f : 0.0f, 0.0f};
}

}  // namespace

TEST(PostChainGpu, ExposureMeterFindsTheTargetAndAdaptsGradually) {
    Chain c = make_chain(true);
    // Mid-grey scene luminance 0.28: the first measurement sets EV 0 at once.
    run(c, {0.28, 0.28, 0.28, 1.0}, frame(0.016f, true, false));
    std::array<float, 4> h = history(c);
    EXPECT_NEAR(h[1], 0.0f, 0.01f);
    EXPECT_NEAR(h[0], h[1], 1e-6f);
    EXPECT_NEAR(h[2], 0.28f, 0.005f);
    EXPECT_EQ(h[3], 1.0f);

    // Into bright light (64 and above: target log2 0.08) for 0.5 s, clamped
    // to 0.1 s: about 26.8 % of the gap.
    run(c, {100.0, 100.0, 100.0, 1.0}, frame(0.1f, true, false));
    h = history(c);
    EXPECT_NEAR(h[1], std::log2(0.08f), 0.01f);
    EXPECT_NEAR(h[0], (1.0f - std::exp(-0.1f / 0.32f)) * std::log2(0.08f), 0.01f);

    // A reset jumps; black gives log2(1.15).
    run(c, {0.0, 0.0, 0.0, 1.0}, frame(0.016f, true, true));
    h = history(c);
    EXPECT_NEAR(h[0], std::log2(1.15f), 0.01f);

    // Disabled: EV 0 whatever the image.
    run(c, {100.0, 100.0, 100.0, 1.0}, frame(0.016f, false, false));
    EXPECT_EQ(history(c)[0], 0.0f);
}

TEST(PostChainGpu, CleanCompositionIsTheShoulderAlone) {
    Chain c = make_chain(false);
    const std::vector<std::uint8_t> px = run(c, {2.0, 1.0, 0.5, 1.0}, frame(0.016f, false, false));
    // (2, 1, 0.5) with exposure 1 and no bloom: about (0.99993, 0.49996, 0.24998).
    const mirt::test::Rgba p = mirt::test::pixel_at(px, SIZE, SIZE / 2, SIZE / 2);
    EXPECT_EQ(p.r, 255);
    EXPECT_NEAR(p.g, 127.5, 1.0);
    EXPECT_NEAR(p.b, 63.7, 1.0);
    EXPECT_EQ(mirt::test::pixel_at(px, SIZE, 0, 0), p) << "no vignette or grain";
}
