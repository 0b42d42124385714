#pragma once
// CPU-side mesh records: the vertex and instance layouts the GPU reads,
// MeshData, the vertex + index lists every generator builds and appends, and
// the primitive shapes the generators are built from.
//
// Sections: [SECTION] GPU records, [SECTION] Matrices, [SECTION] MeshData,
// [SECTION] Primitives, [SECTION] Icosphere
//
// Axes are right-handed with +Y up. A triangle (a, b, c) faces the side that
// (b - a) x (c - a) points to; every primitive winds counter-clockwise seen
// from outside, except the disc. Ring vertex i of n sits at the angle
// (i / n) * 6.2831855, taken in single precision.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core {

// [SECTION] GPU records

// The 44-byte vertex of all static and procedural meshes.
struct MeshVertex {
    std::array<float, 3> pos{};     // metres, in the mesh's own frame
    std::array<float, 3> normal{};  // unit length, or (0, 0, 0)
    std::array<float, 3> color{};   // linear RGB, 0 to 1
    std::array<float, 2> uv{};      // also carries per-vertex shader values
};
static_assert(sizeof(MeshVertex) == 44);
static_assert(offsetof(MeshVertex, pos) == 0);
static_assert(offsetof(MeshVertex, normal) == 12);
static_assert(offsetof(MeshVertex, color) == 24);
static_assert(offsetof(MeshVertex, uv) == 36);

// The 68-byte skinned vertex.
struct SkinnedVertex {
    std::array<float, 3> pos{};
    std::array<float, 3> normal{};
    std::array<float, 3> color{};  // linear RGB
    std::array<std::uint32_t, 4> joint_ids{};
    std::array<float, 4> weights{};
};
static_assert(sizeof(SkinnedVertex) == 68);
static_assert(offsetof(SkinnedVertex, pos) == 0);
static_assert(offsetof(SkinnedVertex, normal) == 12);
static_assert(offsetof(SkinnedVertex, color) == 24);
static_assert(offsetof(SkinnedVertex, joint_ids) == 36);
static_assert(offsetof(SkinnedVertex, weights) == 52);

// The 84-byte instance record: model matrix column by column, tint and one
// value whose meaning the material decides (snow amount, hue shift, ...).
// An instance whose m3[3] is exactly 0 is hidden.
struct InstanceData {
    std::array<float, 4> m0{};
    std::array<float, 4> m1{};
    std::array<float, 4> m2{};
    std::array<float, 4> m3{};
    std::array<float, 4> tint{};
    float extra = 0.0f;
};
static_assert(sizeof(InstanceData) == 84);
static_assert(offsetof(InstanceData, m0) == 0);
static_assert(offsetof(InstanceData, m1) == 16);
static_assert(offsetof(InstanceData, m2) == 32);
static_assert(offsetof(InstanceData, m3) == 48);
static_assert(offsetof(InstanceData, tint) == 64);
static_assert(offsetof(InstanceData, extra) == 80);

// [SECTION] Matrices

// A 4 x 4 f32 matrix in column-major order: m[col * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    float& at(int col, int row) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int col, int row) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
};

// General 4 x 4 inverse by cofactors, in single precision. A singular
// matrix gives non-finite entries.
Mat4 inverse(const Mat4& a);

Mat4 transpose(const Mat4& a);

// v / |v| with 1 / |v| taken in single precision; (0, 0, 0) when that
// reciprocal is not finite and positive.
std::array<float, 3> normalize_or_zero(std::array<float, 3> v);

// [SECTION] MeshData

// Vertices and u32 triangle indices (three per triangle, each below the
// vertex count). Moved, not shared; appending copies.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    // Smooth normals: every vertex gets the normalised sum of the unnormalised
    // face normals of its triangles (larger triangles weigh more); a vertex of
    // no triangle, or of degenerate ones only, gets (0, 0, 0). A trailing one
    // or two indices are ignored. An index beyond the vertices stops the
    // program.
    void compute_normals();
};

// Skinned vertices and u32 triangle indices.
struct SkinnedMeshData {
    std::vector<SkinnedVertex> vertices;
    std::vector<std::uint32_t> indices;
};

namespace Mesh {

// Appends `source` to `target` under the transform `m`: positions by m,
// normals by the inverse transpose of m (renormalised; (0, 0, 0) under a
// singular m), colours and uvs unchanged, indices shifted by the target's
// former vertex count. Indices are not checked.
void append_transformed(MeshData& target, const MeshData& source, const Mat4& m);

}  // namespace Mesh

// [SECTION] Primitives

// A linear RGB colour, copied into every vertex of a primitive.
using Rgb = std::array<float, 3>;

// Unit square in the XY plane at z = 0 facing +Z, white, uv 0..1 over it.
MeshData quad_mesh();

// Unit disc in the XZ plane, white, centre vertex first, then n rim
// vertices. Its vertex normals point to +Y but its triangles wind clockwise
// seen from +Y: callers place it with Mesh::append_transformed.
MeshData disc_mesh(std::uint32_t n);

// Box of half extents hx, hy, hz around the origin: six faces of four
// unshared vertices (+X, -X, +Y, -Y, +Z, -Z), flat normals, uv (0, 0).
MeshData box_mesh(float hx, float hy, float hz, Rgb color);

// The open side of a cylinder of radius r standing on the origin, from y = 0
// to y = h; vertex 2i on the base ring, 2i + 1 above it. No caps.
MeshData tube_mesh(float r, float h, std::uint32_t n, Rgb color);

// Like tube_mesh with base radius rb at y = 0 and top radius rt at y = h
// (note the order: top first); both vertices of a pair share the slanted
// normal; uv.v is 0 at the base and 1 at the top. No caps.
MeshData cone_frustum_mesh(float rt, float rb, float h, std::uint32_t n, Rgb color);

// Ring of radius big_r around the Y axis with tube radius r; m ring steps of
// n tube steps, indices wrapping both ways (no seam vertices).
MeshData torus_mesh(float big_r, float r, std::uint32_t m, std::uint32_t n, Rgb color);

// Sphere of radius r from the +Y pole down: t + 1 rings of s + 1 vertices
// (each ring repeats its first vertex); the pole rows hold coincident
// vertices, so the triangles touching them are degenerate.
MeshData uv_sphere_mesh(float r, std::uint32_t s, std::uint32_t t, Rgb color);

// [SECTION] Icosphere

// Unit directions in double precision and u32 triangles, counter-clockwise
// seen from outside. Level L has 10 * 4^L + 2 directions and 20 * 4^L
// triangles.
struct UnitIcosphere {
    std::vector<glm::dvec3> directions;
    std::vector<std::uint32_t> indices;
};
static_assert(sizeof(glm::dvec3) == 24);

// The regular icosahedron split L times: each triangle (A, B, C) becomes
// (A, ab, ca), (B, bc, ab), (C, ca, bc), (ab, bc, ca); every edge is split
// once, new directions numbered in the order the triangles first ask for
// them.
UnitIcosphere unit_icosphere(std::uint32_t level);

}  // namespace mirt::core
