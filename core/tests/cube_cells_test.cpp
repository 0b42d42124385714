// Cube-grid cell helpers: vertices, centres, widths, neighbours, keys.
#include "core/sim/cube_cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "core/base/vec.h"

namespace {

using glm::dvec3;
using mirt::core::CubeCell;
namespace vec = mirt::core::vec;
namespace sim = mirt::core::sim;

TEST(CubeCells, CentresMapBackToTheirCells) {
    constexpr std::int64_t n = 5;
    for (std::int64_t f = 0; f < 6; ++f) {
        for (std::int64_t i = 0; i < n; ++i) {
            for (std::int64_t j = 0; j < n; ++j) {
                const CubeCell c{f, i, j};
                EXPECT_EQ(mirt::core::cube_cell_of_dir(sim::cube_cell_center_dir(c, n), n), c);
            }
        }
    }
    const double t = std::tan(std::numbers::pi / 8.0);
    const dvec3 want = vec::normalise(dvec3{-t, -t, 1.0});
    EXPECT_LT(vec::length(sim::cube_cell_center_dir({4, 0, 0}, 2) - want), 1e-12);
}

TEST(CubeCells, VerticesAndDegenerateDirections) {
    EXPECT_EQ(sim::cube_vertex_of_dir({0, 0, 0}, 8), (CubeCell{1, 0, 0}));
    EXPECT_EQ(mirt::core::cube_cell_of_dir({1, 1, 0}, 8).face, 0);
    EXPECT_EQ(mirt::core::cube_cell_of_dir({0, 1, 1}, 8).face, 2);
    // The far edge of face 4 (x / z = 1): vertex n, cell n - 1.
    const dvec3 edge = vec::normalise(dvec3{1, 0, 1});
    EXPECT_EQ(sim::cube_vertex_of_dir(dvec3{0.9999999, 0, 1}, 8).i, 8);
    EXPECT_EQ(mirt::core::cube_cell_of_dir(dvec3{0.9999999, 0, 1}, 8).i, 7);
    EXPECT_EQ(mirt::core::cube_cell_of_dir(edge, 8).face, 0);
}

TEST(CubeCells, WidthOfTheWholeFace) {
    EXPECT_NEAR(sim::cube_cell_width_m({4, 0, 0}, 1, 1000.0), 1000.0 * std::numbers::pi / 2.0, 1e-9);
    const auto c = sim::cube_cell_corners({2, 3, 4}, 10);
    EXPECT_EQ(mirt::core::cube_cell_of_dir(vec::normalise(c[0] + c[2]), 10), (CubeCell{2, 3, 4}));
}

TEST(CubeCells, NeighboursAndCellsAround) {
    constexpr std::int64_t n = 6;
    EXPECT_EQ(sim::cube_cell_neighbor_center({0, 9, 9}, 0, 0, n), (CubeCell{0, 9, 9}));
    EXPECT_EQ(sim::cube_cell_neighbor_center({0, 2, 3}, 1, 0, n), (CubeCell{0, 3, 3}));
    EXPECT_NE(sim::cube_cell_neighbor_center({0, n - 1, 3}, 1, 0, n).face, 0);

    EXPECT_EQ(sim::cube_cells_around({3, 2, 2}, 0, n).size(), 1u);
    const auto nine = sim::cube_cells_around({3, 2, 2}, 1, n);
    ASSERT_EQ(nine.size(), 9u);
    EXPECT_EQ(nine.front(), (CubeCell{3, 1, 1}));
    EXPECT_EQ(nine[1], (CubeCell{3, 2, 1}));
    const auto corner = sim::cube_cells_around({3, 0, 0}, 1, n);
    EXPECT_LT(corner.size(), 9u);
    EXPECT_EQ(std::set<CubeCell>(corner.begin(), corner.end()).size(), corner.size());
    EXPECT_TRUE(sim::cube_cells_around({3, 0, 0}, -1, n).empty());
}

TEST(CubeCells, TextKeys) {
    struct Case {
        const char* text;
        CubeCell cell;
    };
    const Case cases[] = {
        {"2:10:-3", {2, 10, -3}}, {"x:1:2", {0, 1, 2}}, {"4:7", {4, 7, 0}}, {"+5", {5, 0, 0}},
        {"-", {0, 0, 0}},         {"", {0, 0, 0}},      {"1:2:3:4", {1, 2, 3}}, {"99999999999999999999:1:1", {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sim::cube_cell_from_key(c.text), c.cell);
    }
    EXPECT_EQ(sim::cube_cell_key({2, 10, 37}), "2:10:37");
}

TEST(CubeCells, PointsWithin34Metres) {
    const double R = 1000.0;
    const dvec3 p{0, 0, 1};
    const dvec3 at34{std::sin(34.0 / R), 0, std::cos(34.0 / R)};
    EXPECT_TRUE(sim::any_point_within_34m(std::vector<dvec3>{at34}, p, R));
    EXPECT_FALSE(sim::any_point_within_34m(std::vector<dvec3>{{std::sin(35.0 / R), 0, std::cos(35.0 / R)}}, p, R));
    EXPECT_FALSE(sim::any_point_within_34m({}, p, R));
}

}  // namespace
