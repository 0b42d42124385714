#include "app/renderer/mesh_slots.h"

// The slot table's own rules: registration values, release and reuse,
// deferred release for the film tape, bounding spheres, draw statistics.
//
// [SECTION] Slot record
// [SECTION] Table
// [SECTION] Bounds
// [SECTION] Draw statistics

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/panic.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Slot record
// ============================================================================

bool no_shadow_label(std::string_view label) {
    static constexpr std::string_view HELD_ITEMS[] = {
        "kloon-haar",       "kloon-emmer",      "houtsplinter",        "rifle-magazijn",
        "houthakker-bijl",  "infanterie-rifle", "rifle-mondingsflits",
    };
    return std::find(std::begin(HELD_ITEMS), std::end(HELD_ITEMS), label) !=
           std::end(HELD_ITEMS);
}

ModelUniform model_uniform(const MeshSlot& slot) {
    ModelUniform u;
    u.m = slot.transform;
    u.tint = slot.tint;
    u.fx = slot.fx;
    u.skin = slot.skin;
    u.hair = slot.hair;
    u.cloth = slot.cloth;
    u.accent = slot.accent;
    return u;
}

// ============================================================================
// [SECTION] Table
// ============================================================================

namespace {

MeshSlot registered_slot(gpu::Buffer vertex_buffer, gpu::Buffer index_buffer,
                         std::uint32_t index_count, MeshKind kind, std::string_view label) {
    MeshSlot s;
    s.vertex_buffer = std::move(vertex_buffer);
    s.index_buffer = std::move(index_buffer);
    s.index_count = index_count;
    s.kind = std::move(kind);
    s.label = std::string(label);
    s.no_shadow = no_shadow_label(label);
    return s;
}

bool is_free(const MeshSlots& table, MeshHandle slot) {
    return std::find(table.free_slots.begin(), table.free_slots.end(), slot) !=
           table.free_slots.end();
}

void bump_generation(MeshSlots& table, MeshHandle slot) {
    if (slot >= table.slot_generations.size()) table.slot_generations.resize(slot + 1, 0);
    table.slot_generations[slot] += 1;  // wraps
}

}  // namespace

MeshHandle insert_slot(MeshSlots& table, gpu::Buffer vertex_buffer, gpu::Buffer index_buffer,
                       std::uint32_t index_count, MeshKind kind, std::string_view label,
                       const ModelBindingMaker& make_binding) {
    MeshSlot fresh = registered_slot(std::move(vertex_buffer), std::move(index_buffer),
                                     index_count, std::move(kind), label);
    if (!table.free_slots.empty()) {
        const MeshHandle s = table.free_slots.back();
        table.free_slots.pop_back();
        bump_generation(table, s);
        MeshSlot& old = table.meshes[s];
        // The model binding outlives reuse (it keeps the label it was made with).
        fresh.model_buffer = std::move(old.model_buffer);
        fresh.model_bind_group = std::move(old.model_bind_group);
        old = std::move(fresh);
        return s;
    }
    ModelBinding binding = make_binding ? make_binding(label) : ModelBinding{};
    fresh.model_buffer = std::move(binding.buffer);
    fresh.model_bind_group = std::move(binding.bind_group);
    table.meshes.push_back(std::move(fresh));
    return table.meshes.size() - 1;
}

void free_slot(MeshSlots& table, MeshHandle slot) {
    if (slot >= table.meshes.size()) return;
    // A second release of a free slot would hand it out twice.
    if (is_free(table, slot)) return;
    bump_generation(table, slot);
    MeshSlot& s = table.meshes[slot];
    s.cullable.reset();
    s.visible = false;
    s.kind = MeshKind::plain();
    table.free_slots.push_back(slot);
}

void remove_slot(MeshSlots& table, MeshHandle slot, SlotClock::time_point now) {
    if (slot >= table.meshes.size() || !table.tape) {
        free_slot(table, slot);
        return;
    }
    const bool queued =
        std::any_of(table.pending_releases.begin(), table.pending_releases.end(),
                    [slot](const PendingRelease& p) { return p.slot == slot; });
    if (queued) return;
    table.meshes[slot].visible = false;
    table.pending_releases.push_back({slot, now});
}

void destroy_slot(MeshSlots& table, MeshHandle slot, SlotClock::time_point now) {
    if (slot >= table.meshes.size() || is_free(table, slot)) return;
    remove_slot(table, slot, now);
    MeshSlot& s = table.meshes[slot];
    if (s.vertex_buffer) wgpuBufferDestroy(s.vertex_buffer.get());
    if (s.index_buffer) wgpuBufferDestroy(s.index_buffer.get());
    s.index_count = 0;
}

std::uint32_t slot_generation(const MeshSlots& table, MeshHandle slot) {
    return slot < table.slot_generations.size() ? table.slot_generations[slot] : 0;
}

std::vector<TapeRecord> take_tape_frame(MeshSlots& table, SlotClock::time_point now) {
    while (!table.pending_releases.empty()) {
        const PendingRelease front = table.pending_releases.front();
        // A stamp in the future counts as no time passed.
        const double waited =
            now > front.stamp ? std::chrono::duration<double>(now - front.stamp).count() : 0.0;
        if (!(waited > RELEASE_DELAY_SECONDS)) break;
        table.pending_releases.pop_front();
        free_slot(table, front.slot);
    }
    if (!table.tape) return {};
    std::vector<TapeRecord> records = std::move(*table.tape);
    table.tape.emplace();
    return records;
}

MeshSlot& slot_at(MeshSlots& table, MeshHandle slot) {
    if (slot >= table.meshes.size()) {
        mirt::panic("index out of bounds: the len is " + std::to_string(table.meshes.size()) +
                    " but the index is " + std::to_string(slot));
    }
    return table.meshes[slot];
}

// ============================================================================
// [SECTION] Bounds
// ============================================================================

namespace {

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// Largest length of the first three columns; a NaN length is passed over.
float column_scale(const core::InstanceData& i) {
    float s = 0.0f;
    s = std::fmax(s, length3(i.m0[0], i.m0[1], i.m0[2]));
    s = std::fmax(s, length3(i.m1[0], i.m1[1], i.m1[2]));
    s = std::fmax(s, length3(i.m2[0], i.m2[1], i.m2[2]));
    return s;
}

std::array<float, 3> transform_point(const core::InstanceData& i, const std::array<float, 3>& c) {
    std::array<float, 3> p{};
    for (std::size_t k = 0; k < 3; ++k) {
        p[k] = i.m0[k] * c[0] + i.m1[k] * c[1] + i.m2[k] * c[2] + i.m3[k];
    }
    return p;
}

// The largest squared distance from `centre` to `point(item)` over the
// items; NaN distances are skipped.
template <class T, class Point>
float farthest_squared(std::span<const T> items, const std::array<float, 3>& centre, Point point) {
    float best = 0.0f;
    for (const T& item : items) {
        const auto p = point(item);
        const float dx = p[0] - centre[0];
        const float dy = p[1] - centre[1];
        const float dz = p[2] - centre[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > best) best = d2;
    }
    return best;
}

}  // namespace

std::optional<BoundingSphere> vertex_bounds(std::span<const core::MeshVertex> vertices) {
    if (vertices.empty()) return std::nullopt;
    std::array<float, 3> lo = vertices[0].pos;
    std::array<float, 3> hi = vertices[0].pos;
    for (const core::MeshVertex& v : vertices) {
        for (std::size_t k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], v.pos[k]);
            hi[k] = std::fmax(hi[k], v.pos[k]);
        }
    }
    BoundingSphere b;
    for (std::size_t k = 0; k < 3; ++k) b.centre[k] = (lo[k] + hi[k]) / 2.0f;
    b.radius = std::sqrt(
        farthest_squared(vertices, b.centre, [](const core::MeshVertex& v) { return v.pos; }));
    return b;
}

void fit_instance_bounds(MeshSlot& slot, std::span<const core::InstanceData> instances) {
    if (!slot.local_bounds) return;
    const std::array<float, 3> c = slot.local_bounds->centre;
    const float r = slot.local_bounds->radius;

    std::array<float, 3> sum{};
    std::size_t counted = 0;
    for (const core::InstanceData& i : instances) {
        if (i.m3[3] == 0.0f) continue;  // hidden
        const std::array<float, 3> p = transform_point(i, c);
        for (std::size_t k = 0; k < 3; ++k) sum[k] += p[k];
        ++counted;
    }
    if (counted == 0) {
        slot.cull_bounds = BoundingSphere{c, 0.0f};
        slot.max_instance_radius = 0.0f;
        return;
    }
    const auto n = static_cast<float>(counted);
    const std::array<float, 3> centre{sum[0] / n, sum[1] / n, sum[2] / n};
    float radius = 0.0f;
    float largest = 0.0f;
    for (const core::InstanceData& i : instances) {
        if (i.m3[3] == 0.0f) continue;
        const std::array<float, 3> p = transform_point(i, c);
        const float reach = column_scale(i) * r;
        const float d = length3(p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]);
        radius = std::fmax(radius, d + reach);
        largest = std::fmax(largest, reach);
    }
    slot.cull_bounds = BoundingSphere{centre, radius};
    slot.max_instance_radius = largest;
}

void set_slot_bounds(MeshSlot& slot, std::span<const core::MeshVertex> vertices,
                     std::span<const core::InstanceData> instances) {
    slot.local_bounds = vertex_bounds(vertices);
    slot.cull_bounds = slot.local_bounds;
    slot.max_instance_radius = slot.local_bounds ? slot.local_bounds->radius : 0.0f;
    if (static_cast<std::uint8_t>(slot.kind.tag) > static_cast<std::uint8_t>(MeshKindTag::Terrain)) {
        fit_instance_bounds(slot, instances);
    }
}

std::optional<BoundingSphere> grass_bounds(std::span<const core::InstanceData> instances) {
    if (instances.empty()) return std::nullopt;
    std::array<float, 3> sum{};
    for (const core::InstanceData& i : instances) {
        for (std::size_t k = 0; k < 3; ++k) sum[k] += i.m3[k];
    }
    const auto n = static_cast<float>(instances.size());
    BoundingSphere b;
    b.centre = {sum[0] / n, sum[1] / n, sum[2] / n};
    b.radius = std::sqrt(farthest_squared(instances, b.centre,
                                          [](const core::InstanceData& i) { return i.m3; })) +
               3.0f;
    return b;
}

core::InstanceData placeholder_instance() {
    core::InstanceData i;
    i.m0 = {1.0f, 0.0f, 0.0f, 0.0f};
    i.m1 = {0.0f, 1.0f, 0.0f, 0.0f};
    i.m2 = {0.0f, 0.0f, 1.0f, 0.0f};
    i.m3 = {0.0f, 0.0f, 0.0f, 1.0f};
    i.tint = {1.0f, 1.0f, 1.0f, 0.0f};
    i.extra = 0.0f;
    return i;
}

// ============================================================================
// [SECTION] Draw statistics
// ============================================================================

std::uint64_t visible_mesh_count(const MeshSlots& table) {
    return static_cast<std::uint64_t>(
        std::count_if(table.meshes.begin(), table.meshes.end(),
                      [](const MeshSlot& s) { return s.visible && s.index_count > 0; }));
}

DrawStats scene_draw_stats(const MeshSlots& table, std::uint32_t active_layer) {
    DrawStats stats;
    for (const MeshSlot& s : table.meshes) {
        if (!s.visible || !layer_passes(s.layer, active_layer) || s.index_count == 0) continue;
        const std::uint64_t triangles = s.index_count / 3;
        if (carries_instances(s.kind.tag)) {
            const std::uint64_t count = s.kind.instances.count;
            stats.triangles += count * triangles;
            if (count != 0) stats.draws += 1;
        } else {
            stats.triangles += triangles;
            stats.draws += 1;
        }
    }
    return stats;
}

}  // namespace mirt::app::renderer
