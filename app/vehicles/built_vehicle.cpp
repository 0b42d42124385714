// Spawning built vehicles.
#include "app/vehicles/built_vehicle.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include <glm/vec3.hpp>

#include "app/blueprint/blueprint_mesh.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/planet/planet_ground.h"
#include "core/sim/blueprint/assembly.h"
#include "core/sim/blueprint/vehicle_spec.h"
#include "save/placed.h"

namespace mirt::app::vehicles {

namespace {

using core::sim::DVec3;
using core::sim::cross;
using core::sim::dot;
using core::sim::normalised;

// Designs are judged under this gravity, m/s^2.
constexpr double DESIGN_GRAVITY = 20.0;
// A new vehicle starts this far above the walkable surface, metres.
constexpr double DROP_HEIGHT = 0.4;
constexpr const char* MESH_LABEL = "voertuig";

struct Pose {
    DVec3 position;
    DVec3 up;
    DVec3 forward;
};

Pose placement_pose(const core::PlanetGround& ground, const save::PlacedBlueprint& placed) {
    if (placed.physicsPose) {
        const auto& q = placed.physicsPose->quat;
        float x = static_cast<float>(q[0]), y = static_cast<float>(q[1]), z = static_cast<float>(q[2]),
              w = static_cast<float>(q[3]);
        float len = std::sqrt(x * x + y * y + z * z + w * w);
        if (len == 0.0f) len = 1.0f;
        x /= len;
        y /= len;
        z /= len;
        w /= len;
        auto d = [](float f) { return static_cast<double>(f); };
        const DVec3 up{d(2.0f * (x * y - z * w)), d(1.0f - 2.0f * (x * x + z * z)), d(2.0f * (y * z + x * w))};
        const DVec3 forward{d(2.0f * (x * z + y * w)), d(2.0f * (y * z - x * w)), d(1.0f - 2.0f * (x * x + y * y))};
        return {placed.physicsPose->pos, up, forward};
    }
    const DVec3 up = normalised(placed.dir);
    const DVec3 reference = std::fabs(up[1]) < 0.99 ? DVec3{0.0, 1.0, 0.0} : DVec3{1.0, 0.0, 0.0};
    const DVec3 t = normalised(cross(reference, up));
    // t turned by the heading about up (Rodrigues).
    const double theta = placed.yaw * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const DVec3 ut = cross(up, t);
    const double k = dot(up, t) * (1.0 - c);
    DVec3 forward{};
    for (int i = 0; i < 3; ++i) forward[i] = t[i] * c + ut[i] * s + up[i] * k;
    forward = normalised(normalised(forward));
    const double radius = ground.surface_height_at(glm::dvec3(up[0], up[1], up[2])) + DROP_HEIGHT;
    return {{up[0] * radius, up[1] * radius, up[2] * radius}, up, forward};
}

bool has_part(const core::sim::Blueprint& bp, std::string_view part) {
    for (const core::sim::PartPlacement& p : bp.parts) {
        if (p.part == part) return true;
    }
    return false;
}

}  // namespace

std::array<float, 16> vehicle_model_matrix(const core::sim::VehicleBody& body) {
    std::array<float, 16> m{};
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) m[col * 4 + row] = static_cast<float>(body.orientation[col][row]);
    }
    for (int row = 0; row < 3; ++row) m[12 + row] = static_cast<float>(body.position[row]);
    m[15] = 1.0f;
    return m;
}

std::optional<BuiltVehicle> Vehicles::prepare_built(const core::PlanetGround& ground,
                                                    const save::PlacedBlueprint& placed,
                                                    const core::sim::PartLookup& catalog,
                                                    const core::sim::PrintRates& rates) {
    const core::sim::Blueprint& bp = placed.bp;
    // Grav sleds are spawned by their own code.
    if (bp.parts.empty() || has_part(bp, "gravsled_core")) return std::nullopt;
    const core::sim::BlueprintCheck check = bp.check(catalog, rates);
    if (bp.cls != core::sim::BlueprintClass::Vehicle && check.powered.empty()) return std::nullopt;
    auto spec = core::sim::VehicleSpec::from_blueprint(bp, catalog, DESIGN_GRAVITY);
    if (!spec.ok() || (spec->wheels.empty() && spec->forces.empty())) return std::nullopt;

    const Pose pose = placement_pose(ground, placed);
    BuiltVehicle v;
    v.id = placed.id;
    v.name = bp.name;
    v.body = core::sim::VehicleBody::create(std::move(*spec), pose.position, pose.up, pose.forward);
    v.energy = {check.energy_capacity, check.energy_flow, check.idle_draw, check.drive_draw,
                static_cast<double>(check.energy_users)};
    if (check.energy_capacity > 0.0) {
        const double stored = placed.charge.value_or(check.energy_capacity);
        v.charge = std::isnan(stored) ? 0.0 : std::fmin(std::fmax(stored, 0.0), check.energy_capacity);
    }
    v.collision_circles = core::sim::vehicle_collision_circles(v.body);
    v.has_seat = check.seats != 0;
    return v;
}

std::optional<BuiltVehicle> Vehicles::spawn_built(const core::PlanetGround& ground,
                                                  const save::PlacedBlueprint& placed,
                                                  const core::sim::PartLookup& catalog,
                                                  const core::sim::PrintRates& rates, renderer::Renderer& renderer) {
    std::optional<BuiltVehicle> v = prepare_built(ground, placed, catalog, rates);
    if (!v) return v;
    const core::MeshData mesh = blueprint::build_blueprint_mesh(placed.bp, catalog);
    auto [vb, ib] = renderer.create_mesh_buffers(mesh, MESH_LABEL);
    v->mesh_slot = renderer.insert_mesh(std::move(vb), std::move(ib), static_cast<std::uint32_t>(mesh.indices.size()),
                                        renderer::MeshKind::plain(), MESH_LABEL);
    renderer.set_mesh_bounds(v->mesh_slot, mesh.vertices, {});
    const std::array<float, 16> model = vehicle_model_matrix(v->body);
    std::memcpy(renderer::state_of(renderer).slots.meshes[v->mesh_slot].transform.data(), model.data(),
                sizeof(float) * 16);
    return v;
}

}  // namespace mirt::app::vehicles
