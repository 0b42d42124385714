// Seam cuts through the fields of a curb chain and the assembly and paving
// of its legs.
#include "core/stadsgen/bestrating/naad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/base/env.h"
#include "core/base/num.h"
#include "core/base/text.h"
#include "core/stadsgen/bestrating/poot.h"
#include "core/stadsgen/bestrating/ring.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double DEGREES = 57.29577951308232;
constexpr double SEAM_NEAR = 1e-6;
constexpr double SEAM_K = 0.06;
constexpr double DRAAI_LIMIT = 1.5;

bool near_seam(Vec2 p, const Naad& seam) { return distance(p, seam.point) <= SEAM_NEAR; }

// The station whose inner06 lies nearest to p (the first on ties).
const Station* nearest_inner(const KetenStations& st, Vec2 p) {
    const Station* best = nullptr;
    double d = INF;
    for (const Station& s : st.stations) {
        const double x = distance(s.inner06, p);
        if (!best || x < d) {
            best = &s;
            d = x;
        }
    }
    return best;
}

double angle_between(Vec2 a, Vec2 b) { return std::atan2(cross(a, b), dot(a, b)); }

// Cuts one field at a seam; the second piece is returned, the first
// replaces the field.
std::optional<Vlakveld> cut_field(Vlakveld& f, const Naad& seam, const KetenStations& st,
                                  bool closed) {
    const std::size_t n = f.points.size();
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < n; ++i) {
        if (!near_seam(f.points[i], seam) || f.tags[i].on_line == 0) continue;
        const double dk = std::fabs(f.tags[i].k - seam.k);
        if (dk < SEAM_K || (closed && std::fabs(dk - st.k_tot) < SEAM_K)) {
            found = i;
            break;
        }
    }
    if (!found || n < 3) return std::nullopt;
    const std::size_t e = *found;
    const Vec2 v = f.points[e];
    const Vec2 a = f.points[(e + 1) % n] - v;
    const Vec2 b = f.points[(e + n - 1) % n] - v;
    const bool ok_a = cross(a, seam.dir) > 1e-9;
    const bool ok_b = cross(seam.dir, b) > 1e-9;
    if (cross(a, b) >= 0.0 ? !(ok_a && ok_b) : !(ok_a || ok_b)) return std::nullopt;
    const RayHit hit = ray_from_vertex(f.points, e, seam.dir);
    if (!hit.found) return std::nullopt;
    const std::size_t j = hit.edge;
    const std::size_t j1 = (j + 1) % n;
    const Vec2 x = hit.point;
    Vlakveld pa;
    Vlakveld pb;
    auto take = [&](Vlakveld& into, std::size_t from, std::size_t to) {
        for (std::size_t i = from;; i = (i + 1) % n) {
            into.points.push_back(f.points[i]);
            into.tags.push_back(f.tags[i]);
            if (i == to) break;
        }
    };
    if (distance(x, f.points[j]) <= 1e-7) {
        take(pa, e, j);
        take(pb, j, e);
    } else if (distance(x, f.points[j1]) <= 1e-7) {
        take(pa, e, j1);
        take(pb, j1, e);
    } else {
        take(pa, e, j);
        pa.points.push_back(x);
        pa.tags.push_back({});
        pb.points.push_back(x);
        pb.tags.push_back({});
        take(pb, j1, e);
    }
    if (pa.points.size() <= 2 || pb.points.size() <= 2 || !(signed_area(pa.points) > 1e-9) ||
        !(signed_area(pb.points) > 1e-9)) {
        return std::nullopt;
    }
    f = std::move(pa);
    return pb;
}

std::string part_debug(const Ketendeel& p) {
    using text::debug;
    if (!p.is_arc()) return "Recht { i0: " + debug(p.i0) + " }";
    return "Boog { i0: " + debug(p.i0) + ", i1: " + debug(p.i1) + ", c: " + point_debug(p.c) +
           ", r: " + debug(p.r) + ", a0: " + debug(p.a0) + ", sweep: " + debug(p.sweep) + " }";
}

// The chainage a field's piece is paved at.
double field_chainage(const Vlakveld& f, const KetenStations& st, bool closed) {
    double lo = INF;
    double hi = -INF;
    std::vector<double> ks;
    for (const VeldTag& t : f.tags) {
        if (t.on_line == 0) continue;
        ks.push_back(t.k);
        lo = num::min(lo, t.k);
        hi = num::max(hi, t.k);
    }
    if (ks.empty()) {
        Vec2 c;
        for (const Vec2 p : f.points) c = c + p;
        c = (1.0 / static_cast<double>(f.points.size())) * c;
        const Station* s = nearest_inner(st, c);
        return s ? s->k : 0.0;
    }
    double k;
    if (closed && hi - lo > st.k_tot / 2.0) {
        double sum = 0.0;
        for (const double x : ks) sum += x < st.k_tot / 2.0 ? x + st.k_tot : x;
        k = sum / static_cast<double>(ks.size());
    } else {
        k = (lo + hi) / 2.0;
    }
    if (k > st.k_tot) k -= st.k_tot;
    return k;
}

// The fallback piece's leg: a straight frame along its longest edge (or the
// area's longest curb edge), moved so that the piece lies on its inner side.
Poot fallback_leg(const Noodveld& nv, const Bestratingsvlak& area) {
    Vec2 origin;
    Vec2 d{1.0, 0.0};
    const std::vector<Vec2>& poly = nv.polygon;
    if (nv.split) {
        std::size_t best = 0;
        double len = -1.0;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const double l = distance(poly[i], poly[(i + 1) % poly.size()]);
            if (l > len) {
                len = l;
                best = i;
            }
        }
        const Vec2 p = poly[best];
        const Vec2 q = poly[(best + 1) % poly.size()];
        d = unit_or_zero(q - p);
        origin = p;
        const Vec2 m = 0.5 * (p + q);
        const std::vector<Vec2>& b = area.buiten;
        for (std::size_t i = 0; b.size() >= 2 && i + 1 < b.size(); ++i) {
            const Vec2 e = b[i + 1] - b[i];
            const double f = num::clamp(dot(m - b[i], e) / num::max(dot(e, e), 1e-18), 0.0, 1.0);
            if (distance(b[i] + f * e, m) <= 0.05) {
                d = -1.0 * d;
                origin = q;
                break;
            }
        }
    } else {
        origin = area.rand.front();
        double len = 0.0;
        for (std::size_t i = 0; i + 1 < area.rand.size(); ++i) {
            const double l = distance(area.rand[i], area.rand[i + 1]);
            if (l > len) {
                len = l;
                origin = area.rand[i];
                d = unit_or_zero(area.rand[i + 1] - area.rand[i]);
            }
        }
    }
    const Vec2 n = left(d);
    double g = INF;
    for (const Vec2 p : poly) g = num::min(g, dot(n, p - origin));
    if (std::isfinite(g)) origin = origin + g * n;
    Poot leg;
    leg.stukken = {poly};
    leg.kader = {Kader::Soort::Recht, origin, d, n, {}, 0.0, 1.0, false};
    leg.kind = area.kind;
    return leg;
}

}  // namespace

void cut_fields_at_seams(std::vector<std::pair<std::size_t, Vlakveld>>& fields,
                         std::span<const Naad> naden, const KetenStations& st, bool closed,
                         Bestrating& bestrating) {
    std::vector<std::pair<double, const Naad*>> order;
    for (const Naad& seam : naden) {
        double len = 0.0;
        for (const auto& [area, f] : fields) {
            for (std::size_t i = 0; i < f.points.size(); ++i) {
                if (!near_seam(f.points[i], seam)) continue;
                const RayHit hit = ray_from_vertex(f.points, i, seam.dir);
                if (hit.found) len = num::max(len, hit.distance);
                break;
            }
        }
        order.push_back({len, &seam});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return num::total_cmp(a.first, b.first) > 0;
    });
    for (const auto& [len, seam] : order) {
        const std::size_t present = fields.size();
        for (std::size_t fi = 0; fi < present; ++fi) {
            std::optional<Vlakveld> b = cut_field(fields[fi].second, *seam, st, closed);
            if (!b) continue;
            const Station* s = nearest_inner(st, seam->point);
            const double alpha = s ? angle_between(seam->dir, unit_or_zero(s->inner06 - s->point)) : 0.0;
            bestrating.seam_lines.push_back({seam->point, b->points.front(), 90.0 - std::fabs(alpha) * DEGREES, 0});
            fields.push_back({fields[fi].first, std::move(*b)});
            break;
        }
    }
}

void assemble_legs(const Keten& keten, std::span<const Bestratingsvlak> areas,
                   std::vector<std::pair<std::size_t, Vlakveld>> fields,
                   std::span<const Noodveld> nood, const KetenStations& st, std::vector<Poot> legs,
                   const Lift& lift, Bestrating& bestrating, std::uint64_t& zone) {
    if (!legs.empty()) {
        for (auto& [area, f] : fields) {
            const double k = field_chainage(f, st, keten.closed);
            legs[leg_at_chainage(legs, k, keten.closed, st.k_tot)].stukken.push_back(std::move(f.points));
        }
    }
    bestrating.leg_count += legs.size();

    for (const Poot& leg : legs) {
        if (!leg.sector || !(leg.k1 - leg.k0 >= 1.0) || leg.kader.is_ring()) continue;
        const Station* at = nullptr;
        for (const Station& s : st.stations) {
            double k = s.k;
            if (keten.closed && k < leg.k0 - 1e-9) k += st.k_tot;
            if (k >= leg.k0 && k <= leg.k1) {
                at = &s;
                break;
            }
        }
        if (!at) continue;
        const Ketendeel& part = keten.parts[at->part];
        const double alpha = angle_between(leg.kader.t, part_tangent(keten, part, at->t));
        bestrating.max_turn_deg = num::max(bestrating.max_turn_deg, std::fabs(alpha) * DEGREES);
        if (std::fabs(alpha) > DRAAI_LIMIT && env_var("BESTRATING_DRAAI")) {
            const std::string msg = "DRAAI poot k " + text::fixed(leg.k0, 2) + ".." +
                                    text::fixed(leg.k1, 2) + " (k_tot " + text::fixed(st.k_tot, 2) +
                                    ", open " + (keten.closed ? "false" : "true") + ") station k " +
                                    text::fixed(at->k, 2) + " el " + part_debug(part) + " vorm " +
                                    kader_debug(leg.kader) + "\n";
            std::fputs(msg.c_str(), stderr);
        }
    }

    for (const Noodveld& nv : nood) legs.push_back(fallback_leg(nv, areas[nv.area]));

    for (Poot& leg : legs) {
        if (leg.stukken.empty()) continue;
        build_poot(leg, lift, bestrating, zone);
        leg.stukken.clear();
    }
}

}  // namespace mirt::core::stadsgen
