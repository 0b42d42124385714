// Rows of a leg's tile pattern: back-edge profile, fitted top rows, row
// boundaries and clipping, row sections, phase and joint knots.
//
// Sections: [SECTION] Rows, [SECTION] Joints
#include "core/stadsgen/bestrating/rij.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/stadsgen/bestrating/ring.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Caps on per-leg sample counts: far beyond any street, they only keep a
// wild coordinate from exhausting memory.
constexpr double MAX_SAMPLES = 1e5;
constexpr std::size_t MAX_KNOTS = 100000;

bool below(double a, double b) { return num::total_cmp(a, b) < 0; }

// The part of the polygon where f >= 0, with the axis clip's clean-up.
template <typename F>
std::vector<Vec2> clip_half_plane(std::span<const Vec2> points, F f) {
    const std::size_t n = points.size();
    std::vector<Vec2> raw;
    for (std::size_t j = 0; j < n; ++j) {
        const Vec2 cur = points[j];
        const Vec2 next = points[(j + 1) % n];
        const double fc = f(cur);
        const double fn = f(next);
        if (fc >= 0.0) raw.push_back(cur);
        if ((fc >= 0.0) != (fn >= 0.0)) raw.push_back(cur + (fc / (fc - fn)) * (next - cur));
    }
    return tidy_clipped(raw);
}

}  // namespace

// [SECTION] Rows

double profiel_at(const Profiel& profiel, double s) {
    if (s <= profiel.front().x) return profiel.front().y;
    if (s >= profiel.back().x) return profiel.back().y;
    const auto it = std::upper_bound(profiel.begin(), profiel.end(), s,
                                     [](double v, Vec2 p) { return v < p.x; });
    const std::size_t i = static_cast<std::size_t>(it - profiel.begin());
    const Vec2 a = profiel[i - 1];
    const Vec2 b = profiel[i];
    return a.y + (s - a.x) * (b.y - a.y) / num::max(b.x - a.x, 1e-12);
}

double boundary_at(const Rijgrens& g, const Profiel* profiel, double s) {
    if (g.soort == Rijgrens::Soort::Level || !profiel || profiel->empty()) return g.value;
    return g.value + g.fraction * (profiel_at(*profiel, s) - g.value);
}

std::optional<double> top_at(std::span<const std::vector<Vec2>> polygons, double s) {
    std::optional<double> top;
    for (const std::vector<Vec2>& poly : polygons) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vec2 a = poly[i];
            const Vec2 b = poly[(i + 1) % poly.size()];
            if ((a.x < s && b.x < s) || (a.x > s && b.x > s)) continue;
            if (!(std::fabs(b.x - a.x) >= 1e-12)) continue;
            const double t = a.y + (s - a.x) * (b.y - a.y) / (b.x - a.x);
            if (!top || t > *top) top = t;
        }
    }
    return top;
}

std::optional<Profiel> find_profiel(std::span<const std::vector<Vec2>> polygons, double smin,
                                    double smax) {
    const double span = (smax - 0.5) - (smin + 0.5);
    const double n_f = num::clamp(std::ceil(0.5 * span), 1.0, MAX_SAMPLES);
    const std::size_t n = num::sat_cast<std::size_t>(n_f);
    Profiel best;
    Profiel run;
    auto close_run = [&] {
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    for (std::size_t i = 0; i <= n; ++i) {
        const double s = smin + 0.5 + static_cast<double>(i) * span / static_cast<double>(n);
        const std::optional<double> top = top_at(polygons, s);
        if (!top) {
            close_run();
            continue;
        }
        if (!run.empty() && !(std::fabs(*top - run.back().y) <= 0.05)) close_run();
        run.push_back({s, *top});
    }
    close_run();
    if (best.size() < 2 || 0.5 * (smax - smin) > best.back().x - best.front().x) {
        return std::nullopt;
    }
    return best;
}

std::pair<std::optional<Zone>, double> fit_zone(const std::optional<Profiel>& profiel) {
    if (!profiel) return {std::nullopt, INF};
    double lo = INF;
    double hi = -INF;
    for (const Vec2 p : *profiel) {
        lo = num::min(lo, p.y);
        hi = num::max(hi, p.y);
    }
    const double jf = std::floor(lo / ROW_DEPTH);
    const double b0 = ROW_DEPTH * jf;
    if (lo - b0 >= 0.21 && hi - b0 <= ROW_DEPTH) {
        return {std::nullopt, ROW_DEPTH * (jf + 1.0) - 1e-4};
    }
    std::optional<Zone> best;
    double best_err = INF;
    const std::int64_t j = num::sat_cast<std::int64_t>(num::min(jf, MAX_SAMPLES));
    for (std::int64_t m = 0; m <= j; ++m) {
        for (std::uint64_t q = 1; q <= 3; ++q) {
            const double base = ROW_DEPTH * static_cast<double>(m);
            const double dlo = (lo - base) / static_cast<double>(q);
            const double dhi = (hi - base) / static_cast<double>(q);
            if (!(dlo >= 0.21 && dhi <= 0.4)) continue;
            const double err = num::max(std::fabs(dhi - ROW_DEPTH), std::fabs(dlo - ROW_DEPTH));
            if (!best || err < best_err) {
                best = Zone{base, q};
                best_err = err;
            }
        }
    }
    if (!best) return {std::nullopt, INF};
    return {best, ROW_DEPTH * static_cast<double>(best->rows) + best->base - 1e-4};
}

Rijgrenzen row_boundaries(const std::optional<Zone>& zone, double plafond, double d_hi) {
    Rijgrenzen out;
    auto add = [&](Rijgrens g, double nominal) {
        out.list.push_back(g);
        out.nominal.push_back(nominal);
    };
    add({Rijgrens::Soort::Level, -INF, 0.0}, -INF);
    if (zone) {
        const std::uint64_t levels = num::sat_cast<std::uint64_t>(num::round(zone->base / ROW_DEPTH));
        for (std::uint64_t i = 1; i <= levels; ++i) {
            const double t = ROW_DEPTH * static_cast<double>(i);
            add({Rijgrens::Soort::Level, t, 0.0}, t);
        }
        for (std::uint64_t l = 1; l < zone->rows; ++l) {
            const double f = static_cast<double>(l) / static_cast<double>(zone->rows);
            add({Rijgrens::Soort::Fraction, zone->base, f},
                ROW_DEPTH * static_cast<double>(l) + zone->base);
        }
    } else {
        const double h_f = num::clamp(std::ceil(d_hi / ROW_DEPTH), 1.0, MAX_SAMPLES);
        const std::uint64_t h = num::sat_cast<std::uint64_t>(h_f);
        for (std::uint64_t i = 1; i < h; ++i) {
            const double t = ROW_DEPTH * static_cast<double>(i);
            if (plafond > t) add({Rijgrens::Soort::Level, t, 0.0}, t);
        }
    }
    add({Rijgrens::Soort::Level, INF, 0.0}, INF);
    return out;
}

std::vector<std::vector<Vec2>> clip_row_boundary(std::span<const Vec2> polygon,
                                                 const Rijgrens& g, const Profiel* profiel,
                                                 bool above) {
    std::vector<std::vector<Vec2>> out;
    auto level_clip = [&](std::span<const Vec2> poly, double t) {
        std::vector<Vec2> c = clip_polygon_axis(poly, 1, t, above);
        if (c.size() >= 3) out.push_back(std::move(c));
    };
    if (g.soort == Rijgrens::Soort::Level || !profiel || profiel->empty()) {
        level_clip(polygon, g.value);
        return out;
    }
    const Profiel& pr = *profiel;
    double left_end = INF;
    double right_end = -INF;
    for (const Vec2 p : polygon) {
        left_end = num::min(left_end, p.x);
        right_end = num::max(right_end, p.x);
    }
    // The slices are taken off the left of what remains, left to right.
    std::vector<Vec2> rest(polygon.begin(), polygon.end());
    for (std::size_t i = 0; i <= pr.size() && rest.size() >= 3; ++i) {
        const double a = i == 0 ? -INF : pr[i - 1].x;
        const double b = i == pr.size() ? INF : pr[i].x;
        if (a >= right_end) break;
        if (b <= left_end) continue;
        std::vector<Vec2> slice;
        if (std::isfinite(b)) {
            slice = clip_polygon_axis(rest, 0, b, false);
            rest = clip_polygon_axis(rest, 0, b, true);
        } else {
            slice = std::move(rest);
            rest.clear();
        }
        if (slice.size() < 3) continue;
        const double sa = std::isfinite(a) ? a : pr.front().x - 1.0;
        const double sb = std::isfinite(b) ? b : pr.back().x + 1.0;
        const double ta = boundary_at(g, profiel, sa);
        const double tb = boundary_at(g, profiel, sb);
        if (ta == tb) {
            level_clip(slice, ta);
            continue;
        }
        const double slope = (tb - ta) / (sb - sa);
        std::vector<Vec2> c = clip_half_plane(slice, [&](Vec2 p) {
            const double d = p.y - (ta + (p.x - sa) * slope);
            return above ? d : -d;
        });
        if (c.size() >= 3) out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::vector<std::vector<Vec2>>> clip_rows(
    std::span<const std::vector<Vec2>> polygons, std::span<const Rijgrens> boundaries,
    const Profiel* profiel) {
    std::vector<std::vector<std::vector<Vec2>>> rows;
    for (std::size_t r = 0; r + 1 < boundaries.size(); ++r) {
        const Rijgrens& g = boundaries[r];
        const Rijgrens& h = boundaries[r + 1];
        std::vector<std::vector<Vec2>> row;
        for (const std::vector<Vec2>& poly : polygons) {
            std::vector<std::vector<Vec2>> lower;
            if (g.clips()) {
                lower = clip_row_boundary(poly, g, profiel, true);
            } else {
                lower.push_back(poly);
            }
            for (const std::vector<Vec2>& piece : lower) {
                if (h.clips()) {
                    for (std::vector<Vec2>& c : clip_row_boundary(piece, h, profiel, false)) {
                        row.push_back(std::move(c));
                    }
                } else {
                    row.push_back(piece);
                }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

double row_mid_level(double smin, double smax, const Profiel* profiel,
                     std::span<const Rijgrens> boundaries, double d_hi, std::size_t r) {
    const double c = (smin + smax) / 2.0;
    const double lo = num::max(boundary_at(boundaries[r], profiel, c), 0.0);
    double hi = boundary_at(boundaries[r + 1], profiel, c);
    if (std::isinf(hi)) hi = d_hi;
    return (lo + num::min(hi, d_hi)) / 2.0;
}

std::vector<Vec2> insert_boundary_vertices(std::span<const Vec2> polygon,
                                           std::span<const Rijgrens> inner,
                                           const Profiel* profiel, double a) {
    std::vector<Vec2> out;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = polygon[i];
        const Vec2 q = polygon[(i + 1) % n];
        out.push_back(p);
        if (!(std::fabs(p.x - a) <= 1e-7 && std::fabs(q.x - a) <= 1e-7)) continue;
        std::vector<double> ts;
        for (const Rijgrens& g : inner) {
            const double t = boundary_at(g, profiel, a);
            if (t > num::min(p.y, q.y) && t < num::max(p.y, q.y)) ts.push_back(t);
        }
        std::stable_sort(ts.begin(), ts.end(), below);
        if (q.y < p.y) std::reverse(ts.begin(), ts.end());
        for (const double t : ts) out.push_back({a, t});
    }
    return out;
}

// [SECTION] Joints

namespace {

// The s range of each polygon, so that a cross-section skips the polygons
// it cannot meet.
std::vector<std::pair<double, double>> s_ranges(std::span<const std::vector<Vec2>> polygons) {
    std::vector<std::pair<double, double>> out;
    for (const std::vector<Vec2>& poly : polygons) {
        double lo = INF;
        double hi = -INF;
        for (const Vec2 p : poly) {
            lo = num::min(lo, p.x);
            hi = num::max(hi, p.x);
        }
        out.push_back({lo, hi});
    }
    return out;
}

// The summed cross-section depth of the polygons at s.
double depth_at(std::span<const std::vector<Vec2>> polygons,
                std::span<const std::pair<double, double>> ranges, double s) {
    double sum = 0.0;
    std::vector<double> ts;
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        if (!(ranges[k].first <= s && s <= ranges[k].second)) continue;
        const std::vector<Vec2>& poly = polygons[k];
        ts.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vec2 a = poly[i];
            const Vec2 b = poly[(i + 1) % poly.size()];
            if ((a.x < s) == (b.x < s)) continue;
            ts.push_back(a.y + (s - a.x) * (b.y - a.y) / (b.x - a.x));
        }
        std::stable_sort(ts.begin(), ts.end(), below);
        for (std::size_t i = 0; i + 1 < ts.size(); i += 2) sum += ts[i + 1] - ts[i];
    }
    return sum;
}

// The segment of ascending positions that holds x, clamped to the inner
// segments.
std::size_t segment_of(std::span<const double> pos, double x) {
    const auto it = std::upper_bound(pos.begin(), pos.end(), x);
    const std::size_t i = static_cast<std::size_t>(it - pos.begin());
    return std::clamp<std::size_t>(i == 0 ? 0 : i - 1, 0, pos.size() - 2);
}

}  // namespace

double area_at(const Rijvak& v, double x) {
    if (v.p.size() < 2) return 0.0;
    const double xc = num::clamp(x, v.p.front(), v.p.back());
    const std::size_t i = segment_of(v.p, xc);
    const double d = xc - v.p[i];
    return v.a[i] + v.wd[i] * d +
           0.5 * (v.wd[i + 1] - v.wd[i]) / num::max(v.p[i + 1] - v.p[i], 1e-12) * d * d;
}

double position_at_area(const Rijvak& v, double a) {
    if (v.p.size() < 2) return v.p.empty() ? 0.0 : v.p.front();
    const auto it = std::lower_bound(v.a.begin(), v.a.end(), a);
    const std::size_t j = static_cast<std::size_t>(it - v.a.begin());
    const std::size_t i = std::clamp<std::size_t>(j == 0 ? 0 : j - 1, 0, v.p.size() - 2);
    const double g = 0.5 * (v.wd[i + 1] - v.wd[i]) / num::max(v.p[i + 1] - v.p[i], 1e-12);
    const double r = a - v.a[i];
    double x;
    if (std::fabs(g) < 1e-12) {
        x = v.p[i] + r / num::max(v.wd[i], 1e-12);
    } else {
        x = v.p[i] + (std::sqrt(num::max(4.0 * g * r + v.wd[i] * v.wd[i], 0.0)) - v.wd[i]) / (2.0 * g);
    }
    return num::clamp(x, v.p[i], v.p[i + 1]);
}

std::vector<Rijvak> row_sections(std::span<const std::vector<Vec2>> polygons, double g) {
    std::vector<double> xs;
    for (const std::vector<Vec2>& poly : polygons) {
        for (const Vec2 p : poly) xs.push_back(p.x);
    }
    std::stable_sort(xs.begin(), xs.end(), below);
    std::vector<double> bp;
    for (const double x : xs) {
        if (bp.empty() || !(std::fabs(x - bp.back()) < 1e-9)) bp.push_back(x);
    }
    std::vector<Rijvak> out;
    const std::size_t n = bp.size();
    if (n < 2) return out;
    const std::vector<std::pair<double, double>> ranges = s_ranges(polygons);
    std::vector<double> right(n, 0.0), left(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 < n) right[i] = depth_at(polygons, ranges, bp[i] + 1e-6 * (bp[i + 1] - bp[i]));
        if (i > 0) left[i] = depth_at(polygons, ranges, bp[i] - 1e-6 * (bp[i] - bp[i - 1]));
    }
    auto empty_gap = [&](std::size_t i) {
        return right[i] <= 1e-9 && (i + 1 >= n || left[i + 1] <= 1e-9);
    };
    std::size_t i = 0;
    while (i < n) {
        if (empty_gap(i)) {
            ++i;
            continue;
        }
        Rijvak v;
        v.g = g;
        v.p = {g * bp[i]};
        v.wd = {right[i]};
        v.a = {0.0};
        while (i + 1 < n && !empty_gap(i)) {
            if (v.p.size() > 1 && std::fabs(v.wd.back() - right[i]) > 1e-9) {
                v.p.push_back(g * bp[i] + 1e-9);
                v.wd.push_back(right[i]);
                v.a.push_back(v.a.back());
            }
            const double area = v.a.back() + (bp[i + 1] - bp[i]) * g * (right[i] + left[i + 1]) / 2.0;
            v.p.push_back(g * bp[i + 1]);
            v.wd.push_back(left[i + 1]);
            v.a.push_back(area);
            v.m = num::max(v.m, num::max(right[i], left[i + 1]));
            ++i;
        }
        if (v.p.size() > 1 && v.a.back() > 1e-9) {
            v.s0 = v.p.front() / g;
            v.s1 = v.p.back() / g;
            out.push_back(std::move(v));
        }
        if (i + 1 >= n) break;
    }
    return out;
}

double choose_phase(std::span<const std::vector<Rijvak>> rows, double l, double stagger) {
    const std::uint64_t count = num::sat_cast<std::uint64_t>(num::round(l / 0.01));
    double best_worst = -INF;
    std::uint64_t best_small = std::numeric_limits<std::uint64_t>::max();
    double best_phase = 0.0;
    for (std::uint64_t j = 0; j < count; ++j) {
        const double p = 0.01 * static_cast<double>(j);
        double worst = INF;
        std::uint64_t small = 0;
        auto score = [&](double f) {
            f = (f < 0.001 || f > 0.999) ? 1.0 : num::min(f, 1.0);
            if (!std::isnan(f)) worst = num::min(worst, f);
            if (f < 0.499999999) ++small;
        };
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const double o = p - static_cast<double>(r % 2) * stagger;
            for (const Rijvak& v : rows[r]) {
                if (!(v.p.back() - v.p.front() >= 2.0 * l)) continue;
                const double c1 = std::ceil((v.p.front() - o) / l) * l + o;
                const double c2 = std::floor((v.p.back() - o) / l) * l + o;
                const double full = num::max(v.m * l, 1e-9);
                score(area_at(v, c1) / full);
                score((v.a.back() - area_at(v, c2)) / full);
            }
        }
        if (worst > best_worst + 1e-9 ||
            (std::fabs(worst - best_worst) <= 1e-9 && small < best_small)) {
            best_worst = worst;
            best_small = small;
            best_phase = p;
        }
    }
    if (!std::isfinite(best_worst)) return 0.0;
    return best_phase;
}

Voegkaart place_knots(const Rijvak& v, double offset, double l) {
    Voegkaart k;
    const double first = v.p.front();
    const double last = v.p.back();
    double c = std::ceil((first - offset) / l) * l + offset;
    while (c < last - 1e-6 && k.size() < MAX_KNOTS) {
        if (c > first + 1e-6) k.push_back({c, c});
        if (!(c + l > c)) break;
        c += l;
    }
    if (k.empty()) return k;
    const double half = 0.5 * l * v.m;
    const double tiny = 1e-6 * l;
    const double total = v.a.back();
    const double a = area_at(v, k.front().pos);
    if (tiny < a && a < half - 1e-9) {
        if (k.size() == 1) {
            if (total < 2.0 * half) return {};
            k.front().pos = position_at_area(v, 0.5 * total);
        } else {
            k.front().pos = position_at_area(v, 0.5 * area_at(v, k[1].pos));
        }
    }
    const double rem = total - area_at(v, k.back().pos);
    if (tiny < rem && rem < half - 1e-9) {
        if (k.size() == 1) {
            if (total < 2.0 * half) return {};
            k.back().pos = position_at_area(v, 0.5 * total);
        } else {
            const double before = k[k.size() - 2].pos;
            const double b = area_at(v, before);
            const double x = position_at_area(v, b + 0.5 * (total - b));
            if (x > before + 1e-6) k.back().pos = x;
        }
    }
    return k;
}

double u_of(const Voegkaart& k, double x) {
    if (k.empty()) return x;
    if (x <= k.front().pos) return x - k.front().pos + k.front().pat;
    if (x >= k.back().pos) return x - k.back().pos + k.back().pat;
    const auto it = std::upper_bound(k.begin(), k.end(), x,
                                     [](double v, const Knoop& n) { return v < n.pos; });
    const std::size_t j = static_cast<std::size_t>(it - k.begin());
    const std::size_t i = std::clamp<std::size_t>(j == 0 ? 0 : j - 1, 0, k.size() - 2);
    return k[i].pat + (x - k[i].pos) * (k[i + 1].pat - k[i].pat) /
                          num::max(k[i + 1].pos - k[i].pos, 1e-12);
}

namespace {

double slope(const Knoop& a, const Knoop& b) {
    return (b.pat - a.pat) / num::max(b.pos - a.pos, 1e-12);
}

}  // namespace

bool stretched_at(const Voegkaart& k, double x) {
    if (k.size() < 2) return false;
    for (std::size_t i = 0; i + 1 < k.size(); ++i) {
        if (k[i].pos - 1e-9 <= x && x <= k[i + 1].pos + 1e-9) {
            return std::fabs(slope(k[i], k[i + 1]) - 1.0) > 1e-6;
        }
    }
    return false;
}

std::vector<double> knot_kinks(const Voegkaart& k, double g) {
    std::vector<double> out;
    for (std::size_t i = 0; i < k.size(); ++i) {
        const double before = i == 0 ? 1.0 : slope(k[i - 1], k[i]);
        const double after = i + 1 == k.size() ? 1.0 : slope(k[i], k[i + 1]);
        if (std::fabs(after - before) > 1e-9) out.push_back(k[i].pos / g);
    }
    return out;
}

}  // namespace mirt::core::stadsgen
