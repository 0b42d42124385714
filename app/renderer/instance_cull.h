#pragma once
// Instance culling: cullable instanced slots keep, every frame, only the
// instances whose sphere touches the camera frustum (and per sun cascade
// the ones touching its light frustum). The renderer's per-frame pass is
// Renderer::update_instance_culling; the tests below are its rule.

#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "app/renderer/frustum.h"
#include "core/mesh_data.h"

namespace mirt::app::renderer {

// Margin beyond the scaled sphere, metres.
inline constexpr float INSTANCE_CULL_MARGIN = 2.0f;

// Hidden instances (m3[3] exactly 0) are never visible; otherwise visible
// when inside at least one frustum with the limit -2 - scale × radius.
bool instance_visible(const core::InstanceData& instance, const glm::vec3& centre, float radius,
                      std::span<const Frustum> frustums);

// The visible instances of `all`, in their order, into `out` (cleared first).
void cull_instances(std::span<const core::InstanceData> all, const glm::vec3& centre,
                    float radius, std::span<const Frustum> frustums,
                    std::vector<core::InstanceData>& out);

// Same length and same bytes.
bool same_instances(std::span<const core::InstanceData> a, std::span<const core::InstanceData> b);

}  // namespace mirt::app::renderer
