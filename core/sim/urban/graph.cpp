// Street-graph searches of the urban analysis: street distances, the nearest
// edge, footfall (bounded edge betweenness) and the choice of centres.
#include "core/sim/urban/graph.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

#include <glm/geometric.hpp>

#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double TOLERANCE = 1e-7;

double angle(const glm::dvec3& a, const glm::dvec3& b) { return std::acos(num::clamp(glm::dot(a, b), -1.0, 1.0)); }

// Min-heap of (distance, node), ties by the smaller node.
using Entry = std::pair<double, std::size_t>;
using MinHeap = std::priority_queue<Entry, std::vector<Entry>, std::greater<>>;

}  // namespace

void UrbanGraph::add_edge(std::size_t a, std::size_t b, double length) {
    const std::size_t e = edges.size();
    edges.push_back({a, b, length});
    if (adjacency.size() < nodes.size()) adjacency.resize(nodes.size());
    adjacency[a].emplace_back(e, b);
    adjacency[b].emplace_back(e, a);
}

std::vector<double> UrbanGraph::distances_from(std::span<const std::pair<std::size_t, double>> sources,
                                               double cutoff) const {
    std::vector<double> dist(nodes.size(), INF);
    MinHeap heap;
    for (const auto& [node, d] : sources) {
        if (node >= dist.size() || !(d <= cutoff) || !(d < dist[node])) continue;
        dist[node] = d;
        heap.emplace(d, node);
    }
    while (!heap.empty()) {
        const auto [d, v] = heap.top();
        heap.pop();
        if (d > dist[v] || v >= adjacency.size()) continue;
        for (const auto& [e, w] : adjacency[v]) {
            const double nd = d + edges[e].length;
            if (nd <= cutoff && nd < dist[w]) {
                dist[w] = nd;
                heap.emplace(nd, w);
            }
        }
    }
    return dist;
}

std::optional<NearestEdge> UrbanGraph::nearest_edge(const glm::dvec3& p) const {
    std::optional<NearestEdge> best;
    double best_angle = INF;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const glm::dvec3& a = nodes[edges[e].a];
        const glm::dvec3& b = nodes[edges[e].b];
        const double span = angle(a, b);
        if (angle(p, a) - span > best_angle) continue;
        const glm::dvec3 end = glm::dot(p, a) >= glm::dot(p, b) ? a : b;
        glm::dvec3 closest = end;
        const glm::dvec3 n = glm::cross(a, b);
        const double nl = glm::length(n);
        if (nl >= 1e-16) {
            const glm::dvec3 nh = n / nl;
            const glm::dvec3 foot = p - glm::dot(p, nh) * nh;
            const double fl = glm::length(foot);
            if (fl > 0.0) {
                const glm::dvec3 f = foot / fl;
                if (angle(a, f) + angle(f, b) <= span + 1e-8) closest = f;
            }
        }
        const double d = angle(p, closest);
        if (d < best_angle) {
            best_angle = d;
            const double t = span < 1e-12 ? 0.0 : num::clamp(angle(a, closest) / span, 0.0, 1.0);
            best = NearestEdge{e, t, d * radius};
        }
    }
    return best;
}

FootfallResult footfall(const UrbanGraph& g, double radius) {
    const std::size_t n = g.nodes.size();
    FootfallResult r;
    r.radius = radius;
    r.betweenness.assign(g.edges.size(), 0.0);
    r.traffic.assign(g.edges.size(), 0.0);
    r.reach.assign(n, 0.0);
    r.closeness.assign(n, 0.0);

    std::vector<double> dist(n, INF);
    std::vector<double> paths(n, 0.0);
    std::vector<double> dep(n, 0.0);
    std::vector<char> settled(n, 0);
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> preds(n);
    std::vector<std::size_t> touched;
    std::vector<std::size_t> order;
    for (std::size_t v = 0; v < n; ++v) touched.push_back(v);
    const auto adj = [&g](std::size_t v) {
        return v < g.adjacency.size() ? std::span(g.adjacency[v])
                                      : std::span<const std::pair<std::size_t, std::size_t>>();
    };

    for (std::size_t s = 0; s < n; ++s) {
        for (const std::size_t v : touched) {
            dist[v] = INF;
            paths[v] = 0.0;
            dep[v] = 0.0;
            settled[v] = 0;
            preds[v].clear();
        }
        touched.clear();
        order.clear();
        dist[s] = 0.0;
        paths[s] = 1.0;
        touched.push_back(s);
        MinHeap heap;
        heap.emplace(0.0, s);
        while (!heap.empty()) {
            const auto [d, v] = heap.top();
            heap.pop();
            if (settled[v] || d > dist[v] + TOLERANCE) continue;
            settled[v] = 1;
            order.push_back(v);
            for (const auto& [e, w] : adj(v)) {
                if (settled[w]) continue;
                const double nd = d + g.edges[e].length;
                if (nd > radius) continue;
                if (dist[w] == INF) touched.push_back(w);
                if (nd < dist[w] - TOLERANCE) {
                    dist[w] = nd;
                    paths[w] = paths[v];
                    preds[w].assign(1, {v, e});
                    heap.emplace(nd, w);
                } else if (std::abs(nd - dist[w]) <= TOLERANCE) {
                    paths[w] += paths[v];
                    preds[w].emplace_back(v, e);
                }
            }
        }
        double sum = 0.0;
        for (const std::size_t v : order) sum += dist[v];
        const auto reached = static_cast<double>(order.size());
        r.closeness[s] = order.size() > 1 ? std::pow(reached, 1.2) / (sum + 1.0) : 0.0;
        double reach = 0.0;
        for (const std::size_t v : order)
            for (const auto& [e, w] : adj(v))
                if (v < w && dist[w] != INF && num::min(dist[v], dist[w]) + g.edges[e].length <= radius + TOLERANCE)
                    reach += g.edges[e].length;
        r.reach[s] = reach;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const std::size_t w = *it;
            for (const auto& [v, e] : preds[w]) {
                const double c = (dep[w] + 1.0) * paths[v] / paths[w];
                r.betweenness[e] += c;
                dep[v] += c;
            }
        }
    }

    double m = 1.0;
    for (double& b : r.betweenness) {
        b *= 0.5;
        m = num::max(m, b);
    }
    for (std::size_t e = 0; e < g.edges.size(); ++e) {
        const UrbanEdge& edge = g.edges[e];
        const double x = num::max(0.0, (r.reach[edge.a] + r.reach[edge.b]) / 2.0 / 6000.0);
        const double y = num::max(0.0, r.betweenness[e] / m);
        const double p = y > 1.0 ? 1.0 : std::sqrt(y);
        const double q = x > 1.0 ? 1.0 : 0.3 + 0.7 * x;
        r.traffic[e] = num::clamp(p * q, 0.0, 1.0);
    }
    return r;
}

std::vector<std::size_t> pick_centres(const UrbanGraph& g, const FootfallResult& f, std::size_t max_centres,
                                      double spacing) {
    std::vector<std::size_t> out;
    if (max_centres == 0) return out;
    const auto key = [&f](std::size_t v) { return f.closeness[v] * f.reach[v]; };
    std::vector<std::size_t> cand;
    for (std::size_t v = 0; v < g.adjacency.size() && v < g.nodes.size(); ++v)
        if (!g.adjacency[v].empty()) cand.push_back(v);
    if (cand.empty()) return out;
    std::stable_sort(cand.begin(), cand.end(), [&key](std::size_t a, std::size_t b) { return key(a) > key(b); });
    const auto field_of = [&g](std::size_t v) {
        const std::pair<std::size_t, double> src{v, 0.0};
        return g.distances_from(std::span(&src, 1), INF);
    };
    out.push_back(cand[0]);
    std::vector<double> nearest = field_of(cand[0]);
    const double top = key(cand[0]);
    for (std::size_t k = 1; k < cand.size() && out.size() < max_centres; ++k) {
        const std::size_t v = cand[k];
        if (0.6 * top > key(v)) break;
        if (nearest[v] < spacing) continue;
        out.push_back(v);
        const std::vector<double> own = field_of(v);
        for (std::size_t i = 0; i < nearest.size(); ++i)
            if (!std::isnan(own[i])) nearest[i] = num::min(nearest[i], own[i]);
    }
    return out;
}

void urban_analyse(UrbanGraph& g) {
    g.footfall = footfall(g, 800.0);
    g.centre_nodes = pick_centres(g, g.footfall, 4, 300.0);
    g.centres.clear();
    for (const std::size_t v : g.centre_nodes) {
        const std::pair<std::size_t, double> src{v, 0.0};
        g.centres.push_back({g.distances_from(std::span(&src, 1), INF), num::clamp(g.footfall.reach[v] / 6000.0, 0.0, 1.0)});
    }
}

}  // namespace mirt::core::sim
