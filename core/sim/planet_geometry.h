#pragma once
// Small shared geometry on the planet sphere and its cube grid: the nearest
// road within reach of a point, a step along a compass bearing, shared edges,
// neighbours and corners of cube-grid cells, a 4 x 4 matrix product in double
// precision and the search for the demo war site.
//
// Points are unit direction vectors; distances along the surface are the
// angle times the planet radius. Normalising a zero vector divides it by 1.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "core/planet/planet.h"
#include "core/sim/cube_cells.h"

namespace mirt::core::sim {

// What `nearest_polyline_within` reads of a road: its polyline of unit
// directions and its carriageway width (metres).
struct RoadLine {
    std::span<const glm::dvec3> points;
    double width = 0.0;
};

struct NearestRoad {
    bool found = false;
    std::size_t index = 0;
};

// The road nearest to `point` among those whose surface distance is at most
// half their width plus `margin`; earlier roads win ties. Roads of fewer than
// two points never qualify.
NearestRoad nearest_polyline_within(std::span<const RoadLine> roads, const glm::dvec3& point,
                                    double radius, double margin);

// The direction reached from `centre` by walking `distance` metres along a
// bearing in degrees (0 east, 90 north).
glm::dvec3 sphere_offset_by_bearing(const glm::dvec3& centre, double bearing_deg, double distance,
                                    double radius);

// The edge two cells share, as two grid vertices in ascending order.
std::optional<std::pair<CubeVertex, CubeVertex>> cube_cells_shared_edge(const CubeCell& a, const CubeCell& b,
                                                                        std::int64_t n);

// The cells at (+1, 0), (-1, 0), (0, +1), (0, -1), across face edges where
// needed.
std::array<CubeCell, 4> cube_cell_edge_neighbors(const CubeCell& cell, std::int64_t n);

// The grid vertices at (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1); a
// corner shared by cells of different faces gets one key.
std::array<CubeVertex, 4> cube_cell_corner_vertices(const CubeCell& cell, std::int64_t n);

// A x B, both stored column by column.
glm::dmat4 dmat4_mul(const glm::dmat4& a, const glm::dmat4& b);

// Whether a site at a direction is dry and level within a clearance radius
// (metres); the demo worlds' test on the loaded planet.
using SiteTest = std::function<bool(const glm::dvec3& dir, double clearance)>;

// The first spot of a spiral around a fixed point near the north pole that
// passes `site_ok` with a clearance of 14 m, else 8 m, else 3 m; the spiral's
// centre when none does.
glm::dvec3 demo_war_site(double radius, const SiteTest& site_ok);

}  // namespace mirt::core::sim
