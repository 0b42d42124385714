#pragma once
// Skinned-mesh culling: a model-space sphere per skinned slot that follows
// its pose, tested each frame against the camera and the sun cascades. The
// per-slot flags decide which skinned draws and uniform refreshes happen;
// the pose-update interval lets scenes thin out far or hidden figures.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "app/renderer/frustum.h"
#include "app/renderer/globals.h"
#include "app/renderer/mesh_slots.h"
#include "core/mesh_data.h"

namespace mirt::app::renderer {

// Set when a skinned mesh is registered.
struct SkinCullRecord {
    std::uint32_t enabled = 0;
    std::uint64_t max_joint = 0;  // highest joint used with a non-zero weight
    float mesh_radius = 0.0f;     // largest bind-pose distance from the origin
    float weight_sum = 1.0f;      // largest sum of |weights|, at least 1
};

struct SkinBounds {
    std::uint32_t valid = 0;
    std::array<float, 3> centre{};  // model space
    float radius = 0.0f;
};

// Flag value of a slot that is not skin-culled.
inline constexpr std::uint8_t SKIN_NOT_CULLED = 255;
// Figures farther than this (m) are not tested against the cascades.
inline constexpr float SKIN_SHADOW_RANGE = 40.0f;

SkinCullRecord skin_cull_record(std::span<const core::SkinnedVertex> vertices);

// Sphere of a pose from its first 128 matrices; the origin with scale 1
// joins when a used joint was not supplied.
SkinBounds skin_bounds(const SkinCullRecord& record, std::span<const GpuMat4> matrices);

// Per-slot culling data, indexed by slot.
struct SkinCull {
    std::vector<SkinCullRecord> records;
    std::vector<SkinBounds> bounds;
    // Rebuilt every frame: 255 not culled; bit 0 camera, bit 1 + k cascade k.
    std::vector<std::uint8_t> flags;
    // Distance from the camera to the sphere's surface; only grows.
    std::vector<float> distances;
    std::uint64_t frame_counter = 0;

    // The record of a freshly registered skinned slot and its pose-less bounds.
    void register_slot(MeshHandle slot, const SkinCullRecord& record);
    // New bounds for a pose of an enabled slot.
    void set_pose(MeshHandle slot, std::span<const GpuMat4> matrices);

    // Flag of a slot; 255 when it has none.
    std::uint8_t flag(MeshHandle slot) const {
        return slot < flags.size() ? flags[slot] : SKIN_NOT_CULLED;
    }
};

// The per-frame test over every skinned slot with valid bounds.
void skin_cull_frame(SkinCull& cull, const MeshSlots& table, const Frustum& camera,
                     const glm::vec3& camera_position, std::span<const Frustum> cascades);

// Mask for scenes: skip the pose update when mask & (slot + frame counter) != 0.
std::uint64_t pose_update_interval(const SkinCull& cull, MeshHandle slot);

}  // namespace mirt::app::renderer
