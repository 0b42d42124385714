#include "app/renderer/layouts.h"

// Shared layouts, samplers, built-in textures and buffers of the renderer.
//
// [SECTION] Bind-group layouts
// [SECTION] Samplers
// [SECTION] Textures
// [SECTION] Buffers
// [SECTION] Shadow resources
// [SECTION] Farm projections
// [SECTION] Globals

#include <algorithm>
#include <string>

#include "core/base/log.h"
#include "core/base/panic.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Bind-group layouts
// ============================================================================

namespace {

enum Stage : std::uint8_t { V = 1, F = 2, VF = 3 };

enum class Kind : std::uint8_t {
    Uniform,
    StorageRead,
    Tex2D,         // filterable float, not multisampled
    Tex2DArray,
    Tex3D,
    Depth2D,
    Depth2DArray,
    SceneDepth,    // depth 2D, multisampled when the sample count is above 1
    Sampler,       // filtering
    Comparison,
};

struct EntryDef {
    std::uint32_t binding;
    Stage stages;
    Kind kind;
};

constexpr EntryDef GLOBALS[] = {
    {0, VF, Kind::Uniform},       {1, F, Kind::Tex3D},        {2, F, Kind::Tex3D},
    {3, F, Kind::Sampler},        {4, F, Kind::Tex2D},        {5, F, Kind::Tex2D},
    {6, F, Kind::Sampler},        {7, F, Kind::Depth2DArray}, {8, F, Kind::Comparison},
    {9, VF, Kind::Uniform},       {10, VF, Kind::Depth2D},    {11, VF, Kind::StorageRead},
    {12, VF, Kind::StorageRead},  {13, F, Kind::Depth2DArray}, {14, VF, Kind::Uniform},
};
constexpr EntryDef SHADOW_GLOBALS[] = {{0, V, Kind::Uniform}};
constexpr EntryDef MODEL[] = {{0, VF, Kind::Uniform}};
constexpr EntryDef JOINTS[] = {{0, V, Kind::StorageRead}, {1, F, Kind::Uniform}};
constexpr EntryDef TEXTUUR[] = {{0, VF, Kind::Tex2D}, {1, VF, Kind::Sampler}};
constexpr EntryDef WATER[] = {{0, VF, Kind::StorageRead}, {1, VF, Kind::Uniform}};
constexpr EntryDef AKKER_PROJECTIES[] = {
    {2, VF, Kind::StorageRead}, {3, VF, Kind::Uniform}, {4, VF, Kind::Tex2D},
    {5, VF, Kind::Sampler},     {6, VF, Kind::Uniform},
};
constexpr EntryDef TERREIN_MATERIALEN[] = {
    {0, F, Kind::Tex2DArray}, {1, F, Kind::Tex2DArray}, {2, F, Kind::Tex2D}, {3, F, Kind::Sampler},
};
constexpr EntryDef OCEAN_DRAW[] = {
    {0, VF, Kind::Uniform},    {1, VF, Kind::Tex2D},   {2, VF, Kind::Tex2DArray},
    {3, VF, Kind::Tex2DArray}, {4, VF, Kind::Tex2D},   {5, VF, Kind::Tex2D},
    {6, VF, Kind::Sampler},    {7, VF, Kind::Sampler}, {8, VF, Kind::Tex2D},
};
constexpr EntryDef OCEAN_SCREEN[] = {{0, F, Kind::Tex2D}, {1, F, Kind::SceneDepth}};
constexpr EntryDef GODRAYS[] = {{0, F, Kind::SceneDepth}};

struct LayoutDefinition {
    GroupId id;
    std::string_view label;
    std::span<const EntryDef> entries;
};

// Indexed by GroupId.
constexpr LayoutDefinition LAYOUTS[] = {
    {GroupId::Globals, "globals", GLOBALS},
    {GroupId::ShadowGlobals, "shadow-globals", SHADOW_GLOBALS},
    {GroupId::Model, "model", MODEL},
    {GroupId::Joints, "joints", JOINTS},
    {GroupId::Textuur, "textuur", TEXTUUR},
    {GroupId::Water, "water", WATER},
    {GroupId::AkkerProjecties, "akker-projecties", AKKER_PROJECTIES},
    {GroupId::TerreinMaterialen, "terrein-materialen", TERREIN_MATERIALEN},
    {GroupId::OceanDraw, "ocean-draw", OCEAN_DRAW},
    {GroupId::OceanScreen, "ocean-screen", OCEAN_SCREEN},
    {GroupId::Godrays, "godrays", GODRAYS},
};
static_assert(std::size(LAYOUTS) == static_cast<std::size_t>(GroupId::Count));

const LayoutDefinition& definition(GroupId id) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= std::size(LAYOUTS)) mirt::panic("unknown bind-group layout");
    return LAYOUTS[index];
}

WGPUBindGroupLayoutEntry make_entry(const EntryDef& def, std::uint32_t sample_count) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = def.binding;
    e.visibility = (def.stages & V ? WGPUShaderStage_Vertex : WGPUShaderStage_None) |
                   (def.stages & F ? WGPUShaderStage_Fragment : WGPUShaderStage_None);
    auto texture = [&](WGPUTextureSampleType type, WGPUTextureViewDimension dim, bool ms) {
        e.texture.sampleType = type;
        e.texture.viewDimension = dim;
        e.texture.multisampled = ms ? 1 : 0;
    };
    switch (def.kind) {
        case Kind::Uniform: e.buffer.type = WGPUBufferBindingType_Uniform; break;
        case Kind::StorageRead: e.buffer.type = WGPUBufferBindingType_ReadOnlyStorage; break;
        case Kind::Tex2D:
            texture(WGPUTextureSampleType_Float, WGPUTextureViewDimension_2D, false);
            break;
        case Kind::Tex2DArray:
            texture(WGPUTextureSampleType_Float, WGPUTextureViewDimension_2DArray, false);
            break;
        case Kind::Tex3D:
            texture(WGPUTextureSampleType_Float, WGPUTextureViewDimension_3D, false);
            break;
        case Kind::Depth2D:
            texture(WGPUTextureSampleType_Depth, WGPUTextureViewDimension_2D, false);
            break;
        case Kind::Depth2DArray:
            texture(WGPUTextureSampleType_Depth, WGPUTextureViewDimension_2DArray, false);
            break;
        case Kind::SceneDepth:
            texture(WGPUTextureSampleType_Depth, WGPUTextureViewDimension_2D, sample_count > 1);
            break;
        case Kind::Sampler: e.sampler.type = WGPUSamplerBindingType_Filtering; break;
        case Kind::Comparison: e.sampler.type = WGPUSamplerBindingType_Comparison; break;
    }
    return e;
}

gpu::BindGroupLayout create_layout(WGPUDevice device, GroupId id, std::uint32_t sample_count) {
    const std::vector<WGPUBindGroupLayoutEntry> entries = layout_entries(id, sample_count);
    WGPUBindGroupLayoutDescriptor desc{};
    desc.label = gpu::sv(layout_label(id));
    desc.entryCount = entries.size();
    desc.entries = entries.data();
    return gpu::create_bind_group_layout(device, desc);
}

}  // namespace

std::string_view layout_label(GroupId id) { return definition(id).label; }

std::vector<WGPUBindGroupLayoutEntry> layout_entries(GroupId id, std::uint32_t sample_count) {
    std::vector<WGPUBindGroupLayoutEntry> out;
    for (const EntryDef& def : definition(id).entries) out.push_back(make_entry(def, sample_count));
    return out;
}

Layouts create_layouts(WGPUDevice device, std::uint32_t sample_count) {
    Layouts l;
    l.globals = create_layout(device, GroupId::Globals, sample_count);
    l.shadow_globals = create_layout(device, GroupId::ShadowGlobals, sample_count);
    l.model = create_layout(device, GroupId::Model, sample_count);
    l.joints = create_layout(device, GroupId::Joints, sample_count);
    l.textuur = create_layout(device, GroupId::Textuur, sample_count);
    l.water = create_layout(device, GroupId::Water, sample_count);
    l.akker_projecties = create_layout(device, GroupId::AkkerProjecties, sample_count);
    l.terrein_materialen = create_layout(device, GroupId::TerreinMaterialen, sample_count);
    l.ocean_draw = create_layout(device, GroupId::OceanDraw, sample_count);
    l.ocean_screen = create_layout(device, GroupId::OceanScreen, sample_count);
    l.godrays = create_layout(device, GroupId::Godrays, sample_count);
    return l;
}

GroupLayouts group_layouts(const Layouts& l) {
    GroupLayouts g;
    g.globals = l.globals.get();
    g.shadow_globals = l.shadow_globals.get();
    g.model = l.model.get();
    g.joints = l.joints.get();
    g.textuur = l.textuur.get();
    g.water = l.water.get();
    g.akker_projecties = l.akker_projecties.get();
    g.terrein_materialen = l.terrein_materialen.get();
    g.ocean_draw = l.ocean_draw.get();
    g.ocean_screen = l.ocean_screen.get();
    g.godrays = l.godrays.get();
    return g;
}

// ============================================================================
// [SECTION] Samplers
// ============================================================================

namespace {

struct SamplerDef {
    std::string_view label;
    WGPUAddressMode u, v, w;
    WGPUFilterMode mag, min;
    WGPUMipmapFilterMode mip;
    WGPUCompareFunction compare;
    std::uint16_t anisotropy;
};

constexpr WGPUAddressMode REPEAT = WGPUAddressMode_Repeat;
constexpr WGPUAddressMode MIRROR = WGPUAddressMode_MirrorRepeat;
constexpr WGPUAddressMode CLAMP = WGPUAddressMode_ClampToEdge;
constexpr WGPUFilterMode LINEAR = WGPUFilterMode_Linear;
constexpr WGPUMipmapFilterMode MIP_LINEAR = WGPUMipmapFilterMode_Linear;
constexpr WGPUMipmapFilterMode MIP_NEAREST = WGPUMipmapFilterMode_Nearest;
constexpr WGPUCompareFunction NO_COMPARE = WGPUCompareFunction_Undefined;

constexpr SamplerDef SAMPLERS[] = {
    {"lineair", REPEAT, REPEAT, CLAMP, LINEAR, LINEAR, MIP_LINEAR, NO_COMPARE, 4},
    {"wolkenruis", REPEAT, REPEAT, REPEAT, LINEAR, LINEAR, MIP_NEAREST, NO_COMPARE, 1},
    {"triplanair", MIRROR, MIRROR, CLAMP, LINEAR, LINEAR, MIP_LINEAR, NO_COMPARE, 8},
    {"schaduw-vergelijk", CLAMP, CLAMP, CLAMP, LINEAR, LINEAR, MIP_NEAREST,
     WGPUCompareFunction_LessEqual, 1},
    {"bospad", CLAMP, CLAMP, CLAMP, LINEAR, LINEAR, MIP_NEAREST, NO_COMPARE, 1},
};

gpu::Sampler create_sampler(WGPUDevice device, const SamplerDef& def) {
    WGPUSamplerDescriptor desc{};
    desc.label = gpu::sv(def.label);
    desc.addressModeU = def.u;
    desc.addressModeV = def.v;
    desc.addressModeW = def.w;
    desc.magFilter = def.mag;
    desc.minFilter = def.min;
    desc.mipmapFilter = def.mip;
    desc.lodMinClamp = 0.0f;
    desc.lodMaxClamp = 32.0f;
    desc.compare = def.compare;
    desc.maxAnisotropy = def.anisotropy;
    return gpu::create_sampler(device, desc);
}

}  // namespace

Samplers create_samplers(WGPUDevice device) {
    Samplers s;
    s.lineair = create_sampler(device, SAMPLERS[0]);
    s.wolkenruis = create_sampler(device, SAMPLERS[1]);
    s.triplanair = create_sampler(device, SAMPLERS[2]);
    s.schaduw_vergelijk = create_sampler(device, SAMPLERS[3]);
    s.bospad = create_sampler(device, SAMPLERS[4]);
    return s;
}

// ============================================================================
// [SECTION] Textures
// ============================================================================

std::vector<RgbaImage> build_mip_chain(const RgbaImage& image) {
    std::vector<RgbaImage> chain;
    chain.push_back(image);
    while (chain.back().width >= 2 || chain.back().height >= 2) {
        const RgbaImage& prev = chain.back();
        RgbaImage next;
        next.width = prev.width < 2 ? 1 : prev.width / 2;
        next.height = prev.height < 2 ? 1 : prev.height / 2;
        next.pixels.resize(std::size_t{next.width} * next.height * 4);
        auto at = [&](std::uint32_t x, std::uint32_t y, std::uint32_t c) -> std::uint32_t {
            const std::size_t i = (std::size_t{y} * prev.width + x) * 4 + c;
            if (i >= prev.pixels.size()) {
                mirt::panic("index out of bounds: the len is " + std::to_string(prev.pixels.size()) +
                            " but the index is " + std::to_string(i));
            }
            return prev.pixels[i];
        };
        for (std::uint32_t y = 0; y < next.height; ++y) {
            const std::uint32_t y0 = std::min(2 * y, prev.height - 1);
            const std::uint32_t y1 = std::min(2 * y + 1, prev.height - 1);
            for (std::uint32_t x = 0; x < next.width; ++x) {
                const std::uint32_t x0 = std::min(2 * x, prev.width - 1);
                const std::uint32_t x1 = std::min(2 * x + 1, prev.width - 1);
                for (std::uint32_t c = 0; c < 4; ++c) {
                    const std::uint32_t sum = at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) +
                                              at(x1, y1, c);
                    next.pixels[(std::size_t{y} * next.width + x) * 4 + c] =
                        static_cast<std::uint8_t>(sum >> 2);
                }
            }
        }
        chain.push_back(std::move(next));
    }
    return chain;
}

namespace {

// Tightly packed rows of `width` RGBA8 texels into one mip level.
// One mip level (`depth` slices deep) from array layer `layer` on.
void write_level(WGPUQueue queue, WGPUTexture texture, std::uint32_t mip, std::uint32_t width,
                 std::uint32_t height, std::uint32_t depth, std::span<const std::uint8_t> bytes,
                 std::uint32_t layer = 0) {
    WGPUTexelCopyTextureInfo dst{};
    dst.texture = texture;
    dst.mipLevel = mip;
    dst.origin = {0, 0, layer};
    dst.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferLayout layout{};
    layout.bytesPerRow = width * 4;
    layout.rowsPerImage = height;
    const WGPUExtent3D extent{width, height, depth};
    wgpuQueueWriteTexture(queue, &dst, bytes.data(), bytes.size(), &layout, &extent);
}

constexpr std::string_view TEXTURES_LOG_TARGET = "mirt_app::renderer::textures";

constexpr WGPUTextureUsage SAMPLED_UPLOAD =
    WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding;

}  // namespace

TextureWithView create_volume_texture(WGPUDevice device, WGPUQueue queue, std::uint32_t edge,
                                      std::span<const std::uint8_t> texels,
                                      std::string_view label) {
    TextureWithView t = create_texture_with_view(
        device, label,
        {edge, edge, edge, 1, 1, WGPUTextureDimension_3D, WGPUTextureFormat_RGBA8Unorm,
         SAMPLED_UPLOAD});
    write_level(queue, t.texture.get(), 0, edge, edge, edge, texels);
    return t;
}

TextureWithView create_mipmapped_texture(WGPUDevice device, WGPUQueue queue,
                                         const RgbaImage& image, bool srgb,
                                         std::string_view label) {
    const std::vector<RgbaImage> chain = build_mip_chain(image);
    const WGPUTextureFormat format =
        srgb ? WGPUTextureFormat_RGBA8UnormSrgb : WGPUTextureFormat_RGBA8Unorm;
    TextureWithView t = create_texture_with_view(
        device, label,
        {image.width, image.height, 1, static_cast<std::uint32_t>(chain.size()), 1,
         WGPUTextureDimension_2D, format, SAMPLED_UPLOAD});
    for (std::size_t level = 0; level < chain.size(); ++level) {
        write_level(queue, t.texture.get(), static_cast<std::uint32_t>(level), chain[level].width,
                    chain[level].height, 1, chain[level].pixels);
    }
    return t;
}

std::optional<TextureWithView> create_texture_array(WGPUDevice device, WGPUQueue queue,
                                                   std::span<const RgbaImage> layers, bool srgb,
                                                   std::uint32_t skip, std::string_view label) {
    if (layers.empty()) return std::nullopt;
    const RgbaImage& first = layers.front();
    for (const RgbaImage& layer : layers) {
        const std::uint64_t bytes = std::uint64_t{first.width} * first.height * 4;
        if (layer.width != first.width || layer.height != first.height || layer.pixels.size() != bytes) {
            MIRT_WARN(TEXTURES_LOG_TARGET, "{}: lagen niet even groot", label);
            return std::nullopt;
        }
    }
    std::vector<std::vector<RgbaImage>> chains;
    for (const RgbaImage& layer : layers) {
        std::vector<RgbaImage> chain = build_mip_chain(layer);
        chain.erase(chain.begin(), chain.begin() + std::min<std::size_t>(skip, chain.size()));
        chains.push_back(std::move(chain));
    }
    if (chains.front().empty()) return std::nullopt;
    const RgbaImage& top = chains.front().front();
    const auto levels = static_cast<std::uint32_t>(chains.front().size());
    const auto count = static_cast<std::uint32_t>(layers.size());
    TextureWithView t;
    t.info = {top.width, top.height, count, levels, 1, WGPUTextureDimension_2D,
              srgb ? WGPUTextureFormat_RGBA8UnormSrgb : WGPUTextureFormat_RGBA8Unorm, SAMPLED_UPLOAD};
    t.texture = gpu::create_texture(device, texture_descriptor(label, t.info));
    for (std::uint32_t u = 0; u < count; ++u) {
        for (std::uint32_t n = 0; n < levels; ++n) {
            const RgbaImage& level = chains[u][n];
            write_level(queue, t.texture.get(), n, level.width, level.height, 1, level.pixels, u);
        }
    }
    WGPUTextureViewDescriptor view{};
    view.format = t.info.format;
    view.dimension = WGPUTextureViewDimension_2DArray;
    view.mipLevelCount = levels;
    view.arrayLayerCount = count;
    view.aspect = WGPUTextureAspect_All;
    t.view = gpu::create_view(t.texture.get(), &view);
    return t;
}

TextureWithView create_texture_rgba8(WGPUDevice device, WGPUQueue queue, std::uint32_t width,
                                     std::uint32_t height, std::span<const std::uint8_t> pixels) {
    TextureWithView t = create_texture_with_view(
        device, "bospad",
        {width, height, 1, 1, 1, WGPUTextureDimension_2D, WGPUTextureFormat_RGBA8Unorm,
         SAMPLED_UPLOAD});
    write_level(queue, t.texture.get(), 0, width, height, 1, pixels);
    return t;
}

BuiltinTextures create_builtin_textures(WGPUDevice device, WGPUQueue queue,
                                        std::uint32_t cloud_base_edge,
                                        std::span<const std::uint8_t> cloud_base,
                                        std::uint32_t cloud_detail_edge,
                                        std::span<const std::uint8_t> cloud_detail,
                                        const RgbaImage* limestone, const RgbaImage* slate) {
    // A missing stone image is one grey pixel.
    const RgbaImage grey{{200, 200, 200, 255}, 1, 1};
    BuiltinTextures t;
    t.wolken_basis = create_volume_texture(device, queue, cloud_base_edge, cloud_base, "wolken-basis");
    t.wolken_detail =
        create_volume_texture(device, queue, cloud_detail_edge, cloud_detail, "wolken-detail");
    t.kalksteen = create_mipmapped_texture(device, queue, limestone != nullptr ? *limestone : grey,
                                           true, "kalksteen");
    t.leisteen =
        create_mipmapped_texture(device, queue, slate != nullptr ? *slate : grey, true, "leisteen");
    return t;
}

// ============================================================================
// [SECTION] Buffers
// ============================================================================

GpuBuffer create_gpu_buffer(WGPUDevice device, std::string_view label, std::uint64_t size,
                            WGPUBufferUsage usage) {
    GpuBuffer b;
    b.usage = usage | WGPUBufferUsage_CopyDst;
    b.size = size;
    b.buffer = gpu::create_buffer(device, label, size, b.usage);
    return b;
}

namespace {

GpuBuffer uniform(WGPUDevice device, std::string_view label, std::uint64_t size) {
    return create_gpu_buffer(device, label, size, WGPUBufferUsage_Uniform);
}

GpuBuffer storage(WGPUDevice device, std::string_view label, std::uint64_t size) {
    return create_gpu_buffer(device, label, size, WGPUBufferUsage_Storage);
}

// A uniform bound alone at binding 0 of a "shadow-globals" group.
gpu::BindGroup shadow_globals_group(WGPUDevice device, std::string_view label,
                                    WGPUBindGroupLayout layout, WGPUBuffer buffer) {
    const WGPUBindGroupEntry entry = gpu::buffer_entry(0, buffer);
    return gpu::create_bind_group(device, label, layout, {&entry, 1});
}

// A depth texture of `layers` 2D layers with one mip level and one sample.
gpu::Texture create_depth_layers(WGPUDevice device, std::string_view label, std::uint32_t size,
                                 std::uint32_t layers, TextureInfo* info) {
    *info = {size, size, layers, 1, 1, WGPUTextureDimension_2D, DEPTH_FORMAT,
             WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding};
    return gpu::create_texture(device, texture_descriptor(label, *info));
}

gpu::TextureView layer_view(WGPUTexture texture, std::string_view label,
                            WGPUTextureViewDimension dimension, std::uint32_t first,
                            std::uint32_t count) {
    WGPUTextureViewDescriptor desc{};
    desc.label = gpu::sv(label);
    desc.format = DEPTH_FORMAT;
    desc.dimension = dimension;
    desc.baseMipLevel = 0;
    desc.mipLevelCount = 1;
    desc.baseArrayLayer = first;
    desc.arrayLayerCount = count;
    desc.aspect = WGPUTextureAspect_All;
    return gpu::create_view(texture, &desc);
}

}  // namespace

// ============================================================================
// [SECTION] Shadow resources
// ============================================================================

gpu::Texture create_sun_shadow_texture(WGPUDevice device, TextureInfo* info) {
    return create_depth_layers(device, "schaduw", SUN_SHADOW_SIZE, SUN_CASCADES, info);
}

void create_sun_shadow_views(SunShadowMap& map) {
    map.array_view = layer_view(map.texture.get(), "schaduw", WGPUTextureViewDimension_2DArray, 0,
                                SUN_CASCADES);
    for (std::uint32_t c = 0; c < SUN_CASCADES; ++c) {
        map.cascade_views[c] =
            layer_view(map.texture.get(), "schaduw", WGPUTextureViewDimension_2D, c, 1);
    }
}

void create_sun_shadow_buffers(WGPUDevice device, const Layouts& layouts, SunShadowMap& map) {
    map.params = uniform(device, "schaduw-params", SHADOW_PARAMS_BYTES);
    for (std::uint32_t c = 0; c < SUN_CASCADES; ++c) {
        map.cascade_buffers[c] = uniform(device, "schaduw-cascade", SHADOW_GLOBALS_BYTES);
        map.cascade_bind_groups[c] =
            shadow_globals_group(device, "schaduw-cascade-" + std::to_string(c),
                                 layouts.shadow_globals.get(), map.cascade_buffers[c].buffer.get());
    }
}

RainOcclusion build_rain_occlusion(WGPUDevice device, WGPUBindGroupLayout shadow_globals) {
    RainOcclusion r;
    r.map.texture = create_depth_layers(device, "rain-occlusion", 512, 1, &r.map.info);
    r.map.view = gpu::create_view(r.map.texture.get());
    r.camera = uniform(device, "rain-camera", SHADOW_GLOBALS_BYTES);
    r.camera_bind_group =
        shadow_globals_group(device, "rain-camera", shadow_globals, r.camera.buffer.get());
    return r;
}

PointShadowTargets create_point_shadow_targets(WGPUDevice device,
                                               WGPUBindGroupLayout shadow_globals) {
    PointShadowTargets p;
    p.texture =
        create_depth_layers(device, "puntschaduw", POINT_SHADOW_SIZE, POINT_SHADOW_LAYERS, &p.info);
    p.array_view = layer_view(p.texture.get(), "puntschaduw", WGPUTextureViewDimension_2DArray, 0,
                              POINT_SHADOW_LAYERS);
    for (std::uint32_t layer = 0; layer < POINT_SHADOW_LAYERS; ++layer) {
        p.layer_views.push_back(
            layer_view(p.texture.get(), "puntschaduw", WGPUTextureViewDimension_2D, layer, 1));
        p.face_buffers.push_back(uniform(device, "puntschaduw-vlak", SHADOW_GLOBALS_BYTES));
        p.face_bind_groups.push_back(
            shadow_globals_group(device, "puntschaduw-" + std::to_string(layer), shadow_globals,
                                 p.face_buffers.back().buffer.get()));
    }
    p.params = uniform(device, "puntschaduw-params", LOCAL_SHADOWS_BYTES);
    return p;
}

// ============================================================================
// [SECTION] Farm projections
// ============================================================================

FarmProjection create_farm_projection(WGPUDevice device, WGPUQueue queue, const Layouts& layouts,
                                      const Samplers& samplers) {
    FarmProjection f;
    f.footprints = uniform(device, "zand-voetafdrukken", 3088);
    const std::uint8_t clear_pixel[4] = {0, 0, 0, 0};
    f.trail = create_texture_rgba8(device, queue, 1, 1, clear_pixel);
    f.trail_frame = uniform(device, "bospad-vlak", 80);
    f.farms = storage(device, "akker-projecties", 48);
    f.bind_group = create_farm_bind_group(device, layouts, samplers, f);
    return f;
}

gpu::BindGroup create_farm_bind_group(WGPUDevice device, const Layouts& layouts,
                                      const Samplers& samplers, const FarmProjection& f) {
    const WGPUBindGroupEntry entries[] = {
        gpu::buffer_entry(2, f.farms.buffer.get()),
        gpu::buffer_entry(3, f.footprints.buffer.get()),
        gpu::view_entry(4, f.trail.view.get()),
        gpu::sampler_entry(5, samplers.bospad.get()),
        gpu::buffer_entry(6, f.trail_frame.buffer.get()),
    };
    return gpu::create_bind_group(device, "akker-projecties", layouts.akker_projecties.get(), entries);
}

// ============================================================================
// [SECTION] Globals
// ============================================================================

GlobalsBuffers create_globals_buffers(WGPUDevice device) {
    GlobalsBuffers b;
    b.globals = uniform(device, "globals", GLOBALS_BYTES);
    b.cluster_lights = storage(device, "cluster-lichten", CLUSTER_LIGHTS_BYTES);
    b.cluster_index = storage(device, "cluster-index", CLUSTER_INDEX_BYTES);
    return b;
}

gpu::BindGroup create_globals_bind_group(WGPUDevice device, const Layouts& layouts,
                                         std::string_view label, const GlobalsSources& s,
                                         WGPUBuffer globals_buffer,
                                         WGPUBuffer shadow_params_buffer) {
    const WGPUBindGroupEntry entries[] = {
        gpu::buffer_entry(0, globals_buffer),
        gpu::view_entry(1, s.textures->wolken_basis.view.get()),
        gpu::view_entry(2, s.textures->wolken_detail.view.get()),
        gpu::sampler_entry(3, s.samplers->wolkenruis.get()),
        gpu::view_entry(4, s.textures->kalksteen.view.get()),
        gpu::view_entry(5, s.textures->leisteen.view.get()),
        gpu::sampler_entry(6, s.samplers->triplanair.get()),
        gpu::view_entry(7, s.sun_shadow->array_view.get()),
        gpu::sampler_entry(8, s.samplers->schaduw_vergelijk.get()),
        gpu::buffer_entry(9, shadow_params_buffer),
        gpu::view_entry(10, s.rain->map.view.get()),
        gpu::buffer_entry(11, s.buffers->cluster_lights.buffer.get()),
        gpu::buffer_entry(12, s.buffers->cluster_index.buffer.get()),
        gpu::view_entry(13, s.point_shadows->array_view.get()),
        gpu::buffer_entry(14, s.point_shadows->params.buffer.get()),
    };
    return gpu::create_bind_group(device, label, layouts.globals.get(), entries);
}

gpu::BindGroup create_godrays_bind_group(WGPUDevice device, const Layouts& layouts,
                                         WGPUTextureView depth_view) {
    const WGPUBindGroupEntry entry = gpu::view_entry(0, depth_view);
    return gpu::create_bind_group(device, "godrays", layouts.godrays.get(), {&entry, 1});
}

}  // namespace mirt::app::renderer
