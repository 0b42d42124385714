#pragma once
// Light renderer types that the interface, the slot table and the uniform
// records share: the mesh-slot handle and the GPU-side vector and matrix
// layouts. No GPU declarations.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mirt::app::renderer {

// The slot index. It carries no generation: a scene that removes a mesh
// forgets its handle. The index stays valid for the whole run.
using MeshHandle = std::uint64_t;

using GpuVec4 = std::array<float, 4>;
using GpuUVec4 = std::array<std::uint32_t, 4>;
using GpuMat4 = std::array<float, 16>;  // column-major

// The sand footprints block: a u32 count vector and 64 prints of 48 bytes.
inline constexpr std::size_t FOOTPRINTS_BYTES = 3088;

}  // namespace mirt::app::renderer
