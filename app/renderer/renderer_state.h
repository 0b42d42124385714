#pragma once
// The renderer's private state behind its interface (renderer.h): GPU
// device and output surface, shader modules, shared layouts and resources,
// pipelines, scene render targets, the mesh-slot table with its culling
// data, the per-frame state, and the internal steps of the frame. Included
// by renderer sources, the boot, the loading and headless code and tests
// that need the internals; scenes use renderer.h.
//
// [SECTION] Construction input
// [SECTION] Subsystems not built yet
// [SECTION] Frame records
// [SECTION] RendererState

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/asset.h"
#include "app/gfx_settings.h"
#include "app/gpu/gpu.h"
#include "app/hud/hud.h"
#include "app/renderer/frustum.h"
#include "app/renderer/globals.h"
#include "app/renderer/layouts.h"
#include "app/renderer/mesh_registry.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/pipelines.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/shaders.h"
#include "app/renderer/shadow.h"
#include "app/renderer/skin_cull.h"
#include "app/renderer/targets.h"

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

// States made by builders of other subsystems. The terrain materials
// (terrain_materials.h) and post-processing (post.h) exist; the others come
// with their own folders (empty stand-ins in renderer.cpp until then), stay
// absent until those subsystems exist, and the renderer skips what they
// would draw.
struct TerrainMaterials;
struct RockMaterials;
struct GpuTimer;
struct Underwater;
struct Ocean;
struct CrowdRenderer;
struct Preview;
struct PostProcessing;
struct Ssr;

// ============================================================================
// [SECTION] Frame records
// ============================================================================

// A figure preview for one frame (the colonist preview of the pause menu).
struct PreviewRequest {
    glm::mat4 view_proj{1.0f};  // forward depth 0..1
    std::array<float, 4> rect{};  // x, y, width, height, physical pixels
    glm::vec3 camera{0.0f};
    glm::vec3 sun_dir{0.0f, 1.0f, 0.0f};
};

// ============================================================================
// [SECTION] RendererState
// ============================================================================

struct RendererState final : Renderer {
    // Defined where the subsystems not built yet are complete (renderer.cpp).
    RendererState();
    ~RendererState() override;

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
    // Set by the headless capture jobs: lets the frame run the cutscene
    // depth-of-field pass (read once post-processing exists).
    bool offline_capture = false;
    GfxSettings gfx;
    Globals globals{};  // CPU copy, filled every frame
    LookParams look;
    TempleLighting temple;
    SceneUniforms scene_uniforms;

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

    std::unique_ptr<TerrainMaterials> terrain_materials;
    std::unique_ptr<RockMaterials> rock_materials;
    std::unique_ptr<GpuTimer> timer_forward;  // present only with timestamp queries
    std::unique_ptr<GpuTimer> timer_shadow;
    std::unique_ptr<Underwater> underwater;
    std::unique_ptr<Ocean> ocean;  // the sea's surface (ocean.h)
    std::unique_ptr<CrowdRenderer> crowd;
    std::unique_ptr<Preview> preview;
    std::unique_ptr<PostProcessing> post;
    std::unique_ptr<Ssr> ssr;
    // Set by the title screen and the space scenes: the orbit atmosphere
    // takes the place of the cloud front.
    bool orbit_view = false;
    gpu::RenderPipeline temple_haze;   // "temple-haze"
    gpu::RenderPipeline orbit_atmos;   // "orbit-atmos"
    gpu::RenderPipeline cloud_front;   // "cloud-front"

    // Mesh slots, their culling data and the texture cache (content key ->
    // shared "textuur" bind group; entries are never removed).
    MeshSlots slots;
    SkinCull skin_cull;
    std::vector<std::uint8_t> grass_draw_codes;  // per slot, rebuilt every frame
    std::map<std::uint64_t, std::shared_ptr<const gpu::BindGroup>> texture_cache;

    // Per-frame state kept between frames.
    glm::vec3 camera_position{0.0f};
    std::uint32_t active_layer = 0;
    std::optional<SlotClock::time_point> previous_prepare;
    float frame_dt = 0.0f;          // s, the exposure's time step
    float desert_grading = 0.0f;
    WeatherCounts weather;
    PassFlags pass_flags;
    ShadowGlobals depth_pass{};     // wind, wind2, time of the depth passes
    std::vector<SunCascade> cascades;
    std::optional<SunCascade> cascade_cache;
    std::uint32_t shadow_frame_counter = 0;
    bool cascade_reused = false;
    bool cascades_recorded = false;
    bool shadow_cull_valid = false;
    std::uint32_t shadow_cull_frame = 0;
    bool point_shadows_active = false;  // set by the point-shadow preparation
    std::optional<PreviewRequest> preview_request;

    // --- Internal steps ---------------------------------------------------------

    // Frees the slot at once (the deferred releases end here).
    void free_mesh_slot(MeshHandle slot);
    // The camera frustum, then one per sun cascade while sun shadows are on.
    std::vector<Frustum> frame_frustums(const FrameInput& frame) const;
    // Every pass of the scene onto `target`.
    void record_passes(WGPUCommandEncoder encoder, WGPUTextureView target,
                       const FrameInput& frame);

    // The surface's next image to draw on. Without one the texture is empty
    // and `status` is what the frame returns; a time-out first submits the
    // "geen-beeld" encoder and waits 16 ms.
    struct SurfaceImage {
        gpu::SurfaceTexture texture;
        FrameStatus status = FrameStatus::Ok;
    };
    SurfaceImage acquire_image();
};

// The state behind the interface (renderer_new makes every Renderer as a
// RendererState).
inline RendererState& state_of(Renderer& r) { return static_cast<RendererState&>(r); }
inline const RendererState& state_of(const Renderer& r) {
    return static_cast<const RendererState&>(r);
}

}  // namespace mirt::app::renderer
