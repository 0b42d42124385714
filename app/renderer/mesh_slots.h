#pragma once
// The mesh-slot table: every mesh the renderer draws lives in one slot.
// Scenes register a mesh once, keep the slot index and change the slot's
// fields directly. The table only grows; released slots go on a free list
// and are reused, last released first. Generation counters and deferred
// releases serve the film tape.
//
// [SECTION] Kinds and payloads
// [SECTION] Slot record
// [SECTION] Film tape
// [SECTION] Table
// [SECTION] Bounds
// [SECTION] Draw statistics and the layer rule

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/gpu/gpu.h"
#include "app/renderer/globals.h"
#include "app/renderer/renderer_types.h"
#include "core/mesh_data.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Kinds and payloads
// ============================================================================

// Drawing kind of a slot; the payload fields it uses are listed per kind.
enum class MeshKindTag : std::uint8_t {
    Plain = 0,
    Terrain = 1,
    Skinned = 2,       // skinned
    Instanced = 3,     // instances
    Grass = 4,         // instances
    Water = 5,         // water
    Foliage = 6,       // instances
    Insects = 7,       // instances
    Textured = 8,      // instances, texture
    ImpostorCard = 9,  // instances, texture
    GlowParticles = 10,
    Smoke = 11,
    FireVolumes = 12,
    GroundBlobs = 13,
    Halo = 14,         // 10..14: instances
};

// Kinds 3, 4 and 6 to 14 carry an instance buffer.
constexpr bool carries_instances(MeshKindTag tag) {
    return tag == MeshKindTag::Instanced || tag == MeshKindTag::Grass ||
           static_cast<std::uint8_t>(tag) >= static_cast<std::uint8_t>(MeshKindTag::Foliage);
}

// Effect material of a plain slot (only plain slots honour it).
enum class FxKind : std::uint8_t {
    None = 0,
    Ghost = 1,     // "ghost", alpha blend
    Light = 2,     // "light", the ghost shader additive
    BeamGlow = 3,  // "beam-glow"
    LabGlass = 4,  // "laboratory-glass"
    Flat = 5,      // "flat"
    Bolt = 6,      // "bliksem", additive
    HelmGlas = 7,  // "helm-glas"
};

// The common instance payload: `count` are drawn, the buffer holds
// `capacity` (at least 1) 84-byte InstanceData records.
struct InstancePayload {
    std::uint32_t count = 0;
    std::uint64_t capacity = 1;
    gpu::Buffer buffer;
};

inline constexpr std::uint64_t SKIN_JOINT_CAPACITY = 128;

struct SkinnedPayload {
    std::uint64_t joint_capacity = SKIN_JOINT_CAPACITY;
    gpu::Buffer joints;             // 128 column-major 4 × 4 matrices
    gpu::BindGroup joints_bind_group;  // layout "joints": joints, face
    gpu::Buffer face;               // "gezicht", the painted face uniform
};

struct WaterPayload {
    bool ocean = false;
    gpu::BindGroup bind_group;  // group 2: waves, parameters
};

// A kind with its payload. Only the members of the tag's kind are set.
struct MeshKind {
    MeshKindTag tag = MeshKindTag::Plain;
    InstancePayload instances;
    // Group 2 of textured kinds; shared with the texture cache or kit.
    std::shared_ptr<const gpu::BindGroup> texture;
    SkinnedPayload skinned;
    WaterPayload water;

    static MeshKind plain() { return MeshKind{}; }
    static MeshKind of(MeshKindTag tag) {
        MeshKind k;
        k.tag = tag;
        return k;
    }
    static MeshKind with_instances(MeshKindTag tag, InstancePayload instances) {
        MeshKind k = of(tag);
        k.instances = std::move(instances);
        return k;
    }
};

struct BoundingSphere {
    std::array<float, 3> centre{};
    float radius = 0.0f;
};

// One spatial cell of a terrain's triangles in the chunk index buffer.
struct ShadowChunk {
    std::uint32_t first = 0;  // first index
    std::uint32_t count = 0;  // indices, 3 per triangle
    std::array<float, 3> centre{};
    float radius = 0.0f;
};

// A large terrain slot's triangles regrouped by cube-face cell, for the
// sun-shadow pass; the positions stay on the CPU for rebuilding.
struct TerrainShadowChunks {
    std::vector<ShadowChunk> chunks;  // non-empty cells in key order
    std::vector<std::array<float, 3>> positions;
    gpu::Buffer chunk_indices;  // "terrein-schaduwbrokken"
    std::array<float, 3> centre{};
};

// One sun cascade's instance subset of a cullable slot.
struct ShadowInstanceBuffer {
    std::vector<core::InstanceData> last;
    gpu::Buffer buffer;  // "schaduw-instanties"
    std::uint64_t capacity = 1;
};

// The CPU-side instance list of a cullable slot, culled every frame.
struct CullableInstances {
    std::vector<core::InstanceData> all;
    std::vector<ShadowInstanceBuffer> shadow_buffers;  // entry k serves cascade k
    // The camera subset last uploaded; absent until the first culling pass.
    std::optional<std::vector<core::InstanceData>> last_visible;
    std::array<float, 3> centre{};  // mesh sphere, in the instances' source space
    float radius = 0.0f;
};

// ============================================================================
// [SECTION] Slot record
// ============================================================================

inline constexpr std::uint64_t MODEL_UNIFORM_BYTES = 160;

// The model uniform of group 1 (layout of the shaders' `Model`).
struct ModelUniform {
    GpuMat4 m{};
    GpuVec4 tint{};
    GpuVec4 fx{};
    GpuVec4 skin{};
    GpuVec4 hair{};
    GpuVec4 cloth{};
    GpuVec4 accent{};
};
static_assert(sizeof(ModelUniform) == MODEL_UNIFORM_BYTES);
static_assert(offsetof(ModelUniform, tint) == 64);
static_assert(offsetof(ModelUniform, fx) == 80);
static_assert(offsetof(ModelUniform, skin) == 96);
static_assert(offsetof(ModelUniform, accent) == 144);

inline constexpr GpuMat4 IDENTITY_MAT4{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// A registered mesh. Fields keep their registration values until the scene
// changes them; the frame copies the uniform fields into model_buffer.
struct MeshSlot {
    GpuMat4 transform = IDENTITY_MAT4;  // column-major model matrix
    gpu::Buffer edge_buffer;            // temple stone's second vertex stream
    GpuVec4 skin{};                     // recolour values of figures
    GpuVec4 hair{};
    GpuVec4 cloth{};
    GpuVec4 accent{};
    gpu::Buffer vertex_buffer;
    gpu::Buffer index_buffer;           // u32 indices
    gpu::Buffer model_buffer;           // 160 B; kept when the slot is reused
    std::optional<TerrainShadowChunks> shadow_chunks;
    GpuVec4 tint{1.0f, 1.0f, 1.0f, 1.0f};  // a is a material code for several materials
    GpuVec4 fx{};
    gpu::BindGroup model_bind_group;    // group 1; kept when the slot is reused
    MeshKind kind;
    std::optional<CullableInstances> cullable;
    std::string label;
    std::uint32_t index_count = 0;      // 0: never drawn
    std::optional<BoundingSphere> local_bounds;
    std::optional<BoundingSphere> cull_bounds;  // widened over the instances
    float max_instance_radius = 0.0f;
    std::optional<BoundingSphere> grass_bounds;
    std::uint8_t sandstone_variant = 0;  // 1 near, 2 far
    std::uint8_t willow_variant = 0;     // 1 bark, 2 leaf
    std::uint8_t layer = 0;              // world layer
    FxKind fx_kind = FxKind::None;
    bool visible = true;
    bool rock_material = false;
    bool moon_surface = false;
    std::uint8_t far_world = 0;
    bool emissive = false;
    bool crystal = false;
    bool no_shadow = false;
    bool has_edges = false;
    bool bark = false;
    bool roda_surface = false;
    bool glazing = false;
    bool car_paint = false;
    bool temple_displacement = false;
    bool ice = false;
    bool sea_ice = false;
    bool sand = false;
    bool quicksand = false;
};

// The held items of the first-person view: these labels cast no shadow.
bool no_shadow_label(std::string_view label);

ModelUniform model_uniform(const MeshSlot& slot);

// ============================================================================
// [SECTION] Film tape
// ============================================================================

struct TapeRecord {
    enum class Kind : std::uint8_t { SkinPose = 0, Instances = 1, Footprints = 2 };
    Kind kind = Kind::SkinPose;
    MeshHandle slot = 0;
    std::vector<float> joints;                    // SkinPose: 12 floats per joint
    std::vector<core::InstanceData> instances;    // Instances
    std::vector<std::uint8_t> footprints;         // Footprints: 3088 bytes
};

// ============================================================================
// [SECTION] Table
// ============================================================================

using SlotClock = std::chrono::steady_clock;

struct PendingRelease {
    MeshHandle slot = 0;
    SlotClock::time_point stamp;
};

// Removed slots wait this long (while the tape records) before reuse.
inline constexpr double RELEASE_DELAY_SECONDS = 60.0;

struct MeshSlots {
    std::vector<MeshSlot> meshes;             // index = MeshHandle
    std::vector<std::uint64_t> free_slots;    // the last pushed is reused first
    std::vector<std::uint32_t> slot_generations;  // grown on demand, 0-filled
    std::deque<PendingRelease> pending_releases;  // oldest first
    // Present only while film mode records or replays.
    std::optional<std::vector<TapeRecord>> tape;
};

// The model buffer and bind group of a new slot (a reused slot keeps its own).
struct ModelBinding {
    gpu::Buffer buffer;
    gpu::BindGroup bind_group;
};
using ModelBindingMaker = std::function<ModelBinding(std::string_view label)>;

// Registration: reuses the last freed slot (its generation moves on by one,
// its model binding stays) or appends a new one with a binding from
// `make_binding`. Every field takes its registration value.
MeshHandle insert_slot(MeshSlots& table, gpu::Buffer vertex_buffer, gpu::Buffer index_buffer,
                       std::uint32_t index_count, MeshKind kind, std::string_view label,
                       const ModelBindingMaker& make_binding);

// Immediate release: hides the slot, drops its culling record and kind
// payload, raises its generation and pushes it on the free list. Geometry,
// model binding, label and flags stay until reuse. Out of range: nothing.
void free_slot(MeshSlots& table, MeshHandle slot);

// Immediate release without a tape; with one, the slot is hidden now and
// queued (once) for release by a later take_tape_frame.
void remove_slot(MeshSlots& table, MeshHandle slot, SlotClock::time_point now);

// remove_slot, then the slot's vertex and index memory is freed at once and
// its index count set to 0. Out of range or already free: nothing.
void destroy_slot(MeshSlots& table, MeshHandle slot, SlotClock::time_point now);

// 0 for a slot beyond the generation list.
std::uint32_t slot_generation(const MeshSlots& table, MeshHandle slot);

// Releases the queued slots whose time has come (more than 60 s old, in
// queue order), then hands over the tape's records of the frame, leaving an
// empty tape; nothing when the tape is absent.
std::vector<TapeRecord> take_tape_frame(MeshSlots& table, SlotClock::time_point now);

// The slot, or a bounds failure that stops the program.
MeshSlot& slot_at(MeshSlots& table, MeshHandle slot);

// ============================================================================
// [SECTION] Bounds
// ============================================================================

// Centre of the positions' box and the largest distance from it (NaN
// distances skipped); absent for no vertices.
std::optional<BoundingSphere> vertex_bounds(std::span<const core::MeshVertex> vertices);

// Refits cull_bounds and max_instance_radius of a slot over its instances:
// nothing without local bounds; only instances with m3[3] ≠ 0 count.
void fit_instance_bounds(MeshSlot& slot, std::span<const core::InstanceData> instances);

// local, cull bounds and max_instance_radius from the vertices; kinds above
// terrain are refitted over the instances.
void set_slot_bounds(MeshSlot& slot, std::span<const core::MeshVertex> vertices,
                     std::span<const core::InstanceData> instances);

// Sphere over the instance translations plus 3 m; absent with no instances.
std::optional<BoundingSphere> grass_bounds(std::span<const core::InstanceData> instances);

// The placeholder instance of unused buffer space: identity, tint (1, 1, 1, 0).
core::InstanceData placeholder_instance();

// ============================================================================
// [SECTION] Draw statistics and the layer rule
// ============================================================================

// A slot is drawn and cast into shadows when its layer is 2 or the active one.
constexpr bool layer_passes(std::uint8_t layer, std::uint32_t active_layer) {
    return layer == 2 || layer == active_layer;
}

struct DrawStats {
    std::uint64_t triangles = 0;
    std::uint64_t draws = 0;
};

// Slots that are visible and have indices (no layer test).
std::uint64_t visible_mesh_count(const MeshSlots& table);

// Over visible slots of the active layer with indices: instance-carrying
// kinds count their triangles once per instance and one draw when they have
// instances; the others count their triangles and one draw.
DrawStats scene_draw_stats(const MeshSlots& table, std::uint32_t active_layer);

}  // namespace mirt::app::renderer
