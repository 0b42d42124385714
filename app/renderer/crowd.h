#pragma once
// The GPU crowd: species registered once (bone atlas, crowd meshes, species
// block, face), figures handed over per frame in four lists, sorted into
// near, mid and far groups per species and drawn as one instanced draw per
// species and tier (far figures as camera-facing cards cut from an atlas of
// views baked at registration), the near figures also into the sun's shadow
// map.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/gpu/gpu.h"
#include "core/face/face.h"
#include "core/soorten/clips.h"
#include "core/stadsleven/crowd_kinds.h"

namespace mirt::app::renderer {

// What a caller hands over to register one species.
struct CrowdSpeciesDesc {
    std::vector<core::soorten::SpeciesClip> clips;
    core::stadsleven::CrowdPaletteKeys keys;
    std::string name;
    std::span<const core::SkinnedVertex> vertices;
    std::span<const std::uint32_t> indices;
    const core::Skeleton* skeleton = nullptr;
    std::optional<std::span<const std::uint8_t>> slots;  // palette slot per vertex
    std::uint64_t triangle_budget = 1500;                // of the mid mesh
    std::optional<core::face::Face> face;
};

// The GPU objects of one species.
struct CrowdSpecies {
    std::string name;
    std::uint32_t bones = 0;
    std::uint32_t first_spare_row = 0;
    std::array<float, 20> durations{};
    gpu::Texture atlas;
    gpu::TextureView atlas_view;
    gpu::Buffer soort;
    gpu::Buffer face;
    gpu::Buffer full_vertices, full_indices;
    std::uint32_t full_count = 0;
    gpu::Buffer mid_vertices, mid_indices;
    std::uint32_t mid_count = 0;
    // The impostor atlas: base colour with the slot code, and normals.
    gpu::Texture impostor_colour, impostor_normal;
    gpu::TextureView impostor_colour_view, impostor_normal_view;
    std::uint32_t impostor_rows = 0;
    gpu::BindGroup bind_group;
};

// The crowd's own shader files: the prelude, the draws, the shadows, the bake.
inline constexpr std::array<std::string_view, 4> CROWD_SOURCES{"shaders/crowd.wgsl", "shaders/crowd_draw.wgsl",
                                                               "shaders/crowd_shadow.wgsl", "shaders/crowd_bake.wgsl"};

inline constexpr std::size_t CROWD_LISTS = 4;
inline constexpr std::uint32_t CROWD_SPARE_ROWS = 16;
inline constexpr float CROWD_CLOCK_WRAP = 4096.0f;

struct CrowdRenderer {
    // Pipelines matching the passes they are drawn in: the main pass's
    // globals layout, colour format, sample count, depth format and compare;
    // the sun shadow pass's globals layout. Compiled in parallel.
    CrowdRenderer(const gpu::Instance& instance, WGPUDevice device, WGPUBindGroupLayout globals, WGPUBindGroupLayout shadow_globals,
                  WGPUTextureFormat colour, std::uint32_t samples, WGPUTextureFormat depth,
                  WGPUCompareFunction compare);

    // Bakes and uploads the species; its id is its index.
    std::uint32_t add_species(WGPUDevice device, WGPUQueue queue, const CrowdSpeciesDesc& desc);
    std::optional<std::uint32_t> find_species(std::string_view name) const;
    const std::vector<CrowdSpecies>& species() const { return species_; }

    // List 0 trial crowd, 1 colony, 2 street people, 3 visitors: each
    // replaced whole by its owner and drawn until replaced again.
    std::array<std::vector<core::stadsleven::CrowdFigure>, CROWD_LISTS> lists;

    // Joint matrices for one of the 16 spare atlas rows of a species (a
    // knocked-over figure's pose, drawn with clip 10), written by the next
    // prepare_frame. Ignored for a row above 15, an unknown species or a
    // count other than its bones; replaces a pending one of the same row.
    void queue_knockover_row(std::uint32_t species, std::uint32_t row, std::span<const core::Mat4> matrices);

    // Once per frame before any pass: tiers, the instance upload, the clock,
    // the queued knock-over rows.
    void prepare_frame(WGPUDevice device, WGPUQueue queue, const std::array<float, 16>& view_proj,
                       const std::array<float, 3>& camera, double clock);
    // Inside the main pass (frame globals at group 0).
    void draw(WGPURenderPassEncoder pass) const;
    // Inside the sun shadow pass (shadow globals at group 0).
    void draw_shadows(WGPURenderPassEncoder pass) const;

    // The last frame's figures drawn near, mid and far, and not drawn.
    core::stadsleven::CrowdLodCounts stats;
    std::uint64_t figure_capacity() const { return capacity_; }

private:
    // Draws the species' impostor tiles into its two atlases.
    void bake_impostors(WGPUDevice device, WGPUQueue queue, CrowdSpecies& sp) const;

    gpu::BindGroupLayout species_layout_;  // "menigte-soort"
    gpu::BindGroupLayout bake_group_;      // "menigte-bak"
    gpu::PipelineLayout main_layout_;      // "menigte"
    gpu::PipelineLayout shadow_layout_;    // "menigte-schaduw"
    gpu::PipelineLayout bake_layout_;      // "menigte-bak"
    gpu::ShaderModule module_;
    gpu::ShaderModule shadow_module_;
    gpu::ShaderModule bake_module_;
    gpu::RenderPipeline near_;      // "menigte-dichtbij"
    gpu::RenderPipeline mid_;       // "menigte-midden"
    gpu::RenderPipeline impostor_;  // "menigte-impostor"
    gpu::RenderPipeline shadow_;    // "menigte-schaduw"
    gpu::RenderPipeline bake_;      // "menigte-bak"
    gpu::Buffer figures_;         // "menigte-figuren"
    std::uint64_t capacity_ = 0;
    float clock_ = 0.0f;
    std::vector<CrowdSpecies> species_;
    std::vector<core::stadsleven::KindBounds> bounds_;
    struct KnockoverRow {
        std::uint32_t row = 0;
        std::uint32_t species = 0;
        std::vector<std::array<float, 4>> texels;
    };
    std::vector<KnockoverRow> pending_;
    std::vector<core::stadsleven::CrowdFigure> all_;
    core::stadsleven::CrowdLodState lod_;
};

}  // namespace mirt::app::renderer
