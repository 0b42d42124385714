#pragma once
// The one renderer of the run: GPU device and output surface, shader
// modules, shared layouts and resources, pipelines, scene render targets and
// the HUD, built once by renderer_new; the title frame and the empty frame.
//
// [SECTION] Construction input
// [SECTION] Subsystems not built yet
// [SECTION] Renderer
// [SECTION] Construction

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/asset.h"
#include "app/gfx_settings.h"
#include "app/gpu/gpu.h"
#include "app/hud/hud.h"
#include "app/renderer/globals.h"
#include "app/renderer/layouts.h"
#include "app/renderer/pipelines.h"
#include "app/renderer/shaders.h"
#include "app/renderer/targets.h"
#include "core/result.h"

namespace mirt::app::platform {
class Window;
}

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Construction input
// ============================================================================

// Prepared by the boot: the baked cloud noise and the decoded stone images.
struct RendererInit {
    std::vector<std::uint8_t> cloud_base;    // cloud_base_edge³ × 4 bytes RGBA8
    std::vector<std::uint8_t> cloud_detail;  // cloud_detail_edge³ × 4 bytes RGBA8
    std::uint32_t cloud_base_edge = 0;
    std::uint32_t cloud_detail_edge = 0;
    std::optional<RgbaImage> limestone;  // absent when it failed to load
    std::optional<RgbaImage> slate;
};

// ============================================================================
// [SECTION] Subsystems not built yet
// ============================================================================

// States made by builders of other subsystems. They stay absent until those
// subsystems exist; the renderer skips what they would draw.
struct TerrainMaterials {};
struct RockMaterials {};
struct GpuTimer {};
struct Underwater {};
struct CrowdRenderer {};
struct Preview {};
struct PostProcessing {};
struct Ssr {};

// ============================================================================
// [SECTION] Renderer
// ============================================================================

// Result of a frame for the caller's surface handling.
enum class FrameStatus : std::uint8_t {
    Reconfigure = 0,        // outdated or lost: resize at the window's current size
    SurfaceValidation = 1,  // log "frame: validatiefout op het oppervlak"
    Ok = 2,                 // drawn, or skipped (no surface, no image)
};

// Look parameters of the per-frame preparation, with their start values.
struct LookParams {
    float sun_shadow_strength = 1.0f;
    float mist_floor = 0.0f;
    float mist_thickness = 8.0f;     // m
    float mist_extinction = 0.12f;   // per m
    float mist_bank_size = 38.0f;    // m
    std::uint32_t mist_steps = 8;
    float haze_strength = 1.0f;
    float cloud_cover = 0.8f;
    float cloud_frequency = 2.2f;    // knob: the noise scale is divided by clamp(knob / 2.2, 0.25, 4)
    float cloud_shadow_strength = 0.85f;
    std::uint32_t zenith = 0x2F6FD0;   // 0xRRGGBB, sRGB
    std::uint32_t horizon = 0xBCD9F2;
    std::uint32_t dusk = 0xFF8A4A;
    bool cloud_shell_override = false;
};

struct Renderer {
    // The library instance stays alive for the renderer's whole life: every
    // wait and callback goes through it. Declared first, released last.
    gpu::Instance instance;
    // Absent when headless. The window it was made for must outlive it.
    gpu::Surface surface;
    // The surface's configuration (size in physical pixels, format, view
    // format); headless, the offscreen output of the capture size.
    gpu::SurfaceConfig config;
    gpu::Device device;
    gpu::Queue queue;

    std::uint32_t sample_count = 1;  // 1, or 4 with MSAA; fixed for the run
    float render_scale = 1.0f;       // 0.25..1, the scene's share of the output size
    // 1.0 when the output view is not sRGB (the final shaders encode
    // themselves), 0.0 when it is.
    float output_gamma = 0.0f;
    GfxSettings gfx;
    Globals globals{};  // CPU copy, filled every frame
    LookParams look;

    // Shader modules, layouts, samplers and built-in resources.
    ShaderModules modules;
    Layouts layouts;
    Samplers samplers;
    SunShadowMap sun_shadow;
    RainOcclusion rain_occlusion;
    PointShadowTargets point_shadows;
    BuiltinTextures textures;
    FarmProjection farm_projection;
    PipelineLayouts pipeline_layouts;
    PipelineSet pipelines;
    GlobalsBuffers globals_buffers;
    gpu::BindGroup globals_bind_group;   // "globals"
    gpu::BindGroup preview_bind_group;   // "voorbeeld-globals"; needs the preview

    // Scene targets at the render size, and the screen effects' depth group.
    RenderTarget depth_target;
    RenderTarget msaa_target;
    gpu::BindGroup godrays_bind_group;   // "godrays"

    std::optional<TerrainMaterials> terrain_materials;
    std::optional<RockMaterials> rock_materials;
    std::optional<GpuTimer> timer_forward;  // present only with timestamp queries
    std::optional<GpuTimer> timer_shadow;
    std::optional<Underwater> underwater;
    std::optional<CrowdRenderer> crowd;
    std::optional<Preview> preview;
    std::optional<PostProcessing> post;
    std::optional<Ssr> ssr;
    gpu::RenderPipeline temple_haze;   // "temple-haze"
    gpu::RenderPipeline orbit_atmos;   // "orbit-atmos"
    gpu::RenderPipeline cloud_front;   // "cloud-front"

    // Always present once renderer_new has returned.
    std::optional<hud::Hud> hud;

    // The title and loading screens' frame: a near-black clear with the HUD.
    // Headless it draws nothing.
    FrameStatus render_title();

    // Submits an empty command buffer "leeg" (frames that draw nothing).
    void submit_empty();

    // The window's new physical size: reconfigures the surface at that size
    // and rebuilds the scene targets at the render size (each side times the
    // render scale, rounded, at least 1). A zero side changes nothing.
    void resize(std::uint32_t width, std::uint32_t height);
};

// ============================================================================
// [SECTION] Construction
// ============================================================================

// Opens the GPU (with a surface for `window`, or headless at the
// MIRT_CAPTURE_SIZE size when it is null) and builds everything. Errors:
// "surface: …", "no GPU adapter found: …", "device: …", "surface not
// supported". A shader or pipeline the library rejects stops the program.
core::Result<std::unique_ptr<Renderer>> renderer_new(platform::Window* window,
                                                     const RendererInit& init);

}  // namespace mirt::app::renderer
