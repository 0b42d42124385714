#pragma once
// The moon's drawn surface (oppervlak = surface): one cube-sphere mesh of six
// 129 x 129 vertex faces following the crater relief and the graded sites,
// coloured by the ground's brightness, darker graded ground and the basins'
// tint; the in-place refresh of the vertices around newly graded sites; the
// moon rock shapes; and the fix that winds a closed mesh outward.

#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/maan/terrein.h"
#include "core/mesh_data.h"

namespace mirt::core::maan {

inline constexpr std::uint32_t SURFACE_GRID = 129;                                  // vertices per face edge
inline constexpr std::size_t SURFACE_VERTICES = 6 * SURFACE_GRID * SURFACE_GRID;  // 99,846
inline constexpr std::uint32_t SURFACE_RUN_GAP = 136;  // untouched vertices a run may bridge
// The mean angle between neighbouring vertices (a face spans a quarter turn):
// the step of the vertex normals, so they follow the slopes the triangles
// show rather than relief finer than the grid.
inline constexpr double SURFACE_NORMAL_STEP = std::numbers::pi / 2.0 / (SURFACE_GRID - 1);

// When the first triangle faces the origin, turns every triangle round.
void orient_outward(MeshData& mesh);

// The unit direction of every surface vertex, in vertex order.
std::vector<glm::dvec3> moon_surface_dirs();
// One surface vertex at a unit direction.
MeshVertex moon_surface_vertex(const MaanTerrein& terrain, const glm::dvec3& d);
// The whole surface, wound outward.
MeshData moon_surface_mesh(const MaanTerrein& terrain);

// A stretch of vertices to upload again, first to last inclusive.
struct VertexRun {
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    bool operator==(const VertexRun&) const = default;
};

// Recomputes the vertices within reach of the sites (flat radius + blend
// width + 2 m) in `vertices` and returns the runs to upload; runs bridge
// gaps of up to SURFACE_RUN_GAP untouched vertices.
std::vector<VertexRun> regrade_surface(std::span<MeshVertex> vertices, std::span<const glm::dvec3> dirs,
                                       const MaanTerrein& terrain, std::span<const GradedSite> sites);
// The runs over ascending vertex indices.
std::vector<VertexRun> vertex_runs(std::span<const std::uint32_t> indices);

inline constexpr std::size_t MOON_ROCK_SHAPES = 4;

// The rock instances per shape (a boulder's seed & 3 picks it): each boulder
// set on the graded ground a quarter of its size deep, turned about its own
// up axis; those on a graded site are left out.
std::array<std::vector<InstanceData>, MOON_ROCK_SHAPES> moon_rock_instances(const MaanTerrein& terrain,
                                                                           std::span<const MaanKei> rocks);

// A rock shape: an icosahedron split once (42 vertices, 80 triangles),
// squashed and dented by the seed, grey with a speckle.
MeshData moon_rock_mesh(std::uint32_t seed);

}  // namespace mirt::core::maan
