// Generated trees: skeleton growth, wood and leaf-card meshes for every
// species, and the foliage images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/base/panic.h"
#include "core/procmesh/tree_gen.h"
#include "core/tests/support/mesh_checks.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::procmesh::tree_gen;

std::size_t points(const std::vector<BranchPath>& paths) {
    std::size_t n = 0;
    for (const BranchPath& p : paths) n += p.points.size();
    return n;
}

TEST(TreeGen, EverySpeciesGrowsItsSkeletonAndMeshes) {
    for (std::uint32_t s = 0; s < 7; ++s) {
        SCOPED_TRACE("species " + std::to_string(s));
        const TreeSpecies& sp = species_row(s);
        const TreeSkeleton tree = grow_tree(s, 42);

        // Paths: trunk 15 or 9 points; branches 7 (excurrent), limbs 8 and
        // their side branches 6; twigs 3.
        ASSERT_EQ(tree.trunk.points.size(), sp.excurrent ? 15u : 9u);
        EXPECT_EQ(tree.trunk.points[0], (std::array<float, 3>{0.0f, -0.35f, 0.0f}));
        const std::size_t branches = sp.excurrent ? sp.branch_count : sp.branch_count * (1 + sp.limb_branches);
        ASSERT_EQ(tree.branches.size(), branches);
        EXPECT_EQ(points(tree.branches), sp.excurrent ? 7 * branches : sp.branch_count * (8 + 6 * sp.limb_branches));
        ASSERT_EQ(tree.twigs.size(), branches * sp.twig_count);
        EXPECT_EQ(points(tree.twigs), 3 * tree.twigs.size());
        // Every twig carries at least its whole share of the cards.
        const std::size_t share = std::max<std::size_t>(sp.leaf_count / tree.twigs.size(), 1);
        EXPECT_GE(tree.anchors.size(), share * tree.twigs.size() + branches);
        EXPECT_LE(tree.anchors.size(), (share + 1) * tree.twigs.size() + branches);

        // Rings of 13, 8 and 4 vertices, two triangles per side and segment.
        const MeshData wood = wood_mesh(sp, tree);
        const std::size_t trunk_pts = tree.trunk.points.size();
        EXPECT_EQ(wood.vertices.size(), 13 * trunk_pts + 8 * points(tree.branches) + 4 * points(tree.twigs));
        EXPECT_EQ(wood.indices.size(), 6 * (12 * (trunk_pts - 1) + 7 * (points(tree.branches) - branches) +
                                            3 * (points(tree.twigs) - tree.twigs.size())));
        const MeshData leaves = leaf_card_mesh(sp, tree, 42);
        EXPECT_EQ(leaves.vertices.size(), 4 * tree.anchors.size());
        EXPECT_EQ(leaves.indices.size(), 6 * tree.anchors.size());

        for (const MeshData* m : {&wood, &leaves}) {
            ASSERT_TRUE(test::indices_in_range(*m));
            EXPECT_TRUE(test::all_finite(*m));
        }
        EXPECT_EQ(test::normals_against_winding(wood), 0u);
        // Within the crown's documented size plus the longest twig and card.
        const test::Bounds b = test::mesh_bounds(leaves);
        const float reach = sp.crown_radius + 2.6f + 1.2f * sp.leaf_size;
        EXPECT_GE(b.lo[1], -0.35f - 1.2f * sp.leaf_size);  // low cards may hang below the foot
        EXPECT_LE(b.hi[1], 1.03f * sp.height + 2.6f + 1.2f * sp.leaf_size);
        for (std::size_t k : {0u, 2u}) {
            EXPECT_GE(b.lo[k], -reach);
            EXPECT_LE(b.hi[k], reach);
        }
        const test::Bounds w = test::mesh_bounds(wood);
        EXPECT_GE(w.lo[1], -0.35f - sp.trunk_radius);

        const GeneratedTree a = generate_tree_meshes(s, 7);
        const GeneratedTree again = generate_tree_meshes(s, 7);
        EXPECT_TRUE(test::same_bytes(a.wood, again.wood));
        EXPECT_TRUE(test::same_bytes(a.leaves, again.leaves));
        EXPECT_EQ(a.bark_index, static_cast<std::uint8_t>(sp.foliage_kind));
    }
}

TEST(TreeGen, SeedZeroSharesTheSkeletonOfSeedOneButNotItsCards) {
    const GeneratedTree zero = generate_tree_meshes(2, 0);
    const GeneratedTree one = generate_tree_meshes(2, 1);
    EXPECT_TRUE(test::same_bytes(zero.wood, one.wood));
    EXPECT_FALSE(test::same_bytes(zero.leaves, one.leaves));
}

TEST(TreeGen, WideAngledSpeciesGrowsItsLowestBranchesDownward) {
    const TreeSkeleton tree = grow_tree(4, 9);
    const BranchPath& lowest = tree.branches.front();
    const PathSample first = lowest.sample(0.0f);
    EXPECT_LT(first.direction[1], 0.0f);
}

TEST(TreeGen, TrunkFootStaysOnTheAxis) {
    for (std::uint32_t seed : {1u, 77u, 123456u}) {
        const TreeSkeleton tree = grow_tree(5, seed);
        EXPECT_EQ(tree.trunk.points[0][0], 0.0f);
        EXPECT_EQ(tree.trunk.points[0][2], 0.0f);
        EXPECT_NE(tree.trunk.points.back()[0], 0.0f);  // the lean shows at the top
    }
}

TEST(TreeGen, SamplingInterpolatesAndRefusesShortPaths) {
    BranchPath p;
    p.points = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    p.radii = {1.0f, 0.5f, 0.0f};
    const PathSample mid = p.sample(0.25f);
    EXPECT_FLOAT_EQ(mid.position[1], 1.0f);
    EXPECT_FLOAT_EQ(mid.radius, 0.75f);
    EXPECT_EQ(mid.direction, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    const PathSample end = p.sample(1.0f);  // stays on the last segment
    EXPECT_NEAR(end.position[0], 2.0f, 1e-3f);
    EXPECT_EQ(end.direction, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    p.points.resize(1);
    EXPECT_THROW((void)p.sample(0.5f), mirt::PanicUnwind);
    EXPECT_THROW((void)species_row(7), mirt::PanicUnwind);
}

TEST(TreeGen, FoliageImages) {
    for (std::uint8_t kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(static_cast<int>(kind));
        const FoliageImage img = paint_foliage(kind);
        ASSERT_EQ(img.width, 256u);
        ASSERT_EQ(img.height, 256u);
        ASSERT_EQ(img.pixels.size(), 262144u);
        // The top-left corner is empty background.
        EXPECT_EQ((std::array<int, 4>{img.pixels[0], img.pixels[1], img.pixels[2], img.pixels[3]}),
                  (std::array<int, 4>{169, 191, 152, 0}));
        std::size_t covered = 0;
        for (std::size_t i = 3; i < img.pixels.size(); i += 4) covered += img.pixels[i] == 255;
        EXPECT_GT(covered, 2000u);
        EXPECT_LT(covered, 262144u / 2);
        EXPECT_EQ(img.pixels, paint_foliage(kind).pixels);
    }
    // The main stem's foot, covered by the stem alone.
    const FoliageImage img = paint_foliage(0);
    const std::size_t at = (252u * 256u + 128u) * 4u;
    EXPECT_EQ((std::array<int, 4>{img.pixels[at], img.pixels[at + 1], img.pixels[at + 2], img.pixels[at + 3]}),
              (std::array<int, 4>{89, 77, 64, 255}));
}

}  // namespace
