#pragma once
// Arcline collision shapes (botsing): the arcline's solid geometry cut into
// 10 m cells of planet space, each cell one building obstacle standing on
// the ground below it, so that people walk on platforms and bump into
// pillars and lifts.

#include <vector>

#include "core/arcline/lijn.h"
#include "core/sim/obstacles/buildings.h"

namespace mirt::core {
struct MeshData;
}

namespace mirt::core::arcline {

inline constexpr double COLLISION_CELL = 10.0;  // metres
inline constexpr float COLLISION_CLIP = 9.0f;   // half size of each cell's shape, metres

// One obstacle per 10 m cell that an edge of the mesh (planet coordinates)
// touches, in ascending cell order; cells without a shape give none.
std::vector<sim::BuildingObstacle> track_collision_shapes(const MeshData& mesh, const Ground& ground);

}  // namespace mirt::core::arcline
