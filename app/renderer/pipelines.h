#pragma once
// The pipeline catalogue: the renderer's pipeline layouts and render
// pipelines as data tables, and their creation (all pipelines of the table
// are compiled in parallel and waited for together).
//
// A material gains its pipeline by adding a row to PIPELINES in
// pipelines.cpp once its entry points exist in the module's WGSL. Ids name
// every pipeline of the catalogue; get() is null for one not yet built.
//
// [SECTION] Bind-group layouts handed in
// [SECTION] Pipeline layouts
// [SECTION] Vertex buffer layouts
// [SECTION] Pipeline table
// [SECTION] Creation

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "app/gpu/gpu.h"
#include "app/renderer/shaders.h"

namespace mirt::app::renderer {

// Colour target of every scene pipeline (the HDR scene image) and the depth
// format of the scene, the shadow maps and the rain map.
inline constexpr WGPUTextureFormat HDR_FORMAT = WGPUTextureFormat_RGBA16Float;
inline constexpr WGPUTextureFormat DEPTH_FORMAT = WGPUTextureFormat_Depth32Float;

// ============================================================================
// [SECTION] Bind-group layouts handed in
// ============================================================================

enum class GroupId : std::uint8_t {
    Globals,
    ShadowGlobals,
    Model,
    Joints,
    Textuur,
    Water,
    AkkerProjecties,
    TerreinMaterialen,
    OceanDraw,
    OceanScreen,
    Godrays,
    Count,
};

// The shared bind-group layouts, borrowed from their owner for the calls below.
struct GroupLayouts {
    WGPUBindGroupLayout globals = nullptr;
    WGPUBindGroupLayout shadow_globals = nullptr;
    WGPUBindGroupLayout model = nullptr;
    WGPUBindGroupLayout joints = nullptr;
    WGPUBindGroupLayout textuur = nullptr;
    WGPUBindGroupLayout water = nullptr;
    WGPUBindGroupLayout akker_projecties = nullptr;
    WGPUBindGroupLayout terrein_materialen = nullptr;
    WGPUBindGroupLayout ocean_draw = nullptr;
    WGPUBindGroupLayout ocean_screen = nullptr;
    WGPUBindGroupLayout godrays = nullptr;

    WGPUBindGroupLayout get(GroupId id) const;
};

// ============================================================================
// [SECTION] Pipeline layouts
// ============================================================================

enum class LayoutId : std::uint8_t {
    Basis,
    TerreinMetAkkers,
    TerreinMetMaterialen,
    Textuur,
    Skinned,
    Sky,
    Particles,
    Water,
    Ocean,
    Shadow,
    ShadowTex,
    ShadowSkinned,
    Godrays,
    Count,
};
inline constexpr std::size_t LAYOUT_COUNT = static_cast<std::size_t>(LayoutId::Count);

struct LayoutDef {
    LayoutId id;
    std::string_view label;
    std::span<const GroupId> groups;  // group 0 first
};

// Every pipeline layout, indexed by LayoutId, in the order of creation.
std::span<const LayoutDef> layout_defs();

struct PipelineLayouts {
    std::array<gpu::PipelineLayout, LAYOUT_COUNT> layouts;

    WGPUPipelineLayout get(LayoutId id) const {
        return layouts[static_cast<std::size_t>(id)].get();
    }
};

// Every pipeline layout of the table; each group layout it names must be set.
PipelineLayouts create_pipeline_layouts(WGPUDevice device, const GroupLayouts& groups);

// ============================================================================
// [SECTION] Vertex buffer layouts
// ============================================================================

enum class VertexBuffers : std::uint8_t {
    None,               // geometry from the vertex and instance indices
    Mesh,               // MeshVertex
    MeshInstance,       // MeshVertex + InstanceData
    MeshInstanceExtra,  // MeshVertex + InstanceData + the 16-byte extra stream
    Skinned,            // SkinnedVertex
};

// MeshVertex: 44 bytes per vertex, locations 0..3.
const WGPUVertexBufferLayout& mesh_vertex_layout();
// InstanceData: 84 bytes per instance, locations 4..9.
const WGPUVertexBufferLayout& instance_layout();
// SkinnedVertex: 68 bytes per vertex, locations 0..4.
const WGPUVertexBufferLayout& skinned_vertex_layout();
// The second vertex stream of "temple-pom": 16 bytes per vertex, location 10.
const WGPUVertexBufferLayout& extra_stream_layout();

std::span<const WGPUVertexBufferLayout> vertex_buffer_layouts(VertexBuffers buffers);

// ============================================================================
// [SECTION] Pipeline table
// ============================================================================

// Every pipeline of the catalogue, in the order of creation.
enum class PipelineId : std::uint8_t {
    ShadowStatic,
    ShadowInst,
    ShadowTex,
    ShadowSkinned,
    Static,
    Instanced,
    Emissive,
    Crystal,
    InstancedEmissive,
    Maan,
    MaanHemel,
    WereldVer,
    ShopGlass,
    Car,
    RodaSurface,
    Bark,
    SeaIce,
    Ice,
    Sand,
    Quicksand,
    TempleDisp,
    TemplePom,
    Sandstone,
    SandstoneFar,
    WillowBark,
    WillowLeaf,
    InstancedTex,
    RodaImpostor,
    Skinned,
    Sky,
    Rain,
    Snow,
    Dust,
    Puddles,
    RainCurtain,
    RainDrip,
    RainSplash,
    Grass,
    GrassSolid,
    Fern,
    Insect,
    Water,
    Ocean,
    Blob,
    Ghost,
    BeamGlow,
    LaboratoryGlass,
    Flat,
    HelmGlas,
    Light,
    Bliksem,
    Halo,
    Particles,
    Godrays,
    FireVolumes,
    Smoke,
    Count,
};
inline constexpr std::size_t PIPELINE_COUNT = static_cast<std::size_t>(PipelineId::Count);

enum class Blend : std::uint8_t {
    NoColourTarget,  // depth only
    Replace,         // src * 1 + dst * 0
    Alpha,           // colour src * a + dst * (1 - a); alpha src * 1 + dst * (1 - a)
    Additive,        // src * 1 + dst * 1
};

enum class DepthTest : std::uint8_t {
    None,          // no depth state at all
    LessWrite,     // forward depth (shadow maps)
    GreaterWrite,  // reversed scene depth, written
    Greater,       // tested, not written
    GreaterEqual,  // tested, not written
};

enum class Cull : std::uint8_t { None, Back };

enum class Samples : std::uint8_t {
    Renderer,  // the renderer's sample count (1 or 4)
    One,
};

struct DepthBias {
    std::int32_t constant = 0;
    float slope = 0.0f;
};
inline constexpr DepthBias SHADOW_BIAS{2, 2.0f};
inline constexpr DepthBias HALO_BIAS{-8, -2.0f};

struct PipelineDef {
    PipelineId id;
    std::string_view label;
    ModuleId module;
    std::string_view vertex_entry;
    std::string_view fragment_entry;  // empty: no fragment stage
    LayoutId layout;
    VertexBuffers buffers;
    Blend blend;
    DepthTest depth;
    Cull cull;
    Samples samples;
    DepthBias bias{};
    // One pipeline-overridable constant of the fragment stage (none when
    // the name is empty): TERRAIN_Q, ROCK_Q.
    std::string_view constant{};
    double constant_value = 0.0;
};

// The pipelines built at construction, in the order of creation.
std::span<const PipelineDef> pipeline_defs();

// ============================================================================
// [SECTION] Creation
// ============================================================================

struct PipelineSet {
    std::array<gpu::RenderPipeline, PIPELINE_COUNT> pipelines;

    // Null for a pipeline that is not built.
    WGPURenderPipeline get(PipelineId id) const {
        return pipelines[static_cast<std::size_t>(id)].get();
    }
};

// Compiles the given rows in parallel (same order and labels) and waits for
// all; results in row order. `sample_count` is the renderer's (1 or 4). A
// pipeline the library rejects stops the program with its label and text.
std::vector<gpu::RenderPipeline> create_pipeline_rows(const gpu::Instance& instance,
                                                      WGPUDevice device,
                                                      std::span<const PipelineDef> rows,
                                                      const ShaderModules& modules,
                                                      const PipelineLayouts& layouts,
                                                      std::uint32_t sample_count);

// Creates the SeaIce module when it is missing, then every pipeline of the
// table.
PipelineSet create_pipelines(const gpu::Instance& instance, WGPUDevice device,
                             ShaderModules& modules, const PipelineLayouts& layouts,
                             std::uint32_t sample_count);

}  // namespace mirt::app::renderer
