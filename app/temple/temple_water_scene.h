#pragma once
// The temple's open water on the renderer: one wave surface per water
// volume raised and lowered with the tide, and the bubbles.

#include <optional>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "app/renderer/renderer_types.h"
#include "core/temple/tide.h"

namespace mirt::core::temple {
struct TempleRun;
}

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::temple {

struct TideWater {
    std::optional<renderer::MeshHandle> bubbles_slot;  // absent without water: the part does nothing
    std::vector<std::pair<std::size_t, renderer::MeshHandle>> surfaces;  // water volume, its surface
    core::temple::BubbleField bubbles;
    std::vector<renderer::MeshHandle> flora_slots;  // "tempel-zeeleven", one per kind and variant

    // Bubbles thrown up at `at` (render space).
    void spawn_bubble_burst(const glm::vec3& at, std::size_t count, float strength);
    // The surfaces at the tide of the run, and the bubbles stepped and drawn.
    void update(const core::temple::TempleRun& run, float dt, float t, renderer::Renderer& renderer);
};

TideWater build_tide_water(const core::temple::TempleRun& run, renderer::Renderer& renderer);

// The sea plants of the run's water, one instanced slot per kind and variant.
std::vector<renderer::MeshHandle> build_water_flora(const core::temple::TempleRun& run, renderer::Renderer& renderer);

// Every slot of the water.
std::vector<renderer::MeshHandle> tide_water_mesh_slots(const TideWater& water);

}  // namespace mirt::app::temple
