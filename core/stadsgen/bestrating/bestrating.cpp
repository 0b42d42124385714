// Paving areas normalised, linked into curb chains, split into parts and paved.
#include "core/stadsgen/bestrating/bestrating.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "core/base/num.h"
#include "core/stadsgen/bestrating/keten.h"
#include "core/stadsgen/bestrating/ring.h"

namespace mirt::core::stadsgen {

namespace {

// [SECTION] Normalisation

constexpr double SAME_POINT = 1e-7;
constexpr double MIN_AREA = 1e-6;
constexpr double FOLD_NEAR = 1e-4;

constexpr std::uint8_t TAG_CURB = 0;
constexpr std::uint8_t TAG_BACK = 1;
constexpr std::uint8_t TAG_CUT = 2;

std::vector<Vec2> joined(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    std::vector<Vec2> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

void normalize_closed(std::vector<Vec2> r, std::vector<Vec2> b, std::uint32_t kind,
                      std::vector<Bestratingsvlak>& out) {
    if (r.size() < 2) return;
    while (distance(r.back(), r.front()) <= SAME_POINT) {
        if (r.size() <= 2) return;
        r.pop_back();
    }
    const double a = signed_area(r);
    if (!(std::fabs(a) >= MIN_AREA)) return;
    if (a < 0.0) std::reverse(r.begin(), r.end());
    if (b.size() < 3) {
        b.clear();
    } else if (signed_area(b) > 0.0) {
        std::reverse(b.begin(), b.end());
    }
    out.push_back({std::move(r), std::move(b), kind, true});
}

// The area of one split piece: its longest run of curb edges as `rand`, the
// rest as `buiten`; nothing without a curb run or a back line of 2 points.
std::optional<Bestratingsvlak> piece_area(const TaggedRing& piece, std::uint32_t kind) {
    const std::size_t m = piece.points.size();
    const auto& t = piece.tags;
    std::optional<std::size_t> best;
    std::size_t best_run = 0;
    for (std::size_t k = 0; k < m; ++k) {
        if (t[k] != TAG_CURB || t[(k + m - 1) % m] == TAG_CURB) continue;
        std::size_t run = 0;
        while (run < m && t[(k + run) % m] == TAG_CURB) ++run;
        if (!best || run > best_run) {
            best = k;
            best_run = run;
        }
    }
    if (!best) return std::nullopt;
    const std::size_t k = *best;
    const std::size_t j = best_run;
    Bestratingsvlak area;
    area.kind = kind;
    for (std::size_t i = 0; i <= j; ++i) area.rand.push_back(piece.points[(k + i) % m]);
    if (t[(k + j) % m] == TAG_BACK) area.buiten.push_back(piece.points[(k + j) % m]);
    for (std::size_t i = k + j + 1; i <= k + m - 1; ++i) area.buiten.push_back(piece.points[i % m]);
    if (t[(k + m - 1) % m] == TAG_BACK) area.buiten.push_back(piece.points[k]);
    if (area.buiten.size() < 2) return std::nullopt;
    return area;
}

void normalize_open(std::vector<Vec2> r, std::vector<Vec2> b, std::uint32_t kind,
                    std::vector<Bestratingsvlak>& out) {
    trim_foldback(r, b);
    std::reverse(r.begin(), r.end());
    std::reverse(b.begin(), b.end());
    trim_foldback(r, b);
    std::reverse(r.begin(), r.end());
    std::reverse(b.begin(), b.end());

    std::vector<Vec2> ring = joined(r, b);
    const double a = signed_area(ring);
    if (std::fabs(a) >= MIN_AREA && a < 0.0) {
        std::reverse(r.begin(), r.end());
        std::reverse(b.begin(), b.end());
        ring = joined(r, b);
    }
    if (is_simple_ccw(ring)) {
        out.push_back({std::move(r), std::move(b), kind, false});
        return;
    }

    const std::size_t n = ring.size();
    std::vector<std::uint8_t> tags(n, TAG_BACK);
    for (std::size_t i = 0; i < r.size() && i < n; ++i) tags[i] = TAG_CURB;
    if (!r.empty()) tags[r.size() - 1] = TAG_CUT;
    if (n > 0) tags[n - 1] = TAG_CUT;
    std::vector<TaggedRing> pieces;
    split_tagged_ring(ring, tags, 0, pieces);
    std::vector<Bestratingsvlak> collected;
    for (const TaggedRing& piece : pieces) {
        if (std::optional<Bestratingsvlak> area = piece_area(piece, kind)) {
            collected.push_back(std::move(*area));
        }
    }
    if (collected.empty()) {
        out.push_back({std::move(r), std::move(b), kind, false});
        return;
    }
    for (Bestratingsvlak& area : collected) out.push_back(std::move(area));
}

// [SECTION] Build

constexpr double CHAIN_SAME_POINT = 1e-6;

struct Key {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        const auto x = static_cast<std::uint64_t>(k.x);
        const auto y = static_cast<std::uint64_t>(k.y);
        return static_cast<std::size_t>(x * 0x9E3779B97F4A7C15ull ^ (y + 0x7F4A7C159E3779B9ull));
    }
};

// Whole millimetres, halves away from zero, saturating; NaN gives 0.
Key key_of(Vec2 p) {
    return {num::sat_cast<std::int64_t>(std::round(p.x * 1000.0)),
            num::sat_cast<std::int64_t>(std::round(p.y * 1000.0))};
}

using EndpointMap = std::unordered_map<Key, std::vector<std::size_t>, KeyHash>;

std::vector<Keten> link_chains(std::span<const Bestratingsvlak> areas) {
    std::vector<Keten> chains;
    const std::size_t n = areas.size();
    std::vector<bool> used(n, false);
    EndpointMap starts;
    EndpointMap ends;
    for (std::size_t i = 0; i < n; ++i) {
        if (areas[i].closed || areas[i].rand.empty()) continue;
        starts[key_of(areas[i].rand.front())].push_back(i);
        ends[key_of(areas[i].rand.back())].push_back(i);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!areas[i].closed) continue;
        used[i] = true;
        build_keten(areas, {i}, true, chains);
    }
    auto has_predecessor = [&](std::size_t a) {
        const auto it = ends.find(key_of(areas[a].rand.front()));
        if (it == ends.end()) return false;
        return std::any_of(it->second.begin(), it->second.end(),
                           [a](std::size_t o) { return o != a; });
    };
    for (int pass = 1; pass <= 2; ++pass) {
        for (std::size_t a = 0; a < n; ++a) {
            if (used[a] || areas[a].closed || areas[a].rand.empty()) continue;
            if (pass == 1 && has_predecessor(a)) continue;
            used[a] = true;
            std::vector<std::size_t> chain{a};
            for (;;) {
                const std::size_t last = chain.back();
                const auto it = starts.find(key_of(areas[last].rand.back()));
                if (it == starts.end()) break;
                std::optional<std::size_t> next;
                for (const std::size_t o : it->second) {
                    if (o != last && !used[o]) {
                        next = o;
                        break;
                    }
                }
                if (!next) break;
                used[*next] = true;
                chain.push_back(*next);
            }
            const bool closed = pass == 2 && key_of(areas[chain.back()].rand.back()) ==
                                                 key_of(areas[chain.front()].rand.front());
            build_keten(areas, std::move(chain), closed, chains);
        }
    }
    return chains;
}

// The arc parameter of z, when z lies on the arc.
std::optional<double> arc_param(Vec2 z, const Hoekboog& a) {
    // An arc with a coordinate that is not finite holds nothing.
    if (!std::isfinite(a.centre_x) || !std::isfinite(a.centre_y) || !std::isfinite(a.radius) ||
        !std::isfinite(a.start_angle) || !std::isfinite(a.sweep)) {
        return std::nullopt;
    }
    const Vec2 c{a.centre_x, a.centre_y};
    const double tol = num::max(a.radius, 1.0) * 1e-5;
    if (!(std::fabs(distance(z, c) - a.radius) <= tol)) return std::nullopt;
    double theta = angle_of(z - c) - a.start_angle;
    // A start angle or sweep beyond a few hundred turns is not a corner arc;
    // this also keeps the normalising loops short.
    if (!(std::fabs(theta) < 1e3) || !(std::fabs(a.sweep) < 1e3)) return std::nullopt;
    const double two_pi = 2.0 * std::numbers::pi;
    const double sigma = std::signbit(a.sweep) ? -1.0 : 1.0;
    while (sigma * theta < -1e-9) theta += sigma * two_pi;
    while (std::fabs(theta) > 6.283185306179586) theta -= sigma * two_pi;
    const double u = theta / a.sweep;
    const double tau = tol / num::max(std::fabs(a.sweep) * a.radius, 1e-9);
    if (!(u > -tau && u < 1.0 + tau)) return std::nullopt;
    return num::clamp(u, 0.0, 1.0);
}

struct ArcHold {
    std::size_t arc = 0;
    double t0 = 0.0;
    double t1 = 0.0;
};

// The arcs near each point, by cells of ARC_CELL metres: an arc can hold a
// point only when the point lies within the arc's circle box, so each arc is
// listed in every cell its box touches; arcs too large or not finite are
// tried everywhere. Candidates come in list order, so the first arc that
// holds a segment is the same as in a plain scan.
constexpr double ARC_CELL = 32.0;
constexpr double ARC_CELL_SPAN = 64.0;  // widest box, in cells, that is indexed

struct ArcIndex {
    std::unordered_map<Key, std::vector<std::size_t>, KeyHash> cells;
    std::vector<std::size_t> everywhere;

    static std::int64_t cell(double v) { return num::sat_cast<std::int64_t>(std::floor(v / ARC_CELL)); }

    explicit ArcIndex(std::span<const Hoekboog> arcs) {
        for (std::size_t a = 0; a < arcs.size(); ++a) {
            const Hoekboog& h = arcs[a];
            const double reach = h.radius + num::max(h.radius, 1.0) * 1e-5 + 1e-9;
            const bool usable = std::isfinite(h.centre_x) && std::isfinite(h.centre_y) &&
                                std::isfinite(reach) && reach * 2.0 / ARC_CELL < ARC_CELL_SPAN;
            if (!usable) {
                everywhere.push_back(a);
                continue;
            }
            for (std::int64_t x = cell(h.centre_x - reach); x <= cell(h.centre_x + reach); ++x) {
                for (std::int64_t y = cell(h.centre_y - reach); y <= cell(h.centre_y + reach); ++y) {
                    cells[{x, y}].push_back(a);
                }
            }
        }
    }

    // The candidate arcs of a point, ascending.
    std::vector<std::size_t> near(Vec2 p) const {
        std::vector<std::size_t> out = everywhere;
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            const auto it = cells.find({cell(p.x), cell(p.y)});
            if (it != cells.end()) {
                std::vector<std::size_t> merged;
                std::merge(out.begin(), out.end(), it->second.begin(), it->second.end(),
                           std::back_inserter(merged));
                return merged;
            }
        }
        return out;
    }
};

std::vector<Ketendeel> chain_parts(const Keten& k, std::span<const Hoekboog> arcs,
                                   const ArcIndex& index) {
    const std::size_t segs = k.points.size() - 1;
    std::vector<std::optional<ArcHold>> hold(segs);
    for (std::size_t s = 0; s < segs; ++s) {
        for (const std::size_t a : index.near(k.points[s])) {
            const std::optional<double> t0 = arc_param(k.points[s], arcs[a]);
            if (!t0) continue;
            const std::optional<double> t1 = arc_param(k.points[s + 1], arcs[a]);
            if (!t1 || !(std::fabs(*t0 - *t1) > 1e-9)) continue;
            hold[s] = ArcHold{a, *t0, *t1};
            break;
        }
    }
    const double small_radius = std::nextafter(0.9, 0.0);
    std::vector<Ketendeel> parts;
    auto line = [&](std::size_t s) {
        Ketendeel p;
        p.i0 = s;
        p.i1 = s + 1;
        parts.push_back(p);
    };
    std::size_t s = 0;
    while (s < segs) {
        if (!hold[s]) {
            line(s);
            ++s;
            continue;
        }
        const ArcHold h = *hold[s];
        const double d = num::signum(h.t1 - h.t0);
        std::size_t j = s;
        for (std::size_t m = s + 1; m < segs; ++m) {
            if (!hold[m] || hold[m]->arc != h.arc || !((hold[m]->t1 - h.t0) * d > 0.0)) break;
            j = m;
        }
        const Hoekboog& a = arcs[h.arc];
        const double a0 = a.start_angle + h.t0 * a.sweep;
        const double sweep = (a.start_angle + hold[j]->t1 * a.sweep) - a0;
        if ((sweep > 0.0 && a.radius < small_radius) || std::fabs(sweep) * a.radius < 0.1) {
            for (std::size_t m = s; m <= j; ++m) line(m);
        } else {
            Ketendeel p;
            p.soort = Ketendeel::Soort::Boog;
            p.i0 = s;
            p.i1 = j + 1;
            p.c = {a.centre_x, a.centre_y};
            p.r = a.radius;
            p.a0 = a0;
            p.sweep = sweep;
            parts.push_back(p);
        }
        s = j + 1;
    }
    return parts;
}

}  // namespace

std::vector<Vec2> dedup_points(std::span<const Vec2> points) {
    std::vector<Vec2> out;
    for (const Vec2 p : points) {
        if (out.empty() || !(distance(p, out.back()) <= SAME_POINT)) out.push_back(p);
    }
    return out;
}

void trim_foldback(std::vector<Vec2>& a, std::vector<Vec2>& b) {
    while (a.size() >= 2 && b.size() >= 2) {
        const Vec2 p = a.back();
        const Vec2 q = b.front();
        if (!(distance(p, q) <= FOLD_NEAR)) return;
        const Vec2 d = a[a.size() - 2];
        const Vec2 e = b[1];
        const double h = distance(d, p);
        const double l = distance(e, p);
        if (!(h >= FOLD_NEAR) || !(l >= FOLD_NEAR)) return;
        const Vec2 u = (1.0 / h) * (d - p);
        const Vec2 v = (1.0 / l) * (e - p);
        if (!(dot(u, v) >= 0.999)) return;
        if (!(std::fabs(cross(e - p, u)) <= 0.001)) return;
        if (!(std::fabs(cross(d - p, v)) <= 0.001)) return;
        if (h <= l + FOLD_NEAR) {
            a.pop_back();
        } else {
            a.back() = p + num::min(h, l) * u;
        }
        if (l <= h + FOLD_NEAR) b.erase(b.begin());
        b.front() = a.back();
        if (a.size() == 1) return;
    }
}

std::vector<Bestratingsvlak> normalized_areas(std::span<const Bestratingsvlak> areas) {
    std::vector<Bestratingsvlak> out;
    auto finite = [](const std::vector<Vec2>& pts) {
        return std::all_of(pts.begin(), pts.end(),
                           [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    };
    for (const Bestratingsvlak& area : areas) {
        // A coordinate that is not finite would spread through every later
        // step; such an area is not paved.
        if (!finite(area.rand) || !finite(area.buiten)) continue;
        std::vector<Vec2> r = dedup_points(area.rand);
        std::vector<Vec2> b = dedup_points(area.buiten);
        if (area.closed) {
            normalize_closed(std::move(r), std::move(b), area.kind, out);
        } else {
            normalize_open(std::move(r), std::move(b), area.kind, out);
        }
    }
    return out;
}

void build_keten(std::span<const Bestratingsvlak> areas, std::vector<std::size_t> chain,
                 bool closed, std::vector<Keten>& chains) {
    Keten k;
    for (const std::size_t a : chain) {
        for (const Vec2 p : areas[a].rand) {
            if (k.points.empty()) {
                k.points.push_back(p);
            } else if (!(distance(p, k.points.back()) <= CHAIN_SAME_POINT)) {
                k.points.push_back(p);
                k.source.push_back(a);
            }
        }
    }
    if (k.points.size() < 2) return;
    if (closed) {
        if (!(distance(k.points.front(), k.points.back()) <= CHAIN_SAME_POINT)) {
            k.points.push_back(k.points.front());
            k.source.push_back(chain.back());
        } else {
            k.points.back() = k.points.front();
        }
    }
    k.areas = std::move(chain);
    k.closed = closed;
    chains.push_back(std::move(k));
}

GekoppeldeKetens link_ketens(std::span<const Bestratingsvlak> areas,
                             std::span<const Hoekboog> arcs) {
    GekoppeldeKetens out;
    out.areas = normalized_areas(areas);
    out.ketens = link_chains(out.areas);
    const ArcIndex index(arcs);
    for (Keten& k : out.ketens) k.parts = chain_parts(k, arcs, index);
    return out;
}

Bestrating build_bestrating(std::span<const Bestratingsvlak> areas,
                            std::span<const Hoekboog> arcs, const Classify& classify,
                            const Lift& lift) {
    const auto start = std::chrono::steady_clock::now();
    GekoppeldeKetens linked = link_ketens(areas, arcs);
    Bestrating out;
    out.area_count = linked.areas.size();
    std::uint64_t zone = 0;
    for (const Keten& k : linked.ketens) pave_keten(k, linked.areas, classify, lift, out, zone);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    out.build_ms = elapsed.count();
    return out;
}

}  // namespace mirt::core::stadsgen
