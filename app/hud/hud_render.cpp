// The Hud's construction and its GPU side: atlas and preview textures,
// sampler, screen uniform, bind group, the "hud" pipeline and the vertex
// buffer, the loading photograph, and render(), which uploads a frame's
// geometry and draws it over the finished frame in one pass, one draw per
// clip segment.
//
// Sections: [SECTION] Construction, [SECTION] Loading photograph, [SECTION] Render
#include "app/hud/hud.h"

#include <array>
#include <bit>
#include <cmath>
#include <utility>

#include "app/asset.h"
#include "app/gpu/gpu.h"
#include "app/hud/hud_shader.h"
#include "core/base/embedded.h"
#include "core/base/log.h"
#include "core/base/num.h"
#include "core/base/panic.h"

namespace mirt::app::hud {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::hud";

constexpr std::uint32_t PREVIEW_WIDTH = 1024;
constexpr std::uint32_t PREVIEW_HEIGHT = 3584;
// The embedded panel atlas: 4 × 16 preview pictures of 256 × 224.
constexpr std::string_view PANEL_ATLAS_NAME = "hud/panel-atlas.png";

}  // namespace

struct HudGpu {
    gpu::Texture atlas;
    gpu::Texture preview;
    gpu::Sampler sampler;
    gpu::Buffer screen;
    gpu::BindGroupLayout bgl;
    gpu::TextureView atlas_view;
    gpu::TextureView preview_view;
    gpu::BindGroup bind_group;
    gpu::ShaderModule module;
    gpu::PipelineLayout layout;
    gpu::RenderPipeline pipeline;
    gpu::Buffer verts;
    std::uint64_t vertex_capacity = INITIAL_VERTEX_CAPACITY;
    // Decoded panel atlas, waiting for the first render with vertices.
    std::vector<std::uint8_t> pending_preview;
    // The loading photograph's bind group, bound in frames that draw it.
    gpu::BindGroup photo_bind_group;
    float photo_aspect = 1.0f;
};

// ============================================================================
// [SECTION] Construction
// ============================================================================

namespace {

std::array<Font, 3> load_fonts() {
    return {load_builtin_font(FONT_REGULAR), load_builtin_font(FONT_BOLD),
            load_builtin_font(FONT_FALLBACK)};
}

gpu::Texture make_texture(WGPUDevice device, std::string_view label, std::uint32_t w,
                          std::uint32_t h, WGPUTextureFormat format) {
    WGPUTextureDescriptor d{};
    d.label = gpu::sv(label);
    d.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding;
    d.dimension = WGPUTextureDimension_2D;
    d.size = {w, h, 1};
    d.format = format;
    d.mipLevelCount = 1;
    d.sampleCount = 1;
    return gpu::create_texture(device, d);
}

// The panel atlas as RGBA8 rows. Until the content build embeds it the
// pictures stay transparent; a present but broken file stops the program.
std::vector<std::uint8_t> decode_panel_atlas() {
    const auto bytes = embedded::find(PANEL_ATLAS_NAME);
    if (!bytes) {
        MIRT_WARN(LOG_TARGET, "embedded panel atlas missing: preview pictures stay empty");
        return {};
    }
    core::Result<RgbaImage> image = decode_image_rgba8(*bytes);
    if (!image || image->width != PREVIEW_WIDTH || image->height != PREVIEW_HEIGHT) {
        panic("embedded panel atlas");
    }
    return std::move(image->pixels);
}

// The settings of "hud-sampler", without its label: linear, clamped.
WGPUSamplerDescriptor hud_sampler_settings() {
    WGPUSamplerDescriptor sd{};
    sd.addressModeU = sd.addressModeV = sd.addressModeW = WGPUAddressMode_ClampToEdge;
    sd.magFilter = sd.minFilter = WGPUFilterMode_Linear;
    sd.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    sd.lodMinClamp = 0.0f;
    sd.lodMaxClamp = 32.0f;
    sd.compare = WGPUCompareFunction_Undefined;
    sd.maxAnisotropy = 1;
    return sd;
}

std::unique_ptr<HudGpu> create_gpu(WGPUDevice device, WGPUTextureFormat format,
                                   std::uint32_t sample_count) {
    auto g = std::make_unique<HudGpu>();

    g->atlas = make_texture(device, "hud-atlas", ATLAS_SIZE, ATLAS_SIZE, WGPUTextureFormat_R8Unorm);
    g->preview = make_texture(device, "hud-preview-atlas", PREVIEW_WIDTH, PREVIEW_HEIGHT,
                              WGPUTextureFormat_RGBA8UnormSrgb);
    g->pending_preview = decode_panel_atlas();

    WGPUSamplerDescriptor sd = hud_sampler_settings();
    sd.label = gpu::sv("hud-sampler");
    g->sampler = gpu::create_sampler(device, sd);

    g->screen = gpu::create_buffer(device, "hud-screen", sizeof(HudScreen),
                                   WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);

    std::array<WGPUBindGroupLayoutEntry, 4> le{};
    le[0].binding = 0;
    le[0].visibility = WGPUShaderStage_Vertex;
    le[0].buffer.type = WGPUBufferBindingType_Uniform;
    for (std::uint32_t b : {1u, 3u}) {
        le[b].binding = b;
        le[b].visibility = WGPUShaderStage_Fragment;
        le[b].texture.sampleType = WGPUTextureSampleType_Float;
        le[b].texture.viewDimension = WGPUTextureViewDimension_2D;
    }
    le[2].binding = 2;
    le[2].visibility = WGPUShaderStage_Fragment;
    le[2].sampler.type = WGPUSamplerBindingType_Filtering;
    WGPUBindGroupLayoutDescriptor ld{};
    ld.label = gpu::sv("hud-bgl");
    ld.entryCount = le.size();
    ld.entries = le.data();
    g->bgl = gpu::create_bind_group_layout(device, ld);

    g->atlas_view = gpu::create_view(g->atlas.get());
    g->preview_view = gpu::create_view(g->preview.get());
    const WGPUBindGroupEntry be[] = {
        gpu::buffer_entry(0, g->screen.get()),
        gpu::view_entry(1, g->atlas_view.get()),
        gpu::sampler_entry(2, g->sampler.get()),
        gpu::view_entry(3, g->preview_view.get()),
    };
    g->bind_group = gpu::create_bind_group(device, "hud-bg", g->bgl.get(), be);

    g->module = gpu::create_wgsl_module(device, "hud.wgsl", HUD_WGSL);
    const WGPUBindGroupLayout layouts[] = {g->bgl.get()};
    g->layout = gpu::create_pipeline_layout(device, "hud-layout", layouts);

    const std::array<WGPUVertexAttribute, 6> attributes = {{
        {nullptr, WGPUVertexFormat_Float32x2, offsetof(HudVertex, pos), 0},
        {nullptr, WGPUVertexFormat_Float32x2, offsetof(HudVertex, local), 1},
        {nullptr, WGPUVertexFormat_Float32x2, offsetof(HudVertex, uv), 2},
        {nullptr, WGPUVertexFormat_Float32x2, offsetof(HudVertex, half), 3},
        {nullptr, WGPUVertexFormat_Float32x4, offsetof(HudVertex, params), 4},
        {nullptr, WGPUVertexFormat_Float32x4, offsetof(HudVertex, color), 5},
    }};
    WGPUVertexBufferLayout vl{};
    vl.stepMode = WGPUVertexStepMode_Vertex;
    vl.arrayStride = sizeof(HudVertex);
    vl.attributeCount = attributes.size();
    vl.attributes = attributes.data();

    // Straight alpha over the frame.
    WGPUBlendState blend{};
    blend.color = {WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha,
                   WGPUBlendFactor_OneMinusSrcAlpha};
    blend.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha};
    WGPUColorTargetState target{};
    target.format = format;
    target.blend = &blend;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = g->module.get();
    fragment.entryPoint = gpu::sv("fs_hud");
    fragment.targetCount = 1;
    fragment.targets = &target;

    WGPURenderPipelineDescriptor pd{};
    pd.label = gpu::sv("hud");
    pd.layout = g->layout.get();
    pd.vertex.module = g->module.get();
    pd.vertex.entryPoint = gpu::sv("vs_hud");
    pd.vertex.bufferCount = 1;
    pd.vertex.buffers = &vl;
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.stripIndexFormat = WGPUIndexFormat_Undefined;
    pd.primitive.frontFace = WGPUFrontFace_CCW;
    pd.primitive.cullMode = WGPUCullMode_None;
    pd.multisample.count = sample_count;
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.multisample.alphaToCoverageEnabled = 0;
    pd.fragment = &fragment;
    g->pipeline = gpu::create_render_pipeline(device, pd);

    g->verts = gpu::create_buffer(device, "hud-verts", INITIAL_VERTEX_CAPACITY * sizeof(HudVertex),
                                  WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
    g->vertex_capacity = INITIAL_VERTEX_CAPACITY;
    return g;
}

}  // namespace

Hud::Hud(std::array<Font, 3> fonts) : fonts_(std::move(fonts)) {}

Hud::Hud(WGPUDevice device, WGPUQueue /*queue*/, WGPUTextureFormat format,
         std::uint32_t sample_count)
    : Hud(load_fonts()) {
    gpu_ = create_gpu(device, format, sample_count);
}

Hud Hud::without_gpu() { return Hud(load_fonts()); }

Hud::Hud(Hud&&) noexcept = default;
Hud& Hud::operator=(Hud&&) noexcept = default;
Hud::~Hud() = default;

std::uint64_t Hud::vertex_capacity() const { return gpu_ ? gpu_->vertex_capacity : 0; }

// ============================================================================
// [SECTION] Loading photograph
// ============================================================================

std::array<float, 4> loading_photo_rect(float screen, float photo) {
    float ur = 1.0f;
    float vr = 1.0f;
    if (photo > screen) {
        ur = screen / photo;
    } else {
        vr = photo / screen;
    }
    const float u0 = (1.0f - ur) * 0.66f;
    return {u0, (1.0f - vr) * 0.5f, u0 + ur, (1.0f + vr) * 0.5f};
}

core::Result<void> Hud::set_loading_photo(WGPUDevice device, WGPUQueue queue,
                                          std::span<const std::uint8_t> bytes) {
    core::Result<RgbaImage> image = decode_image_rgba8(bytes);
    if (!image) return core::Err(image.error());
    WGPULimits limits{};
    const std::uint32_t max_side =
        device != nullptr && wgpuDeviceGetLimits(device, &limits) == WGPUStatus_Success
            ? limits.maxTextureDimension2D
            : 8192;
    const std::uint32_t w = image->width;
    const std::uint32_t h = image->height;
    if (w == 0 || h == 0 || w > max_side || h > max_side) {
        return core::Err("loading image dimensions unsupported");
    }
    if (!gpu_ || device == nullptr) return {};
    HudGpu& g = *gpu_;

    gpu::Texture texture =
        make_texture(device, "loading-photograph", w, h, WGPUTextureFormat_RGBA8UnormSrgb);
    WGPUTexelCopyTextureInfo dst{};
    dst.texture = texture.get();
    dst.aspect = WGPUTextureAspect_All;
    const WGPUTexelCopyBufferLayout layout{0, 4 * w, h};
    const WGPUExtent3D size{w, h, 1};
    wgpuQueueWriteTexture(queue, &dst, image->pixels.data(), image->pixels.size(), &layout, &size);

    // An unlabelled sampler with the HUD sampler's settings.
    const WGPUSamplerDescriptor sd = hud_sampler_settings();
    const gpu::Sampler sampler = gpu::create_sampler(device, sd);
    const gpu::TextureView atlas_view = gpu::create_view(g.atlas.get());
    const gpu::TextureView photo_view = gpu::create_view(texture.get());
    const WGPUBindGroupEntry be[] = {
        gpu::buffer_entry(0, g.screen.get()),
        gpu::view_entry(1, atlas_view.get()),
        gpu::sampler_entry(2, sampler.get()),
        gpu::view_entry(3, photo_view.get()),
    };
    g.photo_bind_group = gpu::create_bind_group(device, "loading-photograph", g.bgl.get(), be);
    g.photo_aspect = static_cast<float>(w) / static_cast<float>(h);
    return {};
}

bool Hud::draw_loading_photo(float alpha) {
    if (!gpu_ || !gpu_->photo_bind_group) return false;
    const float w = logical_size_[0];
    const float h = logical_size_[1];
    const std::array<float, 4> r = loading_photo_rect(w / std::fmax(h, 1.0f), gpu_->photo_aspect);
    const std::size_t first = vertices_.size();
    push_uv_rect(0.0f, 0.0f, w, h, r[0], r[1], r[2], r[3], {1.0f, 1.0f, 1.0f, alpha});
    for (std::size_t i = first; i < vertices_.size(); ++i) {
        HudVertex& v = vertices_[i];
        v.local[0] = v.pos[0] - 0.5f * w;
        v.local[1] = v.pos[1] - 0.5f * h;
        v.half[0] = 0.5f * w;
        v.half[1] = 0.5f * h;
        v.params[0] = 0.0f;
        v.params[1] = 0.75f;
        v.params[2] = 0.0f;
        v.params[3] = static_cast<float>(MODE_PREVIEW);
    }
    photo_drawn = true;
    return true;
}

// ============================================================================
// [SECTION] Render
// ============================================================================

namespace {

// Smallest power of two not below n (1 below 2).
std::uint64_t grown_capacity(std::uint64_t n) { return n < 2 ? 1 : std::bit_ceil(n); }

std::uint32_t round_u32(float v) { return core::num::sat_cast<std::uint32_t>(std::round(v)); }

}  // namespace

void Hud::render(WGPUDevice device, WGPUQueue queue, WGPUCommandEncoder encoder,
                 WGPUTextureView target) {
    if (!gpu_ || vertices_.empty()) return;
    HudGpu& g = *gpu_;

    if (!g.pending_preview.empty()) {
        const std::vector<std::uint8_t> pixels = std::exchange(g.pending_preview, {});
        WGPUTexelCopyTextureInfo dst{};
        dst.texture = g.preview.get();
        dst.aspect = WGPUTextureAspect_All;
        const WGPUTexelCopyBufferLayout layout{0, PREVIEW_WIDTH * 4, PREVIEW_HEIGHT};
        const WGPUExtent3D size{PREVIEW_WIDTH, PREVIEW_HEIGHT, 1};
        wgpuQueueWriteTexture(queue, &dst, pixels.data(), pixels.size(), &layout, &size);
    }

    if (atlas_.dirty) {
        WGPUTexelCopyTextureInfo dst{};
        dst.texture = g.atlas.get();
        dst.aspect = WGPUTextureAspect_All;
        const WGPUTexelCopyBufferLayout layout{0, ATLAS_SIZE, ATLAS_SIZE};
        const WGPUExtent3D size{ATLAS_SIZE, ATLAS_SIZE, 1};
        wgpuQueueWriteTexture(queue, &dst, atlas_.pixels.data(), atlas_.pixels.size(), &layout,
                              &size);
        atlas_.dirty = false;
    }

    const std::uint64_t count = vertices_.size();
    if (count > g.vertex_capacity) {
        g.vertex_capacity = grown_capacity(count);
        g.verts = gpu::create_buffer(device, "hud-verts", g.vertex_capacity * sizeof(HudVertex),
                                     WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
    }
    wgpuQueueWriteBuffer(queue, g.verts.get(), 0, vertices_.data(), count * sizeof(HudVertex));
    const HudScreen screen{{logical_size_[0], logical_size_[1]}, {0.0f, 0.0f}};
    wgpuQueueWriteBuffer(queue, g.screen.get(), 0, &screen, sizeof(screen));

    const WGPURenderPassColorAttachment color = gpu::color_attachment(target, std::nullopt);
    WGPURenderPassDescriptor pd{};
    pd.label = gpu::sv("hud");
    pd.colorAttachmentCount = 1;
    pd.colorAttachments = &color;
    gpu::RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder, &pd));
    WGPURenderPassEncoder p = pass.get();

    wgpuRenderPassEncoderSetPipeline(p, g.pipeline.get());
    const WGPUBindGroup group =
        photo_drawn && g.photo_bind_group ? g.photo_bind_group.get() : g.bind_group.get();
    wgpuRenderPassEncoderSetBindGroup(p, 0, group, 0, nullptr);
    wgpuRenderPassEncoderSetVertexBuffer(p, 0, g.verts.get(), 0, WGPU_WHOLE_SIZE);

    const std::uint32_t W = round_u32(logical_size_[0] * scale_);
    const std::uint32_t H = round_u32(logical_size_[1] * scale_);
    const std::uint32_t total = static_cast<std::uint32_t>(count);

    if (segments_.empty()) {
        wgpuRenderPassEncoderDraw(p, total, 1, 0, 0);
    }
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const ClipSegment& seg = segments_[i];
        const std::uint64_t first = seg.first_vertex;
        const std::uint64_t end = i + 1 < segments_.size() ? segments_[i + 1].first_vertex : count;
        if (end <= first) continue;
        if (seg.kind == 1) {
            // The origin is held at 0 without shrinking the size.
            const std::uint32_t x0 = round_u32(std::fmax(seg.x * scale_, 0.0f));
            const std::uint32_t y0 = round_u32(std::fmax(seg.y * scale_, 0.0f));
            const std::uint32_t cw = round_u32(seg.w * scale_);
            const std::uint32_t ch = round_u32(seg.h * scale_);
            if (x0 >= W || y0 >= H) continue;
            const std::uint32_t w = std::min(W - x0, cw);
            const std::uint32_t h = std::min(H - y0, ch);
            if (w == 0 || h == 0) continue;
            wgpuRenderPassEncoderSetScissorRect(p, x0, y0, w, h);
        } else {
            wgpuRenderPassEncoderSetScissorRect(p, 0, 0, W, H);
        }
        wgpuRenderPassEncoderDraw(p, static_cast<std::uint32_t>(end - first), 1,
                                  static_cast<std::uint32_t>(first), 0);
    }
    wgpuRenderPassEncoderEnd(p);
}

}  // namespace mirt::app::hud
