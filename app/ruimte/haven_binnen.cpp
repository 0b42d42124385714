// Registration, placement and hiding of the Haven's doors and lift.
#include "app/ruimte/haven_binnen.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "app/renderer/mesh_slots.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/haven/binnen.h"
#include "core/station/station.h"

namespace mirt::app::ruimte {

namespace {

constexpr std::string_view LABEL = "haven-binnen";

std::mutex& model_mutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<const HavenInteriorModel>& model_value() {
    static std::shared_ptr<const HavenInteriorModel> value;
    return value;
}

void place(renderer::MeshSlot& slot, const core::Mat4& m, bool visible) {
    std::memcpy(slot.transform.data(), m.m.data(), sizeof(float) * 16);
    slot.visible = visible;
}

}  // namespace

void set_haven_interior_model(HavenInteriorModel model) {
    auto value = std::make_shared<const HavenInteriorModel>(std::move(model));
    const std::lock_guard lock(model_mutex());
    model_value() = std::move(value);
}

std::shared_ptr<const HavenInteriorModel> haven_interior_model() {
    const std::lock_guard lock(model_mutex());
    return model_value();
}

std::vector<std::uint64_t> register_haven_binnen_part(renderer::Renderer& renderer, const core::MeshData& first,
                                                      const core::MeshData* second) {
    std::vector<std::uint64_t> out{renderer.add_mesh(first, LABEL)};
    if (second != nullptr && !second->indices.empty()) out.push_back(renderer.add_mesh(*second, LABEL));
    return out;
}

void HavenInterior::update(renderer::Renderer& renderer, const core::station::Station* station,
                           const core::haven::HavenWalkState& walk, const std::array<float, 3>& player) {
    using core::haven::HAVEN_DOORS;
    renderer::RendererState& r = renderer::state_of(renderer);
    auto& meshes = r.slots.meshes;

    // The renderer was rebuilt under us: forget the slots.
    if (!lift_slots.empty() && (lift_slots.front() >= meshes.size() || meshes[lift_slots.front()].label != LABEL)) {
        door_slots.clear();
        lift_slots.clear();
    }

    bool near = false;
    if (station != nullptr) {
        const float dx = static_cast<float>(station->pos.x) - player[0];
        const float dy = static_cast<float>(station->pos.y) - player[1];
        const float dz = static_cast<float>(station->pos.z) - player[2];
        near = std::sqrt(dx * dx + dy * dy + dz * dz) < HAVEN_INTERIOR_RANGE;
    }
    if (!near) {
        for (const auto& door : door_slots) {
            for (const std::uint64_t s : door) meshes[s].visible = false;
        }
        for (const std::uint64_t s : lift_slots) meshes[s].visible = false;
        return;
    }

    const std::shared_ptr<const HavenInteriorModel> model = haven_interior_model();
    if (lift_slots.empty()) {
        door_slots.clear();
        from_model = model && model->door0 && model->door1;
        for (std::size_t i = 0; i < HAVEN_DOORS.size(); ++i) {
            if (from_model) {
                const HavenModelPart& part = i == 0 ? *model->door0 : *model->door1;
                door_slots.push_back(register_haven_binnen_part(renderer, part.hull, &part.glow));
            } else {
                const core::MeshData leaf = core::haven::door_leaf_mesh(HAVEN_DOORS[i].width, HAVEN_DOORS[i].height);
                door_slots.push_back({renderer.add_mesh(leaf, LABEL), renderer.add_mesh(leaf, LABEL)});
            }
        }
        lift_from_model = model && model->lift;
        if (lift_from_model) lift_slots = register_haven_binnen_part(renderer, model->lift->hull, &model->lift->glow);
        else lift_slots = register_haven_binnen_part(renderer, core::haven::lift_mesh(), nullptr);
    }

    const core::haven::StationBasis basis = core::haven::station_basis(station->pos, station->up, station->fwd);
    for (std::size_t i = 0; i < door_slots.size() && i < HAVEN_DOORS.size(); ++i) {
        const double open = walk.door_open[i];
        if (from_model) {
            const core::Mat4 m = core::haven::model_door_matrix(basis, HAVEN_DOORS[i], open);
            for (const std::uint64_t s : door_slots[i]) place(meshes[s], m, true);
            continue;
        }
        const auto leaves = core::haven::door_leaf_matrices(basis, HAVEN_DOORS[i], open);
        for (std::size_t k = 0; k < door_slots[i].size() && k < 2; ++k) {
            renderer::MeshSlot& slot = meshes[door_slots[i][k]];
            if (leaves) place(slot, (*leaves)[k], true);
            else slot.visible = false;
        }
    }
    const core::Mat4 lift = core::haven::lift_matrix(basis, walk.lift_height, !lift_from_model);
    for (const std::uint64_t s : lift_slots) place(meshes[s], lift, true);
}

}  // namespace mirt::app::ruimte
