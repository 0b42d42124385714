// The navigation graph: building from road polylines and route queries.
//
// Sections: [SECTION] Arc crossing, [SECTION] Build, [SECTION] Routes
#include "core/sim/navgraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

using glm::dvec3;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

double arc_angle(const dvec3& a, const dvec3& b) { return vec::angle_between(a, b); }

// Whether p lies on the minor arc a-b (a and b not coinciding).
bool on_arc(const dvec3& a, const dvec3& b, const dvec3& p) {
    const double ab = arc_angle(a, b);
    return ab >= 1e-9 && std::fabs(arc_angle(a, p) + arc_angle(p, b) - ab) < 1e-8;
}

}  // namespace

// [SECTION] Arc crossing

std::optional<dvec3> arc_intersection(const dvec3& a0, const dvec3& b0, const dvec3& c0, const dvec3& d0) {
    const dvec3 a = vec::normalise(a0), b = vec::normalise(b0), c = vec::normalise(c0), d = vec::normalise(d0);
    dvec3 na = vec::cross(a, b), nc = vec::cross(c, d);
    if (vec::length(na) < 1e-12 || vec::length(nc) < 1e-12) return std::nullopt;
    na = vec::normalise(na);
    nc = vec::normalise(nc);
    dvec3 p = vec::cross(na, nc);
    if (vec::length(p) < 1e-9) return std::nullopt;
    p = vec::normalise(p);
    for (const dvec3& q : {p, -p}) {
        if (on_arc(a, b, q) && on_arc(c, d, q)) return q;
    }
    return std::nullopt;
}

// [SECTION] Build

void NavGraph::add_edge(std::uint64_t a, std::uint64_t b, double max_edge,
                        std::set<std::pair<std::uint64_t, std::uint64_t>>& pairs) {
    if (a == b) return;
    if (!pairs.insert({std::min(a, b), std::max(a, b)}).second) return;
    const dvec3 pa = nodes[a], pb = nodes[b];
    const double theta = arc_angle(pa, pb);
    if (theta < 1e-9) return;
    const std::uint64_t m = num::sat_cast<std::uint64_t>(std::ceil(theta / max_edge));
    const dvec3 u = pb - vec::dot(pa, pb) * pa;
    if (m > 1 && vec::length(u) >= 1e-9) {
        const dvec3 un = vec::normalise(u);
        const double piece = theta / static_cast<double>(m);
        std::uint64_t prev = a;
        for (std::uint64_t j = 1; j < m; ++j) {
            const double s = static_cast<double>(j) * theta / static_cast<double>(m);
            nodes.push_back(vec::normalise(std::sin(s) * un + std::cos(s) * pa));
            const std::uint64_t cur = nodes.size() - 1;
            edges.push_back({prev, cur, piece});
            prev = cur;
        }
        edges.push_back({prev, b, piece});
        return;
    }
    edges.push_back({a, b, theta});
}

NavGraph NavGraph::build(std::span<const std::vector<dvec3>> polylines, double snap, double max_edge) {
    std::vector<std::vector<dvec3>> lines;
    for (const auto& l : polylines) {
        if (l.size() < 2) continue;
        std::vector<dvec3> pts;
        pts.reserve(l.size());
        for (const dvec3& p : l) pts.push_back(vec::normalise(p));
        lines.push_back(std::move(pts));
    }

    NavGraph g;
    std::set<std::pair<std::uint64_t, std::uint64_t>> pairs;
    const auto node_for = [&](const dvec3& x0) {
        const dvec3 x = vec::normalise(x0);
        for (std::uint64_t i = 0; i < g.nodes.size(); ++i) {
            if (arc_angle(g.nodes[i], x) < snap) return i;
        }
        g.nodes.push_back(x);
        return static_cast<std::uint64_t>(g.nodes.size() - 1);
    };

    struct Stop {
        double angle;
        dvec3 point;
    };
    std::vector<Stop> stops;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const auto& L = lines[li];
        for (std::size_t k = 0; k + 1 < L.size(); ++k) {
            const dvec3 P = L[k], Q = L[k + 1];
            const dvec3 n = vec::normalise(vec::cross(P, Q));
            const double theta_pq = arc_angle(P, Q);
            stops.clear();
            for (std::size_t mi = 0; mi < lines.size(); ++mi) {
                const auto& M = lines[mi];
                for (std::size_t k2 = 0; k2 + 1 < M.size(); ++k2) {
                    if (mi == li && (k2 > k ? k2 - k : k - k2) <= 1) continue;
                    const dvec3 C = M[k2], D = M[k2 + 1];
                    if (const auto X = arc_intersection(P, Q, C, D)) stops.push_back({arc_angle(P, *X), *X});
                    for (const dvec3& E : {C, D}) {
                        if (std::fabs(vec::dot(n, E)) < 1e-9 && theta_pq >= 1e-9 &&
                            std::fabs(arc_angle(P, E) + arc_angle(Q, E) - theta_pq) < 1e-8) {
                            stops.push_back({arc_angle(P, E), E});
                        }
                    }
                }
            }
            std::stable_sort(stops.begin(), stops.end(), [](const Stop& x, const Stop& y) { return x.angle < y.angle; });
            std::uint64_t prev = node_for(P);
            for (const Stop& s : stops) {
                const std::uint64_t cur = node_for(s.point);
                g.add_edge(prev, cur, max_edge, pairs);
                prev = cur;
            }
            g.add_edge(prev, node_for(Q), max_edge, pairs);
        }
    }

    g.adjacency.assign(g.nodes.size(), {});
    for (std::uint64_t e = 0; e < g.edges.size(); ++e) {
        g.adjacency[g.edges[e].a].push_back({e, g.edges[e].b});
        g.adjacency[g.edges[e].b].push_back({e, g.edges[e].a});
    }
    return g;
}

// [SECTION] Routes

std::optional<std::vector<std::uint64_t>> NavGraph::shortest_path(std::uint64_t start, std::uint64_t goal) const {
    const std::size_t n = nodes.size();
    if (start >= n || goal >= n) return std::nullopt;
    if (start == goal) return std::vector<std::uint64_t>{goal};
    constexpr std::uint64_t NONE = std::numeric_limits<std::uint64_t>::max();
    std::vector<double> dist(n, INF);
    std::vector<std::uint64_t> prev(n, NONE);
    std::vector<char> visited(n, 0);
    dist[start] = 0.0;
    for (;;) {
        std::uint64_t u = NONE;
        for (std::uint64_t i = 0; i < n; ++i) {
            if (visited[i] || !(dist[i] < INF)) continue;
            if (u == NONE || dist[i] < dist[u]) u = i;
        }
        if (u == NONE || u == goal) break;
        visited[u] = 1;
        for (const auto& [e, v] : adjacency[u]) {
            const double d = dist[u] + edges[e].length;
            if (d < dist[v]) {
                dist[v] = d;
                prev[v] = u;
            }
        }
    }
    if (!(dist[goal] < INF)) return std::nullopt;
    std::vector<std::uint64_t> path;
    for (std::uint64_t v = goal; v != NONE; v = prev[v]) path.push_back(v);
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<dvec3> NavGraph::route(const dvec3& from, const dvec3& to) const {
    const dvec3 f = vec::normalise(from), t = vec::normalise(to);
    if (nodes.empty()) return {f, t};
    const auto nearest = [&](const dvec3& p) {
        std::uint64_t best = 0;
        double best_angle = INF;
        for (std::uint64_t i = 0; i < nodes.size(); ++i) {
            const double a = arc_angle(nodes[i], p);
            if (a < best_angle) {
                best_angle = a;
                best = i;
            }
        }
        return best;
    };
    const auto path = shortest_path(nearest(f), nearest(t));
    if (!path) return {f, t};
    std::vector<dvec3> pts;
    pts.reserve(path->size() + 2);
    pts.push_back(f);
    for (const std::uint64_t id : *path) pts.push_back(nodes[id]);
    pts.push_back(t);
    std::vector<dvec3> kept{pts.front()};
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (arc_angle(kept.back(), pts[i]) > 1e-6) kept.push_back(pts[i]);
    }
    if (kept.size() < 2) return {f, t};
    return kept;
}

}  // namespace mirt::core::sim
