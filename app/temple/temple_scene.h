#pragma once
// The meshes of one temple visit: built once from the run when the player
// enters, moved every frame as the run says, and given back when the player
// leaves. Everything is drawn on the temple layer, in render space (temple
// space moved by the temple origin).

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/renderer/renderer_types.h"
#include "core/mesh_data.h"
#include "app/temple/temple_props.h"
#include "core/temple/levels/level.h"

namespace mirt::core::temple {
struct TempleRun;
}

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::temple {

// The draw layer of every temple slot.
constexpr std::uint8_t TEMPLE_LAYER = 1;

// The fixtures of the fire places: fire bowls, standing torches and wall
// torches, in the run's order.
struct FirePlaceInstances {
    std::vector<core::InstanceData> bowls;
    std::vector<core::InstanceData> standing;
    std::vector<core::InstanceData> wall;
};
FirePlaceInstances fire_place_instances(const core::temple::TempleLevel& level);

// The flames (fire volumes) and sparks of the lit fire places at clock `t`.
struct FireInstances {
    std::vector<core::InstanceData> flames;
    std::vector<core::InstanceData> sparks;
};
FireInstances fire_instances(const core::temple::TempleRun& run, float t);

struct TempleScene {
    std::vector<renderer::MeshHandle> masonry_slots;  // wall groups in order of first use
    std::vector<std::pair<renderer::MeshHandle, renderer::MeshHandle>> platform_slots;  // platform, energy trim
    std::vector<renderer::MeshHandle> gate_slots;  // one per door
    renderer::MeshHandle runes = 0;
    TempleProps props;
    renderer::MeshHandle fire_bowls = 0;   // "tempel-vuurschalen"
    renderer::MeshHandle torches = 0;      // "tempel-fakkels"
    renderer::MeshHandle wall_torches = 0; // "tempel-wandfakkels"
    renderer::MeshHandle flames = 0;       // "tempel-vuur"
    renderer::MeshHandle sparks = 0;       // "tempel-vonken"
    std::vector<core::temple::Box> debris_floor;  // the level's solid boxes
    std::uint32_t debris_rng = 7;
    std::uint32_t held_light = 0;  // 0 none, 1 the held stick
    std::array<float, 3> held_light_position{};
    bool snow_motes = false;
    bool fast_motes = false;

    // Registers the temple's meshes; `edge_relief` wears the stone's free edges.
    static TempleScene build(const core::temple::TempleRun& run, renderer::Renderer& renderer, bool edge_relief);
    // Every slot of the scene.
    std::vector<renderer::MeshHandle> mesh_slots() const;
    // Moves the meshes to the run's state at the temple clock `t` (s).
    void update(const core::temple::TempleRun& run, float dt, float t, renderer::Renderer& renderer);
    // Gives every slot back and switches the temple atmosphere off.
    void destroy(renderer::Renderer& renderer) &&;
};

}  // namespace mirt::app::temple
