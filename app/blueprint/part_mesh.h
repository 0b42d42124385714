#pragma once
// Meshes of the parts of a design: which look a part gets, its mesh in the
// part's own frame, and the mesh moved to the placement's pose.

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "core/mesh_data.h"
#include "core/sim/blueprint/part_catalog.h"

namespace mirt::app::blueprint {

using core::sim::PartDef;
using core::sim::PartPlacement;

// A rover-kit look drawn by the named part meshes.
struct KitShape {
    std::string name;
};
// The look "wheel" scaled uniformly.
struct WheelShape {
    float scale = 1.0f;
};
// A look chosen by name.
struct NamedShape {
    std::string name;
};
// A plain mounting plate of this size.
struct BoxShape {
    std::array<float, 3> size{};
};
using PartShape = std::variant<KitShape, WheelShape, NamedShape, BoxShape>;

PartShape part_shape(const PartPlacement* placement, const PartDef& def);
// In the part's frame, before its pose; possibly empty.
core::MeshData part_local_mesh(const PartPlacement* placement, const PartDef& def);
// The local mesh turned by the placement's rotation and moved to its `at`.
core::MeshData posed_part_mesh(const PartPlacement& placement, const PartDef& def);
// The size the force-part looks are fitted to.
std::array<float, 3> part_mesh_nominal_size(const PartPlacement* placement, const PartDef& def);

}  // namespace mirt::app::blueprint
