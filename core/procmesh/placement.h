#pragma once
// Placement helpers: the bounding sphere of positions, an open cylinder side,
// and the matrix that lays a flat decal on the walkable planet ground.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::procmesh {

struct Sphere {
    std::array<float, 3> centre{};
    float radius = 0.0f;
};

// Positions gathered from meshes, placed ones transformed by their matrix.
struct PositionBox {
    std::vector<std::array<float, 3>> points;
    void add(const MeshData& mesh);
    void add(const MeshData& mesh, const Mat4& m);
    // Centre = middle of the box; radius = 1.12 × the farthest point. With no
    // points the radius is 0 (the centre stays at the origin).
    Sphere sphere() const;
};

// An open upright cylinder of radius r and height h on y = 0: 2n vertices
// (bottom 2i, top 2i + 1), 6n indices, one colour, no caps, no seam vertex.
MeshData cylinder_side_mesh(float r, float h, std::uint32_t n, Rgb color);

// Column-major model matrix of a decal at unit direction d: tilted to the
// local slope (up to 60°), lifted `lift` metres clear of the highest of four
// samples `size` metres out, every axis scaled by size.
std::array<float, 16> ground_decal_matrix(const PlanetGround& ground, const glm::dvec3& d, double lift, double size);

}  // namespace mirt::core::procmesh
