#pragma once
// Spawning a player-built design as a drivable vehicle: the vehicle test,
// its specification and body at the placement's pose, and its mesh
// ("voertuig") in the renderer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/renderer/renderer_types.h"
#include "core/sim/blueprint/blueprint.h"
#include "core/sim/vehicle/vehicle_body.h"

namespace mirt::core {
struct PlanetGround;
}
namespace mirt::save {
struct PlacedBlueprint;
}
namespace mirt::app::renderer {
class Renderer;
}

namespace mirt::app::vehicles {

// Copies of the design check's energy figures.
struct VehicleEnergy {
    double capacity = 0.0;
    double flow = 0.0;
    double idle_draw = 0.0;
    double drive_draw = 0.0;
    double users = 0.0;
};

struct BuiltVehicle {
    std::string id;    // the placement's
    std::string name;  // the design's
    core::sim::VehicleBody body;
    std::vector<core::sim::CollisionCircle> collision_circles;
    VehicleEnergy energy;
    double charge = 0.0;  // 0 <= charge <= capacity
    double running = 0.0;
    renderer::MeshHandle mesh_slot = 0;
    bool has_seat = false;
};

class Vehicles {
public:
    // The placed design as a vehicle with its mesh registered; nothing when
    // it is no vehicle (the caller keeps it as a static placed design).
    static std::optional<BuiltVehicle> spawn_built(const core::PlanetGround& ground,
                                                   const save::PlacedBlueprint& placed,
                                                   const core::sim::PartLookup& catalog,
                                                   const core::sim::PrintRates& rates,
                                                   renderer::Renderer& renderer);
    // Everything of spawn_built but the mesh: the slot is left 0.
    static std::optional<BuiltVehicle> prepare_built(const core::PlanetGround& ground,
                                                     const save::PlacedBlueprint& placed,
                                                     const core::sim::PartLookup& catalog,
                                                     const core::sim::PrintRates& rates);
};

// The model matrix of the body's pose: its three axes and its position.
std::array<float, 16> vehicle_model_matrix(const core::sim::VehicleBody& body);

}  // namespace mirt::app::vehicles
