// Site grading: adding, advancing, blending and outlining graded sites.
//
// Sections: [SECTION] Helpers, [SECTION] Building the set,
// [SECTION] Queries, [SECTION] Outlines
#include "core/sim/site_grade.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/planet/planet.h"

namespace mirt::core::sim {

using glm::dvec3;

namespace {

// [SECTION] Helpers

constexpr double PI = std::numbers::pi;

bool complete(const GradedSite& s) {
    return s.settle_time <= 0.0 || std::fmax(s.elapsed / s.settle_time, 0.0) >= 1.0;
}

// The progress ramp of a site at footprint distance d.
double ramp(const GradedSite& s, double d) {
    if (complete(s)) return 1.0;
    const double p = std::fmax(s.elapsed / s.settle_time, 0.0);
    const double q = num::clamp(d / std::fmax(s.radius + s.falloff, 1e-6), 0.0, 1.0);
    return num::smoothstep01(num::clamp(1.55 * p - 0.55 * q, 0.0, 1.0));
}

// The sites listed in dir's cell, or none.
const std::vector<std::uint32_t>* cell_sites(const SiteGrading& g, const dvec3& dir) {
    if (g.sites.empty() || g.n == 0) return nullptr;
    const auto it = g.buckets.find(cube_cell_index(dir, g.n));
    return it == g.buckets.end() ? nullptr : &it->second;
}

template <class F>
void for_cell_sites(const SiteGrading& g, const dvec3& dir, F&& f) {
    const std::vector<std::uint32_t>* list = cell_sites(g, dir);
    if (!list) return;
    for (const std::uint32_t i : *list) {
        if (i >= g.sites.size()) {
            mirt::panic("site grading cell names site " + std::to_string(i) + " of " + std::to_string(g.sites.size()));
        }
        const GradedSite& s = g.sites[i];
        if (!f(s, s.footprint_distance(dir, g.radius))) return;
    }
}

// The rectangle frame at the centre: f along the site's axis, s across.
struct RectFrame {
    dvec3 c, f, s;
};

RectFrame rect_frame(const GradedSite& site) {
    const dvec3 c = site.centre;
    const dvec3 f = vec::normalise(site.axis - vec::dot(site.axis, c) * c);
    return {c, f, vec::cross(f, c)};
}

}  // namespace

// [SECTION] Building the set

SiteGrading site_grading_new(double radius) {
    SiteGrading g;
    g.radius = radius;
    g.n = static_cast<std::uint64_t>(num::clamp(num::round(2.0 * radius / 24.0), 4.0, 160.0));
    return g;
}

bool add_site(SiteGrading& g, GradedSite site) {
    for (const GradedSite& s : g.sites) {
        if (s.id == site.id) return false;
    }
    const std::uint64_t n = std::max<std::uint64_t>(g.n, 1);
    const dvec3 c = site.centre;
    std::vector<std::uint64_t> cells{cube_cell_index(c, n)};
    const auto put = [&](const dvec3& d) {
        const std::uint64_t k = cube_cell_index(d, n);
        if (std::find(cells.begin(), cells.end(), k) == cells.end()) cells.push_back(k);
    };
    const double T = site.radius + site.falloff;
    const std::int64_t K = std::max<std::int64_t>(num::sat_cast<std::int64_t>(std::ceil(0.25 * T)), 1);
    const auto [e1, e2] = vec::dvec3_tangent_basis(c);
    for (std::int64_t k = 1; k <= K; ++k) {
        const double r = static_cast<double>(k) * T / static_cast<double>(K);
        std::int64_t N = num::sat_cast<std::int64_t>(std::ceil(2.0 * PI * r * 0.25));
        if (N < 9) N = 8;
        for (std::int64_t i = 0; i < N; ++i) {
            const double th = 2.0 * PI * static_cast<double>(i) / static_cast<double>(N);
            put(vec::normalise(std::cos(r / g.radius) * c +
                               std::sin(r / g.radius) * (std::cos(th) * e1 + std::sin(th) * e2)));
        }
    }
    const auto index = static_cast<std::uint32_t>(g.sites.size());
    g.sites.push_back(std::move(site));
    for (const std::uint64_t k : cells) g.buckets[k].push_back(index);
    return true;
}

std::vector<std::uint64_t> advance(SiteGrading& g, double dt) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t i = 0; i < g.sites.size(); ++i) {
        GradedSite& s = g.sites[i];
        if (!(s.settle_time > 0.0) || complete(s)) continue;
        s.elapsed = std::fmin(s.elapsed + std::fmax(dt, 0.0), s.settle_time);
        out.push_back(i);
    }
    return out;
}

// [SECTION] Queries

double rectangle_depth(const GradedSite& site, const dvec3& p, double R) {
    if (site.footprint != SiteFootprint::Rect) return 0.0;
    const GradedSite::RectCoords c = site.rect_coords(p, R);
    return std::fmax(0.0, num::min(site.half_z - std::fabs(c.across), site.half_x - std::fabs(c.along)));
}

double graded_radius(const SiteGrading& g, const dvec3& p, double base) {
    struct Group {
        bool winner = false;
        double a = 0.0, target = 0.0;
        double W = 0.0, num = 0.0, den = 0.0;
    };
    Group circle, rect;
    for_cell_sites(g, p, [&](const GradedSite& s, double d) {
        if (!(d < s.radius + s.falloff)) return true;
        const double a = ramp(s, d);
        if (!(a > 0.0)) return true;
        Group& grp = s.footprint == SiteFootprint::Round ? circle : rect;
        if (d <= s.radius) {
            if (!grp.winner || a > grp.a || (a == grp.a && s.level > grp.target)) {
                grp.winner = true;
                grp.a = a;
                grp.target = s.level;
            }
            return true;
        }
        const double w = s.falloff <= 0.0 ? 0.0 : a * num::smoothstep01(1.0 - (d - s.radius) / s.falloff);
        if (!(w > 0.0)) return true;
        const double k = w / std::fmax(1.0 - w, 1e-6);
        grp.W += w;
        grp.num += k * s.level;
        grp.den += k;
        return true;
    });
    double h = base;
    if (circle.winner) {
        h = base + (circle.target - base) * circle.a;
    } else if (circle.W > 0.0) {
        h = base + (circle.num / circle.den - base) * std::fmin(circle.W, 1.0);
    }
    if (rect.winner) {
        const bool circle_wins =
            circle.winner && (circle.a > rect.a || (circle.a == rect.a && circle.target >= rect.target));
        if (!circle_wins) h = h + (rect.target - h) * rect.a;
    } else if (rect.W > 0.0 && !circle.winner) {
        h = h + ((circle.num + rect.num) / (circle.den + rect.den) - h) * std::fmin(circle.W + rect.W, 1.0);
    }
    return h;
}

double influence_at(const SiteGrading& g, const dvec3& p) {
    double best = 0.0;
    for_cell_sites(g, p, [&](const GradedSite& s, double d) {
        if (!(d < s.radius + s.falloff)) return true;
        const double v = d <= s.radius ? 1.0 : 1.0 - (d - s.radius) / std::fmax(s.falloff, 1e-6);
        best = num::max(best, v * ramp(s, d));
        return true;
    });
    return best;
}

bool contains(const SiteGrading& g, const dvec3& p, double factor) {
    bool hit = false;
    for_cell_sites(g, p, [&](const GradedSite& s, double d) {
        hit = d <= s.radius + s.falloff * factor;
        return !hit;
    });
    return hit;
}

bool near_rectangle_edge(const SiteGrading& g, const dvec3& p, double band) {
    bool hit = false;
    for_cell_sites(g, p, [&](const GradedSite& s, double d) {
        hit = s.footprint == SiteFootprint::Rect && band > std::fabs(d - s.radius) &&
              band > rectangle_depth(s, p, g.radius);
        return !hit;
    });
    return hit;
}

bool near_edge(const SiteGrading& g, const dvec3& p, double band) {
    bool hit = false;
    for_cell_sites(g, p, [&](const GradedSite& s, double d) {
        hit = band > std::fabs(d - s.radius) &&
              (s.footprint == SiteFootprint::Round || band > rectangle_depth(s, p, g.radius));
        return !hit;
    });
    return hit;
}

std::pair<bool, double> complete_target_at(const SiteGrading& g, const dvec3& p) {
    bool found = false;
    double best = 0.0;
    for_cell_sites(g, p, [&](const GradedSite& s, double d) {
        if (complete(s) && d <= s.radius && !std::isnan(s.level)) {
            best = found ? std::fmax(best, s.level) : s.level;
            found = true;
        }
        return true;
    });
    return {found, found ? best : 0.0};
}

// [SECTION] Outlines

std::vector<SiteOutline> site_outlines(const SiteGrading& g) {
    constexpr double OFFSETS[4] = {0.05, 0.5, 1.0, 1.5};
    const double R = g.radius;
    std::vector<SiteOutline> out;
    for (const GradedSite& s : g.sites) {
        if (!complete(s)) continue;
        const dvec3 c = s.centre;
        if (s.footprint == SiteFootprint::Round) {
            const auto [e1, e2] = vec::dvec3_tangent_basis(c);
            const std::int64_t N = std::max<std::int64_t>(num::sat_cast<std::int64_t>(std::ceil(2.0 * PI * s.radius * 2.0)), 8);
            SiteOutline o{s.level, {}};
            for (std::int64_t j = 0; j <= N; ++j) {
                const double th = 2.0 * PI * static_cast<double>(j) / static_cast<double>(N);
                const dvec3 u = vec::normalise(std::cos(th) * e1 + std::sin(th) * e2);
                const auto at = [&](double x) { return vec::normalise(std::cos(x / R) * c + std::sin(x / R) * u); };
                OutlineSample smp;
                smp.out_005 = at(s.radius + OFFSETS[0]);
                smp.out_05 = at(s.radius + OFFSETS[1]);
                smp.out_10 = at(s.radius + OFFSETS[2]);
                smp.out_15 = at(s.radius + OFFSETS[3]);
                smp.point = at(s.radius);
                smp.outward = vec::normalise((smp.point - c) - vec::dot(smp.point - c, smp.point) * smp.point);
                o.samples.push_back(smp);
            }
            out.push_back(std::move(o));
            continue;
        }
        const RectFrame fr = rect_frame(s);
        const double ha = s.half_z, hl = s.half_x;  // across, along
        const auto local = [&](double x, double y) {
            const double sx = std::sin(x / R), sy = std::sin(y / R);
            return vec::normalise(std::sqrt(std::fmax(1.0 - sx * sx - sy * sy, 0.0)) * c + sx * fr.s + sy * fr.f);
        };
        struct Edge {
            double x0, y0, x1, y1, nx, ny;
        };
        const Edge edges[4] = {{-ha, -hl, ha, -hl, 0.0, -1.0},
                               {ha, -hl, ha, hl, 1.0, 0.0},
                               {ha, hl, -ha, hl, 0.0, 1.0},
                               {-ha, hl, -ha, -hl, -1.0, 0.0}};
        for (const Edge& e : edges) {
            const double len = std::hypot(e.x1 - e.x0, e.y1 - e.y0);
            const std::int64_t N = std::max<std::int64_t>(num::sat_cast<std::int64_t>(std::ceil(2.0 * len)), 1);
            SiteOutline o{s.level, {}};
            for (std::int64_t j = 0; j <= N; ++j) {
                const double t = static_cast<double>(j) / static_cast<double>(N);
                const double x = e.x0 + t * (e.x1 - e.x0), y = e.y0 + t * (e.y1 - e.y0);
                OutlineSample smp;
                smp.out_005 = local(x + OFFSETS[0] * e.nx, y + OFFSETS[0] * e.ny);
                smp.out_05 = local(x + OFFSETS[1] * e.nx, y + OFFSETS[1] * e.ny);
                smp.out_10 = local(x + OFFSETS[2] * e.nx, y + OFFSETS[2] * e.ny);
                smp.out_15 = local(x + OFFSETS[3] * e.nx, y + OFFSETS[3] * e.ny);
                smp.point = local(x, y);
                smp.outward = vec::normalise(e.nx * fr.s + e.ny * fr.f);
                o.samples.push_back(smp);
            }
            out.push_back(std::move(o));
        }
    }
    return out;
}

}  // namespace mirt::core::sim
