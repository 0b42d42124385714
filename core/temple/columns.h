#pragma once
// The sand temple's free-standing columns: found among the level's boxes (a
// square solid pillar with a glowing band on its axis) and turned into a
// lathed stone column with a moulded base, a fluted shaft of drums, a flared
// capital and a weathered surface, plus the glowing ring at the capital's
// foot. Meshes are in render space.

#include <cstdint>
#include <vector>

#include "core/mesh_data.h"
#include "core/temple/levels/level.h"

namespace mirt::core::temple {

constexpr std::uint32_t COLUMN_SEGMENTS = 96;
// The height of the column slab that caps a column box.
constexpr float COLUMN_SLAB = 0.34f;

struct TempleColumn {
    std::vector<std::uint64_t> members;  // its glowing and trim boxes, in level order
    std::uint64_t column = 0;            // index of the pillar box
    float cx = 0.0f;
    float cz = 0.0f;
    float half_width = 0.0f;
    float shaft_base = 0.0f;  // top of the highest plinth at its foot, else the box's bottom
    float top = 0.0f;
};

// The columns of a level, in level order.
std::vector<TempleColumn> find_temple_columns(const TempleLevel& level);

struct ColumnProfile {
    float height = 0.0f;  // the turned column's height budget H
    std::uint32_t seed = 0;
    const TempleColumn* column = nullptr;
};

struct ProfileRadius {
    float radius = 0.0f;
    float groove = 0.0f;  // 0 off a flute, up to 1 in its deepest line
};

// The radius of segment `j` (of 96) at height `h` above the shaft base;
// `joint` on the ring of a drum joint.
ProfileRadius column_profile_radius(const ColumnProfile& profile, std::uint32_t j, float h, bool joint);

// The heights above the shaft base at which a column of height budget `H`
// has a ring, ascending, with whether each is a drum joint.
struct ColumnRing {
    float h = 0.0f;
    bool joint = false;
};
std::vector<ColumnRing> column_rings(float H);

struct ColumnMeshes {
    MeshData columns;  // the stone, times `color`
    MeshData rings;    // the glowing bands
};

// The columns too short to turn (H below 2.2) are left out of both meshes.
ColumnMeshes temple_column_mesh(const std::vector<TempleColumn>& columns, Rgb color);

}  // namespace mirt::core::temple
