#pragma once
// Looks of the grav sled parts: the freight deck and the trail coil.

#include <array>
#include <string_view>

#include "core/mesh_data.h"

namespace mirt::app::blueprint {

// "gravsled_deck" or "gravsled_core" at `size` (full edge lengths, metres);
// a small generic part for any other name. The deck is a timber slab and the
// coil a dark block, each filling the size.
core::MeshData gravsled_part_mesh(std::string_view name, std::array<float, 3> size);

}  // namespace mirt::app::blueprint
