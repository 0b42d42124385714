#pragma once
// Where the world city may stand: its boundary cast over the buildable
// ground, the blocks of the grid that fit inside it, and the landmark and
// free blocks chosen well apart among them.

#include <vector>

#include "core/wereldgen/stad.h"

namespace mirt::core::wereldgen {

// The landmarks in the order their blocks are chosen.
inline constexpr std::array<const char*, 6> LANDMARK_NAMES = {
    "Aurora Spire", "Vanta Gate", "Helix Forum", "Zodu Arch", "Echelon Dome", "Solace Obelisk",
};
inline constexpr const char* CENTRAL_PLAZA = "Zenith Plaza";

struct CitySites {
    Boundary boundary{};
    std::vector<Landmark> landmarks;  // the central plaza, then the named blocks
    std::vector<FreeBlock> free_blocks;
    std::vector<BlockId> landmark_blocks;  // in order of choice
    std::vector<BlockId> free_block_ids;

    // A landmark block or a free block.
    bool reserved(BlockId b) const;
};

// 96 rays from the centre walk out over buildable ground, 4 m at a time, and
// stop at a height outside the band or a step of more than 1.1 m; their
// reaches, smoothed with the neighbouring rays, give the boundary (270 to
// 600 m from the centre).
Boundary cast_city_boundary(const stadsgen::SurfaceFrame& frame, const GroundHeight& ground);

// The blocks, row by row, that lie well inside the boundary, off the
// boulevard and the ring road and away from the centre.
std::vector<BlockId> landmark_candidates(const Boundary& boundary, const CityAngles& angles);

// The boundary, the central plaza, up to six named landmark blocks and up to
// four free blocks.
CitySites lay_city_sites(const CitySite& site, const GroundHeight& ground);

}  // namespace mirt::core::wereldgen
