// Ring simplicity, ring splitting and the paving's small geometric operations.
#include "core/stadsgen/bestrating/ring.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/base/num.h"

namespace mirt::core::stadsgen {

namespace {

// [SECTION] Rings

constexpr double CROSS_EPS = 1e-9;
constexpr int MAX_SPLIT_DEPTH = 7;
constexpr double KEEP_PIECE_AREA = 0.05;
constexpr double KEEP_RAW_AREA = 1e-4;

double orient(Vec2 p, Vec2 q, Vec2 r) { return cross(q - p, r - p); }

bool opposite(double a, double b) {
    return (a > CROSS_EPS && b < -CROSS_EPS) || (a < -CROSS_EPS && b > CROSS_EPS);
}

bool cross_properly(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) {
    return opposite(orient(a0, a1, b0), orient(a0, a1, b1)) &&
           opposite(orient(b0, b1, a0), orient(b0, b1, a1));
}

struct Crossing {
    std::size_t a = 0;
    std::size_t b = 0;
    Vec2 x;
};

std::optional<Crossing> first_crossing(std::span<const Vec2> p) {
    const std::size_t n = p.size();
    for (std::size_t a = 0; a + 2 < n; ++a) {
        const Vec2 a0 = p[a];
        const Vec2 a1 = p[a + 1];
        const Vec2 ea = a1 - a0;
        for (std::size_t b = a + 2; b < n; ++b) {
            if (a == 0 && b == n - 1) continue;
            const Vec2 b0 = p[b];
            const Vec2 b1 = p[(b + 1) % n];
            if (!cross_properly(a0, a1, b0, b1)) continue;
            const Vec2 eb = b1 - b0;
            const double den = cross(ea, eb);
            if (std::fabs(den) < num::max(length(ea), 1.0) * num::max(length(eb), 1.0) * 1e-12) {
                continue;
            }
            const double s = cross(b0 - a0, eb) / den;
            const double t = cross(b0 - a0, ea) / den;
            const double lo = -CROSS_EPS;
            const double hi = 1.000000001;
            if (!(s >= lo && s <= hi && t >= lo && t <= hi)) continue;
            return Crossing{a, b, a0 + num::clamp(s, 0.0, 1.0) * ea};
        }
    }
    return std::nullopt;
}

// The two rings of a split at c, both starting at the crossing point.
template <typename T>
void split_lists(std::span<const T> v, const Crossing& c, T first1, T first2,
                 std::vector<T>& one, std::vector<T>& two) {
    const std::size_t n = v.size();
    one.assign(1, first1);
    for (std::size_t i = c.a + 1; i <= c.b; ++i) one.push_back(v[i]);
    two.assign(1, first2);
    for (std::size_t i = c.b + 1; i < n; ++i) two.push_back(v[i]);
    for (std::size_t i = 0; i <= c.a; ++i) two.push_back(v[i]);
}

}  // namespace

bool is_simple_ccw(std::span<const Vec2> p) {
    const std::size_t n = p.size();
    if (n <= 2) return false;
    if (!(signed_area(p) > 1e-6)) return false;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = i + 2; k < n; ++k) {
            if (i == 0 && k == n - 1) continue;
            if (cross_properly(p[i], p[(i + 1) % n], p[k], p[(k + 1) % n])) return false;
        }
    }
    return true;
}

void split_tagged_ring(std::vector<Vec2> points, std::vector<std::uint8_t> tags, int depth,
                       std::vector<TaggedRing>& pieces) {
    if (points.size() < 3) return;
    if (depth <= MAX_SPLIT_DEPTH) {
        if (const std::optional<Crossing> c = first_crossing(points)) {
            std::vector<Vec2> p1, p2;
            split_lists<Vec2>(points, *c, c->x, c->x, p1, p2);
            // The crossing point carries the rest of its own edge in each piece.
            std::vector<std::uint8_t> t1, t2;
            split_lists<std::uint8_t>(tags, *c, tags[c->a], tags[c->b], t1, t2);
            split_tagged_ring(std::move(p1), std::move(t1), depth + 1, pieces);
            split_tagged_ring(std::move(p2), std::move(t2), depth + 1, pieces);
            return;
        }
    }
    if (is_simple_ccw(points) && signed_area(points) >= KEEP_PIECE_AREA) {
        pieces.push_back({std::move(points), std::move(tags)});
    }
}

std::vector<std::vector<Vec2>> split_ring(std::span<const Vec2> points, int depth) {
    std::vector<std::vector<Vec2>> out;
    if (points.size() <= 2) return out;
    if (depth <= MAX_SPLIT_DEPTH) {
        if (const std::optional<Crossing> c = first_crossing(points)) {
            std::vector<Vec2> p1, p2;
            split_lists<Vec2>(points, *c, c->x, c->x, p1, p2);
            out = split_ring(p1, depth + 1);
            for (std::vector<Vec2>& piece : split_ring(p2, depth + 1)) out.push_back(std::move(piece));
            return out;
        }
    }
    if (signed_area(points) > KEEP_RAW_AREA) out.emplace_back(points.begin(), points.end());
    return out;
}

std::vector<std::vector<Vec2>> split_simple_pieces(std::span<const Vec2> points) {
    std::vector<std::vector<Vec2>> out;
    for (std::vector<Vec2>& piece : split_ring(points, 0)) {
        if (is_simple_ccw(piece) && signed_area(piece) >= KEEP_PIECE_AREA) {
            out.push_back(std::move(piece));
        }
    }
    return out;
}

// [SECTION] Operations

RayHit ray_from_vertex(std::span<const Vec2> points, std::size_t k, Vec2 d) {
    RayHit hit;
    const std::size_t n = points.size();
    if (n < 3 || k >= n) return hit;
    const Vec2 c = points[k];
    const std::size_t before = (k + n - 1) % n;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == k || i == before) continue;
        const Vec2 h = points[i];
        const Vec2 e = points[(i + 1) % n] - h;
        const double m = cross(d, e);
        if (std::fabs(m) < 1e-14) continue;
        const double t = cross(h - c, e) / m;
        if (!(t > 1e-7)) continue;
        const double s = cross(h - c, d) / m;
        if (!(s >= -1e-9 && s <= 1.000000001)) continue;
        if (!hit.found || t < hit.distance) {
            hit = {true, t, i, c + t * d};
        }
    }
    return hit;
}

std::vector<double> refine_params(std::vector<double> params, double scale,
                                  const ParamCurve& curve) {
    struct Sample {
        double t;
        DVec3 p;
    };
    std::vector<Sample> samples;
    samples.reserve(params.size());
    for (const double t : params) samples.push_back({t, curve(t)});
    for (int round = 0; round < 4 && samples.size() >= 2; ++round) {
        std::vector<Sample> next;
        next.reserve(samples.size() * 2);
        bool inserted = false;
        for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
            const Sample& a = samples[i];
            const Sample& b = samples[i + 1];
            next.push_back(a);
            if ((b.t - a.t) * scale > 1.0) {
                const double tm = (a.t + b.t) * 0.5;
                const DVec3 pm = curve(tm);
                const DVec3 mid = 0.5 * (a.p + b.p);
                if (length(pm - mid) > 0.02) {
                    next.push_back({tm, pm});
                    inserted = true;
                }
            }
        }
        next.push_back(samples.back());
        samples = std::move(next);
        if (!inserted) break;
    }
    std::vector<double> out;
    out.reserve(samples.size());
    for (const Sample& s : samples) out.push_back(s.t);
    return out;
}

std::vector<Vec2> clip_polygon_axis(std::span<const Vec2> points, int axis, double value,
                                    bool keep_high) {
    auto coord = [axis](Vec2 p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](Vec2 p) { return keep_high ? coord(p) >= value : coord(p) <= value; };
    auto crossing = [&](Vec2 cur, Vec2 next) {
        const double f = (value - coord(cur)) / (coord(next) - coord(cur));
        Vec2 x = cur + f * (next - cur);
        (axis == 0 ? x.x : x.y) = value;
        return x;
    };
    const std::size_t n = points.size();
    std::vector<Vec2> raw;
    for (std::size_t j = 0; j < n; ++j) {
        const Vec2 cur = points[j];
        const Vec2 next = points[(j + 1) % n];
        if (inside(cur)) {
            raw.push_back(cur);
            if (!inside(next)) raw.push_back(crossing(cur, next));
        } else if (inside(next)) {
            raw.push_back(crossing(cur, next));
        }
    }
    return tidy_clipped(raw);
}

std::vector<Vec2> tidy_clipped(std::span<const Vec2> raw) {
    std::vector<Vec2> out;
    for (const Vec2 p : raw) {
        if (out.empty() || !(distance(p, out.back()) <= 1e-9)) out.push_back(p);
    }
    while (out.size() > 1 && distance(out.back(), out.front()) <= 1e-9) out.pop_back();
    if (out.size() <= 2 || !(std::fabs(signed_area(out)) >= 1e-10)) return {};
    return out;
}

double interp_table(std::span<const double> xs, std::span<const double> ys, double x) {
    const std::size_t n = xs.size();
    if (n == 1) return ys[0] + (x - xs[0]);
    const auto below = [](double a, double b) { return num::total_cmp(a, b) < 0; };
    const auto it = std::lower_bound(xs.begin(), xs.end(), x, below);
    const auto p = static_cast<std::size_t>(it - xs.begin());
    if (p < n && num::total_cmp(xs[p], x) == 0) return ys[p];
    const std::size_t i = std::clamp<std::size_t>(p, 1, n - 1);
    return ys[i - 1] +
           (x - xs[i - 1]) * (ys[i] - ys[i - 1]) / num::max(xs[i] - xs[i - 1], 1e-12);
}

}  // namespace mirt::core::stadsgen
