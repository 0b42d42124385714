#pragma once
// The one renderer of the run: GPU device and output surface, shader
// modules, shared layouts and resources, pipelines, scene render targets and
// the HUD, built once by renderer_new; the mesh-slot table with its
// registration and instance operations; the per-frame preparation and the
// frame driver. The members are implemented in renderer.cpp (construction,
// title frame, resize), mesh_registry.cpp (slots, registration, instances),
// instance_cull.cpp, prepare.cpp and frame.cpp.
//
// [SECTION] Construction input
// [SECTION] Subsystems not built yet
// [SECTION] Frame records
// [SECTION] Renderer
// [SECTION] Construction

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/asset.h"
#include "app/gfx_settings.h"
#include "app/gpu/gpu.h"
#include "app/hud/hud.h"
#include "app/renderer/globals.h"
#include "app/renderer/layouts.h"
#include "app/renderer/mesh_registry.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/pipelines.h"
#include "app/renderer/prepare.h"
#include "app/renderer/shaders.h"
#include "app/renderer/skin_cull.h"
#include "app/renderer/targets.h"
#include "core/base/result.h"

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
// [SECTION] Frame records
// ============================================================================

// One fitted sun cascade. The list stays empty until the cascade fitting
// exists; everything that reads it then sees no cascades.
struct SunCascade {
    glm::mat4 view_proj{1.0f};     // world to light clip, depth 0..1
    float filter_radius = 0.0f;    // soft-shadow disc, uv units
    glm::vec3 centre{0.0f};        // snapped window centre
    float half_extent = 0.0f;      // m
    float depth_range = 0.0f;      // m
};

// A figure preview for one frame (the colonist preview of the pause menu).
struct PreviewRequest {
    glm::mat4 view_proj{1.0f};  // forward depth 0..1
    std::array<float, 4> rect{};  // x, y, width, height, physical pixels
    glm::vec3 camera{0.0f};
    glm::vec3 sun_dir{0.0f, 1.0f, 0.0f};
};

// ============================================================================
// [SECTION] Renderer
// ============================================================================

// Result of a frame for the caller's surface handling.
enum class FrameStatus : std::uint8_t {
    Reconfigure = 0,        // outdated or lost: resize at the window's current size
    SurfaceValidation = 1,  // log "frame: validatiefout op het oppervlak"
    Ok = 2,                 // drawn, or skipped (no surface, no image)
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

    // --- Mesh-slot table (mesh_registry.cpp) ---------------------------------

    // Every registration ends here: reuses the last freed slot or appends one.
    MeshHandle insert_mesh(gpu::Buffer vertex_buffer, gpu::Buffer index_buffer,
                           std::uint32_t index_count, MeshKind kind, std::string_view label);
    // Immediate release without a film tape, deferred (60 s) while it records.
    void remove_mesh(MeshHandle slot);
    void free_mesh_slot(MeshHandle slot);
    // Removal that also frees the vertex and index memory at once.
    void destroy_mesh(MeshHandle slot);
    std::uint32_t mesh_generation(MeshHandle slot) const;
    std::vector<TapeRecord> take_tape_frame();

    // Vertex buffer (one placeholder vertex when empty) and index buffer
    // (three zero indices when empty), filled at creation.
    std::pair<gpu::Buffer, gpu::Buffer> create_mesh_buffers(const core::MeshData& mesh,
                                                           std::string_view label);
    // The instances (one placeholder when empty) and the capacity max(n, 1).
    std::pair<gpu::Buffer, std::uint64_t> create_instance_buffer(
        std::span<const core::InstanceData> instances, std::string_view label);
    void set_mesh_bounds(MeshHandle slot, std::span<const core::MeshVertex> vertices,
                         std::span<const core::InstanceData> instances);

    // --- Registration by kind (mesh_registry.cpp) -----------------------------

    MeshHandle add_mesh(const core::MeshData& mesh, std::string_view label);
    MeshHandle add_instanced_mesh(const core::MeshData& mesh,
                                  std::span<const core::InstanceData> instances,
                                  std::string_view label);
    MeshHandle add_particle_instances(const core::MeshData& mesh,
                                      std::span<const core::InstanceData> instances,
                                      std::string_view label);
    MeshHandle add_smoke_instances(const core::MeshData& mesh,
                                   std::span<const core::InstanceData> instances,
                                   std::string_view label);
    // The name other subsystems give add_smoke_instances.
    MeshHandle upload_mesh(const core::MeshData& mesh,
                           std::span<const core::InstanceData> instances, std::string_view label) {
        return add_smoke_instances(mesh, instances, label);
    }
    MeshHandle add_fire_instances(const core::MeshData& mesh,
                                  std::span<const core::InstanceData> instances,
                                  std::string_view label);
    MeshHandle add_ground_blob_instances(const core::MeshData& mesh,
                                         std::span<const core::InstanceData> instances,
                                         float opacity, std::string_view label);
    MeshHandle add_grass_instances(const core::MeshData& mesh,
                                   std::span<const core::InstanceData> instances,
                                   float height_class, std::string_view label);
    // fade: near, far, inner near, inner far (m).
    MeshHandle add_foliage_instances(const core::MeshData& mesh,
                                     std::span<const core::InstanceData> instances,
                                     const GpuVec4& fade, std::string_view label);
    // species: 0 butterfly, 1 bee, 2 grasshopper.
    MeshHandle add_insect_instances(const core::MeshData& mesh,
                                    std::span<const core::InstanceData> instances,
                                    float species, std::string_view label);
    MeshHandle add_halo_mesh(const core::MeshData& mesh,
                             std::span<const core::InstanceData> instances,
                             std::string_view label);
    MeshHandle add_terrain_mesh(const core::MeshData& mesh, std::string_view label);
    // Always labelled "zee-ijs".
    MeshHandle add_sea_ice_mesh(const core::MeshData& mesh, float sea_level_radius);
    MeshHandle add_textured_mesh(const TexturedMeshDesc& desc,
                                 std::span<const core::InstanceData> instances,
                                 std::string_view label);
    MeshHandle add_textured_instanced_mesh(const core::MeshData& mesh,
                                           std::span<const core::InstanceData> instances,
                                           const RgbaImage& image, float cutoff,
                                           std::string_view label);
    MeshHandle add_cached_textured_mesh(const core::MeshData& mesh,
                                        std::span<const core::InstanceData> instances,
                                        const RgbaImage& image, float cutoff,
                                        std::string_view label);
    // part: 0 bark, 1 leaf.
    MeshHandle add_willow_mesh(const core::MeshData& mesh,
                               std::span<const core::InstanceData> instances,
                               std::shared_ptr<const gpu::BindGroup> texture, std::uint8_t part,
                               std::string_view label);
    MeshHandle add_sandstone_mesh(const core::MeshData& mesh,
                                  std::span<const core::InstanceData> instances,
                                  std::shared_ptr<const gpu::BindGroup> texture, bool near,
                                  std::string_view label);
    MeshHandle add_rock_kit_mesh(const core::MeshData& mesh,
                                 std::span<const core::InstanceData> instances,
                                 std::shared_ptr<const gpu::BindGroup> texture,
                                 std::string_view label);
    // A camera-facing card around `centre` (model space); instances come later.
    MeshHandle add_impostor_card(const RgbaImage& image, const std::array<float, 3>& centre,
                                 float half_size, std::string_view label);
    MeshHandle upload_water_mesh(const core::MeshData& mesh, std::span<const Wave> waves,
                                 const WaterParams& params, std::string_view label);
    MeshHandle add_skinned_mesh(const core::SkinnedMeshData& mesh, std::string_view label);
    // New triangles for a terrain slot whose vertices stay.
    void create_terrain_detail_buffers(MeshHandle slot, std::span<const std::uint32_t> indices);
    std::shared_ptr<const gpu::BindGroup> create_rock_kit_bind_group(const RgbaImage& image);
    std::shared_ptr<const gpu::BindGroup> create_sandstone_bind_group(const RgbaImage& image);
    // Takes effect from the next frame (the sample count stays as built).
    void apply_graphics_settings(const GfxSettings& settings);

    // --- Instances and poses (mesh_registry.cpp, instance_cull.cpp) ----------

    // Replaces the instances of an instance-carrying slot (recorded on the tape).
    void set_instances(MeshHandle slot, std::span<const core::InstanceData> instances);
    // Writes or grows the instance buffer, sets the count, refits the bounds.
    void upload_instances(MeshHandle slot, std::span<const core::InstanceData> instances);
    // Makes the slot's instances subject to per-frame culling (nothing uploaded).
    void set_cullable_instances(MeshHandle slot, std::span<const core::InstanceData> instances,
                                const std::array<float, 3>& centre, float radius);
    // Once per frame, after the scenes wrote their instances.
    void update_instance_culling(const FrameInput& frame);
    // The camera frustum, then one per sun cascade while sun shadows are on.
    std::vector<Frustum> frame_frustums(const FrameInput& frame) const;
    // Uploads the first 128 matrices and refreshes the skin bounds.
    void set_skin_pose(MeshHandle slot, std::span<const GpuMat4> matrices);

    // --- Frame (prepare.cpp, frame.cpp) ---------------------------------------

    // Fills Globals and the culling decisions of the frame and uploads them.
    void prepare_frame(const FrameInput& frame);
    // Acquires, prepares, records, draws the HUD, submits and presents.
    // Headless it only prepares.
    FrameStatus render_frame(const FrameInput& frame);
    // Every pass of the scene onto `target`.
    void record_passes(WGPUCommandEncoder encoder, WGPUTextureView target,
                       const FrameInput& frame);
    std::uint64_t visible_mesh_count() const;
    DrawStats scene_draw_stats() const;

    // The title and loading screens' frame: a near-black clear with the HUD.
    // Headless it draws nothing.
    FrameStatus render_title();

    // The surface's next image to draw on. Without one the texture is empty
    // and `status` is what the frame returns; a time-out first submits the
    // "geen-beeld" encoder and waits 16 ms.
    struct SurfaceImage {
        gpu::SurfaceTexture texture;
        FrameStatus status = FrameStatus::Ok;
    };
    SurfaceImage acquire_image();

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
