#pragma once
// The surfaces of the temple's pits: in the sand temple a sinking quicksand
// grid that swirls around a few vortices (flow, vortex distance and wall
// distance baked into the vertices), elsewhere a flat liquid grid carrying
// its wall distance for the shore. Positions are in render space.

#include <cstdint>
#include <span>
#include <vector>

#include "core/mesh_data.h"
#include "core/temple/levels/level.h"

namespace mirt::core::temple {

constexpr double QUICKSAND_RISE = 0.06;  // m of the surface above its box
constexpr double WALL_REACH = 4.0;        // m, the wall distance's cap

struct QuicksandVortex {
    float x = 0.0f;
    float z = 0.0f;
    float core = 0.0f;   // core radius, m
    float reach = 0.0f;  // m
    float spin = 1.0f;   // +1 or -1
};

// The solid boxes around a pit that reach its surface band.
std::vector<Box> quicksand_walls(const TempleLevel& level, const Box& pit);

// The horizontal distance from (x, z) to the nearest wall footprint, at most 4.
double wall_distance(std::span<const Box> walls, double x, double z);

// The vortices along a pit's long axis; none across less than 5 m.
std::vector<QuicksandVortex> quicksand_vortices(const Box& pit);

// The sand temple's pit surface.
MeshData quicksand_mesh(const TempleLevel& level, const Box& pit);

// The flat liquid surface of a pit in any other temple.
MeshData liquid_pit_mesh(const TempleLevel& level, const Box& pit);

}  // namespace mirt::core::temple
