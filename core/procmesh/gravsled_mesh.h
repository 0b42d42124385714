#pragma once
// Looks of the grav sled's parts: the load deck, the hover core and a
// generic block for any other part.

#include <array>
#include <string_view>

#include "core/mesh_data.h"

namespace mirt::core::procmesh {

// "gravsled_deck": planks and side rails filling `size` (x, y, z extents in
// metres); "gravsled_core": drum, three rings and a glowing core; any other
// name: a ribbed block. Local frame, y up, centred on the origin; the size
// is read only for the deck.
MeshData gravsled_part_mesh(std::string_view name, std::array<double, 3> size);

}  // namespace mirt::core::procmesh
