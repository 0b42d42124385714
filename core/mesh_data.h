#pragma once
// CPU-side mesh records: the vertex and instance layouts the GPU reads, and
// MeshData, the vertex + index lists every generator builds and appends.
//
// Sections: [SECTION] GPU records, [SECTION] Matrices, [SECTION] MeshData

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

}  // namespace mirt::core
