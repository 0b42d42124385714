#include "app/renderer/skin_cull.h"

// Skinned-mesh bounds from poses and the per-frame visibility test.

#include <algorithm>
#include <cmath>

namespace mirt::app::renderer {

namespace {

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

SkinCullRecord skin_cull_record(std::span<const core::SkinnedVertex> vertices) {
    SkinCullRecord r;
    r.enabled = 1;
    for (const core::SkinnedVertex& v : vertices) {
        float sum = 0.0f;
        for (std::size_t k = 0; k < 4; ++k) {
            if (v.weights[k] != 0.0f) r.max_joint = std::max<std::uint64_t>(r.max_joint, v.joint_ids[k]);
            sum += std::fabs(v.weights[k]);
        }
        r.mesh_radius = std::fmax(r.mesh_radius, length3(v.pos[0], v.pos[1], v.pos[2]));
        r.weight_sum = std::fmax(r.weight_sum, sum);
    }
    return r;
}

SkinBounds skin_bounds(const SkinCullRecord& record, std::span<const GpuMat4> matrices) {
    struct Point {
        glm::vec3 p;
        float s;
    };
    const std::size_t n = std::min<std::size_t>(matrices.size(), SKIN_JOINT_CAPACITY);
    std::vector<Point> points;
    points.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const GpuMat4& m = matrices[i];
        float s = 0.0f;
        s = std::fmax(s, length3(m[0], m[1], m[2]));
        s = std::fmax(s, length3(m[4], m[5], m[6]));
        s = std::fmax(s, length3(m[8], m[9], m[10]));
        points.push_back({glm::vec3(m[12], m[13], m[14]), s});
    }
    if (record.max_joint >= n) points.push_back({glm::vec3(0.0f), 1.0f});

    glm::vec3 c(0.0f);
    for (const Point& pt : points) c += pt.p;
    c /= static_cast<float>(points.size());
    float g = 0.0f;
    for (const Point& pt : points) {
        const glm::vec3 d = pt.p - c;
        g = std::fmax(g, length3(d.x, d.y, d.z) + pt.s * record.mesh_radius);
    }
    SkinBounds b;
    b.valid = 1;
    b.centre = {c.x, c.y, c.z};
    b.radius = length3(c.x, c.y, c.z) * (record.weight_sum - 1.0f) + g * record.weight_sum + 0.05f;
    return b;
}

void SkinCull::register_slot(MeshHandle slot, const SkinCullRecord& record) {
    if (records.size() <= slot) {
        records.resize(slot + 1);
        bounds.resize(slot + 1);
    }
    records[slot] = record;
    records[slot].enabled = 1;
    bounds[slot] = skin_bounds(records[slot], {});
}

void SkinCull::set_pose(MeshHandle slot, std::span<const GpuMat4> matrices) {
    if (slot >= records.size() || records[slot].enabled == 0) return;
    bounds[slot] = skin_bounds(records[slot], matrices);
}

void skin_cull_frame(SkinCull& cull, const MeshSlots& table, const Frustum& camera,
                     const glm::vec3& camera_position, std::span<const Frustum> cascades) {
    const std::size_t count = table.meshes.size();
    cull.flags.assign(count, SKIN_NOT_CULLED);
    if (cull.distances.size() < count) cull.distances.resize(count, 0.0f);
    cull.frame_counter += 1;

    for (std::size_t i = 0; i < count; ++i) {
        const MeshSlot& slot = table.meshes[i];
        if (slot.kind.tag != MeshKindTag::Skinned) continue;
        if (i >= cull.bounds.size() || cull.bounds[i].valid == 0) continue;
        const SkinBounds& b = cull.bounds[i];
        const GpuMat4& m = slot.transform;
        const glm::vec3 w(m[0] * b.centre[0] + m[4] * b.centre[1] + m[8] * b.centre[2] + m[12],
                          m[1] * b.centre[0] + m[5] * b.centre[1] + m[9] * b.centre[2] + m[13],
                          m[2] * b.centre[0] + m[6] * b.centre[1] + m[10] * b.centre[2] + m[14]);
        const float scale = std::max({length3(m[0], m[1], m[2]), length3(m[4], m[5], m[6]),
                                      length3(m[8], m[9], m[10])});
        const float r = b.radius * scale;

        std::uint8_t f = sphere_inside(camera, w, r) ? 1 : 0;
        const glm::vec3 to = camera_position - w;
        const float d = length3(to.x, to.y, to.z) - r;
        if (!cascades.empty() && d <= SKIN_SHADOW_RANGE) {
            for (std::size_t k = 0; k < cascades.size() && k < 7; ++k) {
                if (sphere_inside(cascades[k], w, r)) f |= static_cast<std::uint8_t>(1u << (1 + k));
            }
        }
        cull.flags[i] = f;
        cull.distances[i] = d;
    }
}

std::uint64_t pose_update_interval(const SkinCull& cull, MeshHandle slot) {
    if (slot >= cull.flags.size() || cull.flags[slot] == SKIN_NOT_CULLED) return 0;
    const std::uint8_t f = cull.flags[slot];
    if (slot < cull.distances.size()) {
        const float d = cull.distances[slot];
        if ((f & 1u) != 0) return d <= SKIN_SHADOW_RANGE ? 0 : 1;
        return ((f & 0b110u) != 0 && d <= SKIN_SHADOW_RANGE) ? 0 : 3;
    }
    return f != 0 ? 0 : 3;
}

}  // namespace mirt::app::renderer
