// The post-processing chain on the CPU driver: the exposure meter over a
// uniform scene (target, first frame, disabled), the clean composition's
// display shoulder with bloom switched off, and the frosted background.
#include "app/renderer/post.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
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
// A few pixels of the scene image overwritten with NaN,
// drawn through a 16 × 16 scissor in the middle.
void spoil_one_pixel(const Chain& c, WGPUCommandEncoder encoder) {
    WGPUDevice dev = ctx().device.get();
    static const gpu::ShaderModule module = gpu::create_wgsl_module(dev, "spoil", R"(
@vertex fn vs(@builtin(vertex_index) i: u32) -> @builtin(position) vec4<f32> {
    return vec4<f32>(f32((i & 1u) * 4u) - 1.0, f32((i >> 1u) * 4u) - 1.0, 0.0, 1.0);
}
@fragment fn fs(@builtin(position) p: vec4<f32>) -> @location(0) vec4<f32> {
    let nan = bitcast<f32>(u32(p.x) * 0u + 0x7fc00000u);
    return vec4<f32>(nan, nan, nan, 1.0);
}
)");
    WGPUColorTargetState target{};
    target.format = r::HDR_FORMAT;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = module.get();
    fragment.entryPoint = gpu::sv("fs");
    fragment.targetCount = 1;
    fragment.targets = &target;
    WGPURenderPipelineDescriptor desc{};
    desc.label = gpu::sv("spoil");
    desc.vertex.module = module.get();
    desc.vertex.entryPoint = gpu::sv("vs");
    desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    desc.multisample.count = 1;
    desc.multisample.mask = 0xFFFFFFFFu;
    desc.fragment = &fragment;
    static const gpu::RenderPipeline pipeline = gpu::create_render_pipeline(dev, desc);
    const WGPURenderPassColorAttachment colour =
        gpu::color_attachment(c.post.scene_hdr.view.get(), std::nullopt);
    WGPURenderPassDescriptor pass_desc{};
    pass_desc.colorAttachmentCount = 1;
    pass_desc.colorAttachments = &colour;
    gpu::RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder, &pass_desc));
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.get());
    wgpuRenderPassEncoderSetScissorRect(pass.get(), SIZE / 2 - 8, SIZE / 2 - 8, 16, 16);
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
}

std::vector<std::uint8_t> run(Chain& c, WGPUColor colour, const r::ExposureFrame& frame,
                              bool frosted = false, bool spoiled = false) {
    mirt::test::GpuContext& g = ctx();
    wgpuQueueWriteBuffer(g.queue.get(), c.post.exposure_frame.buffer.get(), 0, &frame, sizeof(frame));
    const r::FarLens lens{};
    wgpuQueueWriteBuffer(g.queue.get(), c.post.far_lens.buffer.get(), 0, &lens, sizeof(lens));
    r::Shot shot(g.device.get(), SIZE, SIZE, WGPUTextureFormat_RGBA8Unorm);
    gpu::clear_pass(shot.encoder(), "scene", c.post.scene_hdr.view.get(), colour);
    if (spoiled) spoil_one_pixel(c, shot.encoder());
    r::record_post_chain(c.post, shot.encoder(), shot.view(), frosted);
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

TEST(PostChainGpu, FrostedBackgroundDropsNonFinitePixels) {
    Chain c = make_chain(true);
    const WGPUColor grey{0.5, 0.25, 0.125, 1.0};
    const std::vector<std::uint8_t> clean = run(c, grey, frame(0.016f, false, false), true, false);
    // NaN pixels count as black: the blurred picture darkens a little but
    // keeps its colour instead of turning black all over.
    const std::vector<std::uint8_t> spoiled = run(c, grey, frame(0.016f, false, false), true, true);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {SIZE / 2, SIZE / 2}, {SIZE - 1, SIZE - 1}}) {
        const mirt::test::Rgba a = mirt::test::pixel_at(clean, SIZE, x, y);
        const mirt::test::Rgba b = mirt::test::pixel_at(spoiled, SIZE, x, y);
        EXPECT_GT(b.r, a.r / 2) << x << "," << y;
        EXPECT_LE(b.r, a.r) << x << "," << y;
        EXPECT_GT(b.g, a.g / 2) << x << "," << y;
    }
}
