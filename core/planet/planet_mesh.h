#pragma once
// The planet's ground mesh: an icosphere refined where detail matters, each
// vertex standing on the ground with its colour and terrain values.
//
// Sections: [SECTION] Ground vertices, [SECTION] Ground mesh
//
// Ground vertices carry two terrain values in uv: u is the bare-rock weight
// 0..1; v classifies the surface: 0..1 grades sand and vegetation cover, -c
// marks a rock wall of strength c, 2..3 ground next to a road (3 nearest).

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "core/base/parallel.h"
#include "core/mesh_data.h"
#include "core/planet/planet_ground.h"

namespace mirt::core {

// [SECTION] Ground vertices

// The ground vertex in direction `dir` (unit): position dir x (R + bare
// terrain height), normal dir (to be recomputed from the triangles), the
// ground colour and the terrain values in uv.
MeshVertex ground_vertex_at(const PlanetGround& ground, const glm::dvec3& dir);

// Tints the colour of a ground vertex toward rock where the ground is steep
// (normal against the radial up); road and graded surfaces (uv.v > 1.5) only
// on their banks. Level ground keeps its colour.
void tint_steep_ground(MeshVertex& v);

// [SECTION] Ground mesh

// How finely the ground at `dir` wants to be meshed, 0..2: the largest of the
// planet's refinement layer, the sandstone detail, the crash site's core
// (2) and rim (1), and the road and graded-site rims.
std::uint8_t ground_refinement_level(const PlanetGround& ground, const glm::dvec3& dir);

// The drawn ground: the unit icosphere of `level`, refined by up to two
// passes (edges of triangles with a corner above level 0, then above 1)
// without T-junctions, standing on the ground. The per-vertex work runs on
// `loop`; the mesh is the same whichever loop runs it.
MeshData planet_ground_mesh(const PlanetGround& ground, std::uint32_t level,
                            const ParallelFor& loop = serial_for());

// One ground vertex per direction, the triangles unchanged, smooth normals,
// then the steep-ground tint.
MeshData ground_mesh_from_directions(const PlanetGround& ground, std::vector<glm::dvec3> directions,
                                     std::vector<std::uint32_t> indices,
                                     const ParallelFor& loop = serial_for());

}  // namespace mirt::core
