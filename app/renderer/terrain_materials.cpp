#include "app/renderer/terrain_materials.h"

// Terrain mode, the terrain pipelines, the material layers of group 3 and
// the farm-plot tree of group 2.
//
// [SECTION] Terrain mode
// [SECTION] Material layers
// [SECTION] Farm projections

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "app/renderer/pipelines.h"
#include "app/renderer/renderer_state.h"
#include "app/renderer/shaders.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/panic.h"
#include "core/base/utf8.h"

namespace mirt::app::renderer {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::renderer::terrain_mat";

// Rows outside the catalogue's ids: the id is not read by create_pipeline_rows.
constexpr PipelineDef TERRAIN_ROWS[] = {
    {PipelineId::Count, "terrain-low", ModuleId::Basis, "vs_main", "fs_terrain",
     LayoutId::TerreinMetMaterialen, VertexBuffers::Mesh, Blend::Replace, DepthTest::GreaterWrite,
     Cull::Back, Samples::Renderer, {}, "TERRAIN_Q", 0.0},
    {PipelineId::Count, "terrain-medium", ModuleId::Basis, "vs_main", "fs_terrain",
     LayoutId::TerreinMetMaterialen, VertexBuffers::Mesh, Blend::Replace, DepthTest::GreaterWrite,
     Cull::Back, Samples::Renderer, {}, "TERRAIN_Q", 1.0},
    {PipelineId::Count, "terrain-high", ModuleId::Basis, "vs_main", "fs_terrain",
     LayoutId::TerreinMetMaterialen, VertexBuffers::Mesh, Blend::Replace, DepthTest::GreaterWrite,
     Cull::Back, Samples::Renderer, {}, "TERRAIN_Q", 2.0},
    {PipelineId::Count, "terrain-old", ModuleId::Basis, "vs_main", "fs_terrain_old",
     LayoutId::TerreinMetMaterialen, VertexBuffers::Mesh, Blend::Replace, DepthTest::GreaterWrite,
     Cull::Back, Samples::Renderer},
    {PipelineId::Count, "terrain-flat", ModuleId::Basis, "vs_main", "fs_terrain_flat",
     LayoutId::TerreinMetMaterialen, VertexBuffers::Mesh, Blend::Replace, DepthTest::GreaterWrite,
     Cull::Back, Samples::Renderer},
};

// A 4 × 4 image of one colour.
RgbaImage solid(const std::array<std::uint8_t, 4>& c) {
    RgbaImage img;
    img.width = 4;
    img.height = 4;
    for (int i = 0; i < 16; ++i) img.pixels.insert(img.pixels.end(), c.begin(), c.end());
    return img;
}

gpu::BindGroup material_group(WGPUDevice device, WGPUBindGroupLayout layout,
                              const TerrainMaterials& t) {
    const WGPUBindGroupEntry entries[] = {
        gpu::view_entry(0, t.albedo.view.get()),
        gpu::view_entry(1, t.normal.view.get()),
        gpu::view_entry(2, t.noise.view.get()),
        gpu::sampler_entry(3, t.sampler.get()),
    };
    return gpu::create_bind_group(device, "terrein-materialen", layout, entries);
}

}  // namespace

// ============================================================================
// [SECTION] Terrain mode
// ============================================================================

TerrainMode parse_terrain_mode(std::optional<std::string_view> value) {
    if (!value) return TerrainMode::Old;
    const std::string text = core::utf8::to_ascii_lowercase(core::utf8::trim(*value));
    if (text == "new" || text == "nieuw") return TerrainMode::New;
    if (text == "flat" || text == "vlak") return TerrainMode::Flat;
    return TerrainMode::Old;
}

std::string_view terrain_mode_name(TerrainMode mode) {
    switch (mode) {
        case TerrainMode::New: return "new";
        case TerrainMode::Flat: return "flat";
        case TerrainMode::Old: break;
    }
    return "old";
}

// ============================================================================
// [SECTION] Material layers
// ============================================================================

gpu::Sampler create_material_sampler(WGPUDevice device, std::string_view label) {
    WGPUSamplerDescriptor s{};
    s.label = gpu::sv(label);
    s.addressModeU = WGPUAddressMode_Repeat;
    s.addressModeV = WGPUAddressMode_Repeat;
    s.addressModeW = WGPUAddressMode_ClampToEdge;
    s.magFilter = WGPUFilterMode_Linear;
    s.minFilter = WGPUFilterMode_Linear;
    s.mipmapFilter = WGPUMipmapFilterMode_Linear;
    s.lodMinClamp = 0.0f;
    s.lodMaxClamp = 32.0f;
    s.maxAnisotropy = 8;
    return gpu::create_sampler(device, s);
}

MaterialLayers create_fallback_layers(WGPUDevice device, WGPUQueue queue,
                                      std::span<const std::array<std::uint8_t, 4>> colours,
                                      std::string_view albedo_label, std::string_view normal_label) {
    std::vector<RgbaImage> albedo;
    std::vector<RgbaImage> normal;
    for (const auto& c : colours) {
        albedo.push_back(solid(c));
        normal.push_back(solid({128, 128, 255, 255}));
    }
    std::optional<TextureWithView> a = create_texture_array(device, queue, albedo, true, 0, albedo_label);
    std::optional<TextureWithView> n = create_texture_array(device, queue, normal, false, 0, normal_label);
    if (!a || !n) mirt::panic("terugval");
    return MaterialLayers{std::move(*a), std::move(*n)};
}

std::optional<MaterialLayers> create_painted_layers(WGPUDevice device, WGPUQueue queue,
                                                    std::span<const RgbaImage> albedo,
                                                    std::span<const RgbaImage> normal,
                                                    std::uint32_t drop, std::string_view albedo_label,
                                                    std::string_view normal_label) {
    std::optional<TextureWithView> a = create_texture_array(device, queue, albedo, true, drop, albedo_label);
    if (!a) return std::nullopt;
    std::optional<TextureWithView> n = create_texture_array(device, queue, normal, false, drop, normal_label);
    if (!n) return std::nullopt;
    return MaterialLayers{std::move(*a), std::move(*n)};
}

WGPURenderPipeline TerrainMaterials::pipeline() const {
    switch (mode) {
        case TerrainMode::Old: return old_pipeline.get();
        case TerrainMode::Flat: return flat_pipeline.get();
        case TerrainMode::New: break;
    }
    return layer_pipelines[quality_variant_index(quality)].get();
}

TerrainMaterials build_terrain_materials(const gpu::Instance& instance, WGPUDevice device,
                                         WGPUQueue queue, const Layouts& layouts,
                                         const PipelineLayouts& pipeline_layouts,
                                         const ShaderModules& modules, std::uint32_t sample_count) {
    TerrainMaterials t;
    const std::optional<std::string> env = core::env_var("MIRT_TERRAIN");
    t.mode = parse_terrain_mode(env ? std::optional<std::string_view>(*env) : std::nullopt);
    MIRT_INFO(LOG_TARGET, "terrein: {} (MIRT_TERRAIN=old|new|flat)", terrain_mode_name(t.mode));

    t.sampler = create_material_sampler(device, "terrein-materialen");

    std::vector<gpu::RenderPipeline> made = create_pipeline_rows(
        instance, device, TERRAIN_ROWS, modules, pipeline_layouts, sample_count);
    for (std::size_t i = 0; i < 3; ++i) t.layer_pipelines[i] = std::move(made[i]);
    t.old_pipeline = std::move(made[3]);
    t.flat_pipeline = std::move(made[4]);

    MaterialLayers fallback = create_fallback_layers(
        device, queue, TERRAIN_FALLBACK, "terrein-albedo-terugval", "terrein-normaal-terugval");
    t.albedo = std::move(fallback.albedo);
    t.normal = std::move(fallback.normal);
    t.noise = create_mipmapped_texture(device, queue, solid({128, 128, 128, 128}), false,
                                       "terrein-ruis-terugval");
    t.bind_group = material_group(device, layouts.terrein_materialen.get(), t);
    return t;
}

bool install_terrain_materials(RendererState& r, const TerrainMaterialSet& set) {
    if (!r.terrain_materials) return false;
    TerrainMaterials& t = *r.terrain_materials;
    const std::uint32_t drop = t.quality == QualityLevel::Low ? 1 : 0;
    const WGPUDevice device = r.device.get();
    const WGPUQueue queue = r.queue.get();
    std::optional<MaterialLayers> layers = create_painted_layers(
        device, queue, set.albedo, set.normal, drop, "terrein-albedo", "terrein-normaal");
    if (!layers) return false;
    t.albedo = std::move(layers->albedo);
    t.normal = std::move(layers->normal);
    t.noise = create_mipmapped_texture(device, queue, set.noise, false, "terrein-ruis");
    t.bind_group = material_group(device, r.layouts.terrein_materialen.get(), t);
    t.texture_size = set.albedo.front().width >> drop;
    MIRT_INFO(LOG_TARGET, "terreinmaterialen: 8 lagen {}² geladen", t.texture_size);
    return true;
}

// ============================================================================
// [SECTION] Farm projections
// ============================================================================

namespace {

void append_tree(std::span<const FarmGround> plots, std::vector<FarmGround>& out) {
    if (plots.size() <= 2) {
        out.insert(out.end(), plots.begin(), plots.end());
        return;
    }
    const std::size_t branch = out.size();
    out.emplace_back();
    glm::vec3 lo(INFINITY);
    glm::vec3 hi(-INFINITY);
    for (const FarmGround& p : plots) {
        const glm::vec3 dir(p.up_radius[0], p.up_radius[1], p.up_radius[2]);
        const float margin = (p.right_half[3] + 1.6f) * std::sqrt(2.0f) / p.up_radius[3] + 0.000001f;
        lo = glm::min(lo, dir - margin);
        hi = glm::max(hi, dir + margin);
    }
    const std::size_t half = plots.size() / 2;
    append_tree(plots.first(half), out);
    append_tree(plots.subspan(half), out);
    FarmGround& b = out[branch];
    b.up_radius = {lo.x, lo.y, lo.z, 0.0f};
    b.right_half = {hi.x, hi.y, hi.z, -1.0f};
    b.face_moisture = {static_cast<float>(out.size() - branch), 0.0f, 0.0f, 0.0f};
}

}  // namespace

std::vector<FarmGround> farm_ground_tree(std::span<const FarmGround> plots) {
    std::vector<FarmGround> out;
    out.reserve(2 * plots.size());
    append_tree(plots, out);
    return out;
}

void upload_farm_projections(RendererState& r, std::span<const FarmGround> plots) {
    std::vector<FarmGround> records = farm_ground_tree(plots);
    if (records.empty()) records.emplace_back();
    const std::uint64_t bytes = records.size() * FARM_RECORD_BYTES;
    FarmProjection& f = r.farm_projection;
    if (bytes != f.farms.size) {
        f.farms = create_gpu_buffer(r.device.get(), "akker-projecties", bytes,
                                    WGPUBufferUsage_Storage);
        f.bind_group = create_farm_bind_group(r.device.get(), r.layouts, r.samplers, f);
    }
    wgpuQueueWriteBuffer(r.queue.get(), f.farms.buffer.get(), 0, records.data(), bytes);
}

}  // namespace mirt::app::renderer
