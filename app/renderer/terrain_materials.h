#pragma once
// The terrain materials: the terrain mode chosen once per run from
// MIRT_TERRAIN, the terrain pipelines and the terrain-material group 3 that
// every terrain draw binds. The procedural looks ("terrain-old",
// "terrain-flat") are built; the painted material layers of the new mode
// and their images come with the terrain-material builder, and until then
// the new mode draws nothing.

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/gpu/gpu.h"

namespace mirt::app::renderer {

struct Layouts;
struct PipelineLayouts;
struct ShaderModules;

// 0 new, 1 old (default), 2 flat.
enum class TerrainMode : std::uint8_t { New = 0, Old = 1, Flat = 2 };

// "new"/"nieuw", "old"/"oud", "flat"/"vlak" after trimming and ASCII lower
// case; unset or anything else is Old.
TerrainMode parse_terrain_mode(std::optional<std::string_view> value);
std::string_view terrain_mode_name(TerrainMode mode);

struct TerrainMaterials {
    TerrainMode mode = TerrainMode::Old;
    gpu::RenderPipeline old_pipeline;   // "terrain-old"
    gpu::RenderPipeline flat_pipeline;  // "terrain-flat"
    // Group 3: one-layer placeholder arrays and picture until the material
    // images exist (the procedural looks never read them).
    gpu::Texture layers;
    gpu::TextureView layers_view;
    gpu::Texture picture;
    gpu::TextureView picture_view;
    gpu::Sampler sampler;
    gpu::BindGroup bind_group;  // "terrein-materialen"

    // The pipeline of the mode; null when it is not built.
    WGPURenderPipeline pipeline() const;
};

TerrainMaterials build_terrain_materials(const gpu::Instance& instance, WGPUDevice device,
                                         const Layouts& layouts,
                                         const PipelineLayouts& pipeline_layouts,
                                         const ShaderModules& modules, std::uint32_t sample_count);

}  // namespace mirt::app::renderer
