#pragma once
// The meshes of a temple platform around its own centre: the stone slab
// with three stepped tiers under it, and its glowing parts (a plate under
// the slab, two-bar runes on its sides, a crystal hanging below).

#include <cstdint>

#include "core/mesh_data.h"
#include "core/temple/masonry.h"

namespace mirt::core::temple {

// The masonry surface of a platform whose surface byte is `icy`: 0 stone, 1 ice.
TempleSurface platform_surface(std::uint8_t icy);

// The slab of half extents `half` and its tiers, every face lit.
MasonryMesh platform_body_mesh(const Vec3& half, std::uint8_t style, TempleSurface surface);

// The glowing parts, white.
MeshData platform_energy_mesh(const Vec3& half);

}  // namespace mirt::core::temple
