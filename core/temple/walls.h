#pragma once
// The temple's walls, floors and ceilings as stone: the level's boxes turned
// into masonry grouped by surface, with the face tests that leave out faces
// lying against solid stone, and the glowing blocks gathered into the rune
// mesh. Everything is placed in render space.

#include <functional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/temple/columns.h"
#include "core/temple/levels/level.h"
#include "core/temple/masonry.h"

namespace mirt::core::temple {

// Render space is temple space moved by this offset.
constexpr glm::vec3 TEMPLE_ORIGIN{0.0f, 600.0f, -78.0f};
// The colour of glowing blocks and of the rune slot's tint.
constexpr Rgb RUNE_GLOW{0.35f, 1.6f, 2.6f};

// All masonry of one surface.
struct WallGroup {
    TempleSurface surface = TempleSurface::Wall;
    MeshData mesh;
    std::vector<EdgeDistances> edges;  // one per vertex
    std::vector<MasonryCell> cells;
};

struct WallMasonry {
    std::vector<WallGroup> groups;  // in order of first use of their surface
    MeshData runes;
};

// How a face test treats the band between the box's bottom and top.
enum class FaceBand : std::uint8_t {
    Plain,  // no band
    Keep,   // hides what lies above the top or below the bottom: the sides stay
    Drop,   // hides the band itself: the top and bottom stay
};

// The hider of one masonry box: a point is hidden inside a solid box other
// than the box itself, above a paved sand-temple floor, and by its band.
// It holds `solids` by reference.
SolidProbe masonry_face_test(std::uint8_t style, const SolidBox& box, std::span<const Box> solids, FaceBand band);

// The occluder of one masonry box: a point is solid inside any neighbour.
// It holds `neighbours` by reference.
SolidProbe masonry_occluder(std::span<const Box> neighbours);

// The boxes within 1 m of `box` (strictly), the box itself left out.
std::vector<Box> masonry_neighbours(const Box& box, std::span<const Box> candidates);

// The slab that caps each column: trim, not solid, 1.3 times as wide as the
// column, its top 0.34 m.
std::vector<SolidBox> column_slabs(std::span<const TempleColumn> columns);

// The level's boxes as masonry groups and runes, then the columns' slabs.
// The columns' own boxes and the boxes of arches are drawn by their builders.
WallMasonry build_wall_masonry(const TempleLevel& level, std::span<const TempleColumn> columns = {});

}  // namespace mirt::core::temple
