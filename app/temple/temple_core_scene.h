#pragma once
// The Core Cathedral's machine chamber on the renderer: its slots, the
// rings and sockets following the rotor and counterweights, and the jetpack
// flames.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "app/jet_flames.h"
#include "app/renderer/renderer_types.h"
#include "core/mesh_data.h"
#include "core/temple/masonry.h"

namespace mirt::core::temple {
struct TempleRun;
}

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::temple {

struct CoreDriveRing {
    renderer::MeshHandle slot = 0;
    float height = 0.0f;
    float turn = 0.0f;
};

struct CoreChamber {
    std::vector<CoreDriveRing> drive_rings;
    std::array<std::uint32_t, 2> jet_present{};
    std::array<glm::vec3, 2> jet_position{};  // render space
    std::array<renderer::MeshHandle, 2> sockets{};
    FlameState jet_flames;
    renderer::MeshHandle basalt = 0;
    renderer::MeshHandle lava = 0;
    renderer::MeshHandle steam = 0;
    renderer::MeshHandle moving_marker = 0;
    renderer::MeshHandle fixed_marker = 0;
    renderer::MeshHandle frame = 0;
    renderer::MeshHandle service_lamps = 0;
};

// A core mesh unwelded and projected onto the core texture, on the temple layer.
renderer::MeshHandle register_core_textured_mesh(renderer::Renderer& renderer, const core::MeshData& mesh,
                                                 core::temple::TempleSurface surface, const char* label);
// A plain glowing mesh on the temple layer.
renderer::MeshHandle register_core_emissive_mesh(renderer::Renderer& renderer, const core::MeshData& mesh,
                                                 const char* label);

CoreChamber build_core_chamber(renderer::Renderer& renderer);

// The drive rings turned by the rotor, the sockets lit by the counterweights
// and the moving marker around the ring axis.
void update_core_chamber(const CoreChamber& chamber, const core::temple::TempleRun& run,
                         renderer::Renderer& renderer);

// The jetpack flames of this frame from the player's two jets.
void update_core_effects(CoreChamber& chamber, const core::temple::TempleRun& run,
                         const std::array<FlameEmitter, 2>& jets, float dt, renderer::Renderer& renderer);

// Every slot of the chamber.
std::vector<renderer::MeshHandle> core_chamber_mesh_slots(const CoreChamber& chamber);

}  // namespace mirt::app::temple
