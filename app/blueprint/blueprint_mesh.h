#pragma once
// The render mesh of a whole design: posed designs part by part, older
// designs without positions as a shell with placeholder modules.

#include <array>

#include "core/mesh_data.h"
#include "core/sim/blueprint/part_catalog.h"

namespace mirt::app::blueprint {

// The design in its own frame.
core::MeshData build_blueprint_mesh(const core::sim::Blueprint& bp, const core::sim::PartLookup& lookup);
// A placeholder module of a category standing at `at`, turned by `yaw` (radians).
void legacy_module_mesh(core::MeshData& mesh, core::sim::PartCategory category, std::array<float, 3> at, float yaw);
// A building's block shell: foundation, body and roof slab over base height y0.
void legacy_shell_block(core::MeshData& mesh, float w, float h, float d, float y0);

}  // namespace mirt::app::blueprint
