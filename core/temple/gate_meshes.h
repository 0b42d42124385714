#pragma once
// The meshes of the temple's gates around their own centre: the iron grate,
// the wooden gate with brass rings and the lock door; the stone spans and
// sand walls are masonry.

#include <cstdint>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"

namespace mirt::core::temple {

// Eight bars along z and eight cross bars along x, 2 cm higher.
MeshData grate_mesh(const glm::vec3& half);

// The leaf with a brass ring and drum on each face.
MeshData wooden_gate_mesh(const glm::vec3& half);

// The door with three iron bands, a brass lock plate and its keyhole on each
// face; the big lock's plate is larger and has a ring above it.
MeshData lock_door_mesh(const glm::vec3& half, bool large_lock);

}  // namespace mirt::core::temple
