#pragma once
// Jetpack flames: the fire-volume slot of the two gas jets and the per-frame
// rewrite of their instances from the nozzles and the thrust.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "app/renderer/renderer_types.h"

namespace mirt::core {
struct InstanceData;
}

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app {

// One nozzle: 0 off, 1 burning, any other state on but not drawn.
struct FlameEmitter {
    std::uint32_t state = 0;
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
};

// The fire slot and the two nozzles' smoothed intensities (0..1).
struct FlameState {
    renderer::MeshHandle slot{};
    std::array<float, 2> intensity{};
};

// A white box of half-extent 0.5 as a fire-volume slot "jetpack-gasstralen",
// without instances.
FlameState build_jetpack_flame(renderer::Renderer& renderer);

// Moves the intensities toward their targets (rising at rate 22, falling at
// 15, snapped below 0.003) and gives the fire volumes of the burning
// nozzles: length 0.22 + 0.34 thrust + 0.62 boost, width 0.1 + 0.035 thrust
// + 0.035 boost (both clamped to 0..1), standing on the nozzle along its
// direction.
std::vector<core::InstanceData> flame_instances(FlameState& state, const std::array<FlameEmitter, 2>& emitters,
                                                bool enabled, float thrust, float boost, float dt);

// flame_instances, then the slot's instances replaced.
void build_flame_billboards(FlameState& state, const std::array<FlameEmitter, 2>& emitters, bool enabled,
                            float thrust, float boost, float dt, renderer::Renderer& renderer);

}  // namespace mirt::app
