// Arcline detours: a shortest-path search with headings and turn penalties
// over a 6 m grid laid along the stretch, straightened and resampled.
#include "core/arcline/omweg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <queue>

#include "core/base/vec.h"

namespace mirt::core::arcline {

namespace {

using glm::dvec3;
using stadsgen::DVec3;
using stadsgen::SurfaceFrame;
using stadsgen::Vec2;

constexpr double CELL = 6.0;           // metres
constexpr double TURN_COST = 3.5;      // per 45 degrees turned
constexpr double DIAGONAL = 8.485281374238571;  // 6 sqrt(2)
constexpr double TALL = 40.0;          // buildings above this are cut through
constexpr int HEADING_STEPS[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();

DVec3 to_d(const dvec3& v) { return {v.x, v.y, v.z}; }
dvec3 to_g(const DVec3& v) { return {v.x, v.y, v.z}; }

// Nearest integer, halves away from zero.
std::int64_t nearest(double x) { return static_cast<std::int64_t>(std::round(x)); }

// The grid over one stretch in line coordinates: along from A towards B,
// across positive to the left.
struct DetourGrid {
    Vec2 a, u;
    double length = 0.0;  // L
    double half_width = 0.0;  // W
    std::int64_t cols = 0;  // along cells, X + 1
    std::int64_t rows = 0;  // across cells, Z + 1
    std::vector<double> heights;

    Vec2 to_line(Vec2 q) const {
        const Vec2 d = q - a;
        return {stadsgen::dot(d, u), u.x * d.y - u.y * d.x};
    }
    Vec2 centre(std::int64_t i, std::int64_t j) const {
        return {CELL * static_cast<double>(i) - CELL, CELL * static_cast<double>(j) - half_width};
    }
    bool inside(std::int64_t i, std::int64_t j) const { return i >= 0 && i < cols && j >= 0 && j < rows; }
    double height(std::int64_t i, std::int64_t j) const { return heights[static_cast<std::size_t>(i * rows + j)]; }

    // Cost of sampling a point: of the cell under it, 0 outside the grid.
    double sample_cost(Vec2 p) const {
        const std::int64_t i = nearest((p.x + CELL) / CELL);
        const std::int64_t j = nearest((p.y + half_width) / CELL);
        return inside(i, j) ? cell_cost(height(i, j)) : 0.0;
    }
    static double cell_cost(double h) {
        if (h <= 0.0) return 0.0;
        if (h > TALL) return 9.0;
        return h / 14.0;
    }
};

struct Open {
    double f;
    double g;
    std::uint32_t state;
    bool operator>(const Open& o) const { return f > o.f; }
};

// The cell path of the search from the start cell to the goal cell, or none.
std::optional<std::vector<std::int64_t>> search(const DetourGrid& grid, std::int64_t j0, std::int64_t goal_i) {
    const std::int64_t cells = grid.cols * grid.rows;
    std::vector<double> best(static_cast<std::size_t>(cells * 8), std::numeric_limits<double>::infinity());
    std::vector<std::uint32_t> back(best.size(), NONE);
    std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
    const std::int64_t start = 1 * grid.rows + j0;
    const std::int64_t goal = goal_i * grid.rows + j0;
    for (int h = 0; h < 8; ++h) {
        const double g = TURN_COST * std::min(h, 8 - h);
        const auto state = static_cast<std::uint32_t>(start * 8 + h);
        best[state] = g;
        open.push({g + CELL * static_cast<double>(goal_i - 1), g, state});
    }
    std::optional<std::uint32_t> reached;
    while (!open.empty()) {
        const Open top = open.top();
        open.pop();
        if (top.g > best[top.state]) continue;  // a stale entry
        const std::int64_t cell = top.state / 8;
        const int h = static_cast<int>(top.state % 8);
        if (cell == goal) {
            reached = top.state;
            break;
        }
        const std::int64_t i = cell / grid.rows;
        const std::int64_t j = cell % grid.rows;
        for (int k = 0; k < 8; ++k) {
            const int turn = std::min((k - h + 8) % 8, (h - k + 8) % 8);
            if (turn > 2) continue;
            const std::int64_t ni = i + HEADING_STEPS[k][0];
            const std::int64_t nj = j + HEADING_STEPS[k][1];
            if (!grid.inside(ni, nj)) continue;
            const double ch = grid.height(ni, nj);
            const double factor = ch <= 0.0 ? 1.0 : (ch > TALL ? 10.0 : 1.0 + ch / 14.0);
            const double step = factor * (k % 2 == 0 ? CELL : DIAGONAL) + TURN_COST * turn;
            const double g = best[top.state] + step;
            const auto next = static_cast<std::uint32_t>((ni * grid.rows + nj) * 8 + k);
            if (g < best[next]) {
                best[next] = g;
                back[next] = top.state;
                const double est = CELL * std::hypot(static_cast<double>(goal_i - ni), static_cast<double>(j0 - nj));
                open.push({g + est, g, next});
            }
        }
    }
    if (!reached) return std::nullopt;
    std::vector<std::int64_t> path;
    for (std::uint32_t s = *reached; s != NONE; s = back[s]) path.push_back(s / 8);
    std::reverse(path.begin(), path.end());
    return path;
}

// The path's corners kept where a straight segment costs no more than the
// cells it replaces.
std::vector<Vec2> straighten(const DetourGrid& grid, const std::vector<std::int64_t>& path) {
    const std::size_t m = path.size();
    auto position = [&](std::size_t k) -> Vec2 {
        if (k == 0) return {0.0, 0.0};
        if (k + 1 == m) return {grid.length, 0.0};
        return grid.centre(path[k] / grid.rows, path[k] % grid.rows);
    };
    auto cell_cost = [&](std::size_t k) { return DetourGrid::cell_cost(grid.heights[static_cast<std::size_t>(path[k])]); };
    std::vector<Vec2> points{{0.0, 0.0}};
    std::size_t at = 0;
    while (at + 1 < m) {
        std::size_t v = m - 1;
        for (; v > at + 1; --v) {
            double path_cost = 0.0;
            for (std::size_t k = at; k <= v; ++k) path_cost = std::max(path_cost, cell_cost(k));
            const Vec2 p = position(at);
            const Vec2 q = position(v);
            const double len = stadsgen::distance(p, q);
            const auto n = static_cast<std::int64_t>(std::max(std::ceil(len / 3.0), 1.0));
            double seg_cost = grid.sample_cost(q);
            for (std::int64_t k = 0; k < n; ++k) {
                seg_cost = std::max(seg_cost, grid.sample_cost(p + (static_cast<double>(k) / static_cast<double>(n)) * (q - p)));
            }
            if (seg_cost <= path_cost + 1e-9) break;
        }
        points.push_back(position(v));
        at = v;
    }
    if (!(points.back() == Vec2{grid.length, 0.0})) points.push_back({grid.length, 0.0});
    return points;
}

// The points k K / n along the polyline for k = 1 .. n - 1, back on the
// planet.
std::vector<dvec3> resample(const DetourGrid& grid, const SurfaceFrame& frame, const std::vector<Vec2>& points,
                            double spacing) {
    double total = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) total += stadsgen::distance(points[i - 1], points[i]);
    const auto n = static_cast<std::int64_t>(std::max(std::ceil(total / spacing), 1.0));
    std::vector<dvec3> out;
    for (std::int64_t k = 1; k < n; ++k) {
        double rest = static_cast<double>(k) * total / static_cast<double>(n);
        Vec2 p = points.back();
        for (std::size_t i = 1; i < points.size(); ++i) {
            const double len = stadsgen::distance(points[i - 1], points[i]);
            if (i + 1 == points.size() || rest <= len) {
                const double t = len <= 1e-9 ? 0.0 : std::min(rest / len, 1.0);
                p = points[i - 1] + t * (points[i] - points[i - 1]);
                break;
            }
            rest -= len;
        }
        const Vec2 plane = grid.a + p.x * grid.u + p.y * stadsgen::left(grid.u);
        out.push_back(vec::normalise(to_g(frame.up + (1.0 / frame.radius) * (plane.x * frame.right + plane.y * frame.forward))));
    }
    return out;
}

}  // namespace

std::vector<dvec3> great_circle_points(const dvec3& a, const dvec3& b, double radius, double spacing) {
    const double theta = vec::angle_between(a, b);
    const auto n = static_cast<std::int64_t>(std::max(std::ceil(radius * theta / spacing), 1.0));
    dvec3 k = vec::cross(a, b);
    if (vec::length(k) < 1e-12) return {};
    k = vec::normalise(k);
    const dvec3 an = vec::normalise(a);
    std::vector<dvec3> out;
    for (std::int64_t i = 1; i < n; ++i) {
        const double phi = static_cast<double>(i) * theta / static_cast<double>(n);
        const double c = std::cos(phi);
        const dvec3 r = an * c + vec::cross(k, an) * std::sin(phi) + k * (vec::dot(k, an) * (1.0 - c));
        out.push_back(vec::normalise(r));
    }
    return out;
}

std::vector<ProjectedObstacle> project_obstacles(const std::vector<RouteBuilding>& obstacles,
                                                 const SurfaceFrame& frame) {
    std::vector<ProjectedObstacle> out;
    for (const RouteBuilding& b : obstacles) {
        const std::optional<Vec2> p = frame.dir_to_plane(to_d(vec::normalise(b.dir)));
        if (p) out.push_back({*p, b.radius + 4.0, b.height});
    }
    return out;
}

std::vector<dvec3> detour_path(const dvec3& a_dir, const dvec3& b_dir, const std::vector<RouteBuilding>& obstacles,
                               double radius, double spacing) {
    const dvec3 a = vec::normalise(a_dir);
    const dvec3 b = vec::normalise(b_dir);
    const SurfaceFrame frame = SurfaceFrame::make(to_d(vec::normalise(a + b)), radius);
    const std::optional<Vec2> pa = frame.dir_to_plane(to_d(a));
    const std::optional<Vec2> pb = frame.dir_to_plane(to_d(b));
    if (!pa || !pb) return great_circle_points(a, b, radius, spacing);
    const double length = stadsgen::distance(*pa, *pb);
    if (!(length >= 12.0)) return great_circle_points(a, b, radius, spacing);

    DetourGrid grid;
    grid.a = *pa;
    grid.u = (1.0 / length) * (*pb - *pa);
    grid.length = length;
    grid.half_width = std::clamp(0.6 * length, 18.0, 90.0);
    grid.cols = static_cast<std::int64_t>(std::ceil((12.0 + length) / CELL)) + 1;
    grid.rows = static_cast<std::int64_t>(std::ceil(2.0 * grid.half_width / CELL)) + 1;
    grid.heights.assign(static_cast<std::size_t>(grid.cols * grid.rows), 0.0);
    for (const ProjectedObstacle& o : project_obstacles(obstacles, frame)) {
        const Vec2 c = grid.to_line(o.position);
        // Only the cells within the obstacle's square can lie within reach.
        const std::int64_t i0 = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor((c.x - o.radius + CELL) / CELL)));
        const std::int64_t i1 = std::min(grid.cols - 1, static_cast<std::int64_t>(std::ceil((c.x + o.radius + CELL) / CELL)));
        const std::int64_t j0 = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor((c.y - o.radius + grid.half_width) / CELL)));
        const std::int64_t j1 = std::min(grid.rows - 1, static_cast<std::int64_t>(std::ceil((c.y + o.radius + grid.half_width) / CELL)));
        for (std::int64_t i = i0; i <= i1; ++i) {
            for (std::int64_t j = j0; j <= j1; ++j) {
                if (stadsgen::distance(grid.centre(i, j), c) <= o.radius) {
                    double& h = grid.heights[static_cast<std::size_t>(i * grid.rows + j)];
                    h = std::max(h, o.height);
                }
            }
        }
    }
    const std::int64_t j0 = nearest(grid.half_width / CELL);
    const std::int64_t goal_i = nearest((CELL + length) / CELL);
    const std::optional<std::vector<std::int64_t>> path = search(grid, j0, goal_i);
    if (!path) return great_circle_points(a, b, radius, spacing);
    return resample(grid, frame, straighten(grid, *path), spacing);
}

}  // namespace mirt::core::arcline
