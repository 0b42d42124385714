#include "app/renderer/rock_materials.h"

// Rock-material layouts, fallback layers, pipelines and installation.

#include <optional>
#include <string_view>

#include "app/renderer/pipelines.h"
#include "app/renderer/renderer_state.h"
#include "app/renderer/shaders.h"
#include "app/renderer/terrain_materials.h"
#include "core/base/log.h"

namespace mirt::app::renderer {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::renderer::rock_mat";

// The rock pipelines' own layouts stand in the slots of a local layout set:
// Basis holds "rots", Textuur holds "rots-kit".
constexpr LayoutId ROTS = LayoutId::Basis;
constexpr LayoutId ROTS_KIT = LayoutId::Textuur;

PipelineDef rock_row(std::string_view label, bool kit, double q) {
    return PipelineDef{PipelineId::Count, label, ModuleId::Basis, kit ? "vs_inst" : "vs_rock",
                       kit ? "fs_rock_kit" : "fs_rock", kit ? ROTS_KIT : ROTS,
                       VertexBuffers::MeshInstance, Blend::Replace, DepthTest::GreaterWrite, Cull::Back,
                       Samples::Renderer, {}, "ROCK_Q", q};
}

const PipelineDef ROCK_ROWS[] = {
    rock_row("rock-low", false, 0.0),     rock_row("rock-medium", false, 1.0),
    rock_row("rock-high", false, 2.0),    rock_row("rock-kit-low", true, 0.0),
    rock_row("rock-kit-medium", true, 1.0), rock_row("rock-kit-high", true, 2.0),
};

gpu::BindGroupLayout material_layout(WGPUDevice device) {
    std::array<WGPUBindGroupLayoutEntry, 3> e{};
    for (std::uint32_t i = 0; i < 2; ++i) {
        e[i].binding = 4 + i;
        e[i].visibility = WGPUShaderStage_Fragment;
        e[i].texture.sampleType = WGPUTextureSampleType_Float;
        e[i].texture.viewDimension = WGPUTextureViewDimension_2DArray;
    }
    e[2].binding = 6;
    e[2].visibility = WGPUShaderStage_Fragment;
    e[2].sampler.type = WGPUSamplerBindingType_Filtering;
    WGPUBindGroupLayoutDescriptor desc{};
    desc.label = gpu::sv("rots-materiaal");
    desc.entryCount = e.size();
    desc.entries = e.data();
    return gpu::create_bind_group_layout(device, desc);
}

gpu::BindGroup material_group(WGPUDevice device, const RockMaterials& m) {
    const WGPUBindGroupEntry entries[] = {
        gpu::view_entry(4, m.albedo.view.get()),
        gpu::view_entry(5, m.normal.view.get()),
        gpu::sampler_entry(6, m.sampler.get()),
    };
    return gpu::create_bind_group(device, "rots-materiaal", m.layout.get(), entries);
}

}  // namespace

WGPURenderPipeline RockMaterials::boulder_pipeline() const {
    return pipelines[quality_variant_index(quality)].get();
}

WGPURenderPipeline RockMaterials::kit_pipeline() const {
    return kit_pipelines[quality_variant_index(quality)].get();
}

RockMaterials build_rock_material(const gpu::Instance& instance, WGPUDevice device, WGPUQueue queue,
                                  const Layouts& layouts, const ShaderModules& modules,
                                  std::uint32_t sample_count) {
    RockMaterials m;
    m.layout = material_layout(device);
    WGPUBindGroupLayoutDescriptor empty{};
    empty.label = gpu::sv("leeg");
    m.empty_layout = gpu::create_bind_group_layout(device, empty);
    m.empty_group = gpu::create_bind_group(device, "leeg", m.empty_layout.get(), {});
    const WGPUBindGroupLayout rock_groups[] = {layouts.globals.get(), layouts.model.get(),
                                               m.empty_layout.get(), m.layout.get()};
    const WGPUBindGroupLayout kit_groups[] = {layouts.globals.get(), layouts.model.get(),
                                              layouts.textuur.get(), m.layout.get()};
    m.rock_layout = gpu::create_pipeline_layout(device, "rots", rock_groups);
    m.kit_layout = gpu::create_pipeline_layout(device, "rots-kit", kit_groups);

    m.sampler = create_material_sampler(device, "rots-materiaal");
    MaterialLayers fallback = create_fallback_layers(device, queue, ROCK_FALLBACK,
                                                     "rots-albedo-terugval", "rots-normaal-terugval");
    m.albedo = std::move(fallback.albedo);
    m.normal = std::move(fallback.normal);
    m.bind_group = material_group(device, m);

    PipelineLayouts local;
    local.layouts[static_cast<std::size_t>(ROTS)] = m.rock_layout.share();
    local.layouts[static_cast<std::size_t>(ROTS_KIT)] = m.kit_layout.share();
    std::vector<gpu::RenderPipeline> made =
        create_pipeline_rows(instance, device, ROCK_ROWS, modules, local, sample_count);
    for (std::size_t i = 0; i < 3; ++i) {
        m.pipelines[i] = std::move(made[i]);
        m.kit_pipelines[i] = std::move(made[3 + i]);
    }
    return m;
}

bool install_rock_materials(RendererState& r, const RockMaterialSet& set) {
    if (!r.rock_materials) return false;
    RockMaterials& m = *r.rock_materials;
    const std::uint32_t drop = m.quality == QualityLevel::Low ? 1 : 0;
    std::optional<MaterialLayers> layers = create_painted_layers(
        r.device.get(), r.queue.get(), set.albedo, set.normal, drop, "rots-albedo", "rots-normaal");
    if (!layers) return false;
    m.albedo = std::move(layers->albedo);
    m.normal = std::move(layers->normal);
    m.bind_group = material_group(r.device.get(), m);
    m.texture_size = set.albedo.front().width >> drop;
    MIRT_INFO(LOG_TARGET, "rotsmateriaal: 2 lagen {}² geladen", m.texture_size);
    return true;
}

}  // namespace mirt::app::renderer
