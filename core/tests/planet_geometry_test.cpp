// Planet and cube-grid geometry: nearest road, bearings, cell edges,
// neighbours and corners, the matrix product and the demo war site.
#include "core/sim/planet_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <glm/geometric.hpp>

namespace {

using namespace mirt::core;
using namespace mirt::core::sim;

constexpr double RADIUS = 1000.0;

// The direction `metres` east of (1, 0, 0) along the equator.
glm::dvec3 equator(double metres) { return {std::cos(metres / RADIUS), 0.0, -std::sin(metres / RADIUS)}; }
glm::dvec3 north_of(double east, double north) {
    return glm::normalize(glm::dvec3(std::cos(east / RADIUS), std::sin(north / RADIUS), -std::sin(east / RADIUS)));
}

TEST(PlanetGeometry, NearestRoad) {
    const std::vector<glm::dvec3> main_road = {equator(0.0), equator(100.0)};
    const std::vector<glm::dvec3> side = {north_of(0.0, 8.0), north_of(100.0, 8.0)};
    const std::vector<glm::dvec3> lone = {north_of(50.0, 1.0)};
    const std::vector<RoadLine> roads = {{lone, 100.0}, {main_road, 0.0}, {side, 8.0}};

    // On the centre line: distance 0 qualifies even with no width or margin.
    EXPECT_EQ(nearest_polyline_within(roads, equator(50.0), RADIUS, 0.0).index, 1u);
    EXPECT_TRUE(nearest_polyline_within(roads, equator(50.0), RADIUS, 0.0).found);
    // 5 m north: beyond the main road's reach without a margin, within the
    // side road's 4 m + 1 m.
    const NearestRoad n = nearest_polyline_within(roads, north_of(50.0, 5.0), RADIUS, 1.0);
    EXPECT_TRUE(n.found);
    EXPECT_EQ(n.index, 2u);
    // Beyond the end the distance runs to the end point (3 m), not to the
    // extended great circle (0 m).
    EXPECT_FALSE(nearest_polyline_within(roads, equator(103.0), RADIUS, 2.9).found);
    EXPECT_EQ(nearest_polyline_within(roads, equator(103.0), RADIUS, 3.1).index, 1u);
    // A single-point road never qualifies.
    EXPECT_FALSE(nearest_polyline_within(std::span(roads).first(1), north_of(50.0, 1.0), RADIUS, 10.0).found);
    // Equal distances: the earlier road.
    const std::vector<RoadLine> twins = {{main_road, 2.0}, {main_road, 2.0}};
    EXPECT_EQ(nearest_polyline_within(twins, equator(10.0), RADIUS, 0.0).index, 0u);
}

TEST(PlanetGeometry, SphereOffsetByBearing) {
    const glm::dvec3 c = glm::normalize(glm::dvec3(1.0, 0.2, 0.3));
    EXPECT_NEAR(glm::distance(sphere_offset_by_bearing(c, 37.0, 0.0, RADIUS), c), 0.0, 1e-15);

    // On the equator at (1, 0, 0): east is (0, 0, -1), north (0, 1, 0).
    const double quarter = RADIUS * std::numbers::pi / 2.0;
    const glm::dvec3 east = sphere_offset_by_bearing({1, 0, 0}, 0.0, quarter, RADIUS);
    const glm::dvec3 north = sphere_offset_by_bearing({1, 0, 0}, 90.0, quarter, RADIUS);
    EXPECT_NEAR(glm::distance(east, glm::dvec3(0, 0, -1)), 0.0, 1e-12);
    EXPECT_NEAR(glm::distance(north, glm::dvec3(0, 1, 0)), 0.0, 1e-12);
    // At the pole the east axis comes from (1, 0, 0): east is (0, 0, 1).
    const glm::dvec3 pole = sphere_offset_by_bearing({0, 1, 0}, 0.0, quarter, RADIUS);
    EXPECT_NEAR(glm::distance(pole, glm::dvec3(0, 0, 1)), 0.0, 1e-12);
    // The walked arc has the asked length.
    const glm::dvec3 p = sphere_offset_by_bearing(c, 200.0, 120.0, RADIUS);
    EXPECT_NEAR(std::acos(glm::dot(p, c)) * RADIUS, 120.0, 1e-9);
}

TEST(PlanetGeometry, CornersOfAnInnerCell) {
    const auto v = cube_cell_corner_vertices({2, 1, 2}, 4);
    const std::array<CubeVertex, 4> want = {{{2, 1, 2}, {2, 2, 2}, {2, 2, 3}, {2, 1, 3}}};
    EXPECT_EQ(v, want);
    // The far corner of a face's last cell is vertex n, not n + 1.
    EXPECT_EQ(cube_cell_corner_vertices({0, 3, 3}, 4)[2], (CubeVertex{0, 4, 4}));
}

TEST(PlanetGeometry, SharedEdges) {
    const std::int64_t n = 4;
    EXPECT_EQ(cube_cells_shared_edge({1, 1, 1}, {1, 2, 1}, n),
              std::make_pair(CubeVertex{1, 2, 1}, CubeVertex{1, 2, 2}));
    EXPECT_EQ(cube_cells_shared_edge({1, 2, 2}, {1, 2, 1}, n),
              std::make_pair(CubeVertex{1, 2, 2}, CubeVertex{1, 3, 2}));
    // Across the border of +x and +z the keys come out on the earlier axis's
    // face, whichever cell is named first.
    const auto across = std::make_pair(CubeVertex{0, 0, 0}, CubeVertex{0, 0, 1});
    EXPECT_EQ(cube_cells_shared_edge({0, 0, 0}, {4, 1, 0}, 2), across);
    EXPECT_EQ(cube_cells_shared_edge({4, 1, 0}, {0, 0, 0}, 2), across);
    // Touching only at a corner, the same cell, far apart: no edge.
    EXPECT_FALSE(cube_cells_shared_edge({1, 1, 1}, {1, 2, 2}, n));
    EXPECT_FALSE(cube_cells_shared_edge({1, 1, 1}, {1, 1, 1}, n));
    EXPECT_FALSE(cube_cells_shared_edge({1, 0, 0}, {4, 3, 3}, n));
}

TEST(PlanetGeometry, EveryCellSharesAnEdgeWithEachOfItsFourNeighbours) {
    for (std::int64_t n : {1, 2, 3, 4, 5, 7, 8, 16, 33}) {
        for (std::int64_t face = 0; face < 6; ++face) {
            for (std::int64_t i = 0; i < n; ++i) {
                for (std::int64_t j = 0; j < n; ++j) {
                    const CubeCell c{face, i, j};
                    const auto nbs = cube_cell_edge_neighbors(c, n);
                    if (i + 1 < n) {
                        EXPECT_EQ(nbs[0], (CubeCell{face, i + 1, j}));
                    }
                    if (j > 0) {
                        EXPECT_EQ(nbs[3], (CubeCell{face, i, j - 1}));
                    }
                    for (const CubeCell& nb : nbs) {
                        EXPECT_NE(nb, c);
                        const auto ab = cube_cells_shared_edge(c, nb, n);
                        const auto ba = cube_cells_shared_edge(nb, c, n);
                        ASSERT_TRUE(ab) << n << " " << face << ":" << i << ":" << j << " / " << nb.face << ":"
                                        << nb.i << ":" << nb.j;
                        EXPECT_EQ(ab, ba);  // the same keys whichever cell comes first
                        if (nb.face != face) {
                            EXPECT_TRUE(i == 0 || j == 0 || i == n - 1 || j == n - 1);
                        }
                    }
                }
            }
        }
    }
}

TEST(PlanetGeometry, MatrixProduct) {
    glm::dmat4 a(0.0), b(0.0);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            a[c][r] = 1.0 + c * 4 + r;
            b[c][r] = (c == r ? 2.0 : 0.0) + (c == 3 && r == 0 ? 5.0 : 0.0);
        }
    }
    const glm::dmat4 p = dmat4_mul(a, b);
    // Column k of A.B is A applied to column k of B.
    for (int c = 0; c < 4; ++c) {
        const glm::dvec4 want = a * b[c];
        for (int r = 0; r < 4; ++r) EXPECT_EQ(p[c][r], want[r]);
    }
    EXPECT_EQ(p[3][0], 2.0 * 13.0 + 5.0 * 1.0);
}

TEST(PlanetGeometry, DemoWarSite) {
    // Nothing passes: the fixed spiral centre, after 3 full spirals.
    int calls = 0;
    const glm::dvec3 fallback = demo_war_site(RADIUS, [&](const glm::dvec3&, double) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 3 * (1 + 8 * (20 * 21 / 2)));
    const double theta = std::sqrt(40.0 * 40.0 + 210.0 * 210.0) / RADIUS;
    EXPECT_NEAR(fallback.x, 40.0 / 213.7755832643195 * std::sin(theta), 1e-15);
    EXPECT_NEAR(fallback.y, std::cos(theta), 1e-15);
    EXPECT_NEAR(fallback.z, -210.0 / 213.7755832643195 * std::sin(theta), 1e-15);

    // Only an 8 m clearance passes, and only off the centre: the first point
    // of ring 1 (phi = 0, 5 m east on the map) in the second spiral.
    std::vector<double> clearances;
    const glm::dvec3 site = demo_war_site(RADIUS, [&](const glm::dvec3& d, double clearance) {
        clearances.push_back(clearance);
        return clearance == 8.0 && glm::distance(d, fallback) > 1e-9;
    });
    EXPECT_EQ(clearances.size(), 1681u + 2u);
    EXPECT_EQ(clearances.back(), 8.0);
    const double t1 = std::sqrt(45.0 * 45.0 + 210.0 * 210.0) / RADIUS;
    const double a1 = std::atan2(-210.0, 45.0);
    EXPECT_NEAR(glm::distance(site, glm::dvec3(std::cos(a1) * std::sin(t1), std::cos(t1), std::sin(a1) * std::sin(t1))),
                0.0, 1e-15);
}

}  // namespace
