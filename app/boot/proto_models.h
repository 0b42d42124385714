#pragma once
// The building prototypes generated instead of read from a model file (park,
// cell bank, pod stack, sewage plant) and their mesh builders.

#include <array>
#include <optional>
#include <string_view>

#include "app/gltf_load.h"
#include "core/mesh_data.h"

namespace mirt::app::boot {

// The generated model of `name` (compared byte for byte); none for every
// name without a generator. The model holds one static mesh and nothing else.
std::optional<GltfModel> procedural_proto_model(std::string_view name);

// A filled disc of radius r at height y facing up: the centre, then 32 rim
// vertices.
core::MeshData flat_disc_mesh(float r, float y, core::Rgb colour);

core::MeshData sewage_plant_mesh();
core::MeshData cell_bank_mesh();
// Appends one clarifier tank standing at `position`.
void clarifier_tank_mesh(core::MeshData& mesh, std::array<float, 3> position, float radius);

}  // namespace mirt::app::boot
