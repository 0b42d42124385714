// The sea-ice floe layout, its lookup and the active field.
#include "core/planet/sea_ice.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/base/hash.h"
#include "core/base/num.h"
#include "core/planet/ocean_shore.h"
#include "core/planet/planet_ground.h"

namespace mirt::core {

namespace {

// A band of floes: effective distances [from, to), lattice spacing, top.
struct FloeBand {
    double from;
    double to;
    double spacing;
    double top;
    std::uint64_t salt;
    std::uint8_t large;
};

constexpr FloeBand BANDS[] = {
    {20.0, 35.0, 11.0, 0.2, 1, 1},
    {35.0, 50.0, 4.2, 0.12, 2, 0},
};

std::uint64_t cell_key(std::int64_t ix, std::int64_t iz) {
    return (static_cast<std::uint64_t>(ix) * 0x9E3779B97F4A7C15ull) ^
           (static_cast<std::uint64_t>(iz) * 0xC2B2AE3D27D4EB4Full);
}

double uniform(std::uint64_t key, std::uint64_t salt, std::uint64_t k) {
    std::uint64_t x = key ^ ((4 * salt + k) * 0x165667B19E3779F9ull);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    return static_cast<double>((x >> 11) ^ (x >> 40)) * 0x1.0p-53;
}

glm::dvec2 seed_point(std::int64_t ix, std::int64_t iz, const FloeBand& band) {
    const std::uint64_t key = cell_key(ix, iz);
    return {(uniform(key, band.salt, 0) * 0.6 + static_cast<double>(ix) + 0.2) * band.spacing,
            (uniform(key, band.salt, 1) * 0.6 + static_cast<double>(iz) + 0.2) * band.spacing};
}

double effective(const glm::dvec2& p, const ShoreSample& s) {
    return ice_effective_distance(p, s.snow_coast, s.shore_distance);
}

// Keeps the part of the polygon where (v - m) . n <= 0.
std::vector<glm::dvec2> clip(const std::vector<glm::dvec2>& poly, const glm::dvec2& m, const glm::dvec2& n) {
    std::vector<glm::dvec2> out;
    out.reserve(poly.size() + 1);
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::dvec2& a = poly[i];
        const glm::dvec2& b = poly[(i + 1) % poly.size()];
        const double da = (a.x - m.x) * n.x + (a.y - m.y) * n.y;
        const double db = (b.x - m.x) * n.x + (b.y - m.y) * n.y;
        const auto cross = [&] { return a + (da / (da - db)) * (b - a); };
        if (da <= 0.0) {
            out.push_back(a);
            if (db > 0.0) out.push_back(cross());
        } else if (db <= 0.0) {
            out.push_back(cross());
        }
    }
    return out;
}

std::vector<glm::dvec2> cut_corners(const std::vector<glm::dvec2>& poly) {
    std::vector<glm::dvec2> out;
    out.reserve(2 * poly.size());
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::dvec2& a = poly[i];
        const glm::dvec2& b = poly[(i + 1) % poly.size()];
        out.push_back(0.75 * a + 0.25 * b);
        out.push_back(0.25 * a + 0.75 * b);
    }
    return out;
}

std::int64_t cell_index(double v) {
    return num::sat_cast<std::int64_t>(std::floor(v / SeaIce::CELL));
}

// The floe of one lattice cell, when it forms.
std::optional<Floe> grow_floe(const OceanShore& shore, const FloeBand& band, std::int64_t ix, std::int64_t iz) {
    const std::uint64_t key = cell_key(ix, iz);
    const glm::dvec2 p = seed_point(ix, iz, band);
    const ShoreSample at = ocean_shore_sample(shore, p);
    if (at.snow_coast < 0.05) return std::nullopt;
    const double e = effective(p, at);
    if (e < band.from || e >= band.to) return std::nullopt;
    const double keep = band.large ? 0.92 : 0.8 - 0.35 * (e - band.from) / (band.to - band.from);
    if (uniform(key, band.salt, 2) > keep) return std::nullopt;
    const double gap = band.large ? uniform(key, band.salt, 3) * 0.9 + 0.5 : uniform(key, band.salt, 3) * 0.6 + 0.35;

    const double h = 1.6 * band.spacing;
    std::vector<glm::dvec2> poly{{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}};
    for (std::int64_t dz = -2; dz <= 2; ++dz) {
        for (std::int64_t dx = -2; dx <= 2; ++dx) {
            if (dx == 0 && dz == 0) continue;
            const glm::dvec2 q = seed_point(ix + dx, iz + dz, band);
            const glm::dvec2 d = q - p;
            const glm::dvec2 n = d / std::hypot(d.x, d.y);
            const glm::dvec2 m = 0.5 * (p + q) - n * (gap / 2.0);
            poly = clip(poly, m, n);
            if (poly.size() < 3) return std::nullopt;
        }
    }
    poly = cut_corners(cut_corners(poly));

    const auto fits = [&] {
        for (const glm::dvec2& v : poly) {
            const ShoreSample s = ocean_shore_sample(shore, v);
            const double ev = effective(v, s);
            if (s.depth < 0.5 || ev < 19.7) return false;
            if (band.large ? ev > band.to + 0.5 : ev < band.from + 0.5) return false;
        }
        return true;
    };
    bool ok = fits();
    for (int tries = 0; tries < 4 && !ok; ++tries) {
        for (glm::dvec2& v : poly) v = p + (v - p) * 0.78;
        ok = fits();
    }
    if (!ok) return std::nullopt;

    double twice_area = 0.0;
    glm::dvec2 sum{0.0, 0.0};
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::dvec2& a = poly[i];
        const glm::dvec2& b = poly[(i + 1) % poly.size()];
        twice_area += a.x * b.y - a.y * b.x;
        sum += a;
    }
    const double area = twice_area / 2.0;
    if (area < 1.5) return std::nullopt;

    Floe f;
    f.centroid = sum / static_cast<double>(poly.size());
    f.outline = std::move(poly);
    f.top = (uniform(key, band.salt, 5) * 0.3 + 0.85) * band.top;
    f.keel_depth = 6.0 * f.top;
    f.shade = uniform(key, band.salt, 6);
    f.size = std::sqrt(area);
    f.large = band.large;
    return f;
}

bool inside(const Floe& f, const glm::dvec2& p) {
    const std::size_t n = f.outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::dvec2& a = f.outline[i];
        const glm::dvec2& b = f.outline[(i + 1) % n];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0.0) return false;
    }
    return true;
}

}  // namespace

IceRidge ice_ridge_height(const glm::dvec2& p, double e) {
    if (!(e >= 5.0 && e < 16.0)) return {};
    const double n = value_noise_2d(p / 25.0 + glm::dvec2{40.0, -12.0});
    if (n < 0.42) return {};
    const double c = value_noise_2d(p / 20.0 + glm::dvec2{-7.0, 3.0});
    const double d = value_noise_2d(p / 13.0 + glm::dvec2{2.0, 9.0});
    const double x = std::fabs(e - ((c - 0.5) * 6.0 + 10.0)) / 1.4;
    const double ridge = std::pow(1.0 - std::min(x, 1.0), 1.5);
    const double strength = (n - 0.42) / 0.1;
    return {std::min(strength, 1.0) * ridge * (d * 0.8 + 0.4), strength};
}

double ice_effective_distance(const glm::dvec2& p, double snow_coast, double shore_distance) {
    const double n1 = value_noise_2d(p / 11.0);
    const double n2 = value_noise_2d(p / 3.7 + glm::dvec2{5.0, 5.0});
    return (1.0 - num::clamp(snow_coast, 0.0, 1.0)) * 75.0 + shore_distance + (n1 - 0.5) * 8.0 + (n2 - 0.5) * 2.5;
}

std::size_t CellKeyHash::operator()(const std::pair<std::int64_t, std::int64_t>& k) const {
    return static_cast<std::size_t>(hash::fmix64(cell_key(k.first, k.second)));
}

std::pair<std::int64_t, std::int64_t> ice_cell_of(const glm::dvec2& p) {
    return {cell_index(p.x), cell_index(p.y)};
}

SeaIce SeaIce::build(std::shared_ptr<const OceanShore> shore) {
    SeaIce ice;
    ice.shore = std::move(shore);
    if (!ice.shore) return ice;
    const OceanShore& grid = *ice.shore;
    const std::optional<ShoreBox> box = snowy_band_box(grid, 0.0, 60.0);
    if (!box || !(box->min.x < box->max.x)) return ice;
    const double xmin = box->min.x;
    const double xmax = box->max.x;
    const double zmin = box->min.y;
    const double zmax = box->max.y;

    for (const FloeBand& band : BANDS) {
        const double s = band.spacing;
        const auto lo = [s](double v) { return num::sat_cast<std::int64_t>(std::floor((v - 2.0 * s) / s)); };
        const auto hi = [s](double v) { return num::sat_cast<std::int64_t>(std::ceil((v + 2.0 * s) / s)); };
        for (std::int64_t iz = lo(zmin); iz <= hi(zmax); ++iz) {
            for (std::int64_t ix = lo(xmin); ix <= hi(xmax); ++ix) {
                if (std::optional<Floe> f = grow_floe(grid, band, ix, iz)) ice.floes.push_back(std::move(*f));
            }
        }
    }

    for (std::size_t idx = 0; idx < ice.floes.size(); ++idx) {
        const std::vector<glm::dvec2>& o = ice.floes[idx].outline;
        glm::dvec2 lo = o.front();
        glm::dvec2 hi = o.front();
        for (const glm::dvec2& v : o) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
        }
        for (std::int64_t cz = cell_index(lo.y); cz <= cell_index(hi.y); ++cz) {
            for (std::int64_t cx = cell_index(lo.x); cx <= cell_index(hi.x); ++cx) {
                ice.cells[{cx, cz}].push_back(idx);
            }
        }
    }
    return ice;
}

IceTop SeaIce::ice_top_at(const glm::dvec2& p) const {
    if (!shore) return {};
    const ShoreSample s = ocean_shore_sample(*shore, p);
    if (s.snow_coast < 0.05) return {};
    if (s.snow_coast > 0.05 && s.shore_distance > -2.5) {
        const double e = effective(p, s);
        if (e < 18.0 && s.depth > -1.5) {
            return {true, ice_ridge_height(p, e).height + 0.25 + 0.3 * (1.0 - num::clamp(e - 1.5, 0.0, 1.0))};
        }
    }
    if (cells.empty()) return {};
    const auto it = cells.find(ice_cell_of(p));
    if (it == cells.end()) return {};
    for (std::size_t idx : it->second) {
        if (inside(floes[idx], p)) return {true, floes[idx].top};
    }
    return {};
}

IceSurface SeaIce::surface_at(const PlanetGround& ground, const glm::dvec3& dir) {
    const std::shared_ptr<const SeaIce> ice = active_sea_ice();
    if (!ice || !ice->shore) return {};
    const ShoreFrame& frame = ice->shore->frame;
    const IceTop top = ice->ice_top_at(frame.to_local(dir));
    if (!top.found) return {};
    const double height = top.height + frame.radius - ground.surface_height_at(dir);
    return {height > 0.0, height};
}

// [SECTION] Active field

namespace {

SharedSlot<SeaIce>& active_slot() {
    static SharedSlot<SeaIce> slot;
    return slot;
}

}  // namespace

void set_active_sea_ice(std::shared_ptr<const SeaIce> field) { active_slot().set(std::move(field)); }

std::shared_ptr<const SeaIce> active_sea_ice() { return active_slot().get(); }

}  // namespace mirt::core
