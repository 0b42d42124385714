#pragma once
// Close-range relief of temple stone: the finely divided unit square laid
// over every 2 m cell of a wall's faces, and the choice of the cells near
// the viewer.

#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/temple/masonry.h"

namespace mirt::core::temple {

// Cells whose bounds come this close to the viewer are drawn in relief.
constexpr float RELIEF_REACH = 8.0f;

// The unit square in 20 x 20 cells, facing +z, uv = position.
MeshData relief_grid_mesh();

// Replaces `out` with the instances of the cells whose sphere comes within
// 8 m of `position`, in cell order.
void near_relief(std::span<const MasonryCell> cells, const glm::vec3& position, std::vector<InstanceData>& out);

}  // namespace mirt::core::temple
