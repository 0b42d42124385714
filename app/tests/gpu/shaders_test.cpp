// Shader modules and the pipeline catalogue on the CPU driver: every
// assembled module compiles, every catalogue pipeline builds against the
// shared layouts, and every shape of catalogue row (buffers, blending, depth,
// culling, samples, the screen-pass depth rewrite, all of bind group 0)
// builds with small stand-in shaders. A rejected module or pipeline panics,
// which fails the test.
#include "app/renderer/pipelines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/gpu/gpu.h"
#include "app/renderer/layouts.h"
#include "app/renderer/shaders.h"
#include "app/tests/gpu/support/offscreen.h"

namespace gpu = mirt::app::gpu;
namespace r = mirt::app::renderer;

namespace {

// [SECTION] Shared device ------------------------------------------------------

mirt::test::GpuContext& ctx() {
    static mirt::test::GpuContext c = mirt::test::make_gpu_context({"shaders-test"});
    return c;
}

constexpr std::uint32_t SAMPLE_COUNTS[] = {4, 1};

// [SECTION] Modules and catalogue --------------------------------------------------

TEST(ShaderModules, EveryModuleCompilesAtBothSampleCounts) {
    WGPUDevice dev = ctx().device.get();
    for (std::uint32_t samples : SAMPLE_COUNTS) {
        r::ShaderModules modules = r::create_shader_modules(dev, samples);
        for (const r::ModuleDef& def : r::module_defs()) {
            if (def.id == r::ModuleId::SeaIce) {
                EXPECT_EQ(modules.get(def.id), nullptr) << "made with the pipelines";
                continue;
            }
            EXPECT_NE(modules.get(def.id), nullptr) << def.label << " at " << samples;
        }
        EXPECT_TRUE(r::create_module(dev, r::ModuleId::SeaIce, samples));
    }
}

TEST(PipelineCatalogue, EveryPipelineBuildsAgainstTheSharedLayouts) {
    mirt::test::GpuContext& c = ctx();
    WGPUDevice dev = c.device.get();
    for (std::uint32_t samples : SAMPLE_COUNTS) {
        const r::Layouts layouts = r::create_layouts(dev, samples);
        const r::PipelineLayouts pipeline_layouts =
            r::create_pipeline_layouts(dev, r::group_layouts(layouts));
        for (const r::LayoutDef& def : r::layout_defs()) {
            EXPECT_NE(pipeline_layouts.get(def.id), nullptr) << def.label;
        }
        r::ShaderModules modules = r::create_shader_modules(dev, samples);
        const r::PipelineSet set =
            r::create_pipelines(c.instance, dev, modules, pipeline_layouts, samples);
        EXPECT_NE(modules.get(r::ModuleId::SeaIce), nullptr);

        std::vector<bool> in_table(r::PIPELINE_COUNT, false);
        for (const r::PipelineDef& def : r::pipeline_defs()) {
            in_table[static_cast<std::size_t>(def.id)] = true;
            EXPECT_NE(set.get(def.id), nullptr) << def.label << " at " << samples;
        }
        for (std::size_t i = 0; i < r::PIPELINE_COUNT; ++i) {
            if (!in_table[i]) {
                EXPECT_EQ(set.get(static_cast<r::PipelineId>(i)), nullptr) << i;
            }
        }
    }
}

// [SECTION] Every row shape with stand-in shaders -----------------------------------

// Lit stand-ins: compiled after the real prelude, so group 0 is the real
// "globals" group. vs_stub_screen and fs_stub_globals between them use every
// group-0 binding (the vertex-visible ones from the vertex stage).
constexpr const char* STUB_LIT_WGSL = R"(
struct StubModel {
    m: mat4x4<f32>,
    tint: vec4<f32>,
    fx: vec4<f32>,
};
@group(1) @binding(0) var<uniform> model: StubModel;
@group(2) @binding(0) var stub_tex: texture_2d<f32>;
@group(2) @binding(1) var stub_sampler: sampler;

struct StubOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) color: vec3<f32>,
    @location(1) uv: vec2<f32>,
};

fn stub_out(p: vec4<f32>, color: vec3<f32>, uv: vec2<f32>) -> StubOut {
    var out: StubOut;
    out.clip = g.view_proj * p;
    out.color = color;
    out.uv = uv;
    return out;
}

@vertex
fn vs_stub_mesh(@location(0) pos: vec3<f32>, @location(1) normal: vec3<f32>,
                @location(2) color: vec3<f32>, @location(3) uv: vec2<f32>) -> StubOut {
    return stub_out(model.m * vec4<f32>(pos + normal * 0.0, 1.0), color, uv);
}

@vertex
fn vs_stub_inst(@location(0) pos: vec3<f32>, @location(2) color: vec3<f32>,
                @location(3) uv: vec2<f32>, @location(4) m0: vec4<f32>,
                @location(5) m1: vec4<f32>, @location(6) m2: vec4<f32>,
                @location(7) m3: vec4<f32>, @location(8) tint: vec4<f32>,
                @location(9) snow: f32) -> StubOut {
    let im = mat4x4<f32>(m0, m1, m2, m3);
    return stub_out(model.m * im * vec4<f32>(pos, 1.0), color * tint.rgb + snow, uv);
}

@vertex
fn vs_stub_extra(@location(0) pos: vec3<f32>, @location(4) m0: vec4<f32>,
                 @location(5) m1: vec4<f32>, @location(6) m2: vec4<f32>,
                 @location(7) m3: vec4<f32>, @location(10) extra: vec4<f32>) -> StubOut {
    let im = mat4x4<f32>(m0, m1, m2, m3);
    return stub_out(model.m * im * vec4<f32>(pos, 1.0), extra.rgb, extra.xy);
}

@vertex
fn vs_stub_screen(@builtin(vertex_index) i: u32) -> StubOut {
    let xy = vec2<f32>(f32((i << 1u) & 2u), f32(i & 2u)) * 2.0 - 1.0;
    let rain = textureLoad(rain_map, vec2<i32>(0, 0), 0);
    let light = cl_lights[cl_index[0]].x + local_sh.lights[0].w + sh.split.y;
    var out: StubOut;
    out.clip = vec4<f32>(xy, 0.0, 1.0);
    out.color = g.sky.rgb * (rain + light);
    out.uv = xy;
    return out;
}

@fragment
fn fs_stub(in: StubOut) -> @location(0) vec4<f32> {
    return vec4<f32>(in.color * model.tint.rgb, model.tint.a);
}

@fragment
fn fs_stub_tex(in: StubOut) -> @location(0) vec4<f32> {
    return textureSample(stub_tex, stub_sampler, in.uv) * vec4<f32>(in.color, 1.0);
}

@fragment
fn fs_stub_globals(in: StubOut) -> @location(0) vec4<f32> {
    let uv = in.uv;
    let c = textureSample(cloud_base, samp3, vec3<f32>(uv, 0.5))
        + textureSample(cloud_detail, samp3, vec3<f32>(uv, 0.25))
        + textureSample(stone_tex, samp_tri, uv)
        + textureSample(slate_tex, samp_tri, uv);
    let sun = textureSampleCompareLevel(shadow_map, shadow_samp, uv, 1, 0.5);
    let point = textureSampleCompareLevel(local_map, shadow_samp, uv, 3, 0.5);
    return vec4<f32>(c.rgb * sun * point + in.color, g.sun_dir.w + sh.radius.x);
}
)";

// Screen passes: written for a multisampled scene depth and rewritten for
// one sample, as the real screen modules are.
constexpr const char* STUB_SCREEN_WGSL = R"(
@group(1) @binding(0) var depth_tex: texture_depth_multisampled_2d;
@group(1) @binding(0) var<uniform> screen_model: mat4x4<f32>;
@group(3) @binding(1) var depth: texture_depth_multisampled_2d;

@vertex
fn vs_stub_screen(@builtin(vertex_index) i: u32) -> @builtin(position) vec4<f32> {
    let xy = vec2<f32>(f32((i << 1u) & 2u), f32(i & 2u)) * 2.0 - 1.0;
    return vec4<f32>(xy, 0.0, 1.0);
}

@fragment
fn fs_stub_godrays(@builtin(position) p: vec4<f32>) -> @location(0) vec4<f32> {
    let d = textureLoad(depth_tex, vec2<i32>(p.xy), 0);
    return vec4<f32>(g.sun_col.rgb * d, 1.0) / f32(textureNumSamples(depth_tex));
}

@vertex
fn vs_stub_ocean(@location(0) pos: vec3<f32>) -> @builtin(position) vec4<f32> {
    return g.view_proj * screen_model * vec4<f32>(pos, 1.0);
}

@fragment
fn fs_stub_ocean(@builtin(position) p: vec4<f32>) -> @location(0) vec4<f32> {
    let d = textureLoad(depth, vec2<i32>(p.xy), 0);
    return vec4<f32>(d, 0.0, 0.0, 0.5) / f32(textureNumSamples(depth));
}
)";

// A leaf-card caster for the real fs_tex of the shadow module.
constexpr const char* STUB_SHADOW_WGSL = R"(
@vertex
fn vs_stub_shadow_inst(@location(0) pos: vec3<f32>, @location(3) uv: vec2<f32>,
                       @location(4) m0: vec4<f32>, @location(5) m1: vec4<f32>,
                       @location(6) m2: vec4<f32>, @location(7) m3: vec4<f32>) -> ShadowOut {
    var out: ShadowOut;
    out.clip = sg.light_vp * model.m * mat4x4<f32>(m0, m1, m2, m3) * vec4<f32>(pos, 1.0);
    out.uv = uv;
    return out;
}
)";

using M = r::ModuleId;
using L = r::LayoutId;
using V = r::VertexBuffers;
using B = r::Blend;
using D = r::DepthTest;
using C = r::Cull;
using S = r::Samples;
using P = r::PipelineId;

// One row per shape; the ids only name the rows.
constexpr r::PipelineDef STUB_ROWS[] = {
    {P::Static, "stub-static", M::Basis, "vs_stub_mesh", "fs_stub", L::Basis, V::Mesh,
     B::Replace, D::GreaterWrite, C::Back, S::Renderer},
    {P::ShopGlass, "stub-glass", M::Basis, "vs_stub_inst", "fs_stub", L::Basis,
     V::MeshInstance, B::Alpha, D::Greater, C::None, S::Renderer},
    {P::Halo, "stub-halo", M::Basis, "vs_stub_inst", "fs_stub", L::Basis, V::MeshInstance,
     B::Additive, D::Greater, C::None, S::Renderer, r::HALO_BIAS},
    {P::InstancedTex, "stub-tex", M::Basis, "vs_stub_inst", "fs_stub_tex", L::Textuur,
     V::MeshInstance, B::Replace, D::GreaterWrite, C::Back, S::Renderer},
    {P::TemplePom, "stub-extra-stream", M::Basis, "vs_stub_extra", "fs_stub_tex", L::Textuur,
     V::MeshInstanceExtra, B::Replace, D::GreaterWrite, C::None, S::Renderer},
    {P::Sky, "stub-sky", M::Basis, "vs_stub_screen", "fs_stub_globals", L::Sky, V::None,
     B::Replace, D::GreaterEqual, C::None, S::Renderer},
    {P::Godrays, "stub-godrays", M::Godrays, "vs_stub_screen", "fs_stub_godrays", L::Godrays,
     V::None, B::Additive, D::None, C::None, S::One},
    {P::Ocean, "stub-ocean", M::Godrays, "vs_stub_ocean", "fs_stub_ocean", L::Ocean, V::Mesh,
     B::Alpha, D::Greater, C::None, S::Renderer},
    {P::ShadowTex, "stub-shadow-tex", M::Shadow, "vs_stub_shadow_inst", "fs_tex", L::ShadowTex,
     V::MeshInstance, B::NoColourTarget, D::LessWrite, C::None, S::One, r::SHADOW_BIAS},
};

TEST(PipelineCatalogue, EveryRowShapeBuildsWithStandInShaders) {
    mirt::test::GpuContext& c = ctx();
    WGPUDevice dev = c.device.get();
    const std::string prelude = r::prelude_text();
    for (std::uint32_t samples : SAMPLE_COUNTS) {
        const r::Layouts layouts = r::create_layouts(dev, samples);
        const r::PipelineLayouts pipeline_layouts =
            r::create_pipeline_layouts(dev, r::group_layouts(layouts));

        r::ShaderModules stubs;
        stubs.modules[static_cast<std::size_t>(M::Basis)] =
            gpu::create_wgsl_module(dev, "stub-lit", prelude + "\n" + STUB_LIT_WGSL);
        stubs.modules[static_cast<std::size_t>(M::Godrays)] = gpu::create_wgsl_module(
            dev, "stub-screen", prelude + "\n" + r::msaa_patch_wgsl(samples, STUB_SCREEN_WGSL));
        stubs.modules[static_cast<std::size_t>(M::Shadow)] = gpu::create_wgsl_module(
            dev, "stub-shadow", r::assemble_module(M::Shadow, samples) + STUB_SHADOW_WGSL);

        const std::vector<gpu::RenderPipeline> made = r::create_pipeline_rows(
            c.instance, dev, STUB_ROWS, stubs, pipeline_layouts, samples);
        ASSERT_EQ(made.size(), std::size(STUB_ROWS));
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_TRUE(made[i]) << STUB_ROWS[i].label << " at " << samples;
        }
    }
}

}  // namespace
