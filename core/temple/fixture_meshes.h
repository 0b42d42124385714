#pragma once
// The temple's small fixtures, each built around its own foot: fire bowls,
// standing and wall torches, webs, pots, hearts, the stick and the pot of
// sticks, the sword's hilt and blade, the light shafts and the portal.

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "core/mesh_data.h"

namespace mirt::core::temple {

// The shortest turn taking unit `from` onto unit `to`; a half turn about
// `half_turn_axis` when they are opposite.
glm::mat3 shortest_turn(const glm::vec3& from, const glm::vec3& to, const glm::vec3& half_turn_axis);

// A 3 x 3 turn with a translation as a mesh transform.
Mat4 mesh_transform(const glm::mat3& turn, const glm::vec3& at);

MeshData fire_bowl_mesh();
MeshData standing_torch_mesh();
// Its +z points away from the wall, out to the cup.
MeshData wall_torch_mesh();

// A flat web in y = 0 spanning a box of half extents `hx`, `hz`: twelve
// radial threads and five sagging rings.
MeshData web_mesh(float hx, float hz);

MeshData pot_mesh();
MeshData heart_mesh();
// The stick from 0.23 below its origin to its knob 1.02 above it.
MeshData temple_stick_mesh();
// The turned vessel with its dark mouth and seven leaning sticks.
MeshData stick_pot_mesh();

// The energy sword's hilt: its origin on the blade axis, +y toward the blade.
MeshData saber_hilt_mesh();
// The blade from the origin to its tip 1.3 m up, and the aura shell around it.
MeshData saber_blade_mesh();
MeshData saber_aura_mesh();

// A light shaft of half extents `half`: the beam fading from 35 % at its
// bottom to full at its top, and the spot on the floor.
MeshData shaft_beam_mesh(const glm::vec3& half);
MeshData shaft_spot_mesh(const glm::vec3& half);

MeshData portal_ring_mesh();
MeshData portal_light_mesh();

}  // namespace mirt::core::temple
