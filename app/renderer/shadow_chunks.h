#pragma once
// Terrain shadow chunks: the triangles of a large terrain mesh regrouped
// into cells on the six faces of a cube around its centre (16 × 16 cells a
// face), so that the sun-shadow pass can draw only the cells a cascade sees.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/renderer/mesh_slots.h"

namespace mirt::app::renderer {

inline constexpr std::uint32_t CHUNK_CELLS_PER_SIDE = 16;
inline constexpr std::uint32_t CHUNK_CELLS = 6 * CHUNK_CELLS_PER_SIDE * CHUNK_CELLS_PER_SIDE;

struct ChunkedIndices {
    std::vector<std::uint32_t> indices;  // 3 per whole triangle, grouped by cell
    std::vector<ShadowChunk> chunks;
};

// Cell key of a triangle centroid offset d from the centre:
// face · 256 + row · 16 + column, faces +x, −x, +y, −y, +z, −z.
std::uint32_t chunk_key(const std::array<float, 3>& d);

// Regroups whole triangles by cell (input order kept within a cell; an
// index beyond the positions stands for the centre).
ChunkedIndices build_shadow_chunks(std::span<const std::array<float, 3>> positions,
                                   const std::array<float, 3>& centre,
                                   std::span<const std::uint32_t> indices);

}  // namespace mirt::app::renderer
