// Paving fields of a chain's areas, their fallback pieces and the plain fill
// of failed areas.
//
// Sections: [SECTION] Fields, [SECTION] Fallback, [SECTION] Fill
#include "core/stadsgen/bestrating/veld.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/base/env.h"
#include "core/base/num.h"
#include "core/base/text.h"
#include "core/stadsgen/bestrating/driehoek.h"
#include "core/stadsgen/bestrating/poot.h"
#include "core/stadsgen/bestrating/ring.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double SAME_POINT = 1e-7;
constexpr double JOIN = 1e-6;
constexpr double CAP_BEND = 0.34;  // sine of about 20 degrees
constexpr std::size_t WIDEN = 3;

// A line through q along d; the side value of p is d x (p - q).
struct Line {
    Vec2 q;
    Vec2 d;
};

double side(const Line& l, Vec2 p) { return cross(l.d, p - l.q); }

std::optional<Vec2> meet(const Line& a, const Line& b) {
    const double den = cross(a.d, b.d);
    if (!(std::fabs(den) >= 1e-12)) return std::nullopt;
    return a.q + (cross(b.q - a.q, b.d) / den) * a.d;
}

// A cap line at a joint of back lines: the neighbour's back edge e moved
// inward by the band width the classifier gives beside it.
Line cap_line(Vec2 through, Vec2 probe, Vec2 e, const Classify& classify) {
    const double m = classify(probe, right(e)) != 0 ? 0.1 : 0.15;
    return {through + m * left(e), e};
}

// Whether the cap line cuts the side edge from `a` to `b` (the building
// line bends at the joint by more than about 20 degrees first).
bool cap_flag(const std::optional<Line>& cap, Vec2 bend, Vec2 a, Vec2 b) {
    if (!cap || !(std::fabs(cross(bend, cap->d)) > CAP_BEND)) return false;
    const std::optional<Vec2> x = meet({a, unit_or_zero(b - a)}, *cap);
    if (!x) return false;
    const double f = dot(*x - a, b - a) / num::max(dot(b - a, b - a), 1e-12);
    return f >= 0.0 && f <= 1.0;
}

struct Punt {
    Vec2 p;
    VeldTag tag;
};

// Outline points closer than SAME_POINT to the one kept before are dropped,
// then a last point on the first.
std::vector<Punt> dedup_outline(const std::vector<Punt>& in) {
    std::vector<Punt> out;
    for (const Punt& p : in) {
        if (out.empty() || !(distance(p.p, out.back().p) <= SAME_POINT)) out.push_back(p);
    }
    while (out.size() > 1 && distance(out.back().p, out.front().p) <= SAME_POINT) out.pop_back();
    return out;
}

Vlakveld to_veld(const std::vector<Punt>& pts) {
    Vlakveld v;
    for (const Punt& p : pts) {
        v.points.push_back(p.p);
        v.tags.push_back(p.tag);
    }
    return v;
}

void print_rejected(const std::vector<Vec2>& outline) {
    if (!env_var("BESTRATING_VELD")) return;
    std::vector<std::pair<double, double>> pairs;
    for (const Vec2 p : outline) pairs.push_back({p.x, p.y});
    const std::string msg = "VELD " + text::debug(pairs) + "\n";
    std::fputs(msg.c_str(), stderr);
}

std::vector<Vec2> outline_of(const Bestratingsvlak& a) {
    std::vector<Vec2> o = a.rand;
    o.insert(o.end(), a.buiten.begin(), a.buiten.end());
    return o;
}

VeldPoging fail(VeldPoging& v, std::string_view tag) {
    v.veld.reset();
    v.tag = tag;
    return std::move(v);
}

// The plaza's field: the 0.6 m ring, with a hole through a slit to the
// band round the hole.
VeldPoging plaza_field(const Bestratingsvlak& area, const KetenStations& st,
                       const Classify& classify, std::vector<Bestratingsdriehoek>& triangles,
                       VeldPoging v) {
    std::vector<Punt> pts;
    for (const std::size_t i : v.list) {
        const Station& s = st.stations[i];
        if (pts.empty() || !(distance(s.inner06, pts.back().p) <= SAME_POINT)) {
            pts.push_back({s.inner06, {1, s.k}});
        }
    }
    if (pts.size() > 2 && distance(pts.back().p, pts.front().p) <= SAME_POINT) {
        pts.back().p = pts.front().p;
    }
    if (area.buiten.empty()) {
        Vlakveld f = to_veld(pts);
        if (!is_simple_ccw(f.points)) return fail(v, "3");
        v.veld = std::move(f);
        return v;
    }
    std::optional<std::vector<Vec2>> band =
        lay_chain_band(area.buiten, true, classify, area.kind, triangles, std::nullopt, std::nullopt);
    if (!band) return fail(v, "8");
    std::vector<Vec2> h = std::move(*band);
    if (signed_area(h) > 0.0) std::reverse(h.begin(), h.end());
    const Vec2 p = pts.front().p;
    const Vec2 dir = unit_or_zero(p - st.stations[v.list.front()].inner03);
    std::optional<std::size_t> edge;
    double best = std::numeric_limits<double>::infinity();
    Vec2 x;
    for (std::size_t j = 0; j < h.size(); ++j) {
        const Vec2 a = h[j];
        const Vec2 e = h[(j + 1) % h.size()] - a;
        const double den = cross(dir, e);
        if (den == 0.0) continue;
        const double t = cross(a - p, e) / den;
        const double s = cross(a - p, dir) / den;
        if (!(t > 1e-9 && s >= -1e-9 && s <= 1.000000001)) continue;
        if (!edge || t < best) {
            edge = j;
            best = t;
            x = a + num::clamp(s, 0.0, 1.0) * e;
        }
    }
    if (!edge) return fail(v, "");
    std::vector<Punt> key = pts;
    key.push_back({x, {}});
    for (std::size_t i = 1; i <= h.size(); ++i) key.push_back({h[(*edge + i) % h.size()], {}});
    key.push_back({x, {}});
    Vlakveld f = to_veld(key);
    if (!(signed_area(f.points) > 1e-6)) return fail(v, "2");
    v.veld = std::move(f);
    return v;
}

}  // namespace

// [SECTION] Fields

VeldPoging area_field(const Keten& keten, std::span<const Bestratingsvlak> areas, std::size_t e0,
                      const KetenStations& st, const Classify& classify,
                      std::vector<Bestratingsdriehoek>& triangles) {
    const std::size_t ai = keten.areas[e0];
    const Bestratingsvlak& area = areas[ai];
    const std::size_t before = triangles.size();
    VeldPoging v;
    auto failed = [&](std::string_view tag) {
        triangles.resize(before);
        if (!tag.empty()) dump_missing_field(area, tag);
        return fail(v, tag);
    };

    // Step 1: the area's stations, widened for a strip.
    const std::vector<Station>& ss = st.stations;
    for (std::size_t i = 0; i < ss.size(); ++i) {
        const std::size_t seg = station_segment(keten, ss[i]);
        const bool own = segment_area_index(keten, seg) == ai;
        const bool starts = ss[i].t <= 1e-9 && seg > 0 && segment_area_index(keten, seg - 1) == ai;
        if (own || starts) v.list.push_back(i);
    }
    if (!area.closed && !v.list.empty()) {
        const std::size_t first = v.list.front();
        const std::size_t last = v.list.back();
        std::vector<std::size_t> wide;
        for (std::size_t i = first >= WIDEN ? first - WIDEN : 0; i < first; ++i) wide.push_back(i);
        wide.insert(wide.end(), v.list.begin(), v.list.end());
        for (std::size_t i = last + 1; i < ss.size() && i <= last + WIDEN; ++i) wide.push_back(i);
        v.list = std::move(wide);
    }
    if (v.list.size() < 2) return failed("1");

    if (area.closed) {
        VeldPoging r = plaza_field(area, st, classify, triangles, std::move(v));
        if (!r.veld) {
            triangles.resize(before);
            if (!r.tag.empty()) dump_missing_field(area, r.tag);
        }
        return r;
    }

    // Step 4: cap lines where the neighbours' back lines join this one.
    const std::vector<Vec2>& rand = area.rand;
    const std::vector<Vec2>& buiten = area.buiten;
    const std::size_t na = keten.areas.size();
    std::optional<std::size_t> next_a;
    std::optional<std::size_t> prev_a;
    if (e0 + 1 < na) {
        next_a = keten.areas[e0 + 1];
    } else if (keten.closed) {
        next_a = keten.areas[0];
    }
    if (e0 > 0) {
        prev_a = keten.areas[e0 - 1];
    } else if (keten.closed) {
        prev_a = keten.areas[na - 1];
    }
    std::optional<Line> start_cap;
    std::optional<Line> end_cap;
    if (next_a && !buiten.empty()) {
        const Bestratingsvlak& nb = areas[*next_a];
        const Vec2 j = buiten.front();
        if (!nb.closed && nb.buiten.size() >= 2 && distance(nb.buiten.back(), j) <= JOIN) {
            const Vec2 e = unit_or_zero(nb.buiten.back() - nb.buiten[nb.buiten.size() - 2]);
            start_cap = cap_line(j, j - 0.25 * e, e, classify);
        }
    }
    if (prev_a && !buiten.empty()) {
        const Bestratingsvlak& pb = areas[*prev_a];
        const Vec2 j = buiten.back();
        if (!pb.closed && pb.buiten.size() >= 2 && distance(pb.buiten.front(), j) <= JOIN) {
            const Vec2 q = pb.buiten.front();
            const Vec2 e = unit_or_zero(pb.buiten[1] - q);
            end_cap = cap_line(q, q - 0.25 * e, e, classify);
        }
    }

    // Step 5: the back band.
    if (buiten.size() < 2) return failed("4");
    const bool start_flag = cap_flag(start_cap, unit_or_zero(buiten[1] - buiten[0]), rand.back(), buiten.front());
    const bool end_flag = cap_flag(end_cap, unit_or_zero(buiten.back() - buiten[buiten.size() - 2]),
                                   rand.front(), buiten.back());
    std::optional<CapLine> start_line;
    if (distance(buiten.front(), rand.back()) <= JOIN) {
        start_line = CapLine{rand.back(), unit_or_zero(rand[rand.size() - 2] - rand.back())};
    } else if (start_flag) {
        start_line = CapLine{start_cap->q, start_cap->d};
    }
    std::optional<CapLine> end_line;
    if (distance(buiten.back(), rand.front()) <= JOIN) {
        end_line = CapLine{rand.front(), unit_or_zero(rand[1] - rand.front())};
    } else if (end_flag) {
        end_line = CapLine{end_cap->q, end_cap->d};
    }
    const std::optional<std::vector<Vec2>> band =
        lay_chain_band(buiten, false, classify, area.kind, triangles, start_line, end_line);
    if (!band) return failed("9");
    const std::vector<Vec2>& o = *band;

    // Step 6: the side lines and the ends of the field.
    const double a_edge = distance(buiten.front(), rand.back());
    const double b_edge = distance(buiten.back(), rand.front());
    const Line la = a_edge < JOIN ? Line{o[0], unit_or_zero(o[1] - o[0])}
                                  : Line{rand.back(), unit_or_zero(buiten.front() - rand.back())};
    const Line lb = b_edge < JOIN
                        ? Line{o.back(), unit_or_zero(o.back() - o[o.size() - 2])}
                        : Line{rand.front(), unit_or_zero(buiten.back() - rand.front())};
    const std::size_t me = (rand.size() - 2) / 2;
    const Vec2 md = unit_or_zero(rand[me + 1] - rand[me]);
    const Vec2 probe = 0.5 * (rand[me] + rand[me + 1]) + 0.05 * left(md);
    const double sa = std::copysign(1.0, side(la, probe));
    const double sb = std::copysign(1.0, side(lb, probe));
    auto inside = [&](Vec2 p) { return side(la, p) * sa >= -1e-6 && side(lb, p) * sb >= -1e-6; };
    const bool c1 = start_flag && side(la, o.front()) * sa > 0.0;
    const bool c2 = end_flag && side(lb, o.back()) * sb > 0.0;
    std::vector<Vec2> end_side;
    if (a_edge > JOIN) {
        if (c1) {
            const std::optional<Vec2> x = meet(la, *start_cap);
            if (!x) return failed("10");
            end_side = {*x, o.front()};
        } else {
            const std::optional<Vec2> x = meet(la, {o[0], unit_or_zero(o[1] - o[0])});
            if (!x) return failed("11");
            end_side = {*x};
        }
    }
    std::vector<Vec2> start_side;
    if (b_edge > JOIN) {
        if (c2) {
            const std::optional<Vec2> x = meet(lb, *end_cap);
            if (!x) return failed("12");
            start_side = {o.back(), *x};
        } else {
            const std::optional<Vec2> x = meet(lb, {o.back(), unit_or_zero(o.back() - o[o.size() - 2])});
            if (!x) return failed("13");
            start_side = {*x};
        }
    }

    // Step 7: the longest run of stations inside the side lines.
    const std::size_t len = v.list.size();
    std::optional<std::pair<std::size_t, std::size_t>> best;
    std::size_t best_own = 0;
    for (std::size_t i = 0; i < len;) {
        if (!inside(ss[v.list[i]].inner06)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        std::size_t own = 0;
        while (j < len && inside(ss[v.list[j]].inner06)) {
            own += segment_area_index(keten, station_segment(keten, ss[v.list[j]])) == ai ? 1 : 0;
            ++j;
        }
        const std::size_t f = i;
        const std::size_t l = j - 1;
        auto off_middle = [len](std::size_t a, std::size_t b) {
            const auto m = static_cast<std::int64_t>((a + b) / 2);
            return std::llabs(m - static_cast<std::int64_t>(len / 2));
        };
        if (!best || own > best_own ||
            (own == best_own && (l - f > best->second - best->first ||
                                 (l - f == best->second - best->first &&
                                  off_middle(f, l) < off_middle(best->first, best->second))))) {
            best = std::pair{f, l};
            best_own = own;
        }
        i = j;
    }
    if (!best) return failed("");
    const auto [rf, rl] = *best;
    std::vector<Punt> run;
    auto crossing = [](const Line& line, const Station& a, const Station& b) -> std::optional<Punt> {
        const double fa = side(line, a.inner06);
        const double fb = side(line, b.inner06);
        if (!(fa * fb < 0.0) || !(std::fabs(fa - fb) >= 1e-15)) return std::nullopt;
        const double f = fa / (fa - fb);
        return Punt{a.inner06 + f * (b.inner06 - a.inner06), {1, a.k + f * (b.k - a.k)}};
    };
    if (rf > 0) {
        const Station& a = ss[v.list[rf - 1]];
        const Station& b = ss[v.list[rf]];
        std::optional<Punt> x = crossing(lb, a, b);
        if (!x) x = crossing(la, a, b);
        if (x) run.push_back(*x);
    }
    for (std::size_t i = rf; i <= rl; ++i) run.push_back({ss[v.list[i]].inner06, {1, ss[v.list[i]].k}});
    if (rl + 1 < len) {
        const Station& a = ss[v.list[rl]];
        const Station& b = ss[v.list[rl + 1]];
        std::optional<Punt> x = crossing(la, a, b);
        if (!x) x = crossing(lb, a, b);
        if (x) run.push_back(*x);
    }
    if (run.size() < 2) return failed("6");
    const bool add_end = !keten.closed && v.list.back() == ss.size() - 1 && a_edge > JOIN &&
                         rl == len - 1 && std::fabs(side(la, run.back().p)) > 0.001;
    const bool add_start = !keten.closed && v.list.front() == 0 && b_edge > JOIN && rf == 0 &&
                           std::fabs(side(lb, run.front().p)) > 0.001;
    std::vector<Punt> outline = run;
    if (add_end) outline.push_back({rand.back(), {}});
    for (const Vec2 p : end_side) outline.push_back({p, {}});
    for (std::size_t i = 1; i + 1 < o.size(); ++i) outline.push_back({o[i], {}});
    for (const Vec2 p : start_side) outline.push_back({p, {}});
    if (add_start) outline.push_back({rand.front(), {}});
    Vlakveld f = to_veld(dedup_outline(outline));
    if (!is_simple_ccw(f.points)) {
        print_rejected(f.points);
        return failed("7");
    }
    v.veld = std::move(f);
    return v;
}

// [SECTION] Fallback

bool fallback_fields(const Keten& keten, std::span<const Bestratingsvlak> areas,
                     std::size_t area, std::span<const std::size_t> list, const KetenStations& st,
                     std::vector<Noodveld>& nood) {
    const Bestratingsvlak& a = areas[area];
    std::vector<Vec2> outline;
    std::size_t own = 0;
    auto add = [&outline](Vec2 p) {
        if (outline.empty() || !(distance(p, outline.back()) <= JOIN)) outline.push_back(p);
    };
    for (const std::size_t i : list) {
        const Station& s = st.stations[i];
        if (segment_area_index(keten, station_segment(keten, s)) != area) continue;
        ++own;
        add(s.inner06);
    }
    if (a.closed || own < 2) return false;
    for (const Vec2 p : a.buiten) add(p);
    while (outline.size() > 1 && distance(outline.back(), outline.front()) <= JOIN) outline.pop_back();

    std::vector<std::vector<Vec2>> kept;
    if (is_simple_ccw(outline)) {
        kept.push_back(outline);
    } else {
        const std::vector<Vec2> shape = outline_of(a);
        std::vector<std::vector<Vec2>> clip;
        if (is_simple_ccw(shape)) {
            clip.push_back(shape);
        } else {
            clip = split_simple_pieces(shape);
        }
        for (std::vector<Vec2>& piece : split_simple_pieces(outline)) {
            std::size_t longest = 0;
            double best = -1.0;
            for (std::size_t i = 0; i < piece.size(); ++i) {
                const double l = distance(piece[i], piece[(i + 1) % piece.size()]);
                if (l >= best) {
                    best = l;
                    longest = i;
                }
            }
            const Vec2 p = piece[longest];
            const Vec2 q = piece[(longest + 1) % piece.size()];
            const Vec2 m = 0.5 * (p + q);
            const Vec2 probe = best < 1e-12 ? m : m + 0.02 * left(unit_or_zero(q - p));
            for (const std::vector<Vec2>& c : clip) {
                if (point_in_ring(probe, c)) {
                    kept.push_back(std::move(piece));
                    break;
                }
            }
        }
    }
    if (kept.empty()) return false;
    const bool split = kept.size() > 1;
    for (std::vector<Vec2>& piece : kept) nood.push_back({std::move(piece), area, split});
    return true;
}

Velden keten_velden(const Keten& keten, std::span<const Bestratingsvlak> areas,
                    const KetenStations& st, const Classify& classify, Bestrating& bestrating) {
    Velden out;
    out.failed.assign(areas.size(), false);
    for (std::size_t e0 = 0; e0 < keten.areas.size(); ++e0) {
        const std::size_t ai = keten.areas[e0];
        VeldPoging v = area_field(keten, areas, e0, st, classify, bestrating.triangles);
        if (v.veld) {
            out.fields.push_back({ai, std::move(*v.veld)});
        } else if (!fallback_fields(keten, areas, ai, v.list, st, out.nood)) {
            out.failed[ai] = true;
        }
    }
    return out;
}

// [SECTION] Fill

void fill_failed_areas(const Keten& keten, std::span<const Bestratingsvlak> areas,
                       const std::vector<bool>& failed, const Lift& lift, Bestrating& bestrating,
                       std::uint64_t& zone) {
    for (const std::size_t ai : keten.areas) {
        if (!failed[ai]) continue;
        const Bestratingsvlak& a = areas[ai];
        ++bestrating.failed_areas;
        const std::vector<Vec2> outline = outline_of(a);
        Kader kader;
        kader.o = a.rand.front();
        kader.t = {1.0, 0.0};
        double longest = 0.0;
        for (std::size_t i = 0; i + 1 < a.rand.size(); ++i) {
            const double l = distance(a.rand[i], a.rand[i + 1]);
            if (l > longest) {
                longest = l;
                kader.o = a.rand[i];
                kader.t = unit_or_zero(a.rand[i + 1] - a.rand[i]);
            }
        }
        kader.n = left(kader.t);
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (const Vec2 p : outline) {
            const double along = dot(kader.t, p - kader.o);
            lo = num::min(lo, along);
            hi = num::max(hi, along);
        }
        const Strekking strek = build_strekking(kader, lo, hi, lift);
        std::vector<std::vector<Vec2>> polygons;
        std::vector<std::vector<Vec2>> holes;
        if (a.closed) {
            polygons.push_back(a.rand);
            if (a.buiten.size() >= 3) holes.push_back(a.buiten);
        } else if (is_simple_ccw(outline)) {
            polygons.push_back(outline);
        } else {
            polygons = split_simple_pieces(outline);
        }
        const double id = static_cast<double>(zone);
        ++zone;
        for (const std::vector<Vec2>& poly : polygons) {
            std::vector<Driehoek> tris;
            for (const Driehoek& t : triangulate_polygon(poly, holes)) split_long_triangle(t, tris);
            for (const Driehoek& t : tris) {
                Bestratingsdriehoek d;
                for (std::size_t i = 0; i < 3; ++i) {
                    const Vec2 uv = warp_point(strek, t[i]);
                    d.v[i] = {uv.x, num::max(uv.y, 0.0), 1.0, id, t[i].x, t[i].y};
                }
                d.value = a.kind;
                d.kind = 1;
                bestrating.triangles.push_back(d);
            }
        }
    }
}

}  // namespace mirt::core::stadsgen
