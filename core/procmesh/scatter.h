#pragma once
// Rocks and small trees strewn over the ground round a point of the planet.

#include <cstdint>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::procmesh {

inline constexpr double SCATTER_RADIUS = 180.0;  // m along the surface
inline constexpr double SCATTER_CLEAR = 9.0;     // m kept free round the centre

// One mesh in planet-centred coordinates: every third attempt a rock, the
// others a tree with a green (three in four) or pink crown. The same ground,
// centre and seed give the same mesh.
MeshData scatter_rocks_trees_mesh(const PlanetGround& ground, const glm::dvec3& centre,
                                  std::uint64_t attempts, std::uint64_t seed);

}  // namespace mirt::core::procmesh
