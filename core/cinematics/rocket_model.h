#pragma once
// The crashing ship "Derevara": its glow geometry split into light strips
// and engine glow (with a dark copy for cold engines), and the ship built
// from primitives in rocket-model coordinates (+Y up, nose +Z, engines at
// the back) for worlds that bring no model of their own.

#include <vector>

#include "core/cinematics/opening_timeline.h"
#include "core/mesh_data.h"

namespace mirt::core::cinematics {

// The glow parts, triangle by triangle: engine glow when the centroid lies
// within an engine's radius + 0.35 m of its axis (in x-y) and less than
// 0.9 m in front of its nozzle; a light strip otherwise.
struct RocketGlowSplit {
    MeshData strips;
    MeshData engine_glow;
    MeshData cold_engines;  // the engine glow as dark brushed metal
};
RocketGlowSplit split_rocket_glow(const MeshData& glow, const std::vector<RaketMotor>& engines);

// The two models of the ship: A, the body without glow, and B, the
// glowing parts (strips along the hull and the nozzle throats).
struct RocketModels {
    MeshData body;
    MeshData glow;
};
RocketModels procedural_rocket(const RaketInfo& info);

}  // namespace mirt::core::cinematics
