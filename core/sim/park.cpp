// Parks: outline radius, path queries, planting weight, the planet frame,
// and the road limits and path shaping used when a park is laid out.
#include "core/sim/park.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/planet/planet_ground.h"
#include "core/sim/road_network/road_model.h"
#include "core/sim/road_network/road_network.h"

namespace mirt::core::sim {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double INF = std::numeric_limits<double>::infinity();

// Twice the largest park radius: no limit caps an outline beyond it.
constexpr double LIMIT_CAP = 38.22;
// The largest park radius, and the reach of the path and pond test.
constexpr double PARK_REACH = 19.11;
constexpr double PATH_REACH = 41.11;
// A limit table whose entries all lie beyond this is dropped.
constexpr double NO_LIMIT = 20.11;
constexpr std::size_t LIMIT_DIRECTIONS = 72;
constexpr std::size_t GAP_DIRECTIONS = 36;

// Distance from p to a polyline: the smallest distance to its pieces.
double polyline_distance(std::span<const glm::dvec2> line, glm::dvec2 p) {
    double best = INF;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const glm::dvec2 a = line[k];
        const glm::dvec2 d = line[k + 1] - a;
        const double l2 = d.x * d.x + d.y * d.y;
        const double t = l2 == 0.0 ? 0.0 : num::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2, 0.0, 1.0);
        const glm::dvec2 q = a + t * d;
        best = std::fmin(best, std::hypot(p.x - q.x, p.y - q.y));
    }
    return best;
}

// How far p lies inside an outline (negative outside).
double depth_in(const ParkOutline& o, glm::dvec2 p) {
    const glm::dvec2 d = p - o.centre;
    return Park::outline_radius(o, std::atan2(d.y, d.x)) - std::hypot(d.x, d.y);
}

glm::dvec2 on_angle(double a) { return {std::cos(a), std::sin(a)}; }

}  // namespace

// [SECTION] Park record

double Park::outline_radius(const ParkOutline& o, double angle) {
    double s = 1.0;
    for (const ParkOutline::Harmonic& h : o.harmonics) s += h.amplitude * std::sin(h.frequency * angle + h.phase);
    if (!(o.min <= o.max)) mirt::panic("park outline clamp has min above max");
    const double r = num::clamp(s, o.min, o.max) * o.scale;
    const std::size_t n = o.limits.size();
    if (n == 0) return r;
    double a = std::fmod(angle, TAU);
    if (a < 0.0) a += TAU;
    const double f = static_cast<double>(n) * a / TAU;
    if (!std::isfinite(f)) return r;
    const double fl = std::floor(f);
    const std::size_t i = static_cast<std::size_t>(fl) % n;
    const std::size_t j = i + 1 == n ? 0 : i + 1;
    const double li = std::min(o.limits[i], LIMIT_CAP);
    const double lj = std::min(o.limits[j], LIMIT_CAP);
    const double cap = li + (lj - li) * (f - fl);
    if (std::isnan(cap)) return r;
    return cap < r ? cap : r;
}

std::vector<glm::dvec2> Park::outline_points(const ParkOutline& o, std::size_t count, double inset) {
    std::vector<glm::dvec2> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double a = static_cast<double>(i) / static_cast<double>(count) * TAU;
        out.push_back(o.centre + on_angle(a) * std::fmax(outline_radius(o, a) - inset, 0.0));
    }
    return out;
}

PathPoint Park::point_along_path(const ParkPath& path, double s) {
    const std::vector<glm::dvec2>& pts = path.points;
    if (pts.size() < 2) mirt::panic("park path of fewer than two points");
    s = std::fmax(s, 0.0);
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const glm::dvec2 p = pts[k];
        const glm::dvec2 d = pts[k + 1] - p;
        const double L = std::hypot(d.x, d.y);
        if (L <= 0.0) return {p, {1.0, 0.0}};
        if (s <= L) return {p + (s / L) * d, d / L};
        s -= L;
    }
    const glm::dvec2 d = pts.back() - pts[pts.size() - 2];
    return {pts.back(), d / std::fmax(std::hypot(d.x, d.y), 1e-9)};
}

double Park::path_clearance(glm::dvec2 p) const {
    double best = INF;
    for (const ParkPath& path : paths) {
        if (path.points.size() < 2) continue;
        best = std::fmin(best, polyline_distance(path.points, p) - 0.5 * path.width);
    }
    return best;
}

bool Park::is_free_spot(glm::dvec2 p) const {
    if (!(depth_in(outline, p) > 2.6)) return false;
    if (!paths.empty() && !(path_clearance(p) > 2.2)) return false;
    if (pond && !(depth_in(*pond, p) <= -2.2)) return false;
    for (const ParkItem& t : trees) {
        if (!(std::hypot(p.x - t.x, p.y - t.y) > 3.6)) return false;
    }
    return true;
}

double Park::planting_weight(glm::dvec2 p) const {
    const double depth = depth_in(outline, p);
    if (!(depth > 0.0)) return 0.0;
    if (!paths.empty() && path_clearance(p) < 0.15) return 0.0;
    if (pond && depth_in(*pond, p) > -0.2) return 0.0;
    return num::smoothstep01(std::fmin(depth / 3.5, 1.0));
}

// [SECTION] Planet parks

ParkFrame ParkFrame::at(const glm::dvec3& position, double planet_radius) {
    ParkFrame f;
    f.up = vec::normalise(position);
    const auto [east, north] = vec::dvec3_tangent_basis(f.up);
    f.east = east;
    f.north = north;
    f.radius = std::fmax(planet_radius, 1.0);
    return f;
}

glm::dvec2 ParkFrame::plane_point(const glm::dvec3& v) const {
    const double c = std::fmax(vec::dot(up, v), 1e-6);
    return {radius * vec::dot(east, v) / c, radius * vec::dot(north, v) / c};
}

glm::dvec3 ParkFrame::direction(glm::dvec2 p) const {
    return vec::normalise(up + (p.x * east + p.y * north) / radius);
}

bool PlanetPark::on_path_or_pond(const glm::dvec3& dir, double margin) const {
    if (std::cos((PATH_REACH + margin) / frame.radius) > vec::dot(frame.up, dir)) return false;
    const glm::dvec2 p = frame.plane_point(dir);
    double edge = INF;
    for (const ParkPath& path : park.paths) {
        edge = std::fmin(edge, polyline_distance(path.points, p) - 0.5 * path.width);
    }
    if (margin > edge) return true;
    return park.pond && depth_in(*park.pond, p) > -margin;
}

double PlanetPark::planting_weight_at(const glm::dvec3& dir) const {
    if (vec::dot(frame.up, dir) < std::cos(PARK_REACH / frame.radius)) return 0.0;
    return park.planting_weight(frame.plane_point(dir));
}

// [SECTION] Road limits and paths

namespace {

const RoadNetwork* network_with_segments(const PlanetGround& ground) {
    const RoadNetwork* net = ground.roads.get();
    return net && !net->segments.empty() ? net : nullptr;
}

// Whether a road's paved area or centre line comes within 1.2 m of d.
bool blocks_outline(const RoadNetwork& net, const glm::dvec3& d) {
    if (net.segments_in_cell(d).empty()) return false;
    if (!net.wegmodel) return net.probe(d, 0.0).verge < 1.2;
    const stadsgen::Wegmodel& m = *net.wegmodel;
    const auto q = m.frame.dir_to_plane({d.x, d.y, d.z});
    if (!q) return false;
    if (m.classify_point(*q) != stadsgen::POINT_OFF_ROAD) return true;
    const auto c = m.nearest_centerline_point(*q, 1.7);
    return c && c->first < 1.2;
}

bool on_road(const RoadNetwork& net, const glm::dvec3& d) {
    if (net.segments_in_cell(d).empty()) return false;
    if (net.wegmodel) return road_distance(*net.wegmodel, d, 0.6) <= 0.0;
    return net.probe(d, 0.0).verge <= 0.0;
}

}  // namespace

std::vector<double> park_outline_road_limits(const PlanetGround& ground, const ParkFrame& frame,
                                             const ParkOutline& outline) {
    const RoadNetwork* net = network_with_segments(ground);
    if (!net) return {};
    std::vector<double> table(LIMIT_DIRECTIONS, NO_LIMIT);
    for (std::size_t k = 0; k < LIMIT_DIRECTIONS; ++k) {
        const double theta = static_cast<double>(k) / static_cast<double>(LIMIT_DIRECTIONS) * TAU;
        const double r = Park::outline_radius(outline, theta) + 0.5;
        if (r < 3.5) continue;
        for (std::size_t i = 0;; ++i) {
            const double c = 3.5 + 0.5 * static_cast<double>(i);
            if (!(c <= r)) break;
            if (blocks_outline(*net, frame.direction(outline.centre + c * on_angle(theta)))) {
                table[k] = std::fmax(c - 0.3, 7.0);
                break;
            }
        }
    }
    for (int pass = 0; pass < 3; ++pass) {
        const std::vector<double> prev = table;
        for (std::size_t k = 0; k < LIMIT_DIRECTIONS; ++k) {
            const double mean =
                0.5 * (prev[(k + LIMIT_DIRECTIONS - 1) % LIMIT_DIRECTIONS] + prev[(k + 1) % LIMIT_DIRECTIONS]);
            if (std::isnan(mean)) continue;
            table[k] = std::min(table[k], mean + 1.5);
        }
    }
    if (std::all_of(table.begin(), table.end(), [](double v) { return v > PARK_REACH; })) return {};
    return table;
}

std::optional<RoadGap> park_nearest_road_gap(const PlanetGround& ground, const ParkFrame& frame,
                                             const ParkOutline& outline) {
    const RoadNetwork* net = network_with_segments(ground);
    if (!net) return std::nullopt;
    std::optional<RoadGap> best;
    for (std::size_t k = 0; k < GAP_DIRECTIONS; ++k) {
        const double theta = static_cast<double>(k) / static_cast<double>(GAP_DIRECTIONS) * TAU;
        const double t = std::fmax(Park::outline_radius(outline, theta), 0.0);
        for (int i = 0; i <= 44; ++i) {
            const double u = 0.5 * i;
            if (!on_road(*net, frame.direction(outline.centre + (t + u) * on_angle(theta)))) continue;
            if (!best || u < best->gap) best = RoadGap{theta, u};
            break;
        }
    }
    if (best) best->gap = std::fmax(best->gap - 0.15, 0.0);
    return best;
}

std::vector<glm::dvec2> park_path_skirt_pond(std::span<const glm::dvec2> path, const ParkOutline* pond,
                                             double width) {
    std::vector<glm::dvec2> out(path.begin(), path.end());
    if (!pond) return out;
    const double m = 0.5 * width + 0.6;
    // Moves p out to the shore + m when it lies closer than `reach` to it.
    const auto place = [&](glm::dvec2 p, double reach, bool& near) {
        const glm::dvec2 d = p - pond->centre;
        const double a = std::atan2(d.y, d.x);
        const double r = Park::outline_radius(*pond, a);
        const double dist = std::hypot(d.x, d.y);
        near = dist < r + m + reach;
        if (dist < r + m) return pond->centre + std::fmax(r + m, 0.0) * on_angle(a);
        return p;
    };
    bool near = false;
    for (glm::dvec2& p : out) p = place(p, 0.0, near);
    if (out.size() < 2) return out;
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<glm::dvec2> next;
        next.reserve(2 * out.size());
        for (std::size_t k = 0; k + 1 < out.size(); ++k) {
            next.push_back(out[k]);
            const glm::dvec2 s = place(0.5 * (out[k] + out[k + 1]), 0.3, near);
            if (near) next.push_back(s);
        }
        next.push_back(out.back());
        out = std::move(next);
    }
    return out;
}

std::vector<glm::dvec2> smooth_path_catmull_rom(std::span<const glm::dvec2> path) {
    const std::size_t n = path.size();
    if (n <= 2) return {path.begin(), path.end()};
    std::vector<glm::dvec2> out;
    out.reserve(8 * (n - 1) + 1);
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const glm::dvec2 p0 = path[j == 0 ? 0 : j - 1];
        const glm::dvec2 p1 = path[j];
        const glm::dvec2 p2 = path[j + 1];
        const glm::dvec2 p3 = path[std::min(j + 2, n - 1)];
        for (int i = 0; i < 8; ++i) {
            const double s = i / 8.0;
            out.push_back(0.5 * (2.0 * p1 + s * (p2 - p0) + s * s * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) +
                                 s * s * s * (3.0 * p1 - p0 - 3.0 * p2 + p3)));
        }
    }
    out.push_back(path[n - 1]);
    return out;
}

}  // namespace mirt::core::sim
