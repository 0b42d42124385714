// Leg paving: leg numbers, the leg dump, straightening on the lifted ground,
// rows, cut lines, the centre panel and the tile triangles of each row.
//
// Sections: [SECTION] Straightening, [SECTION] Cut lines and panel,
// [SECTION] Leg
#include "core/stadsgen/bestrating/poot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>

#include "core/base/env.h"
#include "core/base/num.h"
#include "core/base/parse.h"
#include "core/base/text.h"
#include "core/stadsgen/bestrating/driehoek.h"
#include "core/stadsgen/bestrating/rij.h"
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
// Straight legs at least this long look for a level back edge.
constexpr double PROFILE_LENGTH = 3.0;

// Whether BESTRATING_POOT names leg k.
bool dump_selected(std::uint64_t k) {
    const std::optional<std::string> v = env_var("BESTRATING_POOT");
    if (!v) return false;
    const std::optional<double> x = parse::f64(*v);
    return x && *x == static_cast<double>(k);
}

}  // namespace

// [SECTION] Straightening

std::string point_debug(Vec2 p) { return "[" + text::debug(p.x) + ", " + text::debug(p.y) + "]"; }

std::string kader_debug(const Kader& k) {
    if (k.is_ring()) {
        return "Ring { c: " + point_debug(k.c) + ", r0: " + text::debug(k.r0) +
               ", a0: " + text::debug(k.a0) + ", teken: " + text::debug(k.teken) +
               ", hol: " + (k.hol ? "1" : "0") + " }";
    }
    return "Recht { o: " + point_debug(k.o) + ", t: " + point_debug(k.t) + ", n: " + point_debug(k.n) +
           " }";
}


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
            pieces += point_debug(leg.stukken[i][j]);
        }
        pieces += "]";
    }
    pieces += "]";
    return "POOT " + std::to_string(k) + ": " + kader_debug(leg.kader) + " k " +
           text::plain(leg.k0) + ".." + text::plain(leg.k1) + " sector " +
           (leg.sector ? "true" : "false") + "\n stukken " + pieces + "\n";
}

// [SECTION] Cut lines and panel

namespace {

constexpr double GRID_RECHT = 4.0;
constexpr double GRID_RING = 1.0;
constexpr double SOLID_WIDTH = 0.12;
constexpr double MAX_GRID_LINES = 1e6;

double grid_spacing(const Kader& k) { return k.is_ring() ? GRID_RING : GRID_RECHT; }

bool is_solid(const Rijvak& v, double l) {
    return v.a.back() >= 0.5 * l * ROW_DEPTH && v.m >= SOLID_WIDTH &&
           v.a.back() / num::max(v.p.back() - v.p.front(), 1e-9) >= SOLID_WIDTH;
}

bool before(double a, double b) { return num::total_cmp(a, b) < 0; }

// Sorted ascending, each value within `gap` of the one kept before dropped.
std::vector<double> sorted_apart(std::vector<double> v, double gap) {
    std::stable_sort(v.begin(), v.end(), before);
    std::vector<double> out;
    for (const double x : v) {
        if (out.empty() || !(std::fabs(x - out.back()) < gap)) out.push_back(x);
    }
    return out;
}

// The polygon cut at each line s = c in order: the pieces left of each cut,
// then the rest; cutting stops when the rest falls below 3 points.
std::vector<std::vector<Vec2>> split_at_cuts(std::vector<Vec2> poly, std::span<const double> cuts) {
    std::vector<std::vector<Vec2>> pieces;
    for (const double c : cuts) {
        std::vector<Vec2> low = clip_polygon_axis(poly, 0, c, false);
        if (low.size() >= 3) pieces.push_back(std::move(low));
        poly = clip_polygon_axis(poly, 0, c, true);
        if (poly.size() < 3) return pieces;
    }
    if (poly.size() >= 3) pieces.push_back(std::move(poly));
    return pieces;
}

}  // namespace

std::vector<double> place_cut_lines(double smin, double smax, double d_hi, const Kader& kader,
                                    const Strekking& strekking, const Lift& lift) {
    const double rz = grid_spacing(kader);
    double i0 = std::floor(smin / rz);
    double i1 = std::ceil(smax / rz);
    if (std::isnan(i0)) i0 = 0.0;
    if (std::isnan(i1)) i1 = 0.0;
    const double span = i1 - i0;
    const double count = span >= 1.0 ? num::min(span, MAX_GRID_LINES) : 1.0;
    std::vector<double> grid;
    for (double j = 0.0; j <= count; j += 1.0) grid.push_back((i0 + j) * rz);
    const double first = grid.front();
    const double last = grid.back();
    std::vector<double> u;
    for (const double x : grid) u.push_back((x - first) / num::max(last - first, 1e-9));
    const double scale = num::max(smax - smin, 1e-6);
    std::vector<double> all;
    for (const double t : {0.0, d_hi}) {
        const std::vector<double> refined =
            refine_params(u, scale, [&](double p) { return lift_at_param(lift, strekking, first, last, t, p); });
        for (const double r : refined) all.push_back(first + r * (last - first));
    }
    return sorted_apart(std::move(all), 1e-6);
}

DVec3 lift_at_param(const Lift& lift, const Strekking& strekking, double first, double last,
                    double t, double u) {
    return lift(to_plane(strekking, first + u * (last - first), t));
}

// [SECTION] Leg

namespace {

// One leg's pattern, stage by stage.
struct Legging {
    const Poot& leg;
    const Gestrekt& g;
    std::uint64_t k = 0;
    bool narrow = false;
    double l = 0.6;
    double stagger = 0.3;
    std::optional<Profiel> profiel{};
    std::optional<Zone> zone{};
    double plafond = INF;
    Rijgrenzen grenzen{};
    std::vector<std::vector<std::vector<Vec2>>> rows{};
    std::vector<std::vector<Rijvak>> sections{};
    std::vector<std::vector<Voegkaart>> maps{};
    double phase = 0.0;
    std::vector<double> cuts{};

    const Profiel* prof() const { return profiel ? &*profiel : nullptr; }

    double row_scale(std::size_t r) const {
        if (!leg.kader.is_ring()) return 1.0;
        const double m = row_mid_level(g.smin, g.smax, prof(), grenzen.list, g.d_hi, r);
        const double r0 = leg.kader.r0;
        return num::max(0.05, leg.kader.hol ? (r0 - m) / r0 : (r0 + m) / r0);
    }

    double v_of(double s, double t) const {
        double v = std::isnan(t) ? 0.0 : num::max(t, 0.0);
        if (zone && v > zone->base) {
            v = ROW_DEPTH * static_cast<double>(zone->rows) * (v - zone->base) /
                    num::max(profiel_at(*profiel, s) - zone->base, 1e-6) +
                zone->base;
        }
        if (plafond < v) v = plafond;
        return v;
    }

    std::uint8_t tri_kind() const { return narrow ? 1 : 0; }

    std::array<double, 6> vertex(Vec2 st, double u, double v, double r) const {
        const Vec2 p = to_plane(g.strekking, st.x, st.y);
        return {u, v, r, static_cast<double>(k), p.x, p.y};
    }
};

std::optional<std::pair<double, double>> choose_panel(const Legging& lg, Bestrating& out) {
    const std::size_t nrows = lg.rows.size();
    if (nrows < 2 || lg.leg.kader.is_ring()) {
        ++out.panel_skips[3];
        return std::nullopt;
    }
    const double mid = (lg.g.smin + lg.g.smax) / 2.0;
    double left_s = -INF;
    double right_s = INF;
    auto holds_mid = [mid](const Rijvak& v) { return v.s0 <= mid && mid <= v.s1; };
    for (std::size_t r = 0; r < nrows; ++r) {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < lg.sections[r].size(); ++i) {
            if (holds_mid(lg.sections[r][i])) {
                found = i;
                break;
            }
        }
        if (!found) continue;
        const Rijvak& v = lg.sections[r][*found];
        if (r > 0 && !is_solid(v, lg.l)) {
            ++out.panel_skips[1];
            return std::nullopt;
        }
        double lo = v.s0;
        double hi = v.s1;
        for (const double kink : knot_kinks(lg.maps[r][*found], v.g)) {
            if (kink < mid) {
                lo = num::max(lo, kink);
            } else {
                hi = num::min(hi, kink);
            }
        }
        left_s = num::max(left_s, lo);
        right_s = num::min(right_s, hi);
    }
    for (std::size_t r = 0; r < nrows; ++r) {
        for (const Rijvak& v : lg.sections[r]) {
            if (holds_mid(v) && (r == 0 || is_solid(v, lg.l))) continue;
            if (mid >= v.s1) {
                left_s = num::max(left_s, v.s1);
            } else {
                right_s = num::min(right_s, v.s0);
            }
        }
    }
    std::optional<double> ev;
    std::optional<double> eu;
    for (const double c : lg.cuts) {
        if (!ev && c >= left_s - 1e-9) ev = c;
        if (c <= right_s + 1e-9) eu = c;
    }
    if (!ev || !eu) {
        ++out.panel_skips[3];
        return std::nullopt;
    }
    if (*eu - *ev >= 2.0 * grid_spacing(lg.leg.kader)) {
        ++out.centre_panels;
        return std::pair{*ev, *eu};
    }
    ++out.panel_skips[2];
    return std::nullopt;
}

std::vector<std::vector<Vec2>> panel_pieces(const Legging& lg, double ev, double eu) {
    std::vector<Rijgrens> inner;
    for (std::size_t i = 1; i + 1 < lg.grenzen.list.size(); ++i) inner.push_back(lg.grenzen.list[i]);
    std::vector<double> inside;
    for (const double c : lg.cuts) {
        if (ev + 1e-6 < c && c < eu - 1e-6) inside.push_back(c);
    }
    std::vector<std::vector<Vec2>> out;
    for (const std::vector<Vec2>& poly : lg.g.polygons) {
        std::vector<Vec2> c = clip_polygon_axis(poly, 0, ev, true);
        if (c.size() >= 3) c = clip_polygon_axis(c, 0, eu, false);
        if (c.size() < 3) continue;
        std::vector<std::vector<Vec2>> parts;
        if (lg.zone) {
            for (const bool high : {false, true}) {
                std::vector<Vec2> part = clip_polygon_axis(c, 1, lg.zone->base, high);
                if (part.size() >= 3) parts.push_back(std::move(part));
            }
        } else {
            parts.push_back(std::move(c));
        }
        for (std::vector<Vec2>& part : parts) {
            for (std::vector<Vec2>& piece : split_at_cuts(std::move(part), inside)) {
                piece = insert_boundary_vertices(piece, inner, lg.prof(), ev);
                out.push_back(insert_boundary_vertices(piece, inner, lg.prof(), eu));
            }
        }
    }
    return out;
}

void emit_panel(const Legging& lg, std::span<const std::vector<Vec2>> pieces, Bestrating& out) {
    for (const std::vector<Vec2>& piece : pieces) {
        for (const Driehoek& t : triangulate_polygon(piece, {})) {
            const double ct = (t[0].y + t[1].y + t[2].y) / 3.0;
            const double r = lg.zone && ct > lg.zone->base ? 1.0 : 0.0;
            Bestratingsdriehoek d;
            for (std::size_t i = 0; i < 3; ++i) {
                d.v[i] = lg.vertex(t[i], t[i].x - lg.phase, lg.v_of(t[i].x, t[i].y), r);
            }
            d.value = lg.leg.kind;
            d.kind = lg.tri_kind();
            out.triangles.push_back(d);
        }
    }
}

void emit_row(const Legging& lg, std::size_t r, std::span<const std::vector<Vec2>> polygons,
              Bestrating& out) {
    for (const std::vector<Vec2>& poly : polygons) {
        if (poly.empty()) continue;
        double cs = 0.0;
        double smin_p = INF;
        double smax_p = -INF;
        for (const Vec2 p : poly) {
            cs += p.x;
            smin_p = num::min(smin_p, p.x);
            smax_p = num::max(smax_p, p.x);
        }
        cs /= static_cast<double>(poly.size());
        bool sliver = false;
        if (r > 0) {
            for (const Rijvak& v : lg.sections[r]) {
                if (v.s0 - 1e-6 <= cs && cs <= v.s1 + 1e-6) {
                    sliver = !is_solid(v, lg.l);
                    break;
                }
            }
        }
        const std::size_t rp = sliver ? r - 1 : r;
        const Voegkaart* map = nullptr;
        double g = lg.row_scale(rp);
        double best = INF;
        for (std::size_t i = 0; i < lg.sections[rp].size(); ++i) {
            const Rijvak& v = lg.sections[rp][i];
            const double d = cs < v.s0 ? v.s0 - cs : (cs > v.s1 ? cs - v.s1 : 0.0);
            if (!map || d < best) {
                map = &lg.maps[rp][i];
                g = v.g;
                best = d;
            }
        }
        static const Voegkaart NO_KNOTS;
        const Voegkaart& kmap = map ? *map : NO_KNOTS;
        const double cap = sliver ? lg.grenzen.nominal[r] - 1e-4 : INF;

        std::vector<double> cuts = knot_kinks(kmap, g);
        cuts.insert(cuts.end(), lg.cuts.begin(), lg.cuts.end());
        std::vector<double> kept;
        for (const double c : cuts) {
            if (smin_p + 1e-6 < c && c < smax_p - 1e-6) kept.push_back(c);
        }
        kept = sorted_apart(std::move(kept), 1e-6);
        for (const std::vector<Vec2>& piece : split_at_cuts(poly, kept)) {
            for (const Driehoek& t : triangulate_polygon(piece, {})) {
                const double tcs = (t[0].x + t[1].x + t[2].x) / 3.0;
                const double tct = (t[0].y + t[1].y + t[2].y) / 3.0;
                double rv = 0.0;
                if (kmap.size() >= 2 && stretched_at(kmap, g * tcs)) {
                    rv = 1.0;
                } else if (sliver) {
                    rv = 1.0;
                } else if (lg.zone && tct > lg.zone->base) {
                    rv = 1.0;
                }
                Bestratingsdriehoek d;
                for (std::size_t i = 0; i < 3; ++i) {
                    double v = lg.v_of(t[i].x, t[i].y);
                    if (cap < v) v = cap;
                    d.v[i] = lg.vertex(t[i], u_of(kmap, g * t[i].x) - lg.phase, v, rv);
                }
                d.value = lg.leg.kind;
                d.kind = lg.tri_kind();
                out.triangles.push_back(d);
            }
        }
    }
}

double round_to(double x, double scale) { return num::round(x * scale) / scale; }

void dump_zone(const Legging& lg) {
    using text::debug;
    using text::plain;
    std::optional<std::pair<double, std::uint64_t>> zone;
    if (lg.zone) zone = std::pair{lg.zone->base, lg.zone->rows};
    std::optional<std::vector<std::pair<double, double>>> profiel;
    if (lg.profiel) {
        profiel.emplace();
        for (const Vec2 p : *lg.profiel) profiel->push_back({round_to(p.x, 100.0), round_to(p.y, 1000.0)});
    }
    std::vector<std::pair<double, std::optional<double>>> boven;
    for (int i = 0; i <= 20; ++i) {
        const double s = lg.g.smin + static_cast<double>(i) * (lg.g.smax - lg.g.smin) / 20.0;
        std::optional<double> top = top_at(lg.g.polygons, s);
        if (top) top = round_to(*top, 1000.0);
        boven.push_back({round_to(s, 100.0), top});
    }
    const std::string msg = "ZONE " + std::to_string(lg.k) + ": zone " + debug(zone) + " plafond " +
                            plain(lg.plafond) + " d_hi " + plain(lg.g.d_hi) + " s " +
                            plain(lg.g.smin) + ".." + plain(lg.g.smax) + "\n  profiel " +
                            debug(profiel) + "\n  boven " + debug(boven) + "\n";
    std::fputs(msg.c_str(), stderr);
}

}  // namespace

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
    Legging lg{leg, *g};
    lg.k = k;
    lg.narrow = g->smax - g->smin < NARROW_LENGTH || g->d_hi < NARROW_DEPTH;
    if (lg.narrow) {
        ++result.narrow_legs;
        lg.l = 0.3;
        lg.stagger = 0.0;
    }

    if (!leg.kader.is_ring() && g->smax - g->smin >= PROFILE_LENGTH) {
        lg.profiel = find_profiel(g->polygons, g->smin, g->smax);
    }
    std::tie(lg.zone, lg.plafond) = fit_zone(lg.profiel);
    if (dump_selected(k)) dump_zone(lg);

    lg.grenzen = row_boundaries(lg.zone, lg.plafond, g->d_hi);
    lg.rows = clip_rows(g->polygons, lg.grenzen.list, lg.prof());
    for (std::size_t r = 0; r < lg.rows.size(); ++r) {
        lg.sections.push_back(row_sections(lg.rows[r], lg.row_scale(r)));
    }
    lg.phase = choose_phase(lg.sections, lg.l, lg.stagger);
    for (std::size_t r = 0; r < lg.rows.size(); ++r) {
        const double off = lg.phase - static_cast<double>(r % 2) * lg.stagger;
        std::vector<Voegkaart> maps;
        for (const Rijvak& v : lg.sections[r]) maps.push_back(place_knots(v, off, lg.l));
        lg.maps.push_back(std::move(maps));
    }

    lg.cuts = place_cut_lines(g->smin, g->smax, g->d_hi, leg.kader, g->strekking, lift);
    result.cut_lines += lg.cuts.size();
    result.rows += lg.rows.size();

    const std::optional<std::pair<double, double>> panel = choose_panel(lg, result);
    if (panel) emit_panel(lg, panel_pieces(lg, panel->first, panel->second), result);
    for (std::size_t r = 0; r < lg.rows.size(); ++r) {
        if (!panel) {
            emit_row(lg, r, lg.rows[r], result);
            continue;
        }
        std::vector<std::vector<Vec2>> outside;
        for (const std::vector<Vec2>& poly : lg.rows[r]) {
            for (const auto& [value, high] : {std::pair{panel->first, false}, std::pair{panel->second, true}}) {
                std::vector<Vec2> part = clip_polygon_axis(poly, 0, value, high);
                if (part.size() >= 3) outside.push_back(std::move(part));
            }
        }
        emit_row(lg, r, outside, result);
    }
}

}  // namespace mirt::core::stadsgen
