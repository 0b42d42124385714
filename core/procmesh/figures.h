#pragma once
// Two fixed meshes: the placeholder figure that stands in for the player's
// body, and the tall grass tuft with its seed stalks.

#include "core/mesh_data.h"

namespace mirt::core::procmesh {

// Six coloured ellipsoids standing on y = 0, facing +Z, about 2.1 m tall.
MeshData placeholder_figure_mesh();

// A stretched five-blade tuft, or with stalks a nine-blade one with two
// crossing seed-stalk ribbons on blades 1 and 6 (stalk vertices have u < 0).
MeshData tall_grass_tuft_mesh(bool stalks);

}  // namespace mirt::core::procmesh
