#include "app/renderer/instance_cull.h"

// Instance visibility against frustum lists, and the renderer's per-frame
// culling pass over its cullable slots.

#include <bit>
#include <cmath>
#include <cstring>

#include "app/renderer/plant_model.h"
#include "app/renderer/renderer_state.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Visibility
// ============================================================================

namespace {

float column_length2(const std::array<float, 4>& c) {
    return c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
}

}  // namespace

bool instance_visible(const core::InstanceData& i, const glm::vec3& centre, float radius,
                      std::span<const Frustum> frustums) {
    if (i.m3[3] == 0.0f) return false;  // hidden (a NaN is not)
    const glm::vec3 w(i.m0[0] * centre.x + i.m1[0] * centre.y + i.m2[0] * centre.z + i.m3[0],
                      i.m0[1] * centre.x + i.m1[1] * centre.y + i.m2[1] * centre.z + i.m3[1],
                      i.m0[2] * centre.x + i.m1[2] * centre.y + i.m2[2] * centre.z + i.m3[2]);
    // The largest column length (NaN passed over); one root of the largest square.
    float s2 = 0.0f;
    for (const float l2 : {column_length2(i.m0), column_length2(i.m1), column_length2(i.m2)}) {
        if (l2 > s2) s2 = l2;  // NaN passed over
    }
    const float s = std::sqrt(s2);
    const float limit = -INSTANCE_CULL_MARGIN - s * radius;
    for (const Frustum& f : frustums) {
        if (inside_planes(f, w, limit)) return true;
    }
    return false;
}

void cull_instances(std::span<const core::InstanceData> all, const glm::vec3& centre,
                    float radius, std::span<const Frustum> frustums,
                    std::vector<core::InstanceData>& out) {
    out.clear();
    for (const core::InstanceData& i : all) {
        if (instance_visible(i, centre, radius, frustums)) out.push_back(i);
    }
}

bool same_instances(std::span<const core::InstanceData> a, std::span<const core::InstanceData> b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

// ============================================================================
// [SECTION] Per-frame pass
// ============================================================================

namespace {

void upload_shadow_subset(const RendererState& r, ShadowInstanceBuffer& sb,
                          std::span<const core::InstanceData> subset) {
    if (same_instances(subset, sb.last)) return;
    const WGPUBufferUsage usage = WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst;
    if (subset.size() > sb.capacity) {
        sb.capacity = std::bit_ceil(static_cast<std::uint64_t>(subset.size()));
        std::vector<core::InstanceData> filled(subset.begin(), subset.end());
        filled.resize(sb.capacity, placeholder_instance());
        const std::uint64_t bytes = filled.size() * sizeof(core::InstanceData);
        sb.buffer = gpu::create_buffer(r.device.get(), "schaduw-instanties", bytes, usage);
        wgpuQueueWriteBuffer(r.queue.get(), sb.buffer.get(), 0, filled.data(), bytes);
    } else if (!subset.empty()) {
        wgpuQueueWriteBuffer(r.queue.get(), sb.buffer.get(), 0, subset.data(), subset.size_bytes());
    }
    sb.last.assign(subset.begin(), subset.end());
}

}  // namespace

std::vector<Frustum> RendererState::frame_frustums(const FrameInput& frame) const {
    std::vector<Frustum> list{frustum_planes(frame.view_proj)};
    if (gfx.shadows && !temple.active) {
        for (const SunCascade& c : fit_sun_cascades(frame, config.width, config.height)) {
            list.push_back(frustum_planes(c.view_proj));
        }
    }
    return list;
}

void Renderer::update_instance_culling(const FrameInput& frame) {
    RendererState& r = state_of(*this);
    const bool sun_shadows = r.gfx.shadows && !r.temple.active;
    std::vector<Frustum> camera_list;
    std::vector<Frustum> cascade_frustums;
    if (sun_shadows) {
        camera_list.push_back(frustum_planes(frame.view_proj));
        for (const SunCascade& c : fit_sun_cascades(frame, r.config.width, r.config.height)) {
            cascade_frustums.push_back(frustum_planes(c.view_proj));
        }
    } else {
        camera_list = r.frame_frustums(frame);
    }
    const std::uint32_t layer = renderer::active_layer(frame, r.temple);

    std::vector<core::InstanceData> subset;
    for (std::size_t index = 0; index < r.slots.meshes.size(); ++index) {
        MeshSlot& slot = r.slots.meshes[index];
        if (!slot.visible || !layer_passes(slot.layer, layer) || !slot.cullable) continue;
        // Taken out while processed: the upload below refits the slot.
        CullableInstances c = std::move(*slot.cullable);
        slot.cullable.reset();
        const glm::vec3 centre(c.centre[0], c.centre[1], c.centre[2]);

        for (std::size_t k = 0; k < cascade_frustums.size(); ++k) {
            cull_instances(c.all, centre, c.radius, {&cascade_frustums[k], 1}, subset);
            while (c.shadow_buffers.size() <= k) {
                ShadowInstanceBuffer sb;
                const core::InstanceData one = placeholder_instance();
                sb.buffer = gpu::create_buffer(r.device.get(), "schaduw-instanties", sizeof(one),
                                               WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
                wgpuQueueWriteBuffer(r.queue.get(), sb.buffer.get(), 0, &one, sizeof(one));
                c.shadow_buffers.push_back(std::move(sb));
            }
            upload_shadow_subset(r, c.shadow_buffers[k], subset);
        }

        cull_instances(c.all, centre, c.radius, camera_list, subset);
        if (!c.last_visible || !same_instances(*c.last_visible, subset)) {
            upload_instances(index, subset);
            // The sphere keeps covering instances out of view.
            fit_instance_bounds(slot, c.all);
            c.last_visible = subset;
        }
        slot.cullable = std::move(c);
    }
    r.shadow_cull_valid = sun_shadows;
    r.shadow_cull_frame = r.shadow_frame_counter;
}

// ============================================================================
// [SECTION] Cullable models
// ============================================================================

CullableModel Renderer::add_cullable_model(const PlantModel& model, std::string_view label,
                                           bool stone) {
    RendererState& r = state_of(*this);
    const BoundingSphere sphere = bounding_sphere(model);
    CullableModel out;
    if (!model.base.indices.empty()) {
        const MeshHandle slot = add_instanced_mesh(model.base, {}, label);
        slot_at(r.slots, slot).rock_material = stone;
        out.slots.push_back({slot, false});
    }
    for (const TexturedPart& part : model.textured) {
        if (part.mesh.indices.empty()) continue;
        const MeshHandle slot = add_textured_mesh(
            TexturedMeshDesc{part.mesh, part.alpha_cutoff, part.texture, std::nullopt, 0.0f}, {},
            label);
        const bool bark = part.alpha_cutoff && *part.alpha_cutoff == BARK_CUTOFF;
        out.slots.push_back({slot, !stone && !bark});
    }
    for (const CullableModel::Slot& s : out.slots) {
        set_cullable_instances(s.handle, {}, sphere.centre, sphere.radius + 2.0f);
        slot_at(r.slots, s.handle).layer = 3;
    }
    const auto tallest = [](const core::MeshData& mesh, float h) {
        for (const core::MeshVertex& v : mesh.vertices) h = std::fmax(h, v.pos[1]);
        return h;
    };
    out.height = tallest(model.base, 0.0f);
    for (const TexturedPart& part : model.textured) out.height = tallest(part.mesh, out.height);
    return out;
}

}  // namespace mirt::app::renderer
