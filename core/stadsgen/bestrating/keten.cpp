// Chain builder of the paving: back band, clearance ray, debug dump, and the
// stations, seams and legs of a curb chain.
//
// Sections: [SECTION] Band, [SECTION] Debug dump, [SECTION] Chain geometry,
// [SECTION] Stations, [SECTION] Seams, [SECTION] Legs, [SECTION] Chain

#include "core/stadsgen/bestrating/keten.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>
#include <string>

#include "core/base/env.h"
#include "core/base/num.h"
#include "core/base/parse.h"
#include "core/base/text.h"
#include "core/stadsgen/bestrating/naad.h"
#include "core/stadsgen/bestrating/poot.h"
#include "core/stadsgen/bestrating/ring.h"
#include "core/stadsgen/bestrating/stenen.h"
#include "core/stadsgen/bestrating/veld.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double PI = std::numbers::pi;
// The band widths, indexed by whether the class is 0.
constexpr double BAND_WIDTHS[2] = {0.1, 0.15};
constexpr double MIN_SEGMENT = 1e-7;
constexpr double INNER03 = 0.3;
constexpr double INNER06 = 0.6;
constexpr double MIN_SEAM_GAP = 0.6;
constexpr double LARGE_ARC_RADIUS = 12.0;
constexpr double LARGE_TURN = 0.06981317007977318;  // 4 degrees

Vec2 unit_dir(Vec2 a, Vec2 b) { return unit_or_zero(b - a); }

// Segment i of a polyline, wrapping for a closed one.
std::size_t segment_count(std::size_t points, bool closed) {
    if (points < 2) return 0;
    return closed ? points : points - 1;
}

}  // namespace

// [SECTION] Band

double band_width(std::uint8_t cls) { return BAND_WIDTHS[cls == 0 ? 1 : 0]; }

std::vector<Vec2> band_joint(std::span<const BandPiece> pieces, std::size_t j) {
    const std::size_t count = pieces.size();
    const BandPiece& pp = pieces[(j + count - 1) % count];
    const BandPiece& pj = pieces[j];
    const Vec2 up = unit_dir(pp.a, pp.b);
    const Vec2 uj = unit_dir(pj.a, pj.b);
    const double wp = band_width(pp.cls);
    const double wj = band_width(pj.cls);
    const Vec2 a = pj.a;
    const Vec2 own = a + wj * left(uj);
    const double den = cross(up, uj);
    if (!(std::fabs(den) >= 1e-6)) {
        const Vec2 first = a + wp * left(up);
        if (distance(first, own) < 1e-7) return {first};
        return {first, own};
    }
    const Vec2 p1 = pp.a + wp * left(up);
    const double s = cross(own - p1, uj) / den;
    const Vec2 x = p1 + s * up;
    if (distance(x, a) < 1.0) return {x};
    return {own};
}

std::optional<std::vector<Vec2>> lay_chain_band(std::span<const Vec2> points, bool closed,
                                                const Classify& classify, std::uint32_t value,
                                                std::vector<Bestratingsdriehoek>& triangles,
                                                std::optional<CapLine> start_line,
                                                std::optional<CapLine> end_line) {
    if (points.size() < 2) return std::nullopt;
    std::vector<BandPiece> pieces;
    const std::size_t segs = segment_count(points.size(), closed);
    for (std::size_t i = 0; i < segs; ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % points.size()];
        const Vec2 e = b - a;
        const double l = length(e);
        if (!(l >= MIN_SEGMENT)) continue;
        const std::size_t k = std::max<std::size_t>(1, num::sat_cast<std::size_t>(std::ceil(2.0 * l)));
        const Vec2 normal = (1.0 / l) * right(e);
        std::size_t r0 = 0;
        std::uint8_t cls = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const double f = (static_cast<double>(j) + 0.5) / static_cast<double>(k);
            const std::uint8_t c = classify(a + f * e, normal);
            if (j == 0) {
                cls = c;
            } else if (c != cls) {
                pieces.push_back({a + (static_cast<double>(r0) / static_cast<double>(k)) * e,
                                  a + (static_cast<double>(j) / static_cast<double>(k)) * e, cls});
                r0 = j;
                cls = c;
            }
        }
        pieces.push_back({a + (static_cast<double>(r0) / static_cast<double>(k)) * e, b, cls});
    }
    if (pieces.empty()) return std::nullopt;

    const std::size_t count = pieces.size();
    std::vector<std::vector<Vec2>> corners;
    auto capped = [](Vec2 p, Vec2 u, const std::optional<CapLine>& line) {
        if (!line) return p;
        const double den = cross(u, line->dir);
        if (!(std::fabs(den) >= 1e-12)) return p;
        return p + (cross(line->point - p, line->dir) / den) * u;
    };
    if (closed) {
        for (std::size_t j = 0; j < count; ++j) corners.push_back(band_joint(pieces, j));
    } else {
        const BandPiece& f = pieces.front();
        const Vec2 uf = unit_dir(f.a, f.b);
        corners.push_back({capped(f.a + band_width(f.cls) * left(uf), uf, start_line)});
        for (std::size_t j = 1; j < count; ++j) corners.push_back(band_joint(pieces, j));
        const BandPiece& l = pieces.back();
        const Vec2 ul = unit_dir(l.a, l.b);
        corners.push_back({capped(l.b + band_width(l.cls) * left(ul), ul, end_line)});
    }

    double g = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
        const BandPiece& p = pieces[j];
        const double l = distance(p.a, p.b);
        const double w = band_width(p.cls);
        const Vec2 q = corners[j].back();
        const Vec2 m = corners[closed ? (j + 1) % count : j + 1].front();
        const bool plain = p.cls == 0;
        const double reps = num::max(1.0, num::round(l));
        const double ua = plain ? g : 0.0;
        const double ub = plain ? g + l : reps;
        const double r = plain ? 0.0 : l / reps;
        auto u_at = [&](Vec2 x) { return ua + dot(x - p.a, p.b - p.a) / (l * l) * (ub - ua); };
        auto vert = [&](Vec2 x, double u, double v) {
            return std::array<double, 6>{u, v, r, 0.0, x.x, x.y};
        };
        const std::uint8_t kind = plain ? 4 : 5;
        triangles.push_back({{vert(p.a, ua, 0.0), vert(p.b, ub, 0.0), vert(m, u_at(m), w)}, value, kind});
        triangles.push_back({{vert(p.a, ua, 0.0), vert(m, u_at(m), w), vert(q, u_at(q), w)}, value, kind});
        g += l;
    }
    std::vector<Vec2> outline;
    for (const std::vector<Vec2>& c : corners) outline.insert(outline.end(), c.begin(), c.end());
    return outline;
}

double ray_to_buiten(Vec2 p, Vec2 d, const Bestratingsvlak& area, const Classify& classify) {
    const std::vector<Vec2>& line = area.buiten;
    if (line.size() < 2) return INF;
    double best = INF;
    const std::size_t segs = segment_count(line.size(), area.closed);
    for (std::size_t i = 0; i < segs; ++i) {
        const Vec2 a = line[i];
        const Vec2 e = line[(i + 1) % line.size()] - a;
        const double l = length(e);
        if (!(l >= MIN_SEGMENT)) continue;
        const Vec2 u = (1.0 / l) * e;
        const double sine = std::fabs(u.y * d.x - u.x * d.y);
        const double f = num::clamp(dot(p - a, e) / num::max(l * l, 1e-18), 0.0, 1.0);
        if (distance(a + f * e, p) < 1e-6) {
            if (sine > 0.05) return 0.0;
            continue;
        }
        const double den = d.x * e.y - d.y * e.x;
        if (!(std::fabs(den) >= 1e-12)) continue;
        const double t = ((a.x - p.x) * e.y - (a.y - p.y) * e.x) / den;
        const double s = ((a.x - p.x) * d.y - (a.y - p.y) * d.x) / den;
        if (!(t > 1e-9 && s >= -1e-9 && s <= 1.000000001)) continue;
        const Vec2 h = a + num::clamp(s, 0.0, 1.0) * e;
        const double width = classify(h, right(u)) != 0 ? 0.1 : 0.15;
        const double candidate = num::max(0.0, t - width / num::max(sine, 0.05));
        best = num::min(best, candidate);
    }
    return best;
}

// [SECTION] Debug dump

namespace {

std::string point_list(std::span<const Vec2> pts) {
    std::string s = "[";
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) s += ", ";
        s += point_debug(pts[i]);
    }
    return s + "]";
}

}  // namespace

void dump_missing_field(const Bestratingsvlak& area, std::string_view tag) {
    const std::optional<std::string> value = env_var("BESTRATING_DEBUG");
    if (!value) return;
    std::vector<double> numbers;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = value->find(',', from);
        const std::string_view piece =
            std::string_view(*value).substr(from, comma == std::string::npos ? std::string::npos
                                                                             : comma - from);
        if (const std::optional<double> x = parse::f64(piece)) numbers.push_back(*x);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    std::vector<Vec2> outline = area.rand;
    outline.insert(outline.end(), area.buiten.begin(), area.buiten.end());
    const bool all = *value == "alle";
    const bool here = numbers.size() == 2 && !outline.empty() &&
                      point_in_ring({numbers[0], numbers[1]}, outline);
    if (!all && !here) return;
    const std::string msg = "GEEN VELD (" + std::string(tag) + "): rand " + point_list(area.rand) +
                            "\n buiten " + point_list(area.buiten) + "\n";
    std::fputs(msg.c_str(), stderr);
}

// [SECTION] Chain geometry

namespace {

Vec2 arc_tangent(const Ketendeel& p, double a) {
    return p.sweep > 0.0 ? Vec2{-std::sin(a), std::cos(a)} : Vec2{std::sin(a), -std::cos(a)};
}

Vec2 part_start_tangent(const Keten& k, const Ketendeel& p) {
    if (p.is_arc()) return arc_tangent(p, p.a0);
    return unit_dir(k.points[p.i0], k.points[p.i0 + 1]);
}

Vec2 part_end_tangent(const Keten& k, const Ketendeel& p) {
    if (p.is_arc()) return arc_tangent(p, p.a0 + p.sweep);
    return unit_dir(k.points[p.i0], k.points[p.i0 + 1]);
}


// Even-odd containment of a point in an area's outline (a closed area's hole
// counts as outside).
bool area_contains(const Bestratingsvlak& a, Vec2 p) {
    if (a.closed) {
        if (!point_in_ring(p, a.rand)) return false;
        return a.buiten.size() < 3 || !point_in_ring(p, a.buiten);
    }
    std::vector<Vec2> outline = a.rand;
    outline.insert(outline.end(), a.buiten.begin(), a.buiten.end());
    return point_in_ring(p, outline);
}

}  // namespace

std::size_t segment_area_index(const Keten& keten, std::size_t v) {
    return keten.source[std::min(v, keten.source.size() - 1)];
}

const Bestratingsvlak& segment_area(const Keten& keten, std::span<const Bestratingsvlak> areas,
                                    std::size_t v) {
    return areas[segment_area_index(keten, v)];
}

std::size_t station_segment(const Keten& keten, const Station& s) {
    const Ketendeel& p = keten.parts[s.part];
    if (!p.is_arc()) return p.i0;
    const double span = static_cast<double>(p.i1 - p.i0);
    return std::min(p.i0 + num::sat_cast<std::size_t>(std::floor(span * s.t)), p.i1 - 1);
}

Vec2 part_tangent(const Keten& keten, const Ketendeel& part, double t) {
    if (part.is_arc()) return arc_tangent(part, part.a0 + t * part.sweep);
    return unit_dir(keten.points[part.i0], keten.points[part.i0 + 1]);
}

std::size_t leg_at_chainage(std::span<const Poot> legs, double k, bool closed, double k_tot) {
    for (std::size_t i = 0; i < legs.size(); ++i) {
        double v = k;
        if (closed && v < legs[i].k0 - 1e-9) v += k_tot;
        if (legs[i].k0 - 1e-9 <= v && v <= legs[i].k1 + 1e-9) return i;
    }
    std::size_t best = 0;
    double best_d = INF;
    for (std::size_t i = 0; i < legs.size(); ++i) {
        const double d = std::fabs((legs[i].k0 + legs[i].k1) / 2.0 - k);
        if (i == 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

std::optional<std::pair<Vec2, Vec2>> joint_tangents(const Keten& keten, std::size_t i) {
    const std::size_t n = keten.parts.size();
    if (i + 1 >= n && !keten.closed) return std::nullopt;
    const std::size_t j = (i + 1) % n;
    return std::pair{part_end_tangent(keten, keten.parts[i]),
                     part_start_tangent(keten, keten.parts[j])};
}

Vec2 inset_point(double x, double t, Vec2 p, Vec2 tangent, Vec2 normal, const Ketendeel& part,
                 std::size_t first, std::size_t last, std::span<const Vec2> points,
                 std::optional<Vec2> d_in, std::optional<Vec2> d_out) {
    auto turn = [](Vec2 a, Vec2 b) { return std::fabs(std::atan2(cross(a, b), dot(a, b))); };
    std::optional<Vec2> v, e, s;
    if (t <= 1e-9 && d_in && turn(*d_in, tangent) > 1e-4) {
        v = points[first];
        e = *d_in;
        s = *d_in + tangent;
    } else if (t >= 0.999999999 && d_out && turn(tangent, *d_out) > 1e-4) {
        v = points[last];
        e = tangent;
        s = *d_out + tangent;
    }
    if (v) {
        const double sl = length(*s);
        if (!(sl >= 1e-9)) return *v + x * left(*e);
        const Vec2 sh = (1.0 / sl) * *s;
        return *v + (x * num::min(1.0 / num::max(dot(*e, sh), 0.001), 3.0)) * left(sh);
    }
    if (part.is_arc()) {
        const double a = part.a0 + t * part.sweep;
        const double rr = part.sweep > 0.0 ? part.r - x : part.r + x;
        return part.c + rr * polar(a);
    }
    return p + x * normal;
}

// [SECTION] Stations

namespace {

void seam_params_of_arc(const Keten& k, std::span<const Bestratingsvlak> areas, std::size_t i,
                        KetenStations& st) {
    const Ketendeel& p = k.parts[i];
    const double r = p.r;
    const double s = p.sweep;
    const double theta = std::fabs(s);
    if (r >= LARGE_ARC_RADIUS) {
        st.seam_params[i] = {0.0, 1.0};
        st.arc_steps[i] = 0;
        return;
    }
    const double rp = s > 0.0 ? r - INNER06 : r + INNER06;
    const double len = rp * theta;
    std::uint64_t n = std::max<std::uint64_t>(1, num::sat_cast<std::uint64_t>(num::round(theta / (PI / 6.0))));
    while ((1.0 - std::cos(theta / (2.0 * static_cast<double>(n)))) * rp > 0.1 &&
           len / static_cast<double>(n + 1) >= 1.2) {
        ++n;
    }
    while (n >= 2 && len / static_cast<double>(n) < 1.2) --n;
    std::vector<double> params;
    if (s > 0.0) {
        if (area_contains(segment_area(k, areas, p.i0), p.c) ||
            area_contains(segment_area(k, areas, p.i1 - 1), p.c)) {
            n = 1;
        }
        for (std::uint64_t j = 1; j <= n; ++j) {
            params.push_back(static_cast<double>(2 * j - 1) / static_cast<double>(2 * n));
        }
        st.arc_steps[i] = n;
    } else if ((r + INNER06) * theta / static_cast<double>(n) >= 1.2) {
        for (std::uint64_t j = 0; j <= n; ++j) {
            params.push_back(static_cast<double>(j) / static_cast<double>(n));
        }
        st.arc_steps[i] = n;
    } else {
        params = {0.5};
        st.arc_steps[i] = 1;
    }
    st.seam_params[i] = std::move(params);
}

Vec2 tangent_at_vertex(const Keten& k, std::size_t v) {
    for (const Ketendeel& p : k.parts) {
        if ((!p.is_arc() && p.i0 == v) || (p.is_arc() && p.i0 <= v && v < p.i1)) {
            return part_start_tangent(k, p);
        }
    }
    return part_start_tangent(k, k.parts[0]);
}

void joint_offsets(const Keten& k, std::span<const Bestratingsvlak> areas, KetenStations& st) {
    const std::vector<Vec2>& pts = k.points;
    for (std::size_t v = 1; v + 1 < pts.size(); ++v) {
        if (k.source[v - 1] == k.source[v]) continue;
        const Bestratingsvlak& a = segment_area(k, areas, v - 1);
        if (a.buiten.empty()) continue;
        const Vec2 d = unit_dir(pts[v], a.buiten[0]);
        const Vec2 tan = tangent_at_vertex(k, v);
        const double c = cross(tan, d);
        if (!(c >= 0.2)) continue;
        const double sigma = INNER06 * dot(tan, d) / c;
        if (!(std::fabs(sigma) >= 1e-4)) continue;
        const std::size_t vv = sigma < 0.0 ? v - 1 : v;
        for (std::size_t i = 0; i < k.parts.size(); ++i) {
            const Ketendeel& p = k.parts[i];
            if (p.is_arc() || p.i0 != vv) continue;
            const double l = num::max(distance(pts[vv], pts[vv + 1]), 1e-9);
            st.seam_params[i].push_back(num::clamp((sigma < 0.0 ? 1.0 : 0.0) + sigma / l, 0.0, 1.0));
            break;
        }
    }
}

// The part's station parameters: ends, seam parameters, curb samples, and
// where the depth behind the curb crosses 0, 0.3 and 0.6 m.
std::vector<double> station_params(const Keten& k, std::span<const Bestratingsvlak> areas,
                                   std::size_t i, const KetenStations& st,
                                   const Classify& classify, const Lift& lift) {
    const Ketendeel& p = k.parts[i];
    std::vector<double> ts{0.0, 1.0};
    ts.insert(ts.end(), st.seam_params[i].begin(), st.seam_params[i].end());
    const Bestratingsvlak& area = segment_area(k, areas, p.i0);
    std::function<double(double)> depth;
    if (p.is_arc()) {
        const double s = p.sweep;
        const double by_length = std::ceil(2.0 * p.r * std::fabs(s));
        const double by_angle = std::ceil(std::fabs(s) / (PI / 30.0));
        // Bounded: a curb arc of the city has far fewer samples than this.
        const double m_f = num::min(num::max(num::max(by_length, by_angle), 1.0), 100000.0);
        const std::size_t m = num::sat_cast<std::size_t>(m_f);
        for (std::size_t j = 1; j < m; ++j) ts.push_back(static_cast<double>(j) / static_cast<double>(m));
        const double rho = distance(p.c, k.points[p.i0]);
        depth = [&, rho, s](double t) {
            const Vec2 dir = polar(p.a0 + t * s);
            return ray_to_buiten(p.c + rho * dir, s > 0.0 ? -1.0 * dir : dir, area, classify);
        };
    } else {
        const Vec2 p0 = k.points[p.i0];
        const Vec2 p1 = k.points[p.i0 + 1];
        const double len = distance(p0, p1);
        const Vec2 u = unit_dir(p0, p1);
        const double m_f = num::min(num::max(std::ceil(len / 4.0), 1.0), 100000.0);
        const std::size_t m = num::sat_cast<std::size_t>(m_f);
        std::vector<double> samples;
        for (std::size_t j = 0; j <= m; ++j) samples.push_back(static_cast<double>(j) / static_cast<double>(m));
        const std::vector<double> refined = refine_params(
            std::move(samples), len, [&](double t) { return lift(p0 + t * (p1 - p0)); });
        ts.insert(ts.end(), refined.begin(), refined.end());
        depth = [&, p0, p1, u](double t) {
            return ray_to_buiten(p0 + t * (p1 - p0), left(u), area, classify);
        };
    }
    double da = depth(0.0);
    for (int j = 0; j < 32; ++j) {
        const double ta = j / 32.0;
        const double tb = (j + 1) / 32.0;
        const double db = depth(tb);
        if (std::isfinite(da) && std::isfinite(db)) {
            if (da < INNER06 || db < INNER06) ts.push_back(tb);
            for (const double level : {INNER03, INNER06}) {
                if ((db - level) * (da - level) < 0.0) {
                    ts.push_back(ta + (level - da) * (tb - ta) / (db - da));
                }
            }
            if ((da > 0.0) != (db > 0.0)) {
                double lo = ta;
                double hi = tb;
                for (int b = 0; b < 30; ++b) {
                    const double g = (lo + hi) / 2.0;
                    if ((depth(g) > 0.0) != (da > 0.0)) {
                        hi = g;
                    } else {
                        lo = g;
                    }
                }
                ts.push_back((lo + hi) / 2.0);
            }
        }
        da = db;
    }
    if (p.is_arc() && !std::isnan(p.sweep)) {
        const double g = std::signbit(p.sweep) ? -1.0 : 1.0;
        for (std::size_t w = p.i0; w <= p.i1; ++w) {
            double a = angle_of(k.points[w] - p.c) - p.a0;
            if (!(std::fabs(a) < 1e3)) continue;
            while (g * a < -1e-9) a += g * 2.0 * PI;
            ts.push_back(num::clamp(a / p.sweep, 0.0, 1.0));
        }
    }
    std::stable_sort(ts.begin(), ts.end(),
                     [](double a, double b) { return num::total_cmp(a, b) < 0; });
    std::vector<double> out;
    for (const double t : ts) {
        if (out.empty() || !(std::fabs(t - out.back()) <= 1e-7)) out.push_back(t);
    }
    return out;
}

// The curb point of an arc part at angle a: where the ray from the centre
// meets the part's polyline, else at the first vertex's radius.
Vec2 arc_curb_point(const Keten& k, const Ketendeel& p, double a) {
    const Vec2 dir = polar(a);
    double radius = distance(p.c, k.points[p.i0]);
    for (std::size_t w = p.i0; w < p.i1; ++w) {
        const Vec2 h = k.points[w];
        const Vec2 e = k.points[w + 1] - h;
        const double m = cross(dir, e);
        if (m == 0.0) continue;
        const double t = cross(h - p.c, e) / m;
        const double s = cross(h - p.c, dir) / m;
        if (t > 1e-9 && s >= -1e-9 && s <= 1.000000001) {
            radius = t;
            break;
        }
    }
    return p.c + radius * dir;
}

}  // namespace

KetenStations keten_stations(const Keten& keten, std::span<const Bestratingsvlak> areas,
                             const Classify& classify, const Lift& lift) {
    KetenStations st;
    const std::size_t n = keten.parts.size();
    st.seam_params.assign(n, {});
    st.arc_steps.assign(n, 0);
    if (n == 0) return st;
    for (std::size_t i = 0; i < n; ++i) {
        if (keten.parts[i].is_arc()) seam_params_of_arc(keten, areas, i, st);
    }
    joint_offsets(keten, areas, st);

    for (std::size_t i = 0; i < n; ++i) {
        const Ketendeel& p = keten.parts[i];
        std::optional<Vec2> d_in;
        if (i > 0) {
            if (auto jt = joint_tangents(keten, i - 1)) d_in = jt->first;
        } else if (keten.closed) {
            if (auto jt = joint_tangents(keten, n - 1)) d_in = jt->first;
        }
        std::optional<Vec2> d_out;
        if (auto jt = joint_tangents(keten, i)) d_out = jt->second;
        for (const double t : station_params(keten, areas, i, st, classify, lift)) {
            Vec2 point, tangent;
            if (p.is_arc()) {
                const double a = p.a0 + t * p.sweep;
                point = arc_curb_point(keten, p, a);
                tangent = arc_tangent(p, a);
            } else {
                const Vec2 p0 = keten.points[p.i0];
                const Vec2 p1 = keten.points[p.i0 + 1];
                point = p0 + t * (p1 - p0);
                tangent = unit_dir(p0, p1);
            }
            const Vec2 normal = left(tangent);
            const Vec2 in03 = inset_point(INNER03, t, point, tangent, normal, p, p.i0, p.last(),
                                          keten.points, d_in, d_out);
            const Vec2 in06 = inset_point(INNER06, t, point, tangent, normal, p, p.i0, p.last(),
                                          keten.points, d_in, d_out);
            st.stations.push_back({point, in03, in06, i, t, 0.0});
        }
    }

    for (Station& s : st.stations) {
        const std::size_t seg = station_segment(keten, s);
        const Vec2 e = s.inner06 - s.point;
        const double el = length(e);
        if (!(el >= 1e-9)) continue;
        const Vec2 u = (1.0 / el) * e;
        const double d = ray_to_buiten(s.point, u, segment_area(keten, areas, seg), classify);
        if (el > d) {
            s.inner06 = s.point + d * u;
            s.inner03 = s.point + num::min(d, distance(s.inner03, s.point)) * u;
        }
    }

    for (std::size_t i = 1; i < st.stations.size(); ++i) {
        st.stations[i].k = st.stations[i - 1].k + distance(st.stations[i].point, st.stations[i - 1].point);
    }
    st.k_tot = st.stations.empty() ? 0.0 : st.stations.back().k;
    return st;
}

// [SECTION] Seams

namespace {

// The station of part i whose t is nearest to p (the first on ties).
const Station* nearest_station(const KetenStations& st, std::size_t i, double p) {
    const Station* best = nullptr;
    for (const Station& s : st.stations) {
        if (s.part != i) continue;
        if (!best || std::fabs(s.t - p) < std::fabs(best->t - p)) best = &s;
    }
    return best;
}

double nearest_k(const KetenStations& st, std::size_t i, double p) {
    const Station* s = nearest_station(st, i, p);
    return s ? s->k : 0.0;
}

double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 e = b - a;
    const double l2 = dot(e, e);
    if (!(std::sqrt(l2) >= 1e-9)) return distance(p, a);
    const double f = num::clamp(dot(p - a, e) / l2, 0.0, 1.0);
    return distance(p, a + f * e);
}

std::vector<Vec2> back_line(const Keten& k, std::span<const Bestratingsvlak> areas) {
    std::vector<Vec2> f;
    for (auto it = k.areas.rbegin(); it != k.areas.rend(); ++it) {
        const Bestratingsvlak& a = areas[*it];
        if (a.closed) continue;
        for (const Vec2 p : a.buiten) {
            if (f.empty() || !(distance(p, f.back()) <= 1e-6)) f.push_back(p);
        }
    }
    return f;
}

void corner_seams(const Keten& k, const KetenStations& st, std::vector<Naad>& seams) {
    const std::size_t n = k.parts.size();
    std::size_t r = 0;
    auto make_seam = [&](std::size_t v, std::size_t w, Vec2 d1, Vec2 d2) {
        if (st.stations.empty()) {
            r = w;
            return;
        }
        const Station* last = nullptr;
        for (const Station& s : st.stations) {
            if (s.part == v && s.t >= 0.999999999) last = &s;
        }
        if (last) {
            const double kk = k.closed && w == 0 ? 0.0 : last->k;
            seams.push_back({std::nullopt, kk, last->inner06,
                             unit_or_zero({-(d1.y + d2.y), d1.x + d2.x})});
        }
        r = w;
    };
    for (std::size_t v = 0; v < n; ++v) {
        const std::optional<std::pair<Vec2, Vec2>> jt = joint_tangents(k, v);
        if (!jt) continue;
        const auto [d1, d2] = *jt;
        const std::size_t w = (v + 1) % n;
        const double alpha = std::atan2(cross(d1, d2), dot(d1, d2));
        const bool large = std::fabs(alpha) >= LARGE_TURN;
        const bool nonzero = std::fabs(alpha) > 1e-4;
        if (k.parts[v].is_arc()) {
            if (large) {
                make_seam(v, w, d1, d2);
            } else {
                r = w;
            }
        } else if (large) {
            make_seam(v, w, d1, d2);
        } else if (nonzero) {
            if (k.parts[w].is_arc()) {
                r = w;
                continue;
            }
            const std::size_t ia = k.parts[r].i0;
            const std::size_t ib = k.parts[w].i0 + 1;
            if (ib < ia) continue;
            bool straight = true;
            for (std::size_t q = ia; q < ib; ++q) {
                if (!(segment_distance(k.points[q], k.points[ia], k.points[ib]) <= 0.03)) {
                    straight = false;
                    break;
                }
            }
            if (!straight) make_seam(v, w, d1, d2);
        } else if (k.parts[w].is_arc()) {
            r = w;
        }
    }
}

}  // namespace

std::vector<Naad> keten_naden(const Keten& keten, std::span<const Bestratingsvlak> areas,
                              const KetenStations& st, const Classify& classify) {
    std::vector<Naad> seams;
    const std::size_t n = keten.parts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Ketendeel& p = keten.parts[i];
        if (!p.is_arc()) continue;
        for (const double sp : st.seam_params[i]) {
            if (!(sp >= 0.0 && sp <= 1.0)) continue;
            const double kk = nearest_k(st, i, sp);
            const Station* at = nullptr;
            for (const Station& s : st.stations) {
                if (s.part == i && std::fabs(s.t - sp) < 1e-7) {
                    at = &s;
                    break;
                }
            }
            if (!at) continue;
            const Vec2 dir = p.sweep > 0.0 ? unit_or_zero(p.c - at->inner06)
                                           : unit_or_zero(at->inner06 - p.c);
            std::optional<std::size_t> arc_part;
            if (st.arc_steps[i] == 0) arc_part = i;
            seams.push_back({arc_part, kk, at->inner06, dir});
        }
    }
    corner_seams(keten, st, seams);

    if (keten.areas.size() == 1 && areas[keten.areas[0]].closed &&
        areas[keten.areas[0]].buiten.empty()) {
        seams.clear();
    }

    if (seams.size() >= 2) {
        std::stable_sort(seams.begin(), seams.end(),
                         [](const Naad& a, const Naad& b) { return num::total_cmp(a.k, b.k) < 0; });
        std::vector<Naad> kept{seams.front()};
        for (std::size_t i = 1; i < seams.size(); ++i) {
            if (!(seams[i].k - kept.back().k < MIN_SEAM_GAP)) kept.push_back(seams[i]);
        }
        seams = std::move(kept);
    }

    if (keten.closed) {
        if (seams.size() >= 2 && seams.front().k + st.k_tot - seams.back().k < MIN_SEAM_GAP) {
            seams.pop_back();
        }
        if (seams.empty() && !st.stations.empty()) {
            const Station& s = st.stations.front();
            seams.push_back({std::nullopt, 0.0, s.inner06, unit_or_zero(s.inner06 - s.point)});
        }
    } else {
        std::vector<Naad> kept;
        for (const Naad& s : seams) {
            if (s.k >= MIN_SEAM_GAP && s.k <= st.k_tot - MIN_SEAM_GAP) kept.push_back(s);
        }
        seams = std::move(kept);
    }

    // Turn seams at left-turning corner arcs toward the building corner.
    const std::vector<Vec2> f = back_line(keten, areas);
    for (std::size_t i = 0; i < n; ++i) {
        const Ketendeel& p = keten.parts[i];
        if (!p.is_arc() || !(p.sweep > 0.0) || p.r >= LARGE_ARC_RADIUS) continue;
        const Vec2 mid = p.c + p.r * polar(p.a0 + p.sweep / 2.0);
        std::optional<std::size_t> corner;
        double corner_d = INF;
        for (std::size_t j = 1; j + 1 < f.size(); ++j) {
            if (!(cross(f[j] - f[j - 1], f[j + 1] - f[j]) < -1e-6)) continue;
            const double d = distance(f[j], mid);
            if (!(d < p.r + LARGE_ARC_RADIUS)) continue;
            if (!corner || d < corner_d) {
                corner = j;
                corner_d = d;
            }
        }
        if (!corner) continue;
        const std::size_t j = *corner;
        const Vec2 e1 = unit_dir(f[j - 1], f[j]);
        const Vec2 e2 = unit_dir(f[j], f[j + 1]);
        const double m1 = classify(f[j], right(e1)) != 0 ? 0.1 : 0.15;
        const double m2 = classify(f[j], right(e2)) != 0 ? 0.1 : 0.15;
        Vec2 target = f[j];
        const double den = cross(e1, e2);
        if (!(std::fabs(den) < 1e-12)) {
            const Vec2 a1 = f[j] + m1 * left(e1);
            const Vec2 a2 = f[j] + m2 * left(e2);
            target = a1 + (cross(a2 - a1, e2) / den) * e1;
        }
        const Station* s0 = nearest_station(st, i, 0.0);
        const Station* s1 = nearest_station(st, i, 1.0);
        const double lo = (s0 ? s0->k : 0.0) - 1e-6;
        const double hi = (s1 ? s1->k : 0.0) + 1e-6;
        Naad* best = nullptr;
        double best_angle = INF;
        for (Naad& s : seams) {
            if (!(s.k >= lo && s.k <= hi)) continue;
            const Vec2 to = target - s.point;
            const double ang = std::fabs(std::atan2(cross(s.dir, to), dot(s.dir, to)));
            if (!best || ang < best_angle) {
                best = &s;
                best_angle = ang;
            }
        }
        if (best && best_angle < 1.0471975511965976 && distance(target, best->point) > 0.05) {
            best->dir = unit_or_zero(target - best->point);
        }
    }
    return seams;
}

// [SECTION] Legs

std::vector<Poot> keten_poten(const Keten& keten, std::span<const Bestratingsvlak> areas,
                              const KetenStations& st, std::span<const Naad> naden) {
    std::vector<Poot> legs;
    std::vector<double> cuts;
    if (!keten.closed) cuts.push_back(-INF);
    for (const Naad& s : naden) cuts.push_back(s.k);
    if (!keten.closed) cuts.push_back(INF);
    const std::size_t intervals = keten.closed ? naden.size() : naden.size() + 1;
    struct Unwrapped {
        const Station* s;
        double k;
    };
    for (std::size_t i = 0; i < intervals; ++i) {
        const double a = cuts[i];
        double b = keten.closed && i + 1 == intervals ? cuts[0] + st.k_tot : cuts[i + 1];
        if (!std::isfinite(b)) b = st.k_tot;
        const double k0 = num::min(st.k_tot, num::max(a, 0.0));
        const double k1 = b;
        const bool only = !keten.closed && intervals == 1;
        if (k1 - k0 < 1e-6 && !only) continue;
        std::vector<Unwrapped> q;
        for (const Station& s : st.stations) {
            double kk = s.k;
            if (keten.closed && kk < k0 - 1e-9) kk += st.k_tot;
            if (kk >= k0 - 1e-9 && kk <= k1 + 1e-9) q.push_back({&s, kk});
        }
        if (q.empty()) continue;
        std::stable_sort(q.begin(), q.end(), [](const Unwrapped& x, const Unwrapped& y) {
            return num::total_cmp(x.k, y.k) < 0;
        });

        Poot leg;
        leg.k0 = k0;
        leg.k1 = k1;
        bool framed = false;
        for (const Naad& s : naden) {
            if (!(std::fabs(s.k - a) < 1e-6) || !s.arc_part) continue;
            const Ketendeel& p = keten.parts[*s.arc_part];
            const double hm = nearest_k(st, *s.arc_part, 0.0);
            const double hl = nearest_k(st, *s.arc_part, 1.0);
            if (std::fabs(hm - k0) < 0.06 && std::fabs(hl - k1) < 0.06) {
                leg.kader.soort = Kader::Soort::Ring;
                leg.kader.c = p.c;
                leg.kader.r0 = p.sweep > 0.0 ? p.r - INNER06 : p.r + INNER06;
                leg.kader.a0 = p.a0;
                leg.kader.teken = std::isnan(p.sweep) ? p.sweep : (p.sweep > 0.0 ? 1.0 : -1.0);
                leg.kader.hol = p.sweep > 0.0;
                framed = true;
            }
            break;
        }
        if (!framed) {
            std::optional<std::size_t> best_part;
            double best_span = 0.0;
            for (std::size_t pi = 0; pi < keten.parts.size(); ++pi) {
                if (keten.parts[pi].is_arc()) continue;
                const Station* first = nullptr;
                const Station* last = nullptr;
                for (const Unwrapped& u : q) {
                    if (u.s->part != pi) continue;
                    if (!first) first = u.s;
                    last = u.s;
                }
                if (!first || first == last) continue;
                const double span = distance(first->inner06, last->inner06);
                if (!best_part || span > best_span) {
                    best_part = pi;
                    best_span = span;
                }
            }
            if (best_part && best_span > 0.05) {
                const Station* first = nullptr;
                const Station* last = nullptr;
                for (const Unwrapped& u : q) {
                    if (u.s->part != *best_part) continue;
                    if (!first) first = u.s;
                    last = u.s;
                }
                const Vec2 u = unit_dir(first->inner06, last->inner06);
                const Vec2 p0 = first->inner06;
                double lo = 0.0;
                double hi = 0.0;
                bool any = false;
                for (const Unwrapped& w : q) {
                    if (keten.parts[w.s->part].is_arc()) continue;
                    const double off = cross(u, w.s->inner06 - p0);
                    if (std::isnan(off)) continue;
                    lo = any ? num::min(lo, off) : off;
                    hi = any ? num::max(hi, off) : off;
                    any = true;
                }
                Vec2 origin = p0;
                if (hi - lo <= 0.060000001) origin = p0 + ((lo + hi) / 2.0) * left(u);
                leg.kader.o = origin;
                leg.kader.t = u;
                leg.kader.n = left(u);
                framed = true;
            }
        }
        if (!framed) {
            const Vec2 p0 = q.front().s->inner06;
            Vec2 u = unit_or_zero(q.back().s->inner06 - p0);
            if (length(u) < 0.5) u = unit_or_zero(q.back().s->inner06 - q.front().s->point);
            double lo = INF;
            double hi = -INF;
            for (const Unwrapped& w : q) {
                const double off = cross(u, w.s->inner06 - p0);
                if (std::isnan(off)) continue;
                lo = num::min(lo, off);
                hi = num::max(hi, off);
            }
            leg.kader.o = p0 + ((lo + hi) / 2.0) * left(u);
            leg.kader.t = u;
            leg.kader.n = left(u);
            leg.sector = true;
        }

        std::map<std::uint32_t, std::size_t> counts;
        for (const Unwrapped& w : q) {
            ++counts[segment_area(keten, areas, keten.parts[w.s->part].i0).kind];
        }
        leg.kind = 1;
        std::size_t most = 0;
        for (const auto& [kind, c] : counts) {
            if (c > most) {
                most = c;
                leg.kind = kind;
            }
        }
        legs.push_back(std::move(leg));
    }
    return legs;
}

// [SECTION] Chain

void pave_keten(const Keten& keten, std::span<const Bestratingsvlak> areas,
                const Classify& classify, const Lift& lift, Bestrating& bestrating,
                std::uint64_t& zone) {
    if (keten.parts.empty()) return;
    const KetenStations st = keten_stations(keten, areas, classify, lift);
    const std::vector<Naad> naden = keten_naden(keten, areas, st, classify);
    std::vector<Poot> legs = keten_poten(keten, areas, st, naden);
    Velden velden = keten_velden(keten, areas, st, classify, bestrating);
    lay_curb(keten, st, legs, velden.failed, bestrating);
    fill_failed_areas(keten, areas, velden.failed, lift, bestrating, zone);
    cut_fields_at_seams(velden.fields, naden, st, keten.closed, bestrating);
    assemble_legs(keten, areas, std::move(velden.fields), velden.nood, st, std::move(legs), lift,
                  bestrating, zone);
}

}  // namespace mirt::core::stadsgen
