// Functions of the shared prelude evaluated on the CPU driver (lighting,
// clouds, mist, sky, and the weather, wet and underwater functions): a full-screen
// pass over a one-row RGBA32F target whose pixel x evaluates case x with the
// renderer's real "globals" group, after Renderer::prepare_frame filled it.
#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/renderer/shaders.h"
#include "app/tests/gpu/support/headless_renderer.h"

namespace gpu = mirt::app::gpu;
namespace r = mirt::app::renderer;

namespace {

constexpr float RADIUS = 1000.0f;
constexpr std::uint32_t CASES = 14;
constexpr float SEA_LEVEL = RADIUS + 5.0f;

// Case x of the pass; each returns a vec4 read back as four floats.
constexpr std::string_view CASES_WGSL = R"(
@vertex fn vs_case(@builtin(vertex_index) i: u32) -> @builtin(position) vec4<f32> {
    return vec4<f32>(f32((i & 1u) * 4u) - 1.0, f32((i >> 1u) * 4u) - 1.0, 0.5, 1.0);
}

@fragment fn fs_case(@builtin(position) p: vec4<f32>) -> @location(0) vec4<f32> {
    let ground = normalize(g.cam_pos.xyz) * g.cam_pos.w;
    let up = normalize(g.cam_pos.xyz);
    switch (u32(p.x)) {
        case 0u: { return vec4<f32>(sun_shadow(ground, up, 0.5)); }
        case 1u: { return vec4<f32>(gamma_out(vec3<f32>(0.25)), 0.0); }
        case 2u: {
            // From the planet centre outwards: the shell starts at its inner radius.
            return vec4<f32>(cloud_interval(vec3<f32>(0.0), up, g.cloud.xy), 0.0, 0.0);
        }
        case 3u: { return vec4<f32>(moon_dir(), moon_full()); }
        case 4u: { return vec4<f32>(cloud_shadow(ground), night_at(ground), sun_up_at(ground), 0.0); }
        case 5u: { return vec4<f32>(shade_lit(ground, up, vec3<f32>(0.5), 0.0, p.xy), 0.0); }
        case 6u: { return mist_march(g.cam_pos.xyz, ground + up * 0.5, 0.5); }
        case 8u: {
            // 100 m from the camera, beyond the rain map's 48 m.
            let far = ground + vec3<f32>(100.0, 0.0, 0.0);
            return vec4<f32>(rain_exposure(far, 0.16), rain_open(far, 0.16), weather_fog(vec3<f32>(0.3), far).x, 0.0);
        }
        case 9u: {
            // Below sea level at the pole (outside the ocean cap) and inside the cap.
            return vec4<f32>(uw_depth_at(ground), uw_depth_at(OCEAN_DIR * g.cam_pos.w), 0.0, 0.0);
        }
        case 10u: {
            let w = water_downwash(ground);
            return vec4<f32>(length(w.gradient), w.height, w.foam, 0.0);
        }
        case 11u: {
            return vec4<f32>(surface_snow(vec3<f32>(0.3), ground, up, 0.0).x, wet_mark(0.0), wet_mark(1.0),
                             wet_roughness(1.0));
        }
        case 12u: {
            // 3 m in front of the camera, facing it.
            let wp = g.cam_pos.xyz + g.cluster.xyz * 3.0;
            let n = -g.cluster.xyz;
            return vec4<f32>(point_lights(wp, n, vec3<f32>(0.5)).x,
                             wet_point_lights(wp, n, vec3<f32>(0.5), 0.5, 0.1, 0.3).x,
                             select(0.0, 1.0, cluster_of(wp) != 0xFFFFFFFFu), 0.0);
        }
        case 13u: {
            // A grey figure surface facing up 100 m ahead: beyond the droplets
            // and the rain map, so open to the rain.
            let wp = g.cam_pos.xyz + g.cluster.xyz * 100.0;
            let wet = figure_wet(vec3<f32>(0.5), vec3<f32>(0.3, 1.2, 0.1), wp, bol_up(wp));
            return vec4<f32>(wet.x, rain_open(wp, 0.10), 0.0, 0.0);
        }
        default: { return vec4<f32>(sky_color(up), 0.0); }
    }
}
)";

constexpr std::string_view WET_FIGURES[] = {"shaders/wet_figures.wgsl"};

struct Fixture {
    mirt::test::HeadlessRenderer headless{"prelude-test", "64x64", mirt::test::flat_cloud_init(0, 255)};
    gpu::RenderPipeline pipeline;
    ~Fixture() { pipeline.reset(); }
};

// No cloud noise anywhere; the cases' pipeline on the "globals" group.
Fixture& fixture() {
    static Fixture f;
    if (f.pipeline) return f;
    r::RendererState& rd = f.headless.state();
    const gpu::ShaderModule module = gpu::create_wgsl_module(
        rd.device.get(), "prelude-cases",
        r::prelude_text() + "\n" + r::join_sources(WET_FIGURES) + "\n" + std::string(CASES_WGSL));
    WGPUColorTargetState target{};
    target.format = WGPUTextureFormat_RGBA32Float;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = module.get();
    fragment.entryPoint = gpu::sv("fs_case");
    fragment.targetCount = 1;
    fragment.targets = &target;
    WGPURenderPipelineDescriptor desc{};
    desc.label = gpu::sv("prelude-cases");
    desc.layout = rd.pipeline_layouts.get(r::LayoutId::Sky);  // "globals" only
    desc.vertex.module = module.get();
    desc.vertex.entryPoint = gpu::sv("vs_case");
    desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    desc.multisample.count = 1;
    desc.multisample.mask = 0xFFFFFFFFu;
    desc.fragment = &fragment;
    f.pipeline = gpu::create_render_pipeline(rd.device.get(), desc);
    return f;
}

// Standing on the ground at the north pole with the sun at `sun_up`.
r::FrameInput frame(float sun_up) {
    r::FrameInput in = mirt::test::north_pole_frame(RADIUS, 1.0f);
    in.sun_dir = {std::sqrt(1.0f - sun_up * sun_up), sun_up, 0.0f};
    in.sun_up = sun_up;
    in.daylight = sun_up > 0.0f ? 1.0f : 0.0f;
    in.time = 5.0f;
    in.sea_level = SEA_LEVEL;
    return in;
}

// Every case for `in`, 4 floats each.
std::vector<std::array<float, 4>> evaluate(const r::FrameInput& in) {
    Fixture& f = fixture();
    r::RendererState& rd = f.headless.state();
    rd.prepare_frame(in);
    const WGPUDevice dev = rd.device.get();
    const r::TextureWithView target = r::create_texture_with_view(
        dev, "cases",
        {CASES, 1, 1, 1, 1, WGPUTextureDimension_2D, WGPUTextureFormat_RGBA32Float,
         WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc});
    gpu::CommandEncoder encoder = gpu::create_encoder(dev, "cases");
    // The sun cascades of the empty scene: depth 1 everywhere.
    r::record_sun_cascade_passes(rd, encoder.get());
    {
        const WGPURenderPassColorAttachment colour =
            gpu::color_attachment(target.view.get(), WGPUColor{-1.0, -1.0, -1.0, -1.0});
        WGPURenderPassDescriptor desc{};
        desc.colorAttachmentCount = 1;
        desc.colorAttachments = &colour;
        gpu::RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder.get(), &desc));
        wgpuRenderPassEncoderSetPipeline(pass.get(), f.pipeline.get());
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, rd.globals_bind_group.get(), 0, nullptr);
        wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
        wgpuRenderPassEncoderEnd(pass.get());
    }
    const gpu::Buffer read = gpu::create_buffer(dev, "cases-read", 256,
                                                WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    WGPUTexelCopyTextureInfo src{};
    src.texture = target.texture.get();
    src.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo dst{};
    dst.buffer = read.get();
    dst.layout.bytesPerRow = 256;
    dst.layout.rowsPerImage = 1;
    const WGPUExtent3D extent{CASES, 1, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &src, &dst, &extent);
    gpu::submit(rd.queue.get(), gpu::finish(encoder.get()));
    const std::vector<std::uint8_t> bytes =
        gpu::read_buffer(rd.instance, dev, read.get(), 0, CASES * 16).expect("map");
    std::vector<std::array<float, 4>> out(CASES);
    std::memcpy(out.data(), bytes.data(), CASES * 16);
    return out;
}

}  // namespace

TEST(Prelude, LightingAtNoonAndAtNight) {
    const std::vector<std::array<float, 4>> noon = evaluate(frame(0.9f));
    // Shadows on, nothing casts: unshadowed.
    EXPECT_FLOAT_EQ(noon[0][0], 1.0f);
    // A sRGB output: gamma_out leaves the colour linear.
    EXPECT_FLOAT_EQ(noon[1][0], 0.25f);
    // The cumulus shell from the centre: it starts at the inner radius.
    const r::RendererState& rd = fixture().headless.state();
    EXPECT_NEAR(noon[2][0], rd.globals.cloud[0], 0.01f);
    EXPECT_NEAR(noon[2][1], rd.globals.cloud[0] + rd.globals.cloud[1], 0.01f);
    // No sky system: the fixed moon, full.
    const glm::vec3 sun = glm::normalize(glm::vec3(std::sqrt(1.0f - 0.81f), 0.9f, 0.0f));
    const glm::vec3 moon = glm::normalize(-sun + glm::vec3(0.35f, 0.30f, -0.25f));
    EXPECT_NEAR(noon[3][0], moon.x, 1e-5f);
    EXPECT_NEAR(noon[3][2], moon.z, 1e-5f);
    EXPECT_FLOAT_EQ(noon[3][3], 1.0f);
    // Empty cloud noise: no cloud shadow; day.
    EXPECT_FLOAT_EQ(noon[4][0], 1.0f);
    EXPECT_FLOAT_EQ(noon[4][1], 0.0f);
    EXPECT_FLOAT_EQ(noon[4][2], 1.0f);
    // Mist off: nothing scattered, everything transmitted.
    EXPECT_EQ(noon[6], (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    // The zenith at noon is blue.
    EXPECT_GT(noon[7][2], noon[7][0]);
    // Beyond the rain map: no exposure, yet open sky; clear air leaves the colour.
    EXPECT_EQ(noon[8], (std::array<float, 4>{0.0f, 1.0f, 0.3f, 0.0f}));
    // Below sea level outside the ocean cap is dry; inside it 5 m deep.
    EXPECT_FLOAT_EQ(noon[9][0], -1.0f);
    EXPECT_NEAR(noon[9][1], 5.0f, 1e-3f);
    // No blown rings; no snow lying; the reflection marker and film roughness.
    EXPECT_EQ(noon[10], (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(noon[11][0], 0.3f);
    EXPECT_FLOAT_EQ(noon[11][1], 1.0f);
    EXPECT_FLOAT_EQ(noon[11][2], 0.25f);
    EXPECT_NEAR(noon[11][3], 0.02f, 1e-6f);

    const std::vector<std::array<float, 4>> night = evaluate(frame(-0.7f));
    EXPECT_FLOAT_EQ(night[4][0], 1.0f) << "no cloud shadow samples at night";
    EXPECT_FLOAT_EQ(night[4][1], 1.0f);
    EXPECT_FLOAT_EQ(night[4][2], 0.0f);
    // A grey ground lit by ambient and moon only: much darker than by day,
    // and still not black (the moon's fill).
    const float day_lum = noon[5][1];
    const float night_lum = night[5][1];
    EXPECT_GT(night_lum, 0.0f);
    EXPECT_LT(night_lum, 0.2f * day_lum) << night_lum << " vs " << day_lum;
    EXPECT_GT(night[5][2], night[5][0]) << "the night ambient is blue";
}

TEST(Prelude, ClusteredLightsLightThePointInFrontOfTheCamera) {
    r::FrameInput in = frame(-0.7f);
    const std::vector<std::array<float, 4>> dark = evaluate(in);
    EXPECT_EQ(dark[12], (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f})) << "no lights: no cluster";

    // A white light at the camera reaching 6 m: at 3 m the soft falloff is
    // (1 − 3/6)² / (1 + 0.25·9) and the surface faces it.
    r::PointLight l;
    l.position = in.camera_position;
    l.range = 6.0f;
    l.colour = {1.0f, 1.0f, 1.0f};
    l.intensity = 2.0f;
    in.lights = {l};
    const std::vector<std::array<float, 4>> lit = evaluate(in);
    const float expected = 0.5f * 2.0f * 0.25f / 3.25f;
    EXPECT_FLOAT_EQ(lit[12][2], 1.0f);
    EXPECT_NEAR(lit[12][0], expected, 1e-4f);
    EXPECT_NEAR(lit[12][1], expected, 1e-4f) << "a point light has no wet gloss";

    // Out of reach: the light's sphere stops short of the point.
    in.lights[0].range = 2.5f;
    EXPECT_NEAR(evaluate(in)[12][0], 0.0f, 1e-6f);
}

TEST(Prelude, WetFiguresDarkenAboveTheDryThreshold) {
    r::FrameInput in = frame(0.9f);
    in.wetness = 0.01f;
    EXPECT_FLOAT_EQ(evaluate(in)[13][0], 0.5f) << "a barely wet figure looks dry";
    in.wetness = 0.8f;
    const std::array<float, 4> wet = evaluate(in)[13];
    ASSERT_EQ(wet[1], 1.0f) << "open to the rain";
    // Facing up (top = 1): darkened by 0.18 × wet.
    EXPECT_NEAR(wet[0], 0.5f * (1.0f - 0.18f * 0.8f * wet[1]), 1e-5f);
}
