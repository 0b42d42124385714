// Shared planet and cube-grid geometry.
//
// Sections: [SECTION] Roads and bearings, [SECTION] Cube grid,
// [SECTION] Matrices, [SECTION] Demo war site
#include "core/sim/planet_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/sim/roads.h"

namespace mirt::core::sim {

// [SECTION] Roads and bearings

namespace {

// The surface angle from `p` to the great-circle arc a-b.
double angle_to_arc(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b) {
    return vec::angle_between(p, arc_closest_point(p, a, b));
}

}  // namespace

NearestRoad nearest_polyline_within(std::span<const RoadLine> roads, const glm::dvec3& point,
                                    double radius, double margin) {
    NearestRoad best;
    double best_distance = 0.0;
    for (std::size_t r = 0; r < roads.size(); ++r) {
        const auto& pts = roads[r].points;
        if (pts.size() < 2) continue;
        double angle = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            angle = num::min(angle, angle_to_arc(point, pts[k], pts[k + 1]));
        }
        const double distance = angle * radius;
        if (!(distance <= roads[r].width * 0.5 + margin)) continue;
        if (!best.found || distance < best_distance) {
            best = {true, r};
            best_distance = distance;
        }
    }
    return best;
}

glm::dvec3 sphere_offset_by_bearing(const glm::dvec3& centre, double bearing_deg, double distance,
                                    double radius) {
    const auto [east, north] = vec::dvec3_tangent_basis(centre);
    const double b = bearing_deg * (std::numbers::pi / 180.0);
    const glm::dvec3 t = std::cos(b) * east + std::sin(b) * north;
    const double theta = distance / radius;
    return vec::normalise(std::cos(theta) * centre + std::sin(theta) * vec::normalise(t));
}

// [SECTION] Cube grid

std::array<CubeVertex, 4> cube_cell_corner_vertices(const CubeCell& cell, std::int64_t n) {
    const double i = static_cast<double>(cell.i), j = static_cast<double>(cell.j);
    const std::array<std::pair<double, double>, 4> at = {{{i, j}, {i + 1.0, j}, {i + 1.0, j + 1.0}, {i, j + 1.0}}};
    std::array<CubeVertex, 4> out;
    for (std::size_t k = 0; k < 4; ++k) {
        out[k] = cube_vertex_of_dir(cube_grid_direction(cell.face, at[k].first, at[k].second, n), n);
    }
    return out;
}

std::array<CubeCell, 4> cube_cell_edge_neighbors(const CubeCell& cell, std::int64_t n) {
    constexpr std::int64_t offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    std::array<CubeCell, 4> out;
    for (std::size_t k = 0; k < 4; ++k) {
        const CubeCell nb = cube_cell_neighbor_center(cell, offsets[k][0], offsets[k][1], n);
        out[k] = cube_cell_of_dir(cube_cell_center_dir(nb, n), n);
    }
    return out;
}

std::optional<std::pair<CubeVertex, CubeVertex>> cube_cells_shared_edge(const CubeCell& a, const CubeCell& b,
                                                                        std::int64_t n) {
    std::optional<std::pair<CubeVertex, CubeVertex>> edge;
    if (a.face == b.face && a.j == b.j && (a.i - b.i == 1 || b.i - a.i == 1)) {
        const std::int64_t i = std::max(a.i, b.i), j = a.j;
        if (i >= 1 && i <= n - 1 && j >= 1 && j + 1 < n) {
            edge.emplace(CubeVertex{a.face, i, j}, CubeVertex{a.face, i, j + 1});
        }
    } else if (a.face == b.face && a.i == b.i && (a.j - b.j == 1 || b.j - a.j == 1)) {
        const std::int64_t j = std::max(a.j, b.j), i = a.i;
        if (j >= 1 && j <= n - 1 && i >= 1 && i + 1 < n) {
            edge.emplace(CubeVertex{a.face, i, j}, CubeVertex{a.face, i + 1, j});
        }
    }
    if (!edge) {
        // Across a face border or along a face's edge: the corners both
        // cells have.
        const auto ca = cube_cell_corner_vertices(a, n);
        const auto cb = cube_cell_corner_vertices(b, n);
        std::array<CubeVertex, 4> common;
        std::size_t count = 0;
        for (const CubeVertex& v : ca) {
            const bool in_b = std::find(cb.begin(), cb.end(), v) != cb.end();
            const bool seen = std::find(common.begin(), common.begin() + count, v) != common.begin() + count;
            if (in_b && !seen) common[count++] = v;
        }
        if (count != 2) return std::nullopt;
        edge.emplace(common[0], common[1]);
    }
    if (edge->second < edge->first) std::swap(edge->first, edge->second);
    if (edge->first == edge->second) return std::nullopt;
    return edge;
}

// [SECTION] Matrices

glm::dmat4 dmat4_mul(const glm::dmat4& a, const glm::dmat4& b) {
    glm::dmat4 out(0.0);
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += a[k][row] * b[col][k];
            out[col][row] = s;
        }
    }
    return out;
}

// [SECTION] Demo war site

namespace {

// The spiral's centre on the flat map around the north pole, metres.
constexpr double SPIRAL_X = 40.0;
constexpr double SPIRAL_Z = -210.0;
constexpr int SPIRAL_RINGS = 20;
constexpr double RING_STEP = 5.0;  // metres between rings

}  // namespace

glm::dvec3 demo_war_site(double radius, const SiteTest& site_ok) {
    for (double clearance : {14.0, 8.0, 3.0}) {
        for (int k = 0; k <= SPIRAL_RINGS; ++k) {
            const int count = k == 0 ? 1 : 8 * k;
            for (int m = 0; m < count; ++m) {
                const double phi = 2.0 * std::numbers::pi * m / count;
                const double x = SPIRAL_X + RING_STEP * k * std::cos(phi);
                const double z = SPIRAL_Z + RING_STEP * k * std::sin(phi);
                // Azimuthal equidistant projection around (0, 1, 0).
                const double theta = std::sqrt(x * x + z * z) / radius;
                const double alpha = std::atan2(z, x);
                const glm::dvec3 dir(std::cos(alpha) * std::sin(theta), std::cos(theta),
                                     std::sin(alpha) * std::sin(theta));
                if (site_ok && site_ok(dir, clearance)) return dir;
            }
        }
    }
    const double theta = 213.7755832643195 / radius;
    return {0.18711210788999516 * std::sin(theta), std::cos(theta), -0.9823385664224747 * std::sin(theta)};
}

}  // namespace mirt::core::sim
