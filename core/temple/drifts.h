#pragma once
// The sand temple's drifts: low, noisy heaps of sand along the feet of the
// walls wherever open floor lies in front of them, tapering where a wall
// ends in the open and piling up in corners. One mesh in render space; the
// vertex colour carries occlusion and the cross-section, the uv the distance
// along and from the wall.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/temple/levels/level.h"

namespace mirt::core::temple {

// One side of a wall: its outward normal, running direction, plane
// coordinate and running range.
struct WallFace {
    glm::vec3 out{0.0f};
    glm::vec3 run{0.0f};
    float plane = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
};

// A point along a wall and how far open floor reaches in front of it.
struct DriftSample {
    float s = 0.0f;
    float reach = 0.0f;
};

// The one-dimensional value noise of the drifts, in [0, 1].
float drift_noise(float x, std::uint32_t seed);

// Appends the heap of `run` (three samples at least) in temple space and
// empties the run.
void drift_strip(std::vector<DriftSample>& run, const WallFace& face, float floor, std::uint32_t seed,
                 std::span<const Box> obstacles, MeshData& mesh);

// All drifts of the level.
MeshData sand_drifts(const TempleLevel& level);

}  // namespace mirt::core::temple
