#include "app/renderer/mesh_registry.h"

// The renderer's slot-table operations, the registrations by kind, the
// texture cache, instance uploads and skin poses.
//
// [SECTION] GPU helpers
// [SECTION] Slot table
// [SECTION] Registration by kind
// [SECTION] Textured registrations
// [SECTION] Water, skinned, terrain detail
// [SECTION] Graphics settings
// [SECTION] Instances and poses

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "app/renderer/post.h"
#include "app/renderer/renderer_state.h"
#include "app/renderer/shadow_chunks.h"
#include "core/base/hash.h"
#include "core/base/log.h"
#include "core/face/face.h"

namespace mirt::app::renderer {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::renderer";

constexpr std::uint64_t JOINT_BUFFER_BYTES = SKIN_JOINT_CAPACITY * 64;
constexpr std::uint64_t FACE_BYTES = 1808;
constexpr std::uint32_t MAX_TAPED_INSTANCES = 32768;

// ============================================================================
// [SECTION] GPU helpers
// ============================================================================

// A buffer holding `bytes` from its creation. Sizes are multiples of 4.
gpu::Buffer buffer_with(WGPUDevice device, std::string_view label, const void* data,
                        std::uint64_t bytes, WGPUBufferUsage usage) {
    if (bytes == 0) return gpu::create_buffer(device, label, 0, usage);
    gpu::Buffer b = gpu::create_buffer(device, label, bytes, usage, true);
    void* dst = wgpuBufferGetMappedRange(b.get(), 0, static_cast<std::size_t>(bytes));
    std::memcpy(dst, data, static_cast<std::size_t>(bytes));
    wgpuBufferUnmap(b.get());
    return b;
}

template <class T>
gpu::Buffer buffer_of(WGPUDevice device, std::string_view label, std::span<const T> items,
                      WGPUBufferUsage usage) {
    return buffer_with(device, label, items.data(), items.size_bytes(), usage);
}

// A "textuur" group: the texture's view and the shared linear sampler.
std::shared_ptr<const gpu::BindGroup> texture_group(const RendererState& r, WGPUTextureView view,
                                                    std::string_view label) {
    const WGPUBindGroupEntry entries[] = {gpu::view_entry(0, view),
                                          gpu::sampler_entry(1, r.samplers.lineair.get())};
    return std::make_shared<const gpu::BindGroup>(
        gpu::create_bind_group(r.device.get(), label, r.layouts.textuur.get(), entries));
}

std::shared_ptr<const gpu::BindGroup> image_group(const RendererState& r, const RgbaImage& image,
                                                  bool srgb, std::string_view texture_label,
                                                  std::string_view group_label) {
    // The texture handle is released here; the bind group keeps it alive.
    TextureWithView tex =
        create_mipmapped_texture(r.device.get(), r.queue.get(), image, srgb, texture_label);
    return texture_group(r, tex.view.get(), group_label);
}

core::MeshData card_quad() {
    core::MeshData quad;
    constexpr std::array<std::array<float, 2>, 4> UVS{{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}};
    for (const auto& uv : UVS) {
        core::MeshVertex v;
        v.normal = {0.0f, 1.0f, 0.0f};
        v.color = {1.0f, 1.0f, 1.0f};
        v.uv = uv;
        quad.vertices.push_back(v);
    }
    quad.indices = {0, 1, 2, 0, 2, 3};
    return quad;
}

}  // namespace

std::uint64_t image_content_key(const RgbaImage& image) {
    core::hash::SipHasher13 h;
    h.write_u32(image.width);
    h.write_u32(image.height);
    h.write_u64(image.pixels.size());
    h.write(std::span<const std::uint8_t>(image.pixels));
    return h.finish();
}

// ============================================================================
// [SECTION] Slot table
// ============================================================================

MeshHandle Renderer::insert_mesh(gpu::Buffer vertex_buffer, gpu::Buffer index_buffer,
                                 std::uint32_t index_count, MeshKind kind,
                                 std::string_view label) {
    RendererState& r = state_of(*this);
    const WGPUDevice dev = r.device.get();
    const WGPUBindGroupLayout model_layout = r.layouts.model.get();
    return insert_slot(r.slots, std::move(vertex_buffer), std::move(index_buffer), index_count,
                       std::move(kind), label, [dev, model_layout](std::string_view l) {
                           ModelBinding b;
                           b.buffer = gpu::create_buffer(
                               dev, l, MODEL_UNIFORM_BYTES,
                               WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
                           const WGPUBindGroupEntry entry = gpu::buffer_entry(0, b.buffer.get());
                           b.bind_group = gpu::create_bind_group(dev, l, model_layout, {&entry, 1});
                           return b;
                       });
}

void Renderer::remove_mesh(MeshHandle slot) {
    remove_slot(state_of(*this).slots, slot, SlotClock::now());
}

void RendererState::free_mesh_slot(MeshHandle slot) { free_slot(slots, slot); }

void Renderer::destroy_mesh(MeshHandle slot) {
    destroy_slot(state_of(*this).slots, slot, SlotClock::now());
}

std::uint32_t Renderer::mesh_generation(MeshHandle slot) const {
    return slot_generation(state_of(*this).slots, slot);
}

std::vector<TapeRecord> Renderer::take_tape_frame() {
    return renderer::take_tape_frame(state_of(*this).slots, SlotClock::now());
}

std::pair<gpu::Buffer, gpu::Buffer> Renderer::create_mesh_buffers(const core::MeshData& mesh,
                                                                 std::string_view label) {
    const WGPUDevice dev = state_of(*this).device.get();
    gpu::Buffer vb;
    if (mesh.vertices.empty()) {
        core::MeshVertex v;
        v.normal = {0.0f, 1.0f, 0.0f};
        v.color = {1.0f, 1.0f, 1.0f};
        vb = buffer_with(dev, label, &v, sizeof(v), WGPUBufferUsage_Vertex);
    } else {
        vb = buffer_of<core::MeshVertex>(dev, label, mesh.vertices, WGPUBufferUsage_Vertex);
    }
    gpu::Buffer ib;
    if (mesh.indices.empty()) {
        constexpr std::uint32_t ZERO[3] = {0, 0, 0};
        ib = buffer_with(dev, label, ZERO, sizeof(ZERO), WGPUBufferUsage_Index);
    } else {
        ib = buffer_of<std::uint32_t>(dev, label, mesh.indices, WGPUBufferUsage_Index);
    }
    return {std::move(vb), std::move(ib)};
}

std::pair<gpu::Buffer, std::uint64_t> Renderer::create_instance_buffer(
    std::span<const core::InstanceData> instances, std::string_view label) {
    const WGPUDevice dev = state_of(*this).device.get();
    const WGPUBufferUsage usage = WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst;
    if (instances.empty()) {
        const core::InstanceData one = placeholder_instance();
        return {buffer_with(dev, label, &one, sizeof(one), usage), 1};
    }
    return {buffer_of(dev, label, instances, usage), instances.size()};
}

void Renderer::set_mesh_bounds(MeshHandle slot, std::span<const core::MeshVertex> vertices,
                               std::span<const core::InstanceData> instances) {
    set_slot_bounds(slot_at(state_of(*this).slots, slot), vertices, instances);
}

// ============================================================================
// [SECTION] Registration by kind
// ============================================================================

namespace {

enum class Bounds : std::uint8_t { None, Mesh };

MeshHandle register_instances(Renderer& r, const core::MeshData& mesh,
                              std::span<const core::InstanceData> instances,
                              std::string_view label, MeshKindTag tag, Bounds bounds) {
    auto [vb, ib] = r.create_mesh_buffers(mesh, label);
    auto [buffer, capacity] = r.create_instance_buffer(instances, label);
    InstancePayload payload{static_cast<std::uint32_t>(instances.size()), capacity,
                            std::move(buffer)};
    const MeshHandle slot =
        r.insert_mesh(std::move(vb), std::move(ib), static_cast<std::uint32_t>(mesh.indices.size()),
                      MeshKind::with_instances(tag, std::move(payload)), label);
    if (bounds == Bounds::Mesh) r.set_mesh_bounds(slot, mesh.vertices, instances);
    return slot;
}

MeshHandle register_plain(Renderer& r, const core::MeshData& mesh, std::string_view label,
                          MeshKindTag tag) {
    auto [vb, ib] = r.create_mesh_buffers(mesh, label);
    const MeshHandle slot =
        r.insert_mesh(std::move(vb), std::move(ib),
                      static_cast<std::uint32_t>(mesh.indices.size()), MeshKind::of(tag), label);
    r.set_mesh_bounds(slot, mesh.vertices, {});
    return slot;
}

}  // namespace

MeshHandle Renderer::add_mesh(const core::MeshData& mesh, std::string_view label) {
    return register_plain(*this, mesh, label, MeshKindTag::Plain);
}

MeshHandle Renderer::add_instanced_mesh(const core::MeshData& mesh,
                                        std::span<const core::InstanceData> instances,
                                        std::string_view label) {
    const MeshHandle slot =
        register_instances(*this, mesh, instances, label, MeshKindTag::Instanced, Bounds::Mesh);
    state_of(*this).slots.meshes[slot].tint = {1.0f, 1.0f, 1.0f, 0.0f};
    return slot;
}

MeshHandle Renderer::add_particle_instances(const core::MeshData& mesh,
                                            std::span<const core::InstanceData> instances,
                                            std::string_view label) {
    return register_instances(*this, mesh, instances, label, MeshKindTag::GlowParticles,
                              Bounds::None);
}

MeshHandle Renderer::add_smoke_instances(const core::MeshData& mesh,
                                         std::span<const core::InstanceData> instances,
                                         std::string_view label) {
    return register_instances(*this, mesh, instances, label, MeshKindTag::Smoke, Bounds::None);
}

MeshHandle Renderer::upload_mesh(const core::MeshData& mesh,
                                 std::span<const core::InstanceData> instances,
                                 std::string_view label) {
    return add_smoke_instances(mesh, instances, label);
}

MeshHandle Renderer::add_fire_instances(const core::MeshData& mesh,
                                        std::span<const core::InstanceData> instances,
                                        std::string_view label) {
    return register_instances(*this, mesh, instances, label, MeshKindTag::FireVolumes,
                              Bounds::None);
}

MeshHandle Renderer::add_ground_blob_instances(const core::MeshData& mesh,
                                               std::span<const core::InstanceData> instances,
                                               float opacity, std::string_view label) {
    const MeshHandle slot = register_instances(*this, mesh, instances, label,
                                               MeshKindTag::GroundBlobs, Bounds::None);
    state_of(*this).slots.meshes[slot].tint = {0.0f, 0.0f, 0.0f, opacity};
    return slot;
}

MeshHandle Renderer::add_grass_instances(const core::MeshData& mesh,
                                         std::span<const core::InstanceData> instances,
                                         float height_class, std::string_view label) {
    const MeshHandle slot =
        register_instances(*this, mesh, instances, label, MeshKindTag::Grass, Bounds::None);
    MeshSlot& s = state_of(*this).slots.meshes[slot];
    s.grass_bounds = grass_bounds(instances);
    // From 1.5 up the class follows the tall-grass setting.
    s.tint = {1.0f, 1.0f, 1.0f, height_class};
    return slot;
}

MeshHandle Renderer::add_foliage_instances(const core::MeshData& mesh,
                                           std::span<const core::InstanceData> instances,
                                           const GpuVec4& fade, std::string_view label) {
    const MeshHandle slot =
        register_instances(*this, mesh, instances, label, MeshKindTag::Foliage, Bounds::Mesh);
    state_of(*this).slots.meshes[slot].tint = fade;
    return slot;
}

MeshHandle Renderer::add_insect_instances(const core::MeshData& mesh,
                                          std::span<const core::InstanceData> instances,
                                          float species, std::string_view label) {
    const MeshHandle slot =
        register_instances(*this, mesh, instances, label, MeshKindTag::Insects, Bounds::None);
    state_of(*this).slots.meshes[slot].tint = {1.0f, 1.0f, 1.0f, species};
    return slot;
}

MeshHandle Renderer::add_halo_mesh(const core::MeshData& mesh,
                                   std::span<const core::InstanceData> instances,
                                   std::string_view label) {
    return register_instances(*this, mesh, instances, label, MeshKindTag::Halo, Bounds::None);
}

namespace {

// "terrein-schaduwbrokken": the regrouped indices, 12 zero bytes for none.
gpu::Buffer chunk_index_buffer(WGPUDevice device, std::span<const std::uint32_t> indices) {
    if (indices.empty()) {
        constexpr std::uint32_t ZERO[3] = {0, 0, 0};
        return buffer_with(device, "terrein-schaduwbrokken", ZERO, sizeof(ZERO), WGPUBufferUsage_Index);
    }
    return buffer_of(device, "terrein-schaduwbrokken", indices, WGPUBufferUsage_Index);
}

}  // namespace

MeshHandle Renderer::add_terrain_mesh(const core::MeshData& mesh, std::string_view label) {
    RendererState& r = state_of(*this);
    const MeshHandle slot = register_plain(*this, mesh, label, MeshKindTag::Terrain);
    if (mesh.indices.size() < TERRAIN_CHUNK_MIN_INDICES) return slot;  // cast whole
    TerrainShadowChunks chunks;
    chunks.positions.reserve(mesh.vertices.size());
    for (const core::MeshVertex& v : mesh.vertices) chunks.positions.push_back(v.pos);
    if (const std::optional<BoundingSphere> box = vertex_bounds(mesh.vertices)) {
        chunks.centre = box->centre;  // the middle of the positions' box
    }
    ChunkedIndices built = build_shadow_chunks(chunks.positions, chunks.centre, mesh.indices);
    chunks.chunks = std::move(built.chunks);
    chunks.chunk_indices = chunk_index_buffer(r.device.get(), built.indices);
    r.slots.meshes[slot].shadow_chunks = std::move(chunks);
    return slot;
}

MeshHandle Renderer::add_sea_ice_mesh(const core::MeshData& mesh, float sea_level_radius) {
    const MeshHandle slot = register_plain(*this, mesh, "zee-ijs", MeshKindTag::Plain);
    MeshSlot& s = state_of(*this).slots.meshes[slot];
    s.sea_ice = true;
    s.tint = {sea_level_radius, 0.0f, 0.0f, 1.0f};
    return slot;
}

// ============================================================================
// [SECTION] Textured registrations
// ============================================================================

namespace {

MeshHandle register_textured(Renderer& r, const core::MeshData& mesh,
                             std::span<const core::InstanceData> instances,
                             std::shared_ptr<const gpu::BindGroup> texture,
                             std::string_view label, Bounds bounds) {
    auto [vb, ib] = r.create_mesh_buffers(mesh, label);
    auto [buffer, capacity] = r.create_instance_buffer(instances, label);
    MeshKind kind = MeshKind::with_instances(
        MeshKindTag::Textured,
        InstancePayload{static_cast<std::uint32_t>(instances.size()), capacity, std::move(buffer)});
    kind.texture = std::move(texture);
    const MeshHandle slot = r.insert_mesh(std::move(vb), std::move(ib),
                                          static_cast<std::uint32_t>(mesh.indices.size()),
                                          std::move(kind), label);
    if (bounds == Bounds::Mesh) r.set_mesh_bounds(slot, mesh.vertices, instances);
    return slot;
}

// The cache's group for the image, made (sRGB) and inserted on a miss.
std::shared_ptr<const gpu::BindGroup> cached_group(RendererState& r, const RgbaImage& image,
                                                   std::string_view label) {
    const std::uint64_t key = image_content_key(image);
    auto it = r.texture_cache.find(key);
    if (it == r.texture_cache.end()) {
        it = r.texture_cache.emplace(key, image_group(r, image, true, label, label)).first;
    }
    return it->second;
}

}  // namespace

MeshHandle Renderer::add_textured_mesh(const TexturedMeshDesc& desc,
                                       std::span<const core::InstanceData> instances,
                                       std::string_view label) {
    static const RgbaImage EMPTY_IMAGE{{0, 0, 0, 0}, 1, 1};
    const RgbaImage& image = desc.image ? *desc.image : EMPTY_IMAGE;
    if (desc.city_surface) {
        const MeshHandle slot =
            register_textured(*this, desc.mesh, instances,
                              cached_group(state_of(*this), image, label), label, Bounds::Mesh);
        MeshSlot& s = state_of(*this).slots.meshes[slot];
        s.roda_surface = true;
        s.tint = {1.0f, 1.0f, 1.0f, 0.0f};
        // Weathering stays below 0.5, above which the shader reads fx.z as the print clip.
        s.fx = {0.0f, desc.city_surface->first, std::clamp(desc.weathering, 0.0f, 0.49f),
                desc.city_surface->second};
        return slot;
    }
    if (desc.alpha_cutoff && *desc.alpha_cutoff == BARK_CUTOFF) {
        return add_cached_textured_mesh(desc.mesh, instances, image, BARK_CUTOFF, label);
    }
    return add_textured_instanced_mesh(desc.mesh, instances, image,
                                       desc.alpha_cutoff.value_or(0.0f), label);
}

MeshHandle Renderer::add_textured_instanced_mesh(const core::MeshData& mesh,
                                                 std::span<const core::InstanceData> instances,
                                                 const RgbaImage& image, float cutoff,
                                                 std::string_view label) {
    const MeshHandle slot =
        register_textured(*this, mesh, instances,
                          image_group(state_of(*this), image, true, label, label), label,
                          Bounds::Mesh);
    MeshSlot& s = state_of(*this).slots.meshes[slot];
    s.tint = {1.0f, 1.0f, 1.0f, cutoff};
    s.bark = cutoff == BARK_CUTOFF;
    return slot;
}

MeshHandle Renderer::add_cached_textured_mesh(const core::MeshData& mesh,
                                              std::span<const core::InstanceData> instances,
                                              const RgbaImage& image, float cutoff,
                                              std::string_view label) {
    const MeshHandle slot =
        register_textured(*this, mesh, instances, cached_group(state_of(*this), image, label),
                          label, Bounds::Mesh);
    MeshSlot& s = state_of(*this).slots.meshes[slot];
    s.tint = {1.0f, 1.0f, 1.0f, cutoff};
    s.bark = cutoff == BARK_CUTOFF;
    return slot;
}

MeshHandle Renderer::add_willow_mesh(const core::MeshData& mesh,
                                     std::span<const core::InstanceData> instances,
                                     std::shared_ptr<const gpu::BindGroup> texture,
                                     std::uint8_t part, std::string_view label) {
    const MeshHandle slot =
        register_textured(*this, mesh, instances, std::move(texture), label, Bounds::Mesh);
    MeshSlot& s = state_of(*this).slots.meshes[slot];
    s.tint = {1.0f, 1.0f, 1.0f, WILLOW_CUTOFF};
    s.willow_variant = static_cast<std::uint8_t>(part + 1);
    return slot;
}

MeshHandle Renderer::add_sandstone_mesh(const core::MeshData& mesh,
                                        std::span<const core::InstanceData> instances,
                                        std::shared_ptr<const gpu::BindGroup> texture, bool near,
                                        std::string_view label) {
    const MeshHandle slot =
        register_textured(*this, mesh, instances, std::move(texture), label, Bounds::None);
    MeshSlot& s = state_of(*this).slots.meshes[slot];
    s.tint = {1.0f, 1.0f, 1.0f, 0.0f};
    s.sandstone_variant = near ? 1 : 2;
    return slot;
}

MeshHandle Renderer::add_rock_kit_mesh(const core::MeshData& mesh,
                                       std::span<const core::InstanceData> instances,
                                       std::shared_ptr<const gpu::BindGroup> texture,
                                       std::string_view label) {
    const MeshHandle slot =
        register_textured(*this, mesh, instances, std::move(texture), label, Bounds::Mesh);
    MeshSlot& s = state_of(*this).slots.meshes[slot];
    s.tint = {1.0f, 1.0f, 1.0f, 0.0f};
    s.rock_material = true;
    return slot;
}

MeshHandle Renderer::add_impostor_card(const RgbaImage& image, const std::array<float, 3>& centre,
                                       float half_size, std::string_view label) {
    const MeshHandle slot = add_textured_instanced_mesh(card_quad(), {}, image, 0.0f, label);
    MeshSlot& s = state_of(*this).slots.meshes[slot];
    s.kind.tag = MeshKindTag::ImpostorCard;  // same payload
    s.fx = {centre[0], centre[1], centre[2], half_size};
    return slot;
}

std::shared_ptr<const gpu::BindGroup> Renderer::create_rock_kit_bind_group(const RgbaImage& image) {
    return image_group(state_of(*this), image, false, "rots-kit", "rots-kit");
}

std::shared_ptr<const gpu::BindGroup> Renderer::create_sandstone_bind_group(
    const RgbaImage& image) {
    return image_group(state_of(*this), image, true, "zandsteen", "zandsteen");
}

// ============================================================================
// [SECTION] Water, skinned, terrain detail
// ============================================================================

MeshHandle Renderer::upload_water_mesh(const core::MeshData& mesh, std::span<const Wave> waves,
                                       const WaterParams& params, std::string_view label) {
    RendererState& r = state_of(*this);
    const WGPUDevice dev = r.device.get();
    auto [vb, ib] = create_mesh_buffers(mesh, label);
    const Wave calm{};
    const std::span<const Wave> wave_list = waves.empty() ? std::span<const Wave>(&calm, 1) : waves;
    gpu::Buffer wave_buffer = buffer_of(dev, label, wave_list, WGPUBufferUsage_Storage);
    gpu::Buffer param_buffer = buffer_with(dev, label, &params, sizeof(params), WGPUBufferUsage_Uniform);
    const WGPUBindGroupEntry entries[2] = {gpu::buffer_entry(0, wave_buffer.get()),
                                           gpu::buffer_entry(1, param_buffer.get())};
    MeshKind kind = MeshKind::of(MeshKindTag::Water);
    kind.water.ocean = false;
    // The bind group keeps both buffers alive.
    kind.water.bind_group = gpu::create_bind_group(dev, label, r.layouts.water.get(), entries);
    return insert_mesh(std::move(vb), std::move(ib),
                       static_cast<std::uint32_t>(mesh.indices.size()), std::move(kind), label);
}

MeshHandle Renderer::add_skinned_mesh(const core::SkinnedMeshData& mesh, std::string_view label) {
    RendererState& r = state_of(*this);
    const WGPUDevice dev = r.device.get();
    // No placeholders: an empty mesh gets zero-length buffers and is never drawn.
    gpu::Buffer vb = buffer_of<core::SkinnedVertex>(dev, label, mesh.vertices, WGPUBufferUsage_Vertex);
    gpu::Buffer ib = buffer_of<std::uint32_t>(dev, label, mesh.indices, WGPUBufferUsage_Index);

    std::vector<GpuMat4> identity(SKIN_JOINT_CAPACITY, IDENTITY_MAT4);
    SkinnedPayload skinned;
    skinned.joints = buffer_with(dev, label, identity.data(), JOINT_BUFFER_BYTES,
                                 WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst);
    skinned.face = gpu::create_buffer(dev, "gezicht", FACE_BYTES,
                                      WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
    const WGPUBindGroupEntry entries[2] = {gpu::buffer_entry(0, skinned.joints.get()),
                                           gpu::buffer_entry(1, skinned.face.get())};
    skinned.joints_bind_group = gpu::create_bind_group(dev, label, r.layouts.joints.get(), entries);
    MeshKind kind = MeshKind::of(MeshKindTag::Skinned);
    kind.skinned = std::move(skinned);

    const MeshHandle slot = insert_mesh(std::move(vb), std::move(ib),
                                        static_cast<std::uint32_t>(mesh.indices.size()),
                                        std::move(kind), label);
    r.slots.meshes[slot].tint = {1.0f, 1.0f, 1.0f, 0.0f};
    r.skin_cull.register_slot(slot, skin_cull_record(mesh.vertices));
    return slot;
}

void Renderer::create_terrain_detail_buffers(MeshHandle slot,
                                             std::span<const std::uint32_t> indices) {
    RendererState& r = state_of(*this);
    MeshSlot& s = slot_at(r.slots, slot);
    const std::uint64_t bytes = indices.size_bytes();
    const WGPUBuffer old = s.index_buffer.get();
    const bool writable = old != nullptr &&
                          (wgpuBufferGetUsage(old) & WGPUBufferUsage_CopyDst) != 0 &&
                          wgpuBufferGetSize(old) >= bytes;
    if (writable) {
        if (!indices.empty()) wgpuQueueWriteBuffer(r.queue.get(), old, 0, indices.data(), bytes);
    } else {
        const WGPUBufferUsage usage = WGPUBufferUsage_Index | WGPUBufferUsage_CopyDst;
        if (indices.empty()) {
            constexpr std::uint32_t ZERO[3] = {0, 0, 0};
            s.index_buffer = buffer_with(r.device.get(), "terrein-detail-indices", ZERO,
                                         sizeof(ZERO), usage);
        } else {
            s.index_buffer = buffer_of(r.device.get(), "terrein-detail-indices", indices, usage);
        }
    }
    s.index_count = static_cast<std::uint32_t>(indices.size());
    if (s.shadow_chunks) {
        TerrainShadowChunks& chunks = *s.shadow_chunks;
        ChunkedIndices built = build_shadow_chunks(chunks.positions, chunks.centre, indices);
        chunks.chunks = std::move(built.chunks);
        chunks.chunk_indices = chunk_index_buffer(r.device.get(), built.indices);
    }
}

// ============================================================================
// [SECTION] Graphics settings
// ============================================================================

void Renderer::apply_graphics_settings(const GfxSettings& settings) {
    RendererState& r = state_of(*this);
    r.gfx = settings;
    // Post-processing reads its copy from the next frame on.
    if (r.post) {
        r.post->bloom = settings.bloom;
        r.post->depth_of_field = settings.dof;
    }
    MIRT_INFO(LOG_TARGET, "{}", gfx_summary(r.gfx));
}

// ============================================================================
// [SECTION] Instances and poses
// ============================================================================

void Renderer::set_instances(MeshHandle slot, std::span<const core::InstanceData> instances) {
    RendererState& r = state_of(*this);
    if (r.slots.tape && instances.size() <= MAX_TAPED_INSTANCES) {
        const bool unlisted = slot >= r.slots.meshes.size() ||
                              (r.slots.meshes[slot].kind.tag != MeshKindTag::Grass &&
                               r.slots.meshes[slot].kind.tag != MeshKindTag::Foliage);
        if (unlisted) {
            TapeRecord rec;
            rec.kind = TapeRecord::Kind::Instances;
            rec.slot = slot;
            rec.instances.assign(instances.begin(), instances.end());
            r.slots.tape->push_back(std::move(rec));
        }
    }
    MeshSlot& s = slot_at(r.slots, slot);
    if (s.kind.tag == MeshKindTag::Grass) s.grass_bounds = grass_bounds(instances);
    if (s.cullable) {
        s.cullable->all.assign(instances.begin(), instances.end());
        s.cullable->last_visible.reset();
    }
    upload_instances(slot, instances);
}

void Renderer::upload_instances(MeshHandle slot, std::span<const core::InstanceData> instances) {
    RendererState& r = state_of(*this);
    MeshSlot& s = slot_at(r.slots, slot);
    if (!carries_instances(s.kind.tag)) return;
    InstancePayload& p = s.kind.instances;
    const std::uint64_t n = instances.size();
    if (n > p.capacity) {
        p.capacity = std::bit_ceil(n);
        std::vector<core::InstanceData> filled(instances.begin(), instances.end());
        filled.resize(p.capacity, placeholder_instance());
        p.buffer = buffer_of<core::InstanceData>(r.device.get(), "instances", filled,
                                                 WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
    } else if (n > 0) {
        wgpuQueueWriteBuffer(r.queue.get(), p.buffer.get(), 0, instances.data(),
                             instances.size_bytes());
    }
    p.count = static_cast<std::uint32_t>(n);
    fit_instance_bounds(s, instances);
}

void Renderer::set_cullable_instances(MeshHandle slot, std::span<const core::InstanceData> instances,
                                      const std::array<float, 3>& centre, float radius) {
    MeshSlot& s = slot_at(state_of(*this).slots, slot);
    CullableInstances c;
    c.all.assign(instances.begin(), instances.end());
    c.centre = centre;
    c.radius = radius;
    s.cullable = std::move(c);
}

void Renderer::set_face_uniform(MeshHandle slot, const core::face::Face& block) {
    RendererState& r = state_of(*this);
    const MeshSlot& s = slot_at(r.slots, slot);
    if (s.kind.tag != MeshKindTag::Skinned) return;
    wgpuQueueWriteBuffer(r.queue.get(), s.kind.skinned.face.get(), 0, &block, sizeof(block));
}

void Renderer::set_skin_pose(MeshHandle slot, std::span<const GpuMat4> matrices) {
    RendererState& r = state_of(*this);
    if (r.slots.tape) {
        TapeRecord rec;
        rec.kind = TapeRecord::Kind::SkinPose;
        rec.slot = slot;
        rec.joints.reserve(matrices.size() * 12);
        for (const GpuMat4& m : matrices) {
            for (std::size_t col = 0; col < 4; ++col) {
                rec.joints.insert(rec.joints.end(), m.begin() + static_cast<std::ptrdiff_t>(col * 4),
                                  m.begin() + static_cast<std::ptrdiff_t>(col * 4 + 3));
            }
        }
        r.slots.tape->push_back(std::move(rec));
    }
    r.skin_cull.set_pose(slot, matrices);
    MeshSlot& s = slot_at(r.slots, slot);
    if (s.kind.tag != MeshKindTag::Skinned) return;
    const std::size_t m = std::min<std::size_t>(s.kind.skinned.joint_capacity, matrices.size());
    if (m > 0) {
        wgpuQueueWriteBuffer(r.queue.get(), s.kind.skinned.joints.get(), 0, matrices.data(),
                             m * sizeof(GpuMat4));
    }
}

}  // namespace mirt::app::renderer

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Dynamic geometry
// ============================================================================

void Renderer::replace_mesh_geometry(MeshHandle slot, const core::MeshData& mesh) {
    auto [vb, ib] = create_mesh_buffers(mesh, "overlay");
    MeshSlot& s = slot_at(state_of(*this).slots, slot);
    s.vertex_buffer = std::move(vb);
    s.index_buffer = std::move(ib);
    s.index_count = static_cast<std::uint32_t>(mesh.indices.size());
    set_mesh_bounds(slot, mesh.vertices, {});
}

void Renderer::replace_mesh_dynamic(MeshHandle slot, const core::MeshData& mesh) {
    replace_mesh_geometry(slot, mesh);
    RendererState& r = state_of(*this);
    gpu::Buffer writable;
    if (!mesh.vertices.empty()) {
        writable = buffer_of<core::MeshVertex>(r.device.get(), "sneeuw-vertices", mesh.vertices,
                                               WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
    }
    MeshSlot& s = slot_at(r.slots, slot);
    if (writable) s.vertex_buffer = std::move(writable);
}

void Renderer::set_temple_edges(MeshHandle slot, std::span<const GpuVec4> edges, float depth) {
    RendererState& r = state_of(*this);
    constexpr GpuVec4 NONE{1000.0f, 1000.0f, 1000.0f, 1000.0f};
    const std::span<const GpuVec4> list = edges.empty() ? std::span<const GpuVec4>(&NONE, 1) : edges;
    gpu::Buffer buffer = buffer_of<GpuVec4>(r.device.get(), "tempel-randen", list, WGPUBufferUsage_Vertex);
    MeshSlot& s = slot_at(r.slots, slot);
    s.has_edges = true;
    s.edge_buffer = std::move(buffer);
    s.tint[3] = -depth;
}

void Renderer::set_sand_footprints(std::span<const std::uint8_t, FOOTPRINTS_BYTES> block) {
    RendererState& r = state_of(*this);
    if (r.slots.tape) {
        TapeRecord rec;
        rec.kind = TapeRecord::Kind::Footprints;
        rec.footprints.assign(block.begin(), block.end());
        r.slots.tape->push_back(std::move(rec));
    }
    wgpuQueueWriteBuffer(r.queue.get(), r.farm_projection.footprints.buffer.get(), 0, block.data(),
                         block.size());
}

MeshHandle Renderer::add_culled_emissive_mesh(const core::MeshData& mesh, std::string_view label) {
    const MeshHandle slot = add_instanced_mesh(mesh, {}, label);
    MeshSlot& s = slot_at(state_of(*this).slots, slot);
    s.emissive = true;
    s.no_shadow = true;
    set_cullable_instances(slot, {}, {0.0f, 3.0f, 0.0f}, 7.0f);
    return slot;
}

}  // namespace mirt::app::renderer
