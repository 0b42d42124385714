#pragma once
// The sea's surface: the camera-centred polar grid, the ocean's draw
// resources (shore and cold textures, foam pattern, draw parameters), its
// pipeline, its registration as a water slot and its draw in the forward
// pass.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/gpu/gpu.h"
#include "app/renderer/renderer_types.h"

namespace mirt::core {
struct MeshData;
struct OceanShore;
}  // namespace mirt::core

namespace mirt::app::renderer {

struct Renderer;
struct RendererState;

inline constexpr std::uint32_t OCEAN_SPOKES = 224;
inline constexpr double OCEAN_FIRST_RING = 0.25;        // m
inline constexpr double OCEAN_RADIUS = 900.0;           // m, the home sea's grid
inline constexpr std::uint32_t OCEAN_FOAM_SIZE = 256;   // texels per side

// The draw parameters as the shader reads them (1376 bytes).
struct OceanDraw {
    GpuVec4 center{};    // xyz sea centre; w sea-level radius
    GpuVec4 east{};      // xyz; w half side of the shore field
    GpuVec4 north{};     // xyz; w cap radius
    GpuVec4 sigma{};     // extinction per metre; w surf turbidity
    GpuVec4 scatter{};   // thick-water colour; w crest translucency
    GpuVec4 foam_col{};
    std::array<GpuVec4, 5> swell{};     // k_u, k_v, amplitude, omega
    std::array<GpuVec4, 2> swell_ph{};  // phases
    GpuVec4 breaker{};   // K, OMEGA, AMP, SWASH
    GpuVec4 breaker2{};  // FAR, NEAR
    GpuVec4 fft{};       // tile size per cascade
    GpuVec4 fft_var{};
    GpuVec4 ripple{};    // cell (0, 0), metres per cell, window side
    std::array<GpuVec4, 32> rings{};
    std::array<GpuVec4, 32> ring_speed{};
    std::array<GpuVec4, 4> contact{};
};
static_assert(sizeof(OceanDraw) == 1376);

// The draw parameters of a shore grid, with the rings and contacts at rest.
OceanDraw ocean_draw_params(const core::OceanShore& shore);

// Rings of 224 vertices from 0.25 m, each 1 + 1.25 x 2 pi / 224 times the
// last, up to the first at or beyond `max_radius`; xy the chart offset, z
// the local vertex spacing.
core::MeshData ocean_polar_grid(double max_radius);

// The foam pattern: RGBA8 rows, red lace, green bubbles, blue patches.
std::vector<std::uint8_t> ocean_foam_texels();

// The renderer's ocean: its shore grid and what the GPU draws it with.
struct Ocean {
    std::shared_ptr<const core::OceanShore> shore;
    OceanDraw draw{};
    gpu::Texture shore_texture;   // "ocean-shore"
    gpu::Texture cold_texture;    // "ocean-cold"
    gpu::Texture foam_texture;    // "ocean-foam"
    gpu::Sampler repeat;          // "ocean-repeat"
    gpu::Sampler clamp;           // "ocean-clamp"
    gpu::Buffer params;           // "ocean-draw-params"
    gpu::BindGroup bind_group;    // "ocean-draw"
    std::shared_ptr<gpu::RenderPipeline> pipeline;  // "ocean"
    std::optional<MeshHandle> mesh;
};

// Registers the ocean of a shore grid as a water slot ("oceaan") with the
// polar grid of OCEAN_RADIUS, replacing the renderer's previous ocean.
MeshHandle add_ocean(Renderer& renderer, std::shared_ptr<const core::OceanShore> shore);
MeshHandle add_ocean_sized(Renderer& renderer, std::shared_ptr<const core::OceanShore> shore,
                           double max_radius, std::string_view label);

// Draws the ocean slot, when there is one and it passes, in the open
// forward pass (groups 0 and the slot's 1 and 2).
void draw_ocean(const RendererState& r, WGPURenderPassEncoder pass, std::uint32_t layer);

}  // namespace mirt::app::renderer
