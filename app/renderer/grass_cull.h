#pragma once
// Grass culling: per frame, whether each grass chunk is drawn and whether
// it can use the discard-free grass shader, from its sphere and the fade
// bands of the frame.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "app/renderer/frustum.h"
#include "app/renderer/globals.h"
#include "app/renderer/mesh_slots.h"

namespace mirt::app::renderer {

// Draw codes: 0 skip, 1 "grass" (dithered fade), 2 "grass-solid".
inline constexpr std::uint8_t GRASS_SKIP = 0;
inline constexpr std::uint8_t GRASS_DITHER = 1;
inline constexpr std::uint8_t GRASS_SOLID = 2;

// One code per slot: 1 for every slot that is not a grass chunk with bounds.
// Reads `focus`, `grass`, `mist2`.z and `ondergrond`.w of the frame's globals.
void grass_codes(std::vector<std::uint8_t>& codes, const MeshSlots& table,
                 const Frustum& camera, const glm::vec3& camera_position, const Globals& g);

}  // namespace mirt::app::renderer
