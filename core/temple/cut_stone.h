#pragma once
// The sand temple's cut stone: flat tiles with a cell of the 4 x 4 texture
// atlas, bevelled slabs, the doorway arches built stone by stone and the
// floors laid with irregular flagstones over a sand bed. Everything is
// written in render space; callers work in temple space.

#include <array>
#include <cstdint>
#include <span>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/temple/levels/level.h"

namespace mirt::core::temple {

// Appends the convex polygon `points` facing the side of `reference`; its
// texture cell is the atlas column and turn in bits 0-1 of `atlas` and the
// row in bits 2-3. A polygon without area adds nothing.
void planar_tile(MeshData& mesh, std::span<const glm::vec3> points, const glm::vec3& reference, std::uint32_t atlas,
                 const Rgb& colour);

// A slab's frame: outline axes, depth axis and origin.
struct SlabFrame {
    glm::vec3 a{1.0f, 0.0f, 0.0f};
    glm::vec3 b{0.0f, 1.0f, 0.0f};
    glm::vec3 n{0.0f, 0.0f, 1.0f};
    glm::vec3 o{0.0f};
};

// A stone with outline `outline` between depths `back` and `front`, its front
// and back edges chamfered: fourteen tiles.
void bevelled_slab(MeshData& mesh, const std::array<glm::vec2, 4>& outline, float back, float front,
                   const SlabFrame& frame, std::uint32_t atlas, const Rgb& colour);

// The level's doorway arches: wall fill, ring stones, jambs and imposts.
void arch_stones(const TempleLevel& level, MeshData& stones);

// Flagstones on every solid floor box, and the sand bed below them.
void floor_paving(const TempleLevel& level, MeshData& stones, MeshData& beds);

}  // namespace mirt::core::temple
