#pragma once
// The rock materials: the painted limestone and slate layers that boulders
// and cliff faces project onto their surface (group 3 of the rock
// pipelines, flat fallback colours until the painted set is installed), the
// empty group 2 of the boulder pipelines, and the three quality variants of
// the boulder ("rock-") and cliff-face ("rock-kit-") pipelines.

#include <array>
#include <cstdint>
#include <vector>

#include "app/asset.h"
#include "app/gpu/gpu.h"
#include "app/renderer/layouts.h"
#include "app/renderer/quality.h"

namespace mirt::app::renderer {

struct RendererState;
struct ShaderModules;

inline constexpr std::uint32_t ROCK_MATERIAL_LAYERS = 2;

// Limestone, slate: the layers' mean colours with a mid height.
inline constexpr std::array<std::array<std::uint8_t, 4>, ROCK_MATERIAL_LAYERS> ROCK_FALLBACK{{
    {175, 170, 160, 160},
    {147, 145, 144, 160},
}};

// The painted set the boot hands over, limestone then slate: albedo (sRGB
// colour, height in alpha) and tangent-space normal maps.
struct RockMaterialSet {
    std::vector<RgbaImage> albedo;
    std::vector<RgbaImage> normal;
};

struct RockMaterials {
    gpu::BindGroupLayout layout;        // "rots-materiaal": bindings 4, 5, 6
    gpu::BindGroupLayout empty_layout;  // "leeg"
    gpu::BindGroup empty_group;         // "leeg", group 2 of the boulder pipelines
    gpu::PipelineLayout rock_layout;    // "rots"
    gpu::PipelineLayout kit_layout;     // "rots-kit"
    gpu::Sampler sampler;               // "rots-materiaal"
    TextureWithView albedo;
    TextureWithView normal;
    gpu::BindGroup bind_group;  // "rots-materiaal", fallback or installed
    std::array<gpu::RenderPipeline, 3> pipelines;      // "rock-low", "-medium", "-high"
    std::array<gpu::RenderPipeline, 3> kit_pipelines;  // "rock-kit-low", "-medium", "-high"
    QualityLevel quality = QualityLevel::Medium;
    std::uint32_t texture_size = 0;  // 0 while the fallback is bound

    // The variant of this quality for boulders and for cliff faces.
    WGPURenderPipeline boulder_pipeline() const;
    WGPURenderPipeline kit_pipeline() const;
};

// Built once with the renderer: layouts, sampler, fallback content and the
// six pipelines. The fallback cannot fail on this input; if it does, the
// program stops with "terugval".
RockMaterials build_rock_material(const gpu::Instance& instance, WGPUDevice device, WGPUQueue queue,
                                  const Layouts& layouts, const ShaderModules& modules,
                                  std::uint32_t sample_count);

// Replaces group 3 with the painted layers (one mip level dropped at low
// quality). False, with the fallback kept, when the images differ in size.
bool install_rock_materials(RendererState& r, const RockMaterialSet& set);

}  // namespace mirt::app::renderer
