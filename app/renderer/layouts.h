#pragma once
// The renderer's shared bind-group layouts, samplers, sun shadow map,
// built-in textures and buffers, and the bind groups that tie them together.
//
// [SECTION] Bind-group layouts
// [SECTION] Samplers
// [SECTION] Textures
// [SECTION] Buffers
// [SECTION] Shadow resources
// [SECTION] Farm projections
// [SECTION] Globals

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/asset.h"
#include "app/gpu/gpu.h"
#include "app/renderer/pipelines.h"
#include "app/renderer/targets.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Bind-group layouts
// ============================================================================

// Group 0 of every lit pipeline is "globals", group 1 "model"; the others
// depend on the material. "godrays" is the scene-depth group of every
// full-screen pass. "ocean-screen" and "godrays" read the scene depth as
// multisampled exactly when the sample count is above 1.
struct Layouts {
    gpu::BindGroupLayout globals;             // "globals"
    gpu::BindGroupLayout shadow_globals;      // "shadow-globals"
    gpu::BindGroupLayout model;               // "model"
    gpu::BindGroupLayout joints;              // "joints"
    gpu::BindGroupLayout textuur;             // "textuur"
    gpu::BindGroupLayout water;               // "water"
    gpu::BindGroupLayout akker_projecties;    // "akker-projecties"
    gpu::BindGroupLayout terrein_materialen;  // "terrein-materialen"
    gpu::BindGroupLayout ocean_draw;          // "ocean-draw"
    gpu::BindGroupLayout ocean_screen;        // "ocean-screen"
    gpu::BindGroupLayout godrays;             // "godrays"
};

std::string_view layout_label(GroupId id);

// The entries of one layout at a sample count, in binding order.
std::vector<WGPUBindGroupLayoutEntry> layout_entries(GroupId id, std::uint32_t sample_count);

Layouts create_layouts(WGPUDevice device, std::uint32_t sample_count);

// The layouts as the pipeline catalogue borrows them.
GroupLayouts group_layouts(const Layouts& layouts);

// ============================================================================
// [SECTION] Samplers
// ============================================================================

struct Samplers {
    gpu::Sampler lineair;            // "lineair": also every textured mesh group's sampler
    gpu::Sampler wolkenruis;         // "wolkenruis": cloud noise
    gpu::Sampler triplanair;         // "triplanair": stone textures
    gpu::Sampler schaduw_vergelijk;  // "schaduw-vergelijk": sun shadow comparison
    gpu::Sampler bospad;             // "bospad": crash-forest path mask
};

Samplers create_samplers(WGPUDevice device);

// ============================================================================
// [SECTION] Textures
// ============================================================================

// The image's mip chain: level 0 a copy, each further level half the previous
// one (at least 1) in each direction, a 2 × 2 box average in the stored 8-bit
// encoding with truncating division, down to 1 × 1.
std::vector<RgbaImage> build_mip_chain(const RgbaImage& image);

// A cubic 3D RGBA8 (linear) texture of `edge`³ texels from `texels`.
TextureWithView create_volume_texture(WGPUDevice device, WGPUQueue queue, std::uint32_t edge,
                                      std::span<const std::uint8_t> texels,
                                      std::string_view label);

// A 2D RGBA8 texture with the image's full mip chain, sRGB when `srgb`.
TextureWithView create_mipmapped_texture(WGPUDevice device, WGPUQueue queue,
                                         const RgbaImage& image, bool srgb,
                                         std::string_view label);

// A 2D-array texture of equal-size images, each with its mip chain less the
// first `skip` levels, and its 2D-array view. Nothing without layers, when a
// layer's size or byte count differs from the first's (warning "<label>:
// lagen niet even groot" under mirt_app::renderer::textures), or when no
// level remains.
std::optional<TextureWithView> create_texture_array(WGPUDevice device, WGPUQueue queue,
                                                   std::span<const RgbaImage> layers, bool srgb,
                                                   std::uint32_t skip, std::string_view label);

// A 2D RGBA8 (linear) texture labelled "bospad", one mip level.
TextureWithView create_texture_rgba8(WGPUDevice device, WGPUQueue queue, std::uint32_t width,
                                     std::uint32_t height, std::span<const std::uint8_t> pixels);

// The built-in textures of the "globals" group.
struct BuiltinTextures {
    TextureWithView wolken_basis;   // cloud-noise shape volume
    TextureWithView wolken_detail;  // cloud-noise detail volume
    TextureWithView kalksteen;      // limestone, sRGB, mipmapped
    TextureWithView leisteen;       // slate, sRGB, mipmapped
};

// Stone images may be absent: a one-pixel (200, 200, 200, 255) image stands in.
BuiltinTextures create_builtin_textures(WGPUDevice device, WGPUQueue queue,
                                        std::uint32_t cloud_base_edge,
                                        std::span<const std::uint8_t> cloud_base,
                                        std::uint32_t cloud_detail_edge,
                                        std::span<const std::uint8_t> cloud_detail,
                                        const RgbaImage* limestone, const RgbaImage* slate);

// ============================================================================
// [SECTION] Buffers
// ============================================================================

// A uniform or storage buffer with its size and usage (copy destination
// always included). New buffers hold zeros.
struct GpuBuffer {
    gpu::Buffer buffer;
    std::uint64_t size = 0;
    WGPUBufferUsage usage = WGPUBufferUsage_None;
};

GpuBuffer create_gpu_buffer(WGPUDevice device, std::string_view label, std::uint64_t size,
                            WGPUBufferUsage usage);

// ============================================================================
// [SECTION] Shadow resources
// ============================================================================

inline constexpr std::uint32_t SUN_SHADOW_SIZE = 2048;
inline constexpr std::uint32_t SUN_CASCADES = 2;
inline constexpr std::uint64_t SHADOW_GLOBALS_BYTES = 112;
inline constexpr std::uint64_t SHADOW_PARAMS_BYTES = 160;

// The sun shadow map "schaduw" (one layer per cascade) with its views, the
// "schaduw-params" record and each cascade's "schaduw-cascade" uniform with
// its "schaduw-cascade-<n>" bind group.
struct SunShadowMap {
    gpu::Texture texture;
    TextureInfo info;
    gpu::TextureView array_view;                            // sampled in group 0
    std::array<gpu::TextureView, SUN_CASCADES> cascade_views;  // depth attachments
    GpuBuffer params;                                       // "schaduw-params"
    std::array<GpuBuffer, SUN_CASCADES> cascade_buffers;    // "schaduw-cascade"
    std::array<gpu::BindGroup, SUN_CASCADES> cascade_bind_groups;
};

gpu::Texture create_sun_shadow_texture(WGPUDevice device, TextureInfo* info);
void create_sun_shadow_views(SunShadowMap& map);
void create_sun_shadow_buffers(WGPUDevice device, const Layouts& layouts, SunShadowMap& map);

// The rain map: "rain-occlusion" (512², Depth32Float) bound at "globals"
// binding 10, and the rain camera's "rain-camera" uniform and bind group.
struct RainOcclusion {
    TextureWithView map;
    GpuBuffer camera;
    gpu::BindGroup camera_bind_group;
};

RainOcclusion build_rain_occlusion(WGPUDevice device, WGPUBindGroupLayout shadow_globals);

inline constexpr std::uint32_t POINT_SHADOW_SIZE = 512;
inline constexpr std::uint32_t POINT_SHADOW_LAYERS = 24;  // layer = slot × 6 + face
inline constexpr std::uint64_t LOCAL_SHADOWS_BYTES = 1600;

// The point-shadow map "puntschaduw" and its per-face uniforms; the array view
// and the "puntschaduw-params" buffer are "globals" bindings 13 and 14.
struct PointShadowTargets {
    gpu::Texture texture;
    TextureInfo info;
    gpu::TextureView array_view;
    std::vector<gpu::TextureView> layer_views;
    std::vector<GpuBuffer> face_buffers;          // "puntschaduw-vlak"
    std::vector<gpu::BindGroup> face_bind_groups;  // "puntschaduw-<layer>"
    GpuBuffer params;                              // "puntschaduw-params"
};

PointShadowTargets create_point_shadow_targets(WGPUDevice device,
                                               WGPUBindGroupLayout shadow_globals);

// ============================================================================
// [SECTION] Farm projections
// ============================================================================

// Group 2 of the grass and field pipelines: the farm records, sand
// footprints and the crash-forest path mask with its frame.
struct FarmProjection {
    GpuBuffer footprints;   // "zand-voetafdrukken", 3088 B uniform
    TextureWithView trail;  // "bospad", one transparent black pixel
    GpuBuffer trail_frame;  // "bospad-vlak", 80 B uniform
    GpuBuffer farms;        // "akker-projecties", 48 B storage
    gpu::BindGroup bind_group;
};

FarmProjection create_farm_projection(WGPUDevice device, WGPUQueue queue, const Layouts& layouts,
                                      const Samplers& samplers);
// The group-2 bind group "akker-projecties" over the record's current resources.
gpu::BindGroup create_farm_bind_group(WGPUDevice device, const Layouts& layouts,
                                      const Samplers& samplers, const FarmProjection& f);

// ============================================================================
// [SECTION] Globals
// ============================================================================

inline constexpr std::uint64_t GLOBALS_BYTES = 3216;
inline constexpr std::uint64_t CLUSTER_LIGHTS_BYTES = 12288;
inline constexpr std::uint64_t CLUSTER_INDEX_BYTES = 79360;

struct GlobalsBuffers {
    GpuBuffer globals;         // "globals"
    GpuBuffer cluster_lights;  // "cluster-lichten"
    GpuBuffer cluster_index;   // "cluster-index"
};

GlobalsBuffers create_globals_buffers(WGPUDevice device);

// What group 0 binds besides its two per-view buffers.
struct GlobalsSources {
    const BuiltinTextures* textures = nullptr;
    const Samplers* samplers = nullptr;
    const SunShadowMap* sun_shadow = nullptr;
    const RainOcclusion* rain = nullptr;
    const PointShadowTargets* point_shadows = nullptr;
    const GlobalsBuffers* buffers = nullptr;
};

// The "globals" group over `globals_buffer` (binding 0) and
// `shadow_params_buffer` (binding 9): the frame's own buffers for "globals",
// the preview's for "voorbeeld-globals".
gpu::BindGroup create_globals_bind_group(WGPUDevice device, const Layouts& layouts,
                                         std::string_view label, const GlobalsSources& sources,
                                         WGPUBuffer globals_buffer,
                                         WGPUBuffer shadow_params_buffer);

// The "godrays" group: binding 0 = the scene depth view.
gpu::BindGroup create_godrays_bind_group(WGPUDevice device, const Layouts& layouts,
                                         WGPUTextureView depth_view);

}  // namespace mirt::app::renderer
