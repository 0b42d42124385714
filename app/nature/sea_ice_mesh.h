#pragma once
// The sea-ice mesh: the fast-ice plate along snowy coasts cut from a 1 m
// field by marching squares, with its ridged top, underside and open-water
// walls, and a bevelled prism for every floe; uv and colour carry the face
// kind, the ice distance or floe code and each floe vertex's offset from its
// pivot.

#include <array>

#include <glm/vec2.hpp>

namespace mirt::core {
struct MeshData;
struct SeaIce;
struct ShoreFrame;
}  // namespace mirt::core

namespace mirt::app::nature {

// uv.x of each kind of face.
inline constexpr float ICE_PLATE_TOP = 0.0f;
inline constexpr float ICE_PLATE_WALL = 1.0f;
inline constexpr float ICE_FLOE_TOP = 2.0f;
inline constexpr float ICE_FLOE_WALL = 3.0f;
inline constexpr float ICE_UNDERSIDE = 4.0f;

inline constexpr double ICE_UNDERSIDE_DEPTH = 1.5;  // m below the sea surface

// The world direction of a local plane direction (u, v) at local point p.
std::array<float, 3> shore_frame_tangent(const core::ShoreFrame& frame, const glm::dvec2& p, const glm::dvec2& dir);

core::MeshData build_sea_ice_mesh(const core::SeaIce& ice);

}  // namespace mirt::app::nature
