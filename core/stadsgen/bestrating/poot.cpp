// Leg paving: leg numbers, the leg dump, straightening on the lifted ground
// and the leg counters.
#include "core/stadsgen/bestrating/poot.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>

#include "core/base/env.h"
#include "core/base/num.h"
#include "core/base/parse.h"
#include "core/base/text.h"
#include "core/stadsgen/bestrating/ring.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double PI = std::numbers::pi;
constexpr double NARROW_LENGTH = 1.199999;
// Caps on the samples of one leg: far beyond any street, they only keep a
// wild coordinate from exhausting memory.
constexpr double MAX_STREK_SAMPLES = 1e6;
constexpr double MAX_EDGE_POINTS = 1e5;
constexpr double NARROW_DEPTH = 0.599999;

std::string pair_text(Vec2 p) { return "[" + text::debug(p.x) + ", " + text::debug(p.y) + "]"; }

std::string kader_text(const Kader& k) {
    if (k.is_ring()) {
        return "Ring { c: " + pair_text(k.c) + ", r0: " + text::debug(k.r0) +
               ", a0: " + text::debug(k.a0) + ", teken: " + text::debug(k.teken) +
               ", hol: " + (k.hol ? "1" : "0") + " }";
    }
    return "Recht { o: " + pair_text(k.o) + ", t: " + pair_text(k.t) + ", n: " + pair_text(k.n) +
           " }";
}

// Whether BESTRATING_POOT names leg k.
bool dump_selected(std::uint64_t k) {
    const std::optional<std::string> v = env_var("BESTRATING_POOT");
    if (!v) return false;
    const std::optional<double> x = parse::f64(*v);
    return x && *x == static_cast<double>(k);
}

}  // namespace

Vec2 frame_coords(const Kader& kader, Vec2 p) {
    if (!kader.is_ring()) {
        const Vec2 d = p - kader.o;
        const double det = cross(kader.t, kader.n);
        return {(kader.n.y * d.x - kader.n.x * d.y) / det, cross(kader.t, d) / det};
    }
    const Vec2 d = p - kader.c;
    double phi = angle_of(d) - kader.a0;
    // Bounded so that a wild start angle cannot stall the loops.
    if (std::fabs(phi) < 1e6) {
        while (phi > PI) phi -= 2.0 * PI;
        while (phi < -PI) phi += 2.0 * PI;
    }
    const double r = length(d);
    return {phi * kader.teken * kader.r0, kader.hol ? kader.r0 - r : r - kader.r0};
}

Strekking build_strekking(Kader kader, double least, double greatest, const Lift& lift) {
    if (!kader.is_ring()) {
        const Vec2 m = kader.o + ((least + greatest) / 2.0) * kader.t;
        const DVec3 p0 = lift(m);
        const DVec3 e1 = lift(m + 0.1 * kader.t) - p0;
        const DVec3 e2 = lift(m + 0.1 * kader.n) - p0;
        const double g = num::clamp(-dot(e1, e2) / num::max(dot(e1, e1), 1e-18), -0.2, 0.2);
        kader.n = unit_or_zero(kader.n + g * kader.t);
    }
    Strekking st;
    st.kader = kader;
    const double start = least - 1.0;
    const double span = greatest + 1.0 - start;
    const double m_f = num::clamp(std::ceil(0.5 * span), 1.0, MAX_STREK_SAMPLES);
    const std::size_t m = num::sat_cast<std::size_t>(m_f);
    const double step = span / static_cast<double>(m);
    DVec3 prev;
    for (std::size_t i = 0; i <= m; ++i) {
        const double h = start + static_cast<double>(i) * step;
        Vec2 q;
        Vec2 d;
        if (kader.is_ring()) {
            const Vec2 radial = polar(kader.a0 + h * kader.teken / kader.r0);
            q = kader.c + kader.r0 * radial;
            d = kader.hol ? -1.0 * radial : radial;
        } else {
            q = kader.o + h * kader.t;
            d = kader.n;
        }
        const DVec3 p = lift(q);
        const double s =
            i == 0 ? 0.0 : st.s.back() + num::clamp(length(p - prev), 0.5 * step, 2.0 * step);
        st.a.push_back(h);
        st.s.push_back(s);
        st.w.push_back(num::clamp(length(lift(q + 0.1 * d) - p) / 0.1, 0.5, 2.0));
        prev = p;
    }
    const double s0 = interp_table(st.a, st.s, 0.0);
    for (double& s : st.s) s -= s0;
    return st;
}

Vec2 warp_point(const Strekking& st, Vec2 q) {
    const Vec2 ab = frame_coords(st.kader, q);
    return {interp_table(st.a, st.s, ab.x), ab.y * interp_table(st.a, st.w, ab.x)};
}

Vec2 to_plane(const Strekking& st, double s, double t) {
    const double a = interp_table(st.s, st.a, s);
    const double b = t / num::max(interp_table(st.a, st.w, a), 1e-6);
    const Kader& k = st.kader;
    if (k.is_ring()) {
        const double radius = k.hol ? k.r0 - b : k.r0 + b;
        return k.c + radius * polar(k.a0 + a * k.teken / k.r0);
    }
    return k.o + a * k.t + b * k.n;
}

std::optional<Gestrekt> straighten_leg(const Poot& leg, const Lift& lift) {
    std::vector<std::vector<Vec2>> dense;
    double least = INF;
    double greatest = -INF;
    for (const std::vector<Vec2>& poly : leg.stukken) {
        std::vector<Vec2> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vec2 a = poly[i];
            const Vec2 b = poly[(i + 1) % poly.size()];
            const double m_f = num::clamp(std::ceil(0.5 * distance(a, b)), 1.0, MAX_EDGE_POINTS);
            const std::size_t m = num::sat_cast<std::size_t>(m_f);
            for (std::size_t j = 0; j < m; ++j) {
                out.push_back(a + (static_cast<double>(j) / static_cast<double>(m)) * (b - a));
            }
        }
        for (const Vec2 p : out) {
            const double along = frame_coords(leg.kader, p).x;
            least = num::min(least, along);
            greatest = num::max(greatest, along);
        }
        dense.push_back(std::move(out));
    }
    if (!std::isfinite(least)) return std::nullopt;
    Gestrekt g;
    g.strekking = build_strekking(leg.kader, least, greatest, lift);
    g.smin = INF;
    g.smax = -INF;
    g.d_hi = -INF;
    for (const std::vector<Vec2>& poly : dense) {
        std::vector<Vec2> out;
        out.reserve(poly.size());
        for (const Vec2 p : poly) {
            const Vec2 st = warp_point(g.strekking, p);
            g.smin = num::min(g.smin, st.x);
            g.smax = num::max(g.smax, st.x);
            g.d_hi = num::max(g.d_hi, st.y);
            out.push_back(st);
        }
        g.polygons.push_back(std::move(out));
    }
    return g;
}

std::string poot_dump_line(const Poot& leg, std::uint64_t k) {
    std::string pieces = "[";
    for (std::size_t i = 0; i < leg.stukken.size(); ++i) {
        if (i > 0) pieces += ", ";
        pieces += "[";
        for (std::size_t j = 0; j < leg.stukken[i].size(); ++j) {
            if (j > 0) pieces += ", ";
            pieces += pair_text(leg.stukken[i][j]);
        }
        pieces += "]";
    }
    pieces += "]";
    return "POOT " + std::to_string(k) + ": " + kader_text(leg.kader) + " k " +
           text::plain(leg.k0) + ".." + text::plain(leg.k1) + " sector " +
           (leg.sector ? "true" : "false") + "\n stukken " + pieces + "\n";
}

void build_poot(const Poot& leg, const Lift& lift, Bestrating& result, std::uint64_t& zone) {
    const std::uint64_t k = zone;
    ++zone;
    if (!leg.kader.is_ring() && !leg.sector) {
        result.leg_numbers.push_back(num::sat_cast<std::uint32_t>(static_cast<double>(k)));
    }
    if (dump_selected(k)) std::fputs(poot_dump_line(leg, k).c_str(), stderr);

    const std::optional<Gestrekt> g = straighten_leg(leg, lift);
    if (!g) return;
    if (!(g->d_hi > 1e-6) || !(g->smax - g->smin >= 1e-6)) return;

    if (leg.kader.is_ring()) ++result.ring_legs;
    if (g->smax - g->smin < NARROW_LENGTH || g->d_hi < NARROW_DEPTH) ++result.narrow_legs;
    // The rows, joints, cut lines, centre panel and tile triangles of the
    // leg are not laid yet.
}

}  // namespace mirt::core::stadsgen
