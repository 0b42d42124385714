// The pipeline catalogue: layout and pipeline tables, vertex layouts and the
// descriptors built from a table row.
#include "app/renderer/pipelines.h"

#include <string>

#include "core/mesh_data.h"
#include "core/base/panic.h"

namespace mirt::app::renderer {

namespace {

// ============================================================================
// [SECTION] Pipeline layouts
// ============================================================================

using G = GroupId;

constexpr GroupId BASIS_GROUPS[] = {G::Globals, G::Model};
constexpr GroupId AKKER_GROUPS[] = {G::Globals, G::Model, G::AkkerProjecties};
constexpr GroupId MATERIAAL_GROUPS[] = {G::Globals, G::Model, G::AkkerProjecties,
                                        G::TerreinMaterialen};
constexpr GroupId TEXTUUR_GROUPS[] = {G::Globals, G::Model, G::Textuur};
constexpr GroupId SKINNED_GROUPS[] = {G::Globals, G::Model, G::Joints};
constexpr GroupId GLOBALS_GROUPS[] = {G::Globals};
constexpr GroupId WATER_GROUPS[] = {G::Globals, G::Model, G::Water};
constexpr GroupId OCEAN_GROUPS[] = {G::Globals, G::Model, G::OceanDraw, G::OceanScreen};
constexpr GroupId SHADOW_GROUPS[] = {G::ShadowGlobals, G::Model};
constexpr GroupId SHADOW_TEX_GROUPS[] = {G::ShadowGlobals, G::Model, G::Textuur};
constexpr GroupId SHADOW_SKINNED_GROUPS[] = {G::ShadowGlobals, G::Model, G::Joints};
constexpr GroupId GODRAYS_GROUPS[] = {G::Globals, G::Godrays};

constexpr LayoutDef LAYOUTS[] = {
    {LayoutId::Basis, "basis", BASIS_GROUPS},
    {LayoutId::TerreinMetAkkers, "terrein met akkers", AKKER_GROUPS},
    {LayoutId::TerreinMetMaterialen, "terrein met materialen", MATERIAAL_GROUPS},
    {LayoutId::Textuur, "textuur", TEXTUUR_GROUPS},
    {LayoutId::Skinned, "skinned", SKINNED_GROUPS},
    {LayoutId::Sky, "sky", GLOBALS_GROUPS},
    {LayoutId::Particles, "particles", GLOBALS_GROUPS},
    {LayoutId::Water, "water", WATER_GROUPS},
    {LayoutId::Ocean, "ocean", OCEAN_GROUPS},
    {LayoutId::Shadow, "shadow", SHADOW_GROUPS},
    {LayoutId::ShadowTex, "shadow-tex", SHADOW_TEX_GROUPS},
    {LayoutId::ShadowSkinned, "shadow-skinned", SHADOW_SKINNED_GROUPS},
    {LayoutId::Godrays, "godrays", GODRAYS_GROUPS},
};
static_assert(std::size(LAYOUTS) == LAYOUT_COUNT);

constexpr bool layouts_in_id_order() {
    for (std::size_t i = 0; i < std::size(LAYOUTS); ++i) {
        if (static_cast<std::size_t>(LAYOUTS[i].id) != i) return false;
    }
    return true;
}
static_assert(layouts_in_id_order());

// ============================================================================
// [SECTION] Vertex buffer layouts
// ============================================================================

constexpr WGPUVertexAttribute attr(WGPUVertexFormat format, std::uint64_t offset,
                                   std::uint32_t location) {
    return WGPUVertexAttribute{nullptr, format, offset, location};
}

constexpr WGPUVertexAttribute MESH_ATTRS[] = {
    attr(WGPUVertexFormat_Float32x3, offsetof(core::MeshVertex, pos), 0),
    attr(WGPUVertexFormat_Float32x3, offsetof(core::MeshVertex, normal), 1),
    attr(WGPUVertexFormat_Float32x3, offsetof(core::MeshVertex, color), 2),
    attr(WGPUVertexFormat_Float32x2, offsetof(core::MeshVertex, uv), 3),
};

constexpr WGPUVertexAttribute INSTANCE_ATTRS[] = {
    attr(WGPUVertexFormat_Float32x4, offsetof(core::InstanceData, m0), 4),
    attr(WGPUVertexFormat_Float32x4, offsetof(core::InstanceData, m1), 5),
    attr(WGPUVertexFormat_Float32x4, offsetof(core::InstanceData, m2), 6),
    attr(WGPUVertexFormat_Float32x4, offsetof(core::InstanceData, m3), 7),
    attr(WGPUVertexFormat_Float32x4, offsetof(core::InstanceData, tint), 8),
    attr(WGPUVertexFormat_Float32, offsetof(core::InstanceData, extra), 9),
};

constexpr WGPUVertexAttribute SKINNED_ATTRS[] = {
    attr(WGPUVertexFormat_Float32x3, offsetof(core::SkinnedVertex, pos), 0),
    attr(WGPUVertexFormat_Float32x3, offsetof(core::SkinnedVertex, normal), 1),
    attr(WGPUVertexFormat_Float32x3, offsetof(core::SkinnedVertex, color), 2),
    attr(WGPUVertexFormat_Uint32x4, offsetof(core::SkinnedVertex, joint_ids), 3),
    attr(WGPUVertexFormat_Float32x4, offsetof(core::SkinnedVertex, weights), 4),
};

constexpr WGPUVertexAttribute EXTRA_ATTRS[] = {
    attr(WGPUVertexFormat_Float32x4, 0, 10),
};

constexpr std::uint64_t EXTRA_STRIDE = 16;

constexpr WGPUVertexBufferLayout buffer_layout(WGPUVertexStepMode step, std::uint64_t stride,
                                               std::span<const WGPUVertexAttribute> attrs) {
    return WGPUVertexBufferLayout{nullptr, step, stride, attrs.size(), attrs.data()};
}

constexpr WGPUVertexBufferLayout MESH_LAYOUT =
    buffer_layout(WGPUVertexStepMode_Vertex, sizeof(core::MeshVertex), MESH_ATTRS);
constexpr WGPUVertexBufferLayout INSTANCE_LAYOUT =
    buffer_layout(WGPUVertexStepMode_Instance, sizeof(core::InstanceData), INSTANCE_ATTRS);
constexpr WGPUVertexBufferLayout SKINNED_LAYOUT =
    buffer_layout(WGPUVertexStepMode_Vertex, sizeof(core::SkinnedVertex), SKINNED_ATTRS);
constexpr WGPUVertexBufferLayout EXTRA_LAYOUT =
    buffer_layout(WGPUVertexStepMode_Vertex, EXTRA_STRIDE, EXTRA_ATTRS);

constexpr WGPUVertexBufferLayout MESH_BUFFERS[] = {MESH_LAYOUT};
constexpr WGPUVertexBufferLayout MESH_INSTANCE_BUFFERS[] = {MESH_LAYOUT, INSTANCE_LAYOUT};
constexpr WGPUVertexBufferLayout MESH_INSTANCE_EXTRA_BUFFERS[] = {MESH_LAYOUT, INSTANCE_LAYOUT,
                                                                  EXTRA_LAYOUT};
constexpr WGPUVertexBufferLayout SKINNED_BUFFERS[] = {SKINNED_LAYOUT};

// ============================================================================
// [SECTION] Pipeline table
// ============================================================================

using M = ModuleId;
using L = LayoutId;
using V = VertexBuffers;
using B = Blend;
using D = DepthTest;
using C = Cull;
using S = Samples;

// Rows in the order of creation. A pipeline joins the table once its
// entry points exist in its module; PipelineId lists the whole catalogue.
constexpr PipelineDef PIPELINES[] = {
    // id, label, module, vertex, fragment, layout, buffers, blend, depth, cull, samples, bias
    {PipelineId::ShadowStatic, "shadow-static", M::Shadow, "vs_static", "", L::Shadow, V::Mesh,
     B::NoColourTarget, D::LessWrite, C::None, S::One, SHADOW_BIAS},
    {PipelineId::ShadowInst, "shadow-inst", M::Shadow, "vs_inst", "", L::Shadow, V::MeshInstance,
     B::NoColourTarget, D::LessWrite, C::None, S::One, SHADOW_BIAS},
    {PipelineId::ShadowTex, "shadow-tex", M::Shadow, "vs_inst", "fs_tex", L::ShadowTex,
     V::MeshInstance, B::NoColourTarget, D::LessWrite, C::None, S::One, SHADOW_BIAS},
    {PipelineId::ShadowSkinned, "shadow-skinned", M::Shadow, "vs_skinned", "", L::ShadowSkinned,
     V::Skinned, B::NoColourTarget, D::LessWrite, C::None, S::One, SHADOW_BIAS},
    {PipelineId::Static, "static", M::Basis, "vs_main", "fs_main", L::Basis, V::Mesh, B::Replace,
     D::GreaterWrite, C::Back, S::Renderer},
    {PipelineId::Instanced, "instanced", M::Basis, "vs_inst", "fs_main", L::Basis, V::MeshInstance,
     B::Replace, D::GreaterWrite, C::Back, S::Renderer},
    {PipelineId::Maan, "maan", M::Basis, "vs_inst", "fs_maan", L::Basis, V::MeshInstance, B::Replace,
     D::GreaterWrite, C::Back, S::Renderer},
    {PipelineId::MaanHemel, "maan-hemel", M::Basis, "vs_inst", "fs_maan_hemel", L::Basis,
     V::MeshInstance, B::Alpha, D::Greater, C::Back, S::Renderer},
    {PipelineId::Bark, "bark", M::Basis, "vs_inst", "fs_bark", L::Textuur, V::MeshInstance,
     B::Replace, D::GreaterWrite, C::None, S::Renderer},
    {PipelineId::SeaIce, "sea-ice", M::SeaIce, "vs_sea_ice", "fs_sea_ice", L::Basis, V::Mesh, B::Replace,
     D::GreaterWrite, C::None, S::Renderer},
    {PipelineId::InstancedTex, "instanced-tex", M::Basis, "vs_inst", "fs_tex", L::Textuur,
     V::MeshInstance, B::Replace, D::GreaterWrite, C::None, S::Renderer},
    {PipelineId::Skinned, "skinned", M::Skinned, "vs_main", "fs_main", L::Skinned, V::Skinned,
     B::Replace, D::GreaterWrite, C::Back, S::Renderer},
    {PipelineId::Sky, "sky", M::Sky, "vs_sky", "fs_sky", L::Sky, V::None, B::Replace,
     D::GreaterEqual, C::None, S::Renderer},
    {PipelineId::Grass, "grass", M::Grass, "vs_grass", "fs_grass", L::Basis, V::MeshInstance,
     B::Replace, D::GreaterWrite, C::None, S::Renderer},
    {PipelineId::GrassSolid, "grass-solid", M::Grass, "vs_grass", "fs_grass_solid", L::Basis,
     V::MeshInstance, B::Replace, D::GreaterWrite, C::None, S::Renderer},
    {PipelineId::Water, "water", M::Water, "vs_water", "fs_water", L::Water, V::Mesh, B::Alpha, D::Greater,
     C::None, S::Renderer},
    {PipelineId::Particles, "particles", M::Particles, "vs_particles", "fs_particles", L::Particles,
     V::MeshInstance, B::Additive, D::Greater, C::None, S::Renderer},
    {PipelineId::FireVolumes, "fire-volumes", M::Fire, "vs_fire", "fs_fire", L::Particles,
     V::MeshInstance, B::Alpha, D::Greater, C::Back, S::Renderer},
    {PipelineId::Smoke, "smoke", M::Particles, "vs_particles", "fs_smoke", L::Particles,
     V::MeshInstance, B::Alpha, D::Greater, C::None, S::Renderer},
};

constexpr bool pipelines_in_catalogue_order() {
    for (std::size_t i = 1; i < std::size(PIPELINES); ++i) {
        if (PIPELINES[i - 1].id >= PIPELINES[i].id) return false;
    }
    return true;
}
static_assert(pipelines_in_catalogue_order());

// ============================================================================
// [SECTION] Descriptors
// ============================================================================

constexpr WGPUBlendComponent component(WGPUBlendFactor src, WGPUBlendFactor dst) {
    return WGPUBlendComponent{WGPUBlendOperation_Add, src, dst};
}

constexpr WGPUBlendState REPLACE_BLEND{component(WGPUBlendFactor_One, WGPUBlendFactor_Zero),
                                       component(WGPUBlendFactor_One, WGPUBlendFactor_Zero)};
constexpr WGPUBlendState ALPHA_BLEND{
    component(WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha),
    component(WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha)};
constexpr WGPUBlendState ADDITIVE_BLEND{component(WGPUBlendFactor_One, WGPUBlendFactor_One),
                                        component(WGPUBlendFactor_One, WGPUBlendFactor_One)};

const WGPUBlendState* blend_state(Blend blend) {
    switch (blend) {
        case Blend::Replace: return &REPLACE_BLEND;
        case Blend::Alpha: return &ALPHA_BLEND;
        case Blend::Additive: return &ADDITIVE_BLEND;
        case Blend::NoColourTarget: break;
    }
    return nullptr;
}

constexpr WGPUStencilFaceState NO_STENCIL{WGPUCompareFunction_Always, WGPUStencilOperation_Keep,
                                          WGPUStencilOperation_Keep, WGPUStencilOperation_Keep};

WGPUDepthStencilState depth_state(DepthTest test, DepthBias bias) {
    WGPUDepthStencilState d{};
    d.format = DEPTH_FORMAT;
    d.stencilFront = NO_STENCIL;
    d.stencilBack = NO_STENCIL;
    d.stencilReadMask = 0;
    d.stencilWriteMask = 0;
    d.depthBias = bias.constant;
    d.depthBiasSlopeScale = bias.slope;
    d.depthBiasClamp = 0.0f;
    switch (test) {
        case DepthTest::LessWrite:
            d.depthCompare = WGPUCompareFunction_Less;
            d.depthWriteEnabled = WGPUOptionalBool_True;
            break;
        case DepthTest::GreaterWrite:
            d.depthCompare = WGPUCompareFunction_Greater;
            d.depthWriteEnabled = WGPUOptionalBool_True;
            break;
        case DepthTest::Greater:
            d.depthCompare = WGPUCompareFunction_Greater;
            d.depthWriteEnabled = WGPUOptionalBool_False;
            break;
        case DepthTest::GreaterEqual:
            d.depthCompare = WGPUCompareFunction_GreaterEqual;
            d.depthWriteEnabled = WGPUOptionalBool_False;
            break;
        case DepthTest::None: break;
    }
    return d;
}

// One row's descriptor with the records it points into; kept in place
// (not moved) until the pipeline is created.
struct PipelineDesc {
    WGPUConstantEntry constant{};
    WGPUColorTargetState target{};
    WGPUFragmentState fragment{};
    WGPUDepthStencilState depth{};
    WGPURenderPipelineDescriptor desc{};

    PipelineDesc() = default;
    PipelineDesc(const PipelineDesc&) = delete;
    PipelineDesc& operator=(const PipelineDesc&) = delete;

    void fill(const PipelineDef& row, const ShaderModules& modules,
              const PipelineLayouts& layouts, std::uint32_t sample_count) {
        const WGPUShaderModule module = modules.get(row.module);
        if (module == nullptr) {
            mirt::panic("render pipeline " + std::string(row.label) + ": module " +
                        std::string(module_def(row.module).label) + " is not created");
        }
        const std::span<const WGPUVertexBufferLayout> buffers = vertex_buffer_layouts(row.buffers);

        desc.label = gpu::sv(row.label);
        desc.layout = layouts.get(row.layout);
        desc.vertex.module = module;
        desc.vertex.entryPoint = gpu::sv(row.vertex_entry);
        desc.vertex.bufferCount = buffers.size();
        desc.vertex.buffers = buffers.data();
        desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
        desc.primitive.stripIndexFormat = WGPUIndexFormat_Undefined;
        desc.primitive.frontFace = WGPUFrontFace_CCW;
        desc.primitive.cullMode = row.cull == Cull::Back ? WGPUCullMode_Back : WGPUCullMode_None;
        desc.primitive.unclippedDepth = 0;
        desc.multisample.count = row.samples == Samples::One ? 1 : sample_count;
        desc.multisample.mask = 0xFFFFFFFFu;
        desc.multisample.alphaToCoverageEnabled = 0;

        if (row.depth != DepthTest::None) {
            depth = depth_state(row.depth, row.bias);
            desc.depthStencil = &depth;
        }

        if (!row.fragment_entry.empty()) {
            fragment.module = module;
            fragment.entryPoint = gpu::sv(row.fragment_entry);
            if (!row.constant.empty()) {
                constant.key = gpu::sv(row.constant);
                constant.value = row.constant_value;
                fragment.constantCount = 1;
                fragment.constants = &constant;
            }
            if (row.blend != Blend::NoColourTarget) {
                target.format = HDR_FORMAT;
                target.blend = blend_state(row.blend);
                target.writeMask = WGPUColorWriteMask_All;
                fragment.targetCount = 1;
                fragment.targets = &target;
            }
            desc.fragment = &fragment;
        }
    }
};

}  // namespace

// ============================================================================
// [SECTION] Bind-group layouts handed in
// ============================================================================

WGPUBindGroupLayout GroupLayouts::get(GroupId id) const {
    switch (id) {
        case GroupId::Globals: return globals;
        case GroupId::ShadowGlobals: return shadow_globals;
        case GroupId::Model: return model;
        case GroupId::Joints: return joints;
        case GroupId::Textuur: return textuur;
        case GroupId::Water: return water;
        case GroupId::AkkerProjecties: return akker_projecties;
        case GroupId::TerreinMaterialen: return terrein_materialen;
        case GroupId::OceanDraw: return ocean_draw;
        case GroupId::OceanScreen: return ocean_screen;
        case GroupId::Godrays: return godrays;
        case GroupId::Count: break;
    }
    return nullptr;
}

// ============================================================================
// [SECTION] Pipeline layouts
// ============================================================================

std::span<const LayoutDef> layout_defs() { return LAYOUTS; }

PipelineLayouts create_pipeline_layouts(WGPUDevice device, const GroupLayouts& groups) {
    PipelineLayouts out;
    for (const LayoutDef& def : LAYOUTS) {
        std::array<WGPUBindGroupLayout, 4> raw{};
        for (std::size_t i = 0; i < def.groups.size(); ++i) {
            raw[i] = groups.get(def.groups[i]);
            if (raw[i] == nullptr) {
                mirt::panic("pipeline layout " + std::string(def.label) + ": group " +
                            std::to_string(i) + " layout is missing");
            }
        }
        out.layouts[static_cast<std::size_t>(def.id)] = gpu::create_pipeline_layout(
            device, def.label, std::span<const WGPUBindGroupLayout>(raw.data(), def.groups.size()));
    }
    return out;
}

// ============================================================================
// [SECTION] Vertex buffer layouts
// ============================================================================

const WGPUVertexBufferLayout& mesh_vertex_layout() { return MESH_LAYOUT; }
const WGPUVertexBufferLayout& instance_layout() { return INSTANCE_LAYOUT; }
const WGPUVertexBufferLayout& skinned_vertex_layout() { return SKINNED_LAYOUT; }
const WGPUVertexBufferLayout& extra_stream_layout() { return EXTRA_LAYOUT; }

std::span<const WGPUVertexBufferLayout> vertex_buffer_layouts(VertexBuffers buffers) {
    switch (buffers) {
        case VertexBuffers::Mesh: return MESH_BUFFERS;
        case VertexBuffers::MeshInstance: return MESH_INSTANCE_BUFFERS;
        case VertexBuffers::MeshInstanceExtra: return MESH_INSTANCE_EXTRA_BUFFERS;
        case VertexBuffers::Skinned: return SKINNED_BUFFERS;
        case VertexBuffers::None: break;
    }
    return {};
}

// ============================================================================
// [SECTION] Pipeline table and creation
// ============================================================================

std::span<const PipelineDef> pipeline_defs() { return PIPELINES; }

std::vector<gpu::RenderPipeline> create_pipeline_rows(const gpu::Instance& instance,
                                                      WGPUDevice device,
                                                      std::span<const PipelineDef> rows,
                                                      const ShaderModules& modules,
                                                      const PipelineLayouts& layouts,
                                                      std::uint32_t sample_count) {
    // The descriptors point into each other: fill them in place.
    std::vector<PipelineDesc> descs(rows.size());
    std::vector<WGPURenderPipelineDescriptor> raw;
    raw.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        descs[i].fill(rows[i], modules, layouts, sample_count);
        raw.push_back(descs[i].desc);
    }
    return gpu::create_render_pipelines(instance, device, raw);
}

PipelineSet create_pipelines(const gpu::Instance& instance, WGPUDevice device,
                             ShaderModules& modules, const PipelineLayouts& layouts,
                             std::uint32_t sample_count) {
    constexpr auto sea_ice = static_cast<std::size_t>(ModuleId::SeaIce);
    if (!modules.modules[sea_ice]) {
        modules.modules[sea_ice] = create_module(device, ModuleId::SeaIce, sample_count);
    }
    std::vector<gpu::RenderPipeline> made =
        create_pipeline_rows(instance, device, PIPELINES, modules, layouts, sample_count);
    PipelineSet set;
    for (std::size_t i = 0; i < made.size(); ++i) {
        set.pipelines[static_cast<std::size_t>(PIPELINES[i].id)] = std::move(made[i]);
    }
    return set;
}

}  // namespace mirt::app::renderer
