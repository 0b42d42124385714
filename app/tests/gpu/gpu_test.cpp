// The GPU layer on the CPU Vulkan driver: drawing, compute, read-back, the
// failure path for rejected shaders, and one smoke test over every kind of
// record the renderer uses (a layout fault shows here as a failed test).

#include "app/gpu/gpu.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/gpu/counters.h"
#include "app/tests/gpu/support/offscreen.h"
#include "core/base/log.h"
#include "core/base/panic.h"

namespace gpu = mirt::app::gpu;

namespace {

// [SECTION] Shared device ------------------------------------------------------

using mirt::test::pixel_at;
using mirt::test::Rgba;

// One device for the whole test program.
mirt::test::GpuContext& ctx() {
    static mirt::test::GpuContext c =
        mirt::test::make_gpu_context({.label = "test", .timestamp_queries = true});
    return c;
}

void expect_near(Rgba got, Rgba want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
    EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

gpu::Texture make_texture(std::string_view label, WGPUTextureFormat format, std::uint32_t w,
                          std::uint32_t h, WGPUTextureUsage usage, std::uint32_t samples = 1,
                          WGPUTextureDimension dim = WGPUTextureDimension_2D,
                          std::uint32_t depth = 1) {
    WGPUTextureDescriptor d{};
    d.label = gpu::sv(label);
    d.usage = usage;
    d.dimension = dim;
    d.size = {w, h, depth};
    d.format = format;
    d.mipLevelCount = 1;
    d.sampleCount = samples;
    return gpu::create_texture(ctx().device.get(), d);
}

// [SECTION] Triangle -------------------------------------------------------------

constexpr const char* TRIANGLE_WGSL = R"(
diagnostic(off, derivative_uniformity);

struct VsOut {
    @builtin(position) pos: vec4<f32>,
    @location(0) color: vec4<f32>,
};

@vertex
fn vs(@location(0) pos: vec2<f32>, @location(1) color: vec4<f32>) -> VsOut {
    var o: VsOut;
    o.pos = vec4<f32>(pos, 0.0, 1.0);
    o.color = color;
    return o;
}

@fragment
fn fs(v: VsOut) -> @location(0) vec4<f32> {
    return v.color;
}
)";

struct Vertex {
    float x, y;
    std::uint8_t rgba[4];
};
static_assert(sizeof(Vertex) == 12);

// The description of the triangle pipeline: one buffer of Vertex records and
// one colour target of `format`. It points into itself, so it stays put.
struct TrianglePipelineDesc {
    std::array<WGPUVertexAttribute, 2> attributes = {{
        {nullptr, WGPUVertexFormat_Float32x2, 0, 0},
        {nullptr, WGPUVertexFormat_Unorm8x4, 8, 1},
    }};
    WGPUVertexBufferLayout layout{};
    WGPUColorTargetState target{};
    WGPUFragmentState fragment{};
    WGPURenderPipelineDescriptor desc{};

    TrianglePipelineDesc(std::string_view label, WGPUShaderModule module, WGPUTextureFormat format) {
        layout.stepMode = WGPUVertexStepMode_Vertex;
        layout.arrayStride = sizeof(Vertex);
        layout.attributeCount = attributes.size();
        layout.attributes = attributes.data();

        target.format = format;
        target.writeMask = WGPUColorWriteMask_All;
        fragment.module = module;
        fragment.entryPoint = gpu::sv("fs");
        fragment.targetCount = 1;
        fragment.targets = &target;

        desc.label = gpu::sv(label);
        desc.vertex.module = module;
        desc.vertex.entryPoint = gpu::sv("vs");
        desc.vertex.bufferCount = 1;
        desc.vertex.buffers = &layout;
        desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
        desc.primitive.frontFace = WGPUFrontFace_CCW;
        desc.primitive.cullMode = WGPUCullMode_None;
        desc.multisample.count = 1;
        desc.multisample.mask = 0xFFFFFFFFu;
        desc.fragment = &fragment;
    }
    TrianglePipelineDesc(const TrianglePipelineDesc&) = delete;
    TrianglePipelineDesc& operator=(const TrianglePipelineDesc&) = delete;
};

TEST(Gpu, TriangleDrawnIntoSrgbTextureAndReadBack) {
    mirt::test::GpuContext& c = ctx();
    // 40 texels of 4 bytes: rows are padded from 160 to 256 bytes in the copy.
    constexpr std::uint32_t W = 40, H = 30;
    gpu::Texture target = make_texture("ziel", WGPUTextureFormat_RGBA8UnormSrgb, W, H,
                                       WGPUTextureUsage_RenderAttachment |
                                           WGPUTextureUsage_CopySrc);
    gpu::TextureView view = gpu::create_view(target.get());

    // Linear 0.5 green becomes sRGB 188 in the target.
    const std::array<Vertex, 3> vertices = {{
        {-0.5f, -0.5f, {255, 128, 0, 255}},
        {0.5f, -0.5f, {255, 128, 0, 255}},
        {0.0f, 0.5f, {255, 128, 0, 255}},
    }};
    gpu::Buffer vbuf = gpu::create_buffer(c.device.get(), "driehoek", sizeof(vertices),
                                          WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
    wgpuQueueWriteBuffer(c.queue.get(), vbuf.get(), 0, vertices.data(), sizeof(vertices));

    gpu::ShaderModule module = gpu::create_wgsl_module(c.device.get(), "driehoek", TRIANGLE_WGSL);
    const TrianglePipelineDesc pipeline("driehoek", module.get(), WGPUTextureFormat_RGBA8UnormSrgb);
    std::vector<gpu::RenderPipeline> pipelines =
        gpu::create_render_pipelines(c.instance, c.device.get(), {&pipeline.desc, 1});
    ASSERT_EQ(pipelines.size(), 1u);
    ASSERT_TRUE(pipelines[0]);

    gpu::CommandEncoder encoder = gpu::create_encoder(c.device.get(), "driehoek");
    const WGPURenderPassColorAttachment attachment =
        gpu::color_attachment(view.get(), WGPUColor{0.0, 0.0, 1.0, 1.0});
    WGPURenderPassDescriptor pass_desc{};
    pass_desc.colorAttachmentCount = 1;
    pass_desc.colorAttachments = &attachment;
    gpu::RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pass_desc));
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipelines[0].get());
    wgpuRenderPassEncoderSetVertexBuffer(pass.get(), 0, vbuf.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
    gpu::submit(c.queue.get(), gpu::finish(encoder.get()));

    const std::vector<std::uint8_t> px =
        gpu::read_texture_rgba8(c.instance, c.device.get(), c.queue.get(), target.get(), W, H)
            .expect("read-back");
    ASSERT_EQ(px.size(), std::size_t{W} * H * 4);
    // Centre of the triangle, and two corners of the image outside it.
    expect_near(pixel_at(px, W, W / 2, H / 2), {255, 188, 0, 255}, 1, "inside");
    expect_near(pixel_at(px, W, 1, 1), {0, 0, 255, 255}, 0, "top left");
    expect_near(pixel_at(px, W, W - 2, H - 2), {0, 0, 255, 255}, 0, "bottom right");
    // The apex points up (clip +y is the top row): beside it is clear colour.
    expect_near(pixel_at(px, W, W / 4, H / 4), {0, 0, 255, 255}, 0, "beside the apex");
}

// [SECTION] Compute ----------------------------------------------------------------

constexpr const char* COMPUTE_WGSL = R"(
diagnostic(off, derivative_uniformity);

struct Params {
    scale: u32,
    offset: u32,
    pad: vec2<u32>,
};

@group(0) @binding(0) var<uniform> params: Params;
@group(0) @binding(1) var<storage, read_write> data: array<u32>;

@compute @workgroup_size(64)
fn main(@builtin(global_invocation_id) id: vec3<u32>) {
    let i = id.x;
    if (i < arrayLength(&data)) {
        data[i] = i * i * params.scale + params.offset;
    }
}
)";

TEST(Gpu, ComputeResultReadBack) {
    mirt::test::GpuContext& c = ctx();
    WGPUDevice dev = c.device.get();
    // Not a multiple of the workgroup size: the last group runs partly idle.
    constexpr std::uint32_t N = 300;
    const std::array<std::uint32_t, 4> params = {3, 7, 0, 0};
    gpu::Buffer uniform = gpu::create_buffer(dev, "params", sizeof(params),
                                             WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
    wgpuQueueWriteBuffer(c.queue.get(), uniform.get(), 0, params.data(), sizeof(params));
    gpu::Buffer storage = gpu::create_buffer(dev, "data", N * 4,
                                             WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc);
    gpu::Buffer staging = gpu::create_buffer(dev, "staging", N * 4,
                                             WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);

    // An explicit layout: a wrong entry layout shows as a validation error.
    std::array<WGPUBindGroupLayoutEntry, 2> entries{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Compute;
    entries[0].buffer.type = WGPUBufferBindingType_Uniform;
    entries[0].buffer.minBindingSize = sizeof(params);
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Compute;
    entries[1].buffer.type = WGPUBufferBindingType_Storage;
    entries[1].buffer.minBindingSize = 4;
    WGPUBindGroupLayoutDescriptor bgl_desc{};
    bgl_desc.label = gpu::sv("reken");
    bgl_desc.entryCount = entries.size();
    bgl_desc.entries = entries.data();
    gpu::BindGroupLayout bgl = gpu::create_bind_group_layout(dev, bgl_desc);
    const WGPUBindGroupLayout raw_bgl = bgl.get();
    gpu::PipelineLayout layout = gpu::create_pipeline_layout(dev, "reken", {&raw_bgl, 1});

    gpu::ShaderModule module = gpu::create_wgsl_module(dev, "reken", COMPUTE_WGSL);
    WGPUComputePipelineDescriptor pdesc{};
    pdesc.label = gpu::sv("reken");
    pdesc.layout = layout.get();
    pdesc.compute.module = module.get();
    pdesc.compute.entryPoint = gpu::sv("main");
    gpu::ComputePipeline pipeline = gpu::create_compute_pipeline(dev, pdesc);

    std::array<WGPUBindGroupEntry, 2> bind{};
    bind[0].binding = 0;
    bind[0].buffer = uniform.get();
    bind[0].size = WGPU_WHOLE_SIZE;
    bind[1].binding = 1;
    bind[1].buffer = storage.get();
    bind[1].size = WGPU_WHOLE_SIZE;
    WGPUBindGroupDescriptor bdesc{};
    bdesc.layout = bgl.get();
    bdesc.entryCount = bind.size();
    bdesc.entries = bind.data();
    gpu::BindGroup group = gpu::create_bind_group(dev, bdesc);

    gpu::CommandEncoder encoder = gpu::create_encoder(dev, "reken");
    gpu::ComputePass pass(wgpuCommandEncoderBeginComputePass(encoder.get(), nullptr));
    wgpuComputePassEncoderSetPipeline(pass.get(), pipeline.get());
    wgpuComputePassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
    wgpuComputePassEncoderDispatchWorkgroups(pass.get(), (N + 63) / 64, 1, 1);
    wgpuComputePassEncoderEnd(pass.get());
    wgpuCommandEncoderCopyBufferToBuffer(encoder.get(), storage.get(), 0, staging.get(), 0, N * 4);
    gpu::submit(c.queue.get(), gpu::finish(encoder.get()));

    const std::vector<std::uint8_t> bytes =
        gpu::read_buffer(c.instance, dev, staging.get(), 0, N * 4).expect("map");
    ASSERT_EQ(bytes.size(), N * 4u);
    std::vector<std::uint32_t> values(N);
    std::memcpy(values.data(), bytes.data(), bytes.size());
    for (std::uint32_t i = 0; i < N; ++i) {
        ASSERT_EQ(values[i], i * i * 3 + 7) << "element " << i;
    }
}

// Without timed waits the wait polls the instance and ticks the device.
TEST(Gpu, PollingWaitCompletesRequestsAndMapping) {
    gpu::Instance instance = gpu::Instance::create(gpu::TimedWait::Off);
    ASSERT_FALSE(instance.timed_wait_any());
    gpu::Adapter adapter = gpu::request_adapter(instance).expect("adapter");
    gpu::Device device =
        gpu::request_device(instance, adapter.get(), gpu::DeviceOptions{"peilen"}).expect("device");
    gpu::Queue queue = gpu::device_queue(device.get());
    const std::array<std::uint32_t, 4> words = {1, 22, 333, 4444};
    gpu::Buffer source = gpu::create_buffer(device.get(), "bron", sizeof(words),
                                            WGPUBufferUsage_CopySrc | WGPUBufferUsage_CopyDst);
    wgpuQueueWriteBuffer(queue.get(), source.get(), 0, words.data(), sizeof(words));
    gpu::Buffer staging = gpu::create_buffer(device.get(), "lezen", sizeof(words),
                                             WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    gpu::CommandEncoder encoder = gpu::create_encoder(device.get(), "kopie");
    wgpuCommandEncoderCopyBufferToBuffer(encoder.get(), source.get(), 0, staging.get(), 0,
                                         sizeof(words));
    gpu::submit(queue.get(), gpu::finish(encoder.get()));
    // Only the last two words.
    const std::vector<std::uint8_t> bytes =
        gpu::read_buffer(instance, device.get(), staging.get(), 8, 8).expect("map");
    ASSERT_EQ(bytes.size(), 8u);
    std::array<std::uint32_t, 2> got{};
    std::memcpy(got.data(), bytes.data(), 8);
    EXPECT_EQ(got[0], 333u);
    EXPECT_EQ(got[1], 4444u);
}

TEST(Gpu, RejectedAsyncPipelineStopsWithItsLabel) {
    mirt::test::GpuContext& c = ctx();
    gpu::ShaderModule module = gpu::create_wgsl_module(c.device.get(), "driehoek", TRIANGLE_WGSL);
    // The shader writes a float colour; an integer target is refused.
    const TrianglePipelineDesc pipeline("verkeerd-doel", module.get(), WGPUTextureFormat_R32Uint);
    try {
        (void)gpu::create_render_pipelines(c.instance, c.device.get(), {&pipeline.desc, 1});
        FAIL() << "the pipeline was accepted";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_NE(p.message.find("render pipeline verkeerd-doel: "), std::string::npos)
            << p.message;
    }
}

// [SECTION] Smoke test over every record kind ----------------------------------------

// A full-screen triangle at a fixed depth.
constexpr const char* SMOKE_DEPTH_WGSL = R"(
diagnostic(off, derivative_uniformity);

@vertex
fn vs(@builtin(vertex_index) i: u32) -> @builtin(position) vec4<f32> {
    let uv = vec2<f32>(f32((i << 1u) & 2u), f32(i & 2u));
    return vec4<f32>(uv * 2.0 - 1.0, 0.25, 1.0);
}
)";

// Reads the multisampled depth, a 3D texture (loaded and sampled) and a bool
// override into an rgba16float storage texture.
constexpr const char* SMOKE_COMPUTE_WGSL = R"(
diagnostic(off, derivative_uniformity);

override flip: bool = false;

@group(0) @binding(0) var depth_ms: texture_depth_multisampled_2d;
@group(0) @binding(1) var vol: texture_3d<f32>;
@group(0) @binding(2) var samp: sampler;
@group(0) @binding(3) var out_tex: texture_storage_2d<rgba16float, write>;

@compute @workgroup_size(8, 8)
fn main(@builtin(global_invocation_id) id: vec3<u32>) {
    let p = vec2<i32>(id.xy);
    let d = textureLoad(depth_ms, p, 3);
    let loaded = textureLoad(vol, vec3<i32>(1, 0, 1), 0);
    let sampled = textureSampleLevel(vol, samp, vec3<f32>(0.75, 0.25, 0.75), 0.0);
    var b = 0.0;
    if (flip) {
        b = 1.0;
    }
    textureStore(out_tex, p, vec4<f32>(d, loaded.g, b, sampled.a));
}
)";

// Copies the storage texture to a multisampled target (resolved afterwards).
constexpr const char* SMOKE_BLIT_WGSL = R"(
diagnostic(off, derivative_uniformity);

@group(0) @binding(0) var src: texture_2d<f32>;

@vertex
fn vs(@builtin(vertex_index) i: u32) -> @builtin(position) vec4<f32> {
    let uv = vec2<f32>(f32((i << 1u) & 2u), f32(i & 2u));
    return vec4<f32>(uv * 2.0 - 1.0, 0.5, 1.0);
}

@fragment
fn fs(@builtin(position) pos: vec4<f32>) -> @location(0) vec4<f32> {
    return textureLoad(src, vec2<i32>(pos.xy), 0);
}
)";

TEST(Gpu, SmokeEveryRecordKindRendersExpectedPicture) {
    mirt::test::GpuContext& c = ctx();
    WGPUDevice dev = c.device.get();
    constexpr std::uint32_t S = 8;
    const bool timestamps = wgpuDeviceHasFeature(dev, WGPUFeatureName_TimestampQuery) != 0;
    EXPECT_TRUE(timestamps) << "the CPU driver offers timestamp queries";

    // Resources.
    gpu::Texture depth = make_texture("diepte", WGPUTextureFormat_Depth32Float, S, S,
                                      WGPUTextureUsage_RenderAttachment |
                                          WGPUTextureUsage_TextureBinding,
                                      4);
    gpu::TextureView depth_view = gpu::create_view(depth.get());
    gpu::Texture volume = make_texture("volume", WGPUTextureFormat_RGBA8Unorm, 2, 2,
                                       WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst,
                                       1, WGPUTextureDimension_3D, 2);
    std::array<std::uint8_t, 2 * 2 * 2 * 4> texels{};
    // Texel (x 1, y 0, z 1): offset = ((z * 2 + y) * 2 + x) * 4.
    const std::size_t at = ((1 * 2 + 0) * 2 + 1) * 4;
    texels[at + 0] = 10;
    texels[at + 1] = 200;
    texels[at + 2] = 30;
    texels[at + 3] = 255;
    WGPUTexelCopyTextureInfo dst{};
    dst.texture = volume.get();
    dst.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferLayout src_layout{};
    src_layout.bytesPerRow = 2 * 4;
    src_layout.rowsPerImage = 2;
    const WGPUExtent3D vol_size{2, 2, 2};
    wgpuQueueWriteTexture(c.queue.get(), &dst, texels.data(), texels.size(), &src_layout,
                          &vol_size);
    gpu::TextureView volume_view = gpu::create_view(volume.get());
    WGPUSamplerDescriptor sdesc{};
    sdesc.label = gpu::sv("dichtst");
    sdesc.addressModeU = sdesc.addressModeV = sdesc.addressModeW = WGPUAddressMode_ClampToEdge;
    sdesc.magFilter = sdesc.minFilter = WGPUFilterMode_Nearest;
    sdesc.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    sdesc.lodMinClamp = 0.0f;
    sdesc.lodMaxClamp = 32.0f;
    sdesc.maxAnisotropy = 1;
    gpu::Sampler sampler = gpu::create_sampler(dev, sdesc);
    gpu::Texture hdr = make_texture("hdr", WGPUTextureFormat_RGBA16Float, S, S,
                                    WGPUTextureUsage_StorageBinding |
                                        WGPUTextureUsage_TextureBinding);
    gpu::TextureView hdr_view = gpu::create_view(hdr.get());
    gpu::Texture msaa = make_texture("msaa", WGPUTextureFormat_RGBA8Unorm, S, S,
                                     WGPUTextureUsage_RenderAttachment, 4);
    gpu::TextureView msaa_view = gpu::create_view(msaa.get());
    gpu::Texture out = make_texture("uit", WGPUTextureFormat_RGBA8Unorm, S, S,
                                    WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc);
    gpu::TextureView out_view = gpu::create_view(out.get());

    WGPUQuerySetDescriptor qdesc{};
    qdesc.label = gpu::sv("tijd");
    qdesc.type = WGPUQueryType_Timestamp;
    qdesc.count = 2;
    gpu::QuerySet queries;
    gpu::Buffer resolved, readable;
    if (timestamps) {
        queries = gpu::create_query_set(dev, qdesc);
        EXPECT_EQ(wgpuQuerySetGetCount(queries.get()), 2u);
        EXPECT_EQ(wgpuQuerySetGetType(queries.get()), WGPUQueryType_Timestamp);
        resolved = gpu::create_buffer(dev, "tijd", 16,
                                      WGPUBufferUsage_QueryResolve | WGPUBufferUsage_CopySrc);
        readable = gpu::create_buffer(dev, "tijd-lezen", 16,
                                      WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    }

    // Depth-only pipeline, 4 samples.
    gpu::ShaderModule depth_module = gpu::create_wgsl_module(dev, "diepte", SMOKE_DEPTH_WGSL);
    WGPUDepthStencilState ds{};
    ds.format = WGPUTextureFormat_Depth32Float;
    ds.depthWriteEnabled = WGPUOptionalBool_True;
    ds.depthCompare = WGPUCompareFunction_Always;
    ds.stencilFront = ds.stencilBack = {WGPUCompareFunction_Always, WGPUStencilOperation_Keep,
                                        WGPUStencilOperation_Keep, WGPUStencilOperation_Keep};
    ds.stencilReadMask = ds.stencilWriteMask = 0xFFFFFFFFu;
    WGPURenderPipelineDescriptor depth_desc{};
    depth_desc.label = gpu::sv("diepte");
    depth_desc.vertex.module = depth_module.get();
    depth_desc.vertex.entryPoint = gpu::sv("vs");
    depth_desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    depth_desc.primitive.cullMode = WGPUCullMode_None;
    depth_desc.depthStencil = &ds;
    depth_desc.multisample.count = 4;
    depth_desc.multisample.mask = 0xFFFFFFFFu;

    // Blit pipeline with blending, 4 samples, layout taken from the shader.
    gpu::ShaderModule blit_module = gpu::create_wgsl_module(dev, "blit", SMOKE_BLIT_WGSL);
    const WGPUBlendState blend{{WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero},
                               {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero}};
    WGPUColorTargetState blit_target{};
    blit_target.format = WGPUTextureFormat_RGBA8Unorm;
    blit_target.blend = &blend;
    blit_target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState blit_fragment{};
    blit_fragment.module = blit_module.get();
    blit_fragment.entryPoint = gpu::sv("fs");
    blit_fragment.targetCount = 1;
    blit_fragment.targets = &blit_target;
    WGPURenderPipelineDescriptor blit_desc{};
    blit_desc.label = gpu::sv("blit");
    blit_desc.vertex.module = blit_module.get();
    blit_desc.vertex.entryPoint = gpu::sv("vs");
    blit_desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    blit_desc.primitive.cullMode = WGPUCullMode_Back;
    blit_desc.primitive.frontFace = WGPUFrontFace_CCW;
    blit_desc.multisample.count = 4;
    blit_desc.multisample.mask = 0xFFFFFFFFu;
    blit_desc.fragment = &blit_fragment;

    const std::array<WGPURenderPipelineDescriptor, 2> render_descs = {depth_desc, blit_desc};
    std::vector<gpu::RenderPipeline> render =
        gpu::create_render_pipelines(c.instance, dev, render_descs);

    // Compute pipeline over an explicit layout, with the override set to true.
    std::array<WGPUBindGroupLayoutEntry, 4> entries{};
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        entries[i].binding = i;
        entries[i].visibility = WGPUShaderStage_Compute;
    }
    entries[0].texture.sampleType = WGPUTextureSampleType_Depth;
    entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[0].texture.multisampled = 1;
    entries[1].texture.sampleType = WGPUTextureSampleType_Float;
    entries[1].texture.viewDimension = WGPUTextureViewDimension_3D;
    entries[2].sampler.type = WGPUSamplerBindingType_Filtering;
    entries[3].storageTexture.access = WGPUStorageTextureAccess_WriteOnly;
    entries[3].storageTexture.format = WGPUTextureFormat_RGBA16Float;
    entries[3].storageTexture.viewDimension = WGPUTextureViewDimension_2D;
    WGPUBindGroupLayoutDescriptor bgl_desc{};
    bgl_desc.label = gpu::sv("rook");
    bgl_desc.entryCount = entries.size();
    bgl_desc.entries = entries.data();
    gpu::BindGroupLayout bgl = gpu::create_bind_group_layout(dev, bgl_desc);
    const WGPUBindGroupLayout raw_bgl = bgl.get();
    gpu::PipelineLayout compute_layout = gpu::create_pipeline_layout(dev, "rook", {&raw_bgl, 1});
    gpu::ShaderModule compute_module = gpu::create_wgsl_module(dev, "rook", SMOKE_COMPUTE_WGSL);
    const WGPUConstantEntry flip{nullptr, gpu::sv("flip"), 1.0};
    WGPUComputePipelineDescriptor cdesc{};
    cdesc.label = gpu::sv("rook");
    cdesc.layout = compute_layout.get();
    cdesc.compute.module = compute_module.get();
    cdesc.compute.entryPoint = gpu::sv("main");
    cdesc.compute.constantCount = 1;
    cdesc.compute.constants = &flip;
    gpu::ComputePipeline compute = gpu::create_compute_pipeline(dev, cdesc);

    std::array<WGPUBindGroupEntry, 4> bind{};
    bind[0] = {nullptr, 0, nullptr, 0, WGPU_WHOLE_SIZE, nullptr, depth_view.get()};
    bind[1] = {nullptr, 1, nullptr, 0, WGPU_WHOLE_SIZE, nullptr, volume_view.get()};
    bind[2] = {nullptr, 2, nullptr, 0, WGPU_WHOLE_SIZE, sampler.get(), nullptr};
    bind[3] = {nullptr, 3, nullptr, 0, WGPU_WHOLE_SIZE, nullptr, hdr_view.get()};
    WGPUBindGroupDescriptor bdesc{};
    bdesc.label = gpu::sv("rook");
    bdesc.layout = bgl.get();
    bdesc.entryCount = bind.size();
    bdesc.entries = bind.data();
    gpu::BindGroup compute_group = gpu::create_bind_group(dev, bdesc);

    gpu::BindGroupLayout blit_bgl(wgpuRenderPipelineGetBindGroupLayout(render[1].get(), 0));
    const WGPUBindGroupEntry blit_entry{nullptr, 0, nullptr, 0, WGPU_WHOLE_SIZE, nullptr,
                                        hdr_view.get()};
    WGPUBindGroupDescriptor blit_bdesc{};
    blit_bdesc.layout = blit_bgl.get();
    blit_bdesc.entryCount = 1;
    blit_bdesc.entries = &blit_entry;
    gpu::BindGroup blit_group = gpu::create_bind_group(dev, blit_bdesc);

    // Commands: depth pass, timed compute pass, blit pass with resolve.
    gpu::CommandEncoder encoder = gpu::create_encoder(dev, "rook");
    {
        WGPURenderPassDepthStencilAttachment da{};
        da.view = depth_view.get();
        da.depthLoadOp = WGPULoadOp_Clear;
        da.depthStoreOp = WGPUStoreOp_Store;
        da.depthClearValue = 1.0f;
        WGPURenderPassDescriptor pd{};
        pd.label = gpu::sv("diepte");
        pd.depthStencilAttachment = &da;
        gpu::RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pd));
        wgpuRenderPassEncoderSetPipeline(pass.get(), render[0].get());
        wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
        wgpuRenderPassEncoderEnd(pass.get());
    }
    {
        const WGPUPassTimestampWrites tw{nullptr, queries.get(), 0, 1};
        WGPUComputePassDescriptor cd{};
        cd.label = gpu::sv("rook");
        cd.timestampWrites = timestamps ? &tw : nullptr;
        gpu::ComputePass pass(wgpuCommandEncoderBeginComputePass(encoder.get(), &cd));
        wgpuComputePassEncoderSetPipeline(pass.get(), compute.get());
        wgpuComputePassEncoderSetBindGroup(pass.get(), 0, compute_group.get(), 0, nullptr);
        wgpuComputePassEncoderDispatchWorkgroups(pass.get(), 1, 1, 1);
        wgpuComputePassEncoderEnd(pass.get());
    }
    {
        WGPURenderPassColorAttachment ca =
            gpu::color_attachment(msaa_view.get(), WGPUColor{0.0, 0.0, 0.0, 0.0});
        ca.resolveTarget = out_view.get();
        ca.storeOp = WGPUStoreOp_Discard;
        WGPURenderPassDescriptor pd{};
        pd.label = gpu::sv("blit");
        pd.colorAttachmentCount = 1;
        pd.colorAttachments = &ca;
        gpu::RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pd));
        wgpuRenderPassEncoderSetPipeline(pass.get(), render[1].get());
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, blit_group.get(), 0, nullptr);
        wgpuRenderPassEncoderSetViewport(pass.get(), 0.0f, 0.0f, float(S), float(S), 0.0f, 1.0f);
        wgpuRenderPassEncoderSetScissorRect(pass.get(), 0, 0, S, S);
        wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
        wgpuRenderPassEncoderEnd(pass.get());
    }
    if (timestamps) {
        wgpuCommandEncoderResolveQuerySet(encoder.get(), queries.get(), 0, 2, resolved.get(), 0);
        wgpuCommandEncoderCopyBufferToBuffer(encoder.get(), resolved.get(), 0, readable.get(), 0,
                                             16);
    }
    gpu::submit(c.queue.get(), gpu::finish(encoder.get()));

    const std::vector<std::uint8_t> px =
        gpu::read_texture_rgba8(c.instance, dev, c.queue.get(), out.get(), S, S)
            .expect("read-back");
    // Depth 0.25, the 3D texel's green 200, flip on, sampled alpha 1.
    for (std::uint32_t y = 0; y < S; ++y) {
        for (std::uint32_t x = 0; x < S; ++x) {
            const std::string where = "pixel " + std::to_string(x) + "," + std::to_string(y);
            expect_near(pixel_at(px, S, x, y), {64, 200, 255, 255}, 1, where.c_str());
        }
    }
    if (timestamps) {
        const std::vector<std::uint8_t> ts =
            gpu::read_buffer(c.instance, dev, readable.get(), 0, 16).expect("timestamps");
        std::array<std::uint64_t, 2> t{};
        std::memcpy(t.data(), ts.data(), 16);
        EXPECT_NE(t[0], 0u);
        EXPECT_GE(t[1], t[0]);
    }
}

// [SECTION] Counters and tables ------------------------------------------------------

TEST(Gpu, HandlesKeepTheResourceCounters) {
    mirt::test::GpuContext& c = ctx();
    const gpu::ResourceCounts before = gpu::resource_counts();
    {
        gpu::Buffer buffer = gpu::create_buffer(c.device.get(), "teller", 1024,
                                                WGPUBufferUsage_CopyDst);
        gpu::Texture texture = make_texture("teller", WGPUTextureFormat_RGBA8Unorm, 16, 16,
                                            WGPUTextureUsage_TextureBinding);
        gpu::TextureView view = gpu::create_view(texture.get());
        gpu::CommandEncoder encoder = gpu::create_encoder(c.device.get(), "teller");
        // Moving a handle moves the count with it.
        gpu::Buffer moved = std::move(buffer);
        EXPECT_FALSE(buffer);
        const gpu::ResourceCounts during = gpu::resource_counts();
        EXPECT_EQ(during.buffers, before.buffers + 1);
        EXPECT_EQ(during.buffer_bytes, before.buffer_bytes + 1024);
        EXPECT_EQ(during.textures, before.textures + 1);
        EXPECT_EQ(during.texture_bytes, before.texture_bytes + 16 * 16 * 4);
        EXPECT_EQ(during.views, before.views + 1);
        EXPECT_EQ(during.encoders, before.encoders + 1);
        EXPECT_EQ(during.bind_groups, before.bind_groups);
    }
    const gpu::ResourceCounts after = gpu::resource_counts();
    EXPECT_EQ(after.buffers, before.buffers);
    EXPECT_EQ(after.buffer_bytes, before.buffer_bytes);
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.texture_bytes, before.texture_bytes);
    EXPECT_EQ(after.views, before.views);
    EXPECT_EQ(after.encoders, before.encoders);
}

TEST(GpuTables, TextureBytes) {
    struct Case {
        WGPUTextureFormat format;
        WGPUTextureDimension dim;
        WGPUExtent3D size;
        std::uint32_t mips, samples;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {WGPUTextureFormat_RGBA8Unorm, WGPUTextureDimension_2D, {16, 16, 1}, 1, 1, 1024},
        {WGPUTextureFormat_RGBA16Float, WGPUTextureDimension_2D, {8, 8, 1}, 1, 4, 2048},
        // 3D mips shrink in depth too: 4³ + 2³ + 1³ texels.
        {WGPUTextureFormat_RGBA8Unorm, WGPUTextureDimension_3D, {4, 4, 4}, 3, 1, 292},
        // Array layers do not shrink: (16 + 4) texels × 6 layers.
        {WGPUTextureFormat_RGBA8Unorm, WGPUTextureDimension_2D, {4, 4, 6}, 2, 1, 480},
        // 10 × 10 texels need 3 × 3 blocks of 8 bytes.
        {WGPUTextureFormat_BC1RGBAUnorm, WGPUTextureDimension_2D, {10, 10, 1}, 1, 1, 72},
        {WGPUTextureFormat_Depth32Float, WGPUTextureDimension_2D, {3, 5, 1}, 1, 1, 60},
        // Mips stop at 1 × 1.
        {WGPUTextureFormat_R8Unorm, WGPUTextureDimension_2D, {4, 1, 1}, 3, 1, 4 + 2 + 1},
    };
    for (const Case& c : cases) {
        WGPUTextureDescriptor d{};
        d.format = c.format;
        d.dimension = c.dim;
        d.size = c.size;
        d.mipLevelCount = c.mips;
        d.sampleCount = c.samples;
        EXPECT_EQ(gpu::texture_bytes(d), c.bytes) << "format " << c.format;
    }
}

TEST(GpuTables, SurfaceFormatChoice) {
    using F = WGPUTextureFormat;
    struct Case {
        std::vector<F> offered;
        F format, view;
    };
    const Case cases[] = {
        {{WGPUTextureFormat_BGRA8Unorm, WGPUTextureFormat_BGRA8UnormSrgb},
         WGPUTextureFormat_BGRA8UnormSrgb, WGPUTextureFormat_BGRA8UnormSrgb},
        // No sRGB format: the unorm one is viewed through its twin.
        {{WGPUTextureFormat_RGBA16Float, WGPUTextureFormat_BGRA8Unorm},
         WGPUTextureFormat_BGRA8Unorm, WGPUTextureFormat_BGRA8UnormSrgb},
        {{WGPUTextureFormat_RGB10A2Unorm, WGPUTextureFormat_RGBA8Unorm},
         WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_RGBA8UnormSrgb},
        // Neither: the first format as it is.
        {{WGPUTextureFormat_RGBA16Float, WGPUTextureFormat_RGB10A2Unorm},
         WGPUTextureFormat_RGBA16Float, WGPUTextureFormat_RGBA16Float},
    };
    for (const Case& c : cases) {
        const std::optional<gpu::SurfaceConfig> got = gpu::choose_surface_format(c.offered);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->format, c.format);
        EXPECT_EQ(got->view_format, c.view);
    }
    EXPECT_FALSE(gpu::choose_surface_format({}).has_value());
}

TEST(GpuTables, AcquireStatus) {
    struct Case {
        std::uint32_t status;
        gpu::AcquireStatus want;
    };
    const Case cases[] = {
        {WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal, gpu::AcquireStatus::Draw},
        {WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal, gpu::AcquireStatus::Draw},
        {WGPUSurfaceGetCurrentTextureStatus_Timeout, gpu::AcquireStatus::NoImage},
        {WGPUSurfaceGetCurrentTextureStatus_Outdated, gpu::AcquireStatus::Reconfigure},
        {WGPUSurfaceGetCurrentTextureStatus_Lost, gpu::AcquireStatus::Reconfigure},
        {WGPUSurfaceGetCurrentTextureStatus_Error, gpu::AcquireStatus::Error},
        {0, gpu::AcquireStatus::Error},
        {99, gpu::AcquireStatus::Error},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gpu::acquire_status(static_cast<WGPUSurfaceGetCurrentTextureStatus>(c.status)),
                  c.want)
            << "status " << c.status;
    }
}

// [SECTION] Failure path -----------------------------------------------------------

constexpr const char* INVALID_WGSL = R"(
diagnostic(off, derivative_uniformity);
@compute @workgroup_size(1)
fn main() {
    let v = nosuchthing + 1.0;
}
)";

// Runs in a child process: the rejected module panics out of the library's
// callback; the child's top level turns that into the failure status.
[[noreturn]] void compile_invalid_module() {
    try {
        gpu::ShaderModule m = gpu::create_wgsl_module(ctx().device.get(), "kapot", INVALID_WGSL);
    } catch (const mirt::PanicUnwind&) {
        std::_Exit(101);
    }
    std::_Exit(0);
}

TEST(GpuDeathTest, InvalidWgslStopsWithCompilerMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(compile_invalid_module(), testing::ExitedWithCode(101),
                "panicked at(.|\n)*nosuchthing");
}

constexpr const char* WARNING_WGSL = R"(
diagnostic(off, derivative_uniformity);
@compute @workgroup_size(1)
fn main() {
    return;
    let unreachable_value = 1;
}
)";

// Runs in a child process with the logger on: the compiler's warning arrives
// through the device's logging callback under the target "tint".
[[noreturn]] void compile_module_with_warning() {
    setenv("MIRT_LOG", "tint=warn", 1);
    setenv("MIRT_LOG_STYLE", "never", 1);
    mirt::log::init();
    gpu::ShaderModule m = gpu::create_wgsl_module(ctx().device.get(), "waarschuwing", WARNING_WGSL);
    std::_Exit(0);
}

TEST(GpuDeathTest, CompilerWarningsAreLoggedUnderTint) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(compile_module_with_warning(), testing::ExitedWithCode(0),
                "WARN  tint\\] Compilation log for(.|\n)*code is unreachable");
}

TEST(GpuTables, LogTargets) {
    EXPECT_EQ(gpu::log_target_for("Compilation log for [ShaderModule \"x\"]:"), "tint");
    EXPECT_EQ(gpu::log_target_for("Vulkan validation layer message"), "dawn");
}

}  // namespace
