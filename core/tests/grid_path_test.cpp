// Grid line routes: axis legs on one face, the step limit, greedy crossing.
#include "core/sim/utilities/grid_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/sim/cube_vertices.h"

namespace {

using namespace mirt::core::sim;

TEST(ZoneCellPath, WalksTheLongerLegFirst) {
    EXPECT_EQ(zone_cell_path({2, 4, 4}, {2, 4, 4}, 20, 10), (std::vector<CubeVertex>{{2, 4, 4}}));
    const std::vector<CubeVertex> p = zone_cell_path({2, 10, 10}, {2, 7, 15}, 20, 10);
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[5], (CubeVertex{2, 10, 15}));  // five j-steps first
    EXPECT_EQ(p.back(), (CubeVertex{2, 7, 15}));
    // Equal legs: i first.
    EXPECT_EQ(zone_cell_path({2, 1, 1}, {2, 2, 2}, 20, 10), (std::vector<CubeVertex>{{2, 1, 1}, {2, 2, 1}, {2, 2, 2}}));
}

TEST(ZoneCellPath, StopsAtTheLimit) {
    const std::vector<CubeVertex> p = zone_cell_path({2, 1, 1}, {2, 9, 6}, 20, 4);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p.back(), (CubeVertex{2, 5, 1}));
}

TEST(ZoneCellPath, CrossesFacesOneEdgeAtATime) {
    constexpr std::int64_t N = 12;
    const CubeVertex from{2, 10, 6}, to{0, 3, 6};
    const std::vector<CubeVertex> p = zone_cell_path(from, to, N, 100);
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.front(), from);
    EXPECT_EQ(p.back(), to);
    for (std::size_t k = 1; k < p.size(); ++k) {
        bool neighbours = false;
        for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            neighbours = neighbours || cube_vertex_step(p[k - 1], N, di, dj) == p[k];
        }
        EXPECT_TRUE(neighbours) << k;
    }
    EXPECT_EQ(zone_cell_path(from, to, N, 3).size(), 4u);
}

}  // namespace
