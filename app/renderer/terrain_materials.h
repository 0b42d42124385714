#pragma once
// The terrain materials: the terrain mode chosen once per run from
// MIRT_TERRAIN, the five terrain pipelines and the rule that picks one per
// draw, the eight painted material layers of group 3 (solid fallback
// colours until the painted set is installed), and the farm-plot records of
// the ground-projection group.
//
// [SECTION] Terrain mode
// [SECTION] Material layers
// [SECTION] Farm projections

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/asset.h"
#include "app/gpu/gpu.h"
#include "app/renderer/globals.h"
#include "app/renderer/layouts.h"
#include "app/renderer/quality.h"

namespace mirt::app::renderer {

struct PipelineLayouts;
struct RendererState;
struct ShaderModules;

// ============================================================================
// [SECTION] Terrain mode
// ============================================================================

// 0 new, 1 old (default), 2 flat.
enum class TerrainMode : std::uint8_t { New = 0, Old = 1, Flat = 2 };

// "new"/"nieuw", "old"/"oud", "flat"/"vlak" after trimming and ASCII lower
// case; unset or anything else is Old.
TerrainMode parse_terrain_mode(std::optional<std::string_view> value);
std::string_view terrain_mode_name(TerrainMode mode);

// ============================================================================
// [SECTION] Material layers
// ============================================================================

inline constexpr std::uint32_t TERRAIN_MATERIAL_LAYERS = 8;

// The painted-layer sampler shared by the terrain and rock materials:
// repeat in u and v, clamp in w, trilinear, anisotropy up to 8.
gpu::Sampler create_material_sampler(WGPUDevice device, std::string_view label);

// An albedo (sRGB) and a normal (linear) array of painted layers.
struct MaterialLayers {
    TextureWithView albedo;
    TextureWithView normal;
};

// Fallback arrays: 4 × 4 layers of the given colours and of the flat
// normal (128, 128, 255, 255). A failure stops the program with "terugval".
MaterialLayers create_fallback_layers(WGPUDevice device, WGPUQueue queue,
                                      std::span<const std::array<std::uint8_t, 4>> colours,
                                      std::string_view albedo_label, std::string_view normal_label);

// The painted arrays with `drop` leading mip levels left out; nothing when
// either set of images differs in size (the texture function warns).
std::optional<MaterialLayers> create_painted_layers(WGPUDevice device, WGPUQueue queue,
                                                    std::span<const RgbaImage> albedo,
                                                    std::span<const RgbaImage> normal,
                                                    std::uint32_t drop, std::string_view albedo_label,
                                                    std::string_view normal_label);

// Per layer (grass soil, moss, dry earth, gravel, sand, limestone, slate,
// snow): the 8-bit sRGB encoding of the layer's mean linear albedo, height
// 0.5 in alpha. The shader's TERRAIN_MEAN holds the same means.
inline constexpr std::array<std::array<std::uint8_t, 4>, TERRAIN_MATERIAL_LAYERS> TERRAIN_FALLBACK{{
    {149, 188, 129, 128},
    {137, 179, 115, 128},
    {200, 182, 149, 128},
    {177, 172, 164, 128},
    {221, 200, 153, 128},
    {175, 170, 160, 128},
    {147, 145, 144, 128},
    {239, 243, 249, 128},
}};

// The painted set the boot hands over: 8 albedo images (sRGB colour, height
// in alpha) and 8 normal maps in layer order, and the tileable noise.
struct TerrainMaterialSet {
    std::vector<RgbaImage> albedo;
    std::vector<RgbaImage> normal;
    RgbaImage noise;
};

struct TerrainMaterials {
    TerrainMode mode = TerrainMode::Old;
    std::array<gpu::RenderPipeline, 3> layer_pipelines;  // "terrain-low", "-medium", "-high"
    gpu::RenderPipeline old_pipeline;                    // "terrain-old"
    gpu::RenderPipeline flat_pipeline;                   // "terrain-flat"
    // Group 3: the fallback arrays and noise until a painted set is installed.
    TextureWithView albedo;
    TextureWithView normal;
    TextureWithView noise;
    gpu::Sampler sampler;       // "terrein-materialen"
    gpu::BindGroup bind_group;  // "terrein-materialen"
    QualityLevel quality = QualityLevel::Medium;
    std::uint32_t texture_size = 0;  // 0 while the fallback is bound

    // The pipeline every terrain slot draws with in this mode (and quality).
    WGPURenderPipeline pipeline() const;
};

// Built once with the renderer: mode (logged), sampler, pipelines, fallback
// content and its bind group.
TerrainMaterials build_terrain_materials(const gpu::Instance& instance, WGPUDevice device,
                                         WGPUQueue queue, const Layouts& layouts,
                                         const PipelineLayouts& pipeline_layouts,
                                         const ShaderModules& modules, std::uint32_t sample_count);

// Replaces group 3 with the painted set (one mip level dropped at low
// quality). False, with the fallback kept, when the albedo or normal images
// differ in size.
bool install_terrain_materials(RendererState& r, const TerrainMaterialSet& set);

// ============================================================================
// [SECTION] Farm projections
// ============================================================================

inline constexpr std::uint64_t FARM_RECORD_BYTES = 48;

// One 48-byte record of "akker-projecties": a plot leaf (up_radius, right
// half side, north axis and moisture) or a branch (box min, box max with
// w -1, record count).
struct FarmGround {
    GpuVec4 up_radius{};
    GpuVec4 right_half{};
    GpuVec4 face_moisture{};
};
static_assert(sizeof(FarmGround) == FARM_RECORD_BYTES);

// The plots laid out as a bounding-volume tree in depth-first order: two
// plots or fewer as leaves; else a branch over the plots' boxes (direction
// ± (half + 1.6) · √2 / radius), then the first half and the rest.
std::vector<FarmGround> farm_ground_tree(std::span<const FarmGround> plots);

// Uploads the tree of the plots (one zero record for none): in place when
// the byte size is unchanged, else into a new buffer with a new group 2.
void upload_farm_projections(RendererState& r, std::span<const FarmGround> plots);

}  // namespace mirt::app::renderer
