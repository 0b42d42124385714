#pragma once
// Generated trees: the seven species, the skeleton growth (trunk, branches,
// twigs, leaf anchors), the bark-wood tubes, the leaf cards and the foliage
// image the cards show.
//
// Sections: [SECTION] Species, [SECTION] Growth, [SECTION] Meshes,
// [SECTION] Foliage image

#include <array>
#include <cstdint>
#include <vector>

#include "core/mesh_data.h"

namespace mirt::core::procmesh::tree_gen {

// [SECTION] Species

// Crown envelope profile.
enum class CrownShape : std::uint8_t { Round, Ellipse, Cone, TallEllipse };

// Foliage painting of the leaf cards; also the bark image index.
enum class FoliageKind : std::uint8_t { Lobed = 0, Serrated = 1, Oval = 2, NeedleTufts = 3, FlatSprig = 4, DenseSprig = 5 };

// One species row; metres and degrees.
struct TreeSpecies {
    float height;        // H, top of the crown envelope
    float trunk_radius;  // at the foot
    float crown_base;    // crown bottom as a fraction of H
    float crown_radius;  // envelope radius R
    CrownShape crown_shape;
    bool excurrent;                 // trunk runs through the crown with branches along it
    std::uint32_t branch_count;     // along the trunk, or main limbs
    std::uint32_t limb_branches;    // side branches per limb (not excurrent)
    float angle_low;                // branch angle from the parent axis, lowest branches
    float angle_high;               // ... highest branches
    float branch_lift;              // upward bias per step
    float wobble;                   // random heading change per step
    std::uint32_t twig_count;       // per branch
    float twig_angle;
    float twig_droop;
    std::uint16_t leaf_count;       // cards shared out over all twigs
    float leaf_size;
    float root_flare;
    float bark_width;               // bark image width around the trunk
    float bark_length;              // bark image length along a branch
    Rgb bark_tint_low;              // wood colour at the ground
    Rgb bark_tint_high;             // wood colour at tint_height and above
    float tint_height;
    FoliageKind foliage_kind;
};

// Species 0..6: "proto.boom", "proto.boom2", "proto.boom3", "proto.den",
// "proto.densneeuw", "proto.oerwoud", "proto.oerwoud2".
const std::array<TreeSpecies, 7>& tree_species();

// The species row; an index outside 0..6 stops the program.
const TreeSpecies& species_row(std::uint32_t index);

// The envelope's relative radius at relative crown height t.
float crown_width(CrownShape shape, float t);

// Whether a point lies inside the species' crown envelope.
bool inside_crown(const TreeSpecies& sp, std::array<float, 3> p);

// [SECTION] Growth

// The tree's random stream: xorshift32, draws (x >> 8) / 2^24.
struct TreeRng {
    std::uint32_t state = 1;
    float next();
};

struct PathSample {
    std::array<float, 3> position{};
    std::array<float, 3> direction{};  // unit, or zero on coincident points
    float radius = 0.0f;
};

// One branch: points from its start, one radius each; level 0 trunk,
// 1 branch or limb, 2 twig.
struct BranchPath {
    std::vector<std::array<float, 3>> points;
    std::vector<float> radii;
    std::uint8_t level = 0;

    // Position, segment direction and radius at s in [0, 1]; fewer than two
    // points stops the program.
    PathSample sample(float s) const;
};

struct LeafAnchor {
    std::array<float, 3> position{};
    std::array<float, 3> direction{};
};

// Grows one path of `count` steps from `start`, which is moved to its tip;
// levels 1 and 2 steer back into the crown envelope.
BranchPath grow_branch(const TreeSpecies& sp, TreeRng& rng, std::array<float, 3>& start, std::array<float, 3> direction,
                       float length, float r0, float r1, std::uint32_t count, std::uint8_t level, float lift);

struct TreeSkeleton {
    BranchPath trunk;
    std::vector<BranchPath> branches;
    std::vector<BranchPath> twigs;
    std::vector<LeafAnchor> anchors;
};

// The whole skeleton of one tree; a seed of 0 is taken as 1.
TreeSkeleton grow_tree(std::uint32_t species, std::uint32_t seed);

// [SECTION] Meshes

// The alpha cutoff that marks generated bark wood (never discards).
constexpr float BARK_CUTOFF = -7.0f;
constexpr float LEAF_CUTOFF = 0.45f;

// Open bark tubes of the trunk, the branches and the twigs, in that order;
// u runs around in image repeats, v along.
MeshData wood_mesh(const TreeSpecies& sp, const TreeSkeleton& tree);

// One card of four vertices per leaf anchor; the card state starts at
// seed × 747796405.
MeshData leaf_card_mesh(const TreeSpecies& sp, const TreeSkeleton& tree, std::uint32_t seed);

// 8-bit RGBA, rows from the top.
struct FoliageImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The two primitives of a generated tree: the wood (cutoff BARK_CUTOFF,
// bark image `bark_index`, single-sided) and the leaf cards (cutoff 0.45,
// the foliage image, double-sided).
struct GeneratedTree {
    MeshData wood;
    MeshData leaves;
    std::uint8_t bark_index = 0;
    FoliageImage foliage;
};

// Species index 0..6 and seed.
GeneratedTree generate_tree_meshes(std::uint32_t species, std::uint32_t seed);

// [SECTION] Foliage image

// The 256 × 256 leaf-card image of a foliage kind 0..5 on a transparent
// background; the same bytes on every call.
FoliageImage paint_foliage(std::uint8_t kind);

}  // namespace mirt::core::procmesh::tree_gen
