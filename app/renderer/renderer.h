#pragma once
// The renderer's interface, the part scenes and the application use: mesh
// registration, instance and pose writes, the frame entries, resize and the
// HUD. Everything it names is forward-declared, so including it brings in no
// GPU declarations, no window layer and no subsystem. The renderer's state
// and its internal steps are in renderer_state.h, which only renderer
// sources, the boot, the loading and headless code and tests include. The
// members are implemented in renderer.cpp (construction, title frame,
// resize), mesh_registry.cpp (slots, registration, instances),
// instance_cull.cpp, prepare.cpp and frame.cpp.
//
// [SECTION] Forward declarations
// [SECTION] Renderer
// [SECTION] Construction

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/renderer/renderer_types.h"
#include "core/base/result.h"

// ============================================================================
// [SECTION] Forward declarations
// ============================================================================

namespace mirt::core {
struct InstanceData;
struct MeshData;
struct MeshVertex;
struct SkinnedMeshData;
}  // namespace mirt::core

namespace mirt::core::face {
struct Face;
}  // namespace mirt::core::face

namespace mirt::app {
struct GfxSettings;
struct RgbaImage;
}  // namespace mirt::app

namespace mirt::app::gpu {
class BindGroup;
class Buffer;
}  // namespace mirt::app::gpu

namespace mirt::app::hud {
class Hud;
}

namespace mirt::app::platform {
class Window;
}

namespace mirt::app::renderer {

// What the performance overlay's status line reads of the renderer.
struct RendererStatus {
    std::uint8_t quality = 1;          // 0 low, 1 medium, 2 and above high
    std::uint8_t terrain_mode = 1;     // 0 new, 1 old, 2 flat
    std::uint32_t material_size = 0;   // terrain material texture px; 0 on the fallback
    std::optional<float> forward_ms;   // mean GPU time of the forward pass
    std::optional<float> shadow_ms;    // and of the sun cascades
    bool shadows = false;
};

struct CullableModel;     // plant_model.h
struct DrawStats;         // mesh_slots.h
struct FrameInput;        // prepare.h
struct MeshKind;          // mesh_slots.h
struct PlantModel;        // plant_model.h
struct RendererInit;      // renderer_state.h
struct TapeRecord;        // mesh_slots.h
struct TexturedMeshDesc;  // mesh_registry.h
struct Wave;              // mesh_registry.h
struct WaterParams;       // mesh_registry.h

// ============================================================================
// [SECTION] Renderer
// ============================================================================

// Result of a frame for the caller's surface handling.
enum class FrameStatus : std::uint8_t {
    Reconfigure = 0,        // outdated or lost: resize at the window's current size
    SurfaceValidation = 1,  // log "frame: validatiefout op het oppervlak"
    Ok = 2,                 // drawn, or skipped (no surface, no image)
};

// The output's size in physical pixels.
struct OutputSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The one renderer of the run. Its state (RendererState, renderer_state.h)
// derives from it; renderer_new makes the only one.
struct Renderer {
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The overlay every screen draws into. Always present once renderer_new
    // has returned.
    std::unique_ptr<hud::Hud> hud;

    // The surface's size; headless, the size of the offscreen output.
    OutputSize output_size() const;

    // --- Mesh-slot table (mesh_registry.cpp) ---------------------------------

    // Every registration ends here: reuses the last freed slot or appends one.
    MeshHandle insert_mesh(gpu::Buffer vertex_buffer, gpu::Buffer index_buffer,
                           std::uint32_t index_count, MeshKind kind, std::string_view label);
    // Immediate release without a film tape, deferred (60 s) while it records.
    void remove_mesh(MeshHandle slot);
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
                           std::span<const core::InstanceData> instances, std::string_view label);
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
    // Uploads the first 128 matrices and refreshes the skin bounds.
    void set_skin_pose(MeshHandle slot, std::span<const GpuMat4> matrices);
    // The painted face of a skinned slot; other slots ignore it.
    void set_face_uniform(MeshHandle slot, const core::face::Face& block);
    // The traffic-light heads: an emissive instanced slot without shadows,
    // culled per instance with the sphere (0, 3, 0), 7 m.
    MeshHandle add_culled_emissive_mesh(const core::MeshData& mesh, std::string_view label);
    // A multi-part plant (or, with `stone`, a rock) as cullable slots on world
    // layer 3 without instances, sharing the model's sphere plus 2 m.
    CullableModel add_cullable_model(const PlantModel& model, std::string_view label, bool stone);

    // --- Dynamic geometry (mesh_registry.cpp) ----------------------------------

    // New vertex and index buffers ("overlay"); kind, payload, transform,
    // tint, fx and flags stay. Bounds are refitted over the new vertices.
    void replace_mesh_geometry(MeshHandle slot, const core::MeshData& mesh);
    // The same with a vertex buffer ("sneeuw-vertices") the scene rewrites in
    // place, at offset first vertex × 44 (none for a mesh without vertices).
    void replace_mesh_dynamic(MeshHandle slot, const core::MeshData& mesh);
    // Temple stone's second vertex stream (one record per vertex; an empty
    // list becomes one far record) and its relief depth (m, as -tint.a).
    void set_temple_edges(MeshHandle slot, std::span<const GpuVec4> edges, float depth);
    // The sand footprints block read by the terrain (recorded on the tape).
    void set_sand_footprints(std::span<const std::uint8_t, FOOTPRINTS_BYTES> block);

    // --- Frame (prepare.cpp, frame.cpp, renderer.cpp) --------------------------

    // Fills Globals and the culling decisions of the frame and uploads them.
    void prepare_frame(const FrameInput& frame);
    // Acquires, prepares, records, draws the HUD, submits and presents.
    // Headless it only prepares.
    FrameStatus render_frame(const FrameInput& frame);
    std::uint64_t visible_mesh_count() const;
    DrawStats scene_draw_stats() const;
    RendererStatus status() const;

    // The title and loading screens' frame: a near-black clear with the HUD.
    // Headless it draws nothing.
    FrameStatus render_title();

    // Submits an empty command buffer "leeg" (frames that draw nothing).
    void submit_empty();

    // The window's new physical size: reconfigures the surface at that size
    // and rebuilds the scene targets at the render size (each side times the
    // render scale, rounded, at least 1). A zero side changes nothing.
    void resize(std::uint32_t width, std::uint32_t height);
    // Renders at width × height (a zero side becomes 1) without touching the
    // surface: the output size becomes that, the scene targets and the post
    // chain are rebuilt at it times the render scale (the film export).
    void set_render_size(std::uint32_t width, std::uint32_t height);

protected:
    Renderer() = default;  // made as a RendererState only
};

// ============================================================================
// [SECTION] Construction
// ============================================================================

// Opens the GPU (with a surface for `window`, or headless at the
// MIRT_CAPTURE_SIZE size when it is null) and builds everything from `init`
// (renderer_state.h). Errors: "surface: …", "no GPU adapter found: …",
// "device: …", "surface not supported". A shader or pipeline the library
// rejects stops the program.
core::Result<std::unique_ptr<Renderer>> renderer_new(platform::Window* window,
                                                     const RendererInit& init);

}  // namespace mirt::app::renderer
