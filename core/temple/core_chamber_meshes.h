#pragma once
// The meshes of the Core Cathedral's machine chamber: the toothed drive
// rings, sockets and alignment markers, the lava lake and its steam, the
// iris frame with lamp posts and conduits, the blue lamps and the fractured
// basalt walls; and the unwelded, axis-projected form its textured meshes
// take. Positions are in render space unless a mesh is placed by its slot.

#include <array>
#include <vector>

#include "core/mesh_data.h"
#include "core/temple/masonry.h"

namespace mirt::core::temple {

struct DriveRing {
    float height = 0.0f;  // temple space
    float radius = 0.0f;
    float turn = 0.0f;  // times the rotor angle, about -y
};
constexpr std::array<DriveRing, 3> DRIVE_RINGS = {{{31.0f, 30.0f, 1.0f}, {65.0f, 39.0f, -0.6f}, {102.0f, 46.0f, 0.35f}}};

// The ring with 48 teeth and 8 spokes from radius 7, around its own centre.
MeshData drive_ring_mesh(float radius);
MeshData magnetic_socket_mesh();
MeshData moving_marker_mesh();
MeshData fixed_marker_mesh();

// The lava lake's grid at temple height -24.
MeshData lava_mesh();
// The 24 leaning steam columns on the lava, as fire volumes.
std::vector<InstanceData> lava_steam();

// The iris frame, the lamp posts and the conduits.
MeshData core_frame_mesh();
// The blue panes on the lamp posts.
MeshData service_lamp_mesh();
// 140 tall, tilted columns along the two side walls.
MeshData basalt_mesh();

// Every triangle on its own vertices, white, its uv projected along the
// normal's main axis in repeats of 7 m on walls and 2.8 m elsewhere.
MeshData core_textured(const MeshData& mesh, TempleSurface surface);

}  // namespace mirt::core::temple
