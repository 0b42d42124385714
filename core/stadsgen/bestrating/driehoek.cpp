// Polygon triangulation by ear clipping with hole bridges, and long-triangle
// halving, for the paving's plain fills and tile pieces.
#include "core/stadsgen/bestrating/driehoek.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/stadsgen/bestrating/ring.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double SAME_POINT = 1e-7;
constexpr double MIN_AREA = 1e-9;
constexpr double MAX_EDGE = 2.0;
// Halving stops here even when an edge is still long (at most 2^24 pieces):
// only a triangle tens of kilometres across gets this deep.
constexpr int MAX_HALVINGS = 24;

double orient(Vec2 a, Vec2 b, Vec2 c) { return cross(b - a, c - a); }

std::vector<Vec2> cleaned(std::span<const Vec2> pts) {
    std::vector<Vec2> out;
    for (const Vec2 p : pts) {
        if (out.empty() || !(distance(p, out.back()) <= SAME_POINT)) out.push_back(p);
    }
    while (out.size() > 1 && distance(out.back(), out.front()) <= SAME_POINT) out.pop_back();
    return out;
}

bool in_triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    return orient(a, b, p) >= 0.0 && orient(b, c, p) >= 0.0 && orient(c, a, p) >= 0.0;
}

// The vertex of the ring that the hole's rightmost point m sees along +x:
// the right end of the nearest edge the ray meets, or the vertex inside the
// triangle of m, the hit and that end that lies closest to the ray's angle.
std::size_t bridge_vertex(const std::vector<Vec2>& ring, Vec2 m) {
    const std::size_t n = ring.size();
    double best_x = INF;
    std::size_t best = n;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = ring[i];
        const Vec2 b = ring[(i + 1) % n];
        if (a.y == b.y || m.y < std::min(a.y, b.y) || m.y > std::max(a.y, b.y)) continue;
        const double x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < m.x || !(x < best_x)) continue;
        best_x = x;
        best = a.x > b.x ? i : (i + 1) % n;
    }
    if (best == n) {
        double d = INF;
        for (std::size_t i = 0; i < n; ++i) {
            if (distance(ring[i], m) < d) {
                d = distance(ring[i], m);
                best = i;
            }
        }
        return best;
    }
    const Vec2 hit{best_x, m.y};
    const Vec2 p = ring[best];
    if (p.y == m.y) return best;
    Vec2 t0 = m, t1 = hit, t2 = p;
    if (orient(t0, t1, t2) < 0.0) std::swap(t1, t2);
    double best_tan = INF;
    double best_dist = INF;
    std::size_t chosen = best;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 q = ring[i];
        if (q.x < m.x || q == p || !in_triangle(t0, t1, t2, q)) continue;
        const double dx = q.x - m.x;
        const double tan = dx > 0.0 ? std::fabs(q.y - m.y) / dx : INF;
        const double d = distance(q, m);
        if (tan < best_tan || (tan == best_tan && d < best_dist)) {
            best_tan = tan;
            best_dist = d;
            chosen = i;
        }
    }
    return chosen;
}

// Ear clipping of a counter-clockwise ring that may touch itself at bridge
// points.
void clip_ears(const std::vector<Vec2>& ring, std::vector<Driehoek>& out) {
    std::size_t n = ring.size();
    std::vector<std::size_t> prev(n), next(n);
    for (std::size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    auto remove = [&](std::size_t v) {
        next[prev[v]] = next[v];
        prev[next[v]] = prev[v];
        --n;
    };
    auto is_ear = [&](std::size_t v) {
        const Vec2 a = ring[prev[v]];
        const Vec2 b = ring[v];
        const Vec2 c = ring[next[v]];
        for (std::size_t p = next[next[v]]; p != prev[v]; p = next[p]) {
            const Vec2 q = ring[p];
            if (q == a || q == b || q == c) continue;
            if (orient(ring[prev[p]], q, ring[next[p]]) > 0.0) continue;  // convex: cannot block
            if (in_triangle(a, b, c, q)) return false;
        }
        return true;
    };
    std::size_t v = 0;
    while (n > 3) {
        bool clipped = false;
        std::size_t w = v;
        for (std::size_t tries = 0; tries < n; ++tries, w = next[w]) {
            const double o = orient(ring[prev[w]], ring[w], ring[next[w]]);
            const double scale = distance(ring[prev[w]], ring[w]) * distance(ring[w], ring[next[w]]);
            if (std::fabs(o) <= 1e-14 * scale) {
                // A flat vertex or a spike covers nothing.
                v = prev[w];
                remove(w);
                clipped = true;
                break;
            }
            if (o > 0.0 && is_ear(w)) {
                out.push_back({ring[prev[w]], ring[w], ring[next[w]]});
                v = next[w];
                remove(w);
                clipped = true;
                break;
            }
        }
        if (clipped) continue;
        // No clean ear (a ring that crosses itself): clip the first convex
        // vertex so that the rest still gets covered.
        for (std::size_t tries = 0; tries < n; ++tries, w = next[w]) {
            if (orient(ring[prev[w]], ring[w], ring[next[w]]) > 0.0) {
                out.push_back({ring[prev[w]], ring[w], ring[next[w]]});
                v = next[w];
                remove(w);
                clipped = true;
                break;
            }
        }
        if (!clipped) return;
    }
    const Vec2 a = ring[prev[v]];
    const Vec2 c = ring[next[v]];
    if (orient(a, ring[v], c) > 0.0) out.push_back({a, ring[v], c});
}

}  // namespace

std::vector<Driehoek> triangulate_polygon(std::span<const Vec2> polygon,
                                          std::span<const std::vector<Vec2>> holes) {
    std::vector<Vec2> ring = cleaned(polygon);
    if (ring.size() < 3) return {};
    const double area = signed_area(ring);
    if (!(std::fabs(area) >= MIN_AREA)) return {};
    if (area < 0.0) std::reverse(ring.begin(), ring.end());

    std::vector<std::vector<Vec2>> hs;
    for (const std::vector<Vec2>& h : holes) {
        std::vector<Vec2> c = cleaned(h);
        if (c.size() < 3) continue;
        const double ha = signed_area(c);
        if (!(std::fabs(ha) >= MIN_AREA)) continue;
        if (ha > 0.0) std::reverse(c.begin(), c.end());
        hs.push_back(std::move(c));
    }
    auto rightmost = [](const std::vector<Vec2>& h) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < h.size(); ++i) {
            if (h[i].x > h[best].x) best = i;
        }
        return best;
    };
    std::stable_sort(hs.begin(), hs.end(), [&](const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
        return a[rightmost(a)].x > b[rightmost(b)].x;
    });
    for (const std::vector<Vec2>& h : hs) {
        const std::size_t m = rightmost(h);
        const std::size_t p = bridge_vertex(ring, h[m]);
        std::vector<Vec2> joined(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(p) + 1);
        for (std::size_t i = 0; i <= h.size(); ++i) joined.push_back(h[(m + i) % h.size()]);
        joined.insert(joined.end(), ring.begin() + static_cast<std::ptrdiff_t>(p), ring.end());
        ring = std::move(joined);
    }
    std::vector<Driehoek> out;
    clip_ears(ring, out);
    return out;
}

namespace {

void halve(const Driehoek& t, std::vector<Driehoek>& out, int depth) {
    std::size_t longest = 0;
    double len = -1.0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double l = distance(t[i], t[(i + 1) % 3]);
        if (l > len) {
            len = l;
            longest = i;
        }
    }
    if (!(len > MAX_EDGE) || depth >= MAX_HALVINGS) {
        out.push_back(t);
        return;
    }
    const Vec2 a = t[longest];
    const Vec2 b = t[(longest + 1) % 3];
    const Vec2 c = t[(longest + 2) % 3];
    const Vec2 m = 0.5 * (a + b);
    halve({a, m, c}, out, depth + 1);
    halve({m, b, c}, out, depth + 1);
}

}  // namespace

void split_long_triangle(const Driehoek& tri, std::vector<Driehoek>& out) { halve(tri, out, 0); }

}  // namespace mirt::core::stadsgen
