#include "app/renderer/terrain_materials.h"

// Terrain mode, the terrain pipelines and the terrain-material group.

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "app/renderer/layouts.h"
#include "app/renderer/pipelines.h"
#include "app/renderer/shaders.h"
#include "core/base/env.h"
#include "core/base/utf8.h"

namespace mirt::app::renderer {

namespace {

// Rows outside the catalogue's ids: the id is not read by create_pipeline_rows.
constexpr PipelineDef TERRAIN_ROWS[] = {
    {PipelineId::Count, "terrain-old", ModuleId::Basis, "vs_main", "fs_terrain_old",
     LayoutId::TerreinMetMaterialen, VertexBuffers::Mesh, Blend::Replace, DepthTest::GreaterWrite,
     Cull::Back, Samples::Renderer},
    {PipelineId::Count, "terrain-flat", ModuleId::Basis, "vs_main", "fs_terrain_flat",
     LayoutId::TerreinMetMaterialen, VertexBuffers::Mesh, Blend::Replace, DepthTest::GreaterWrite,
     Cull::Back, Samples::Renderer},
};

std::pair<gpu::Texture, gpu::TextureView> placeholder(WGPUDevice device, std::string_view label,
                                                      bool array) {
    WGPUTextureDescriptor desc{};
    desc.label = gpu::sv(label);
    desc.usage = WGPUTextureUsage_TextureBinding;
    desc.dimension = WGPUTextureDimension_2D;
    desc.size = {1, 1, 1};
    desc.format = WGPUTextureFormat_RGBA8Unorm;
    desc.mipLevelCount = 1;
    desc.sampleCount = 1;
    gpu::Texture texture = gpu::create_texture(device, desc);
    WGPUTextureViewDescriptor view{};
    view.format = desc.format;
    view.dimension = array ? WGPUTextureViewDimension_2DArray : WGPUTextureViewDimension_2D;
    view.mipLevelCount = 1;
    view.arrayLayerCount = 1;
    view.aspect = WGPUTextureAspect_All;
    gpu::TextureView v = gpu::create_view(texture.get(), &view);
    return {std::move(texture), std::move(v)};
}

}  // namespace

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

WGPURenderPipeline TerrainMaterials::pipeline() const {
    switch (mode) {
        case TerrainMode::Old: return old_pipeline.get();
        case TerrainMode::Flat: return flat_pipeline.get();
        case TerrainMode::New: break;
    }
    return nullptr;
}

TerrainMaterials build_terrain_materials(const gpu::Instance& instance, WGPUDevice device,
                                         const Layouts& layouts,
                                         const PipelineLayouts& pipeline_layouts,
                                         const ShaderModules& modules, std::uint32_t sample_count) {
    TerrainMaterials t;
    const std::optional<std::string> env = core::env_var("MIRT_TERRAIN");
    t.mode = parse_terrain_mode(env ? std::optional<std::string_view>(*env) : std::nullopt);
    std::vector<gpu::RenderPipeline> made =
        create_pipeline_rows(instance, device, TERRAIN_ROWS, modules, pipeline_layouts, sample_count);
    t.old_pipeline = std::move(made[0]);
    t.flat_pipeline = std::move(made[1]);

    std::tie(t.layers, t.layers_view) = placeholder(device, "terrein-lagen", true);
    std::tie(t.picture, t.picture_view) = placeholder(device, "terrein-beeld", false);
    WGPUSamplerDescriptor s{};
    s.label = gpu::sv("terrein-materialen");
    s.addressModeU = WGPUAddressMode_Repeat;
    s.addressModeV = WGPUAddressMode_Repeat;
    s.addressModeW = WGPUAddressMode_ClampToEdge;
    s.magFilter = WGPUFilterMode_Linear;
    s.minFilter = WGPUFilterMode_Linear;
    s.mipmapFilter = WGPUMipmapFilterMode_Linear;
    s.lodMaxClamp = 32.0f;
    s.maxAnisotropy = 1;
    t.sampler = gpu::create_sampler(device, s);
    const WGPUBindGroupEntry entries[] = {
        gpu::view_entry(0, t.layers_view.get()),
        gpu::view_entry(1, t.layers_view.get()),
        gpu::view_entry(2, t.picture_view.get()),
        gpu::sampler_entry(3, t.sampler.get()),
    };
    t.bind_group =
        gpu::create_bind_group(device, "terrein-materialen", layouts.terrein_materialen.get(), entries);
    return t;
}

}  // namespace mirt::app::renderer
