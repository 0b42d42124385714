#pragma once
// The Haven's sliding outer doors and lift in the space scene: registered
// under "haven-binnen" when the player first comes near a Haven, placed
// from the walk state every frame while near, hidden otherwise.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/mesh_data.h"

namespace mirt::core::haven {
struct HavenWalkState;
}
namespace mirt::core::station {
struct Station;
}
namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::ruimte {

// A part cut from the Haven station model: its hull and its glow.
struct HavenModelPart {
    core::MeshData hull;
    core::MeshData glow;
};

// The Haven model's moving parts, any of them absent.
struct HavenInteriorModel {
    std::optional<HavenModelPart> door0;
    std::optional<HavenModelPart> door1;
    std::optional<HavenModelPart> lift;
};

// The process-wide model parts, set once by the world boot; none until then.
void set_haven_interior_model(HavenInteriorModel model);
std::shared_ptr<const HavenInteriorModel> haven_interior_model();

inline constexpr float HAVEN_INTERIOR_RANGE = 450.0f;

struct HavenInterior {
    std::vector<std::vector<std::uint64_t>> door_slots;  // per door
    std::vector<std::uint64_t> lift_slots;              // empty: nothing registered
    bool from_model = false;                            // doors registered from the model parts
    bool lift_from_model = false;                       // the lift registered from its model part

    // `station`: the Haven the player is at, or none; `player`: the walking
    // player's position (the largest float in all three when not walking).
    void update(renderer::Renderer& renderer, const core::station::Station* station,
                const core::haven::HavenWalkState& walk, const std::array<float, 3>& player);
};

// Registers the mesh and, when it has indices, the second one under
// "haven-binnen"; the slots in that order.
std::vector<std::uint64_t> register_haven_binnen_part(renderer::Renderer& renderer, const core::MeshData& first,
                                                      const core::MeshData* second);

}  // namespace mirt::app::ruimte
