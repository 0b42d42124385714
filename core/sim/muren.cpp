// The wall set: loops with gates, nearest-edge and blocking queries,
// removal and the new edges of a drawn path.
#include "core/sim/muren.h"

#include <cmath>
#include <cstdlib>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/sim/cube_vertices.h"
#include "core/sim/utilities/grid_path.h"

namespace mirt::core::sim {

namespace {

// The grid path of one loop side is at most this many steps per leg.
constexpr std::int64_t LOOP_SIDE_LIMIT = 4096;
// Only pieces whose first vertex lies this close to a point can block it.
constexpr double BLOCK_REACH_M = 14.0;
// A point closer than margin + this to a piece is blocked.
constexpr double BLOCK_BASE_M = 0.5;

}  // namespace

WallEdge WallEdge::between(const CubeVertex& p, const CubeVertex& q) {
    return p < q ? WallEdge{p, q} : WallEdge{q, p};
}

void Muren::set(const WallEdge& edge, bool gate) {
    const auto [it, added] = edges.try_emplace(edge, gate);
    if (added) {
        ++changes;
    } else if (it->second != gate) {
        it->second = gate;
        ++changes;
    }
}

void Muren::add_loop(const stadsgen::SurfaceFrame& frame, std::int64_t n,
                     const std::array<stadsgen::Vec2, 4>& corners) {
    const auto vertex = [&](const stadsgen::Vec2& c) {
        const stadsgen::DVec3 d = frame.plane_to_dir(c);
        return cube_vertex_of_dir(glm::dvec3{d.x, d.y, d.z}, n);
    };
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const std::vector<CubeVertex> path =
            zone_cell_path(vertex(corners[k]), vertex(corners[(k + 1) % corners.size()]), n, LOOP_SIDE_LIMIT);
        if (path.size() < 2) continue;
        const auto half = static_cast<std::int64_t>(path.size() / 2);
        for (std::size_t e = 0; e + 1 < path.size(); ++e) {
            if (path[e] == path[e + 1]) continue;
            set(WallEdge::between(path[e], path[e + 1]), std::abs(static_cast<std::int64_t>(e) - half) < 2);
        }
    }
}

std::optional<WallEdge> Muren::nearest_edge_within(const glm::dvec3& p, std::int64_t n, double radius,
                                                   double max) const {
    std::optional<WallEdge> best;
    double best_distance = 0.0;
    for (const auto& [edge, gate] : edges) {
        const double d =
            segment_surface_distance(p, cube_face_direction(edge.a, n), cube_face_direction(edge.b, n), radius);
        if (!(d <= max)) continue;
        if (!best || num::total_cmp(d, best_distance) < 0) {
            best = edge;
            best_distance = d;
        }
    }
    return best;
}

bool Muren::blocks_point(const glm::dvec3& p, double margin, std::int64_t n, double radius) const {
    const double reach = std::cos(BLOCK_REACH_M / radius);
    const glm::dvec3 u = vec::normalise(p);
    for (const auto& [edge, gate] : edges) {
        const glm::dvec3 a = cube_face_direction(edge.a, n);
        if (!(vec::dot(a, u) >= reach)) continue;
        if (margin + BLOCK_BASE_M > segment_surface_distance(p, a, cube_face_direction(edge.b, n), radius)) {
            return true;
        }
    }
    return false;
}

bool Muren::remove_edge(const WallEdge& edge) {
    if (edges.erase(edge) == 0) return false;
    ++changes;
    return true;
}

std::vector<WallEdge> path_segments(const Muren& walls, std::span<const CubeVertex> path) {
    std::vector<WallEdge> out;
    for (std::size_t k = 1; k < path.size(); ++k) {
        if (path[k - 1] == path[k]) continue;
        const WallEdge e = WallEdge::between(path[k - 1], path[k]);
        if (walls.edges.contains(e)) continue;
        if (!out.empty() && out.back() == e) continue;
        out.push_back(e);
    }
    return out;
}

double segment_surface_distance(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b, double radius) {
    const glm::dvec3 ab = b - a;
    const double len2 = vec::dot(ab, ab);
    const double t = len2 < 1e-18 ? 0.0 : num::clamp(vec::dot(p - a, ab) / len2, 0.0, 1.0);
    const glm::dvec3 q = vec::normalise(a + t * ab);
    return radius * std::acos(num::clamp(vec::dot(q, vec::normalise(p)), -1.0, 1.0));
}

}  // namespace mirt::core::sim
