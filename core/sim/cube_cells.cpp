// Cube-grid cell helpers: vertices, centres, corners, widths, neighbours, keys.
#include "core/sim/cube_cells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <set>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

namespace {

constexpr double QUARTER_PI = std::numbers::pi / 4.0;

// The unnormalised direction of the face ratios (U, V).
glm::dvec3 face_direction(std::int64_t face, double U, double V) {
    switch (face) {
        case 0: return {1.0, V, -U};
        case 1: return {-1.0, V, U};
        case 2: return {U, 1.0, -V};
        case 3: return {U, -1.0, V};
        case 4: return {U, V, 1.0};
        default: return {-U, V, -1.0};
    }
}

double grid_ratio(double k, std::int64_t n) {
    // A face's edges lie at ratio -1 and 1 exactly. tan(pi/4) comes out as
    // 0.9999999999999999, which would leave a vertex on a face edge slightly
    // inside the face it was computed from, so that cells of the two faces
    // gave the same corner different keys.
    if (k == 0.0) return -1.0;
    if (k == static_cast<double>(n)) return 1.0;
    return std::tan((k / static_cast<double>(n) * 2.0 - 1.0) * QUARTER_PI);
}

// A signed decimal with an optional sign; 0 when it does not read whole.
std::int64_t key_part(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return 0;
    }
    if (s.empty()) return 0;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return 0;
    return v;
}

}  // namespace

glm::dvec3 cube_grid_direction(std::int64_t face, double ki, double kj, std::int64_t n) {
    return vec::normalise(face_direction(face, grid_ratio(ki, n), grid_ratio(kj, n)));
}

CubeVertex cube_vertex_of_dir(const glm::dvec3& dir, std::int64_t n) {
    const glm::dvec3 d = vec::normalise(dir);
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    CubeVertex v;
    double u = 0.0, w = 0.0;
    if (ax >= ay && ax >= az) {
        v.face = d.x > 0.0 ? 0 : 1;
        u = d.x > 0.0 ? -d.z / d.x : d.z / -d.x;
        w = d.x > 0.0 ? d.y / d.x : d.y / -d.x;
    } else if (ay >= az) {
        v.face = d.y > 0.0 ? 2 : 3;
        u = d.y > 0.0 ? d.x / d.y : d.x / -d.y;
        w = d.y > 0.0 ? -d.z / d.y : d.z / -d.y;
    } else {
        v.face = d.z > 0.0 ? 4 : 5;
        u = d.x / d.z;
        w = d.z > 0.0 ? d.y / d.z : d.y / -d.z;
    }
    const auto index = [n](double r) {
        const double s = std::atan(r) / QUARTER_PI * 0.5 + 0.5;
        const std::int64_t k = num::sat_cast<std::int64_t>(num::round(s * static_cast<double>(n)));
        return std::clamp<std::int64_t>(k, 0, std::max<std::int64_t>(n, 0));
    };
    v.i = index(u);
    v.j = index(w);
    return v;
}

glm::dvec3 cube_cell_center_dir(const CubeCell& c, std::int64_t n) {
    return cube_grid_direction(c.face, static_cast<double>(c.i) + 0.5, static_cast<double>(c.j) + 0.5, n);
}

std::array<glm::dvec3, 4> cube_cell_corners(const CubeCell& c, std::int64_t n) {
    const double i = static_cast<double>(c.i), j = static_cast<double>(c.j);
    return {cube_grid_direction(c.face, i, j, n), cube_grid_direction(c.face, i + 1.0, j, n),
            cube_grid_direction(c.face, i + 1.0, j + 1.0, n), cube_grid_direction(c.face, i, j + 1.0, n)};
}

double cube_cell_width_m(const CubeCell& c, std::int64_t n, double radius) {
    const double i = static_cast<double>(c.i), j = static_cast<double>(c.j) + 0.5;
    return vec::angle_between(cube_grid_direction(c.face, i, j, n), cube_grid_direction(c.face, i + 1.0, j, n)) *
           radius;
}

CubeCell cube_cell_neighbor_center(const CubeCell& c, std::int64_t di, std::int64_t dj, std::int64_t n) {
    if (di == 0 && dj == 0) return c;
    const std::int64_t i = c.i + di, j = c.j + dj;
    if (i >= 0 && i < n && j >= 0 && j < n) return CubeCell{c.face, i, j};
    return cube_cell_of_dir(
        cube_grid_direction(c.face, static_cast<double>(i) + 0.5, static_cast<double>(j) + 0.5, n), n);
}

std::vector<CubeCell> cube_cells_around(const CubeCell& cell, std::int64_t r, std::int64_t n) {
    std::vector<CubeCell> out;
    if (r < 0) return out;
    std::set<std::string> seen;
    for (std::int64_t dj = -r; dj <= r; ++dj) {
        for (std::int64_t di = -r; di <= r; ++di) {
            const CubeCell c = cube_cell_neighbor_center(cell, di, dj, n);
            if (seen.insert(cube_cell_key(c)).second) out.push_back(c);
        }
    }
    return out;
}

std::string cube_cell_key(const CubeCell& c) {
    return std::to_string(c.face) + ":" + std::to_string(c.i) + ":" + std::to_string(c.j);
}

CubeCell cube_cell_from_key(std::string_view key) {
    std::int64_t parts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const std::size_t colon = key.find(':');
        parts[k] = key_part(key.substr(0, colon));
        if (colon == std::string_view::npos) break;
        key.remove_prefix(colon + 1);
    }
    return {parts[0], parts[1], parts[2]};
}

bool any_point_within_34m(std::span<const glm::dvec3> points, const glm::dvec3& dir, double radius) {
    for (const glm::dvec3& p : points) {
        if (vec::angle_between(p, dir) * radius <= 34.0) return true;
    }
    return false;
}

}  // namespace mirt::core::sim
