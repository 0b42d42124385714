// Moon craters, basins, relief, graded sites and ray hits.
#include "core/maan/terrein.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/sim/site_grade.h"
#include "core/planet/planet.h"
#include "core/stelsel.h"

namespace mirt::core::maan {

namespace {

using glm::dvec3;
constexpr double PI = std::numbers::pi;

struct Xorshift32 {
    std::uint32_t s;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s / 4294967295.0;
    }
};

std::uint32_t boulder_seed(double u) {
    const double v = u * 1000000.0;
    if (!(v > 0.0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

std::size_t cell(double x) {
    const double c = std::floor((x + 1.0) * 0.5 * static_cast<double>(BUCKET_EDGE));
    return static_cast<std::size_t>(num::clamp(c, 0.0, static_cast<double>(BUCKET_EDGE - 1)));
}

std::size_t bucket_of(const dvec3& d) { return (cell(d.x) * BUCKET_EDGE + cell(d.y)) * BUCKET_EDGE + cell(d.z); }

dvec3 random_direction(Xorshift32& rng) {
    const double y = 2.0 * rng.next() - 1.0;
    const double phi = 2.0 * PI * rng.next();
    const double rho = std::sqrt(std::fmax(1.0 - y * y, 0.0));
    return {std::cos(phi) * rho, y, std::sin(phi) * rho};
}

std::uint64_t cells_per_edge(double radius) {
    return static_cast<std::uint64_t>(num::clamp(std::round(radius / 12.0), 4.0, 160.0));
}

}  // namespace

MaanTerrein MaanTerrein::generate(double radius, std::uint32_t seed) {
    MaanTerrein t;
    t.radius = radius;
    Xorshift32 rng{seed == 0 ? 1u : seed};
    for (int i = 0; i < 3; ++i) {
        const dvec3 c = random_direction(rng);
        t.basins.push_back({c, 0.35 + 0.25 * rng.next()});
    }
    const struct {
        int count;
        double from, to;
    } classes[] = {{5, 0.18, 0.30}, {30, 0.06, 0.14}, {160, 0.015, 0.05}, {450, 0.013, 0.028}};
    for (const auto& cls : classes) {
        for (int i = 0; i < cls.count; ++i) {
            Krater k;
            k.centre = random_direction(rng);
            k.size = cls.from + (cls.to - cls.from) * rng.next();
            k.depth = radius * k.size * 0.22 * (0.7 + 0.6 * rng.next());
            k.variation = rng.next();
            t.craters.push_back(k);
        }
    }
    t.buckets.assign(BUCKET_EDGE * BUCKET_EDGE * BUCKET_EDGE, {});
    for (std::uint32_t i = 0; i < t.craters.size(); ++i) {
        const Krater& k = t.craters[i];
        const double f = k.variation < 0.35 ? 5.0 : 1.6;
        const double g = std::fmin(k.size * f * 0.5, PI / 2.0);
        const double h = 2.0 * std::sin(g) + 0.001;
        for (std::size_t x = cell(k.centre.x - h); x <= cell(k.centre.x + h); ++x) {
            for (std::size_t y = cell(k.centre.y - h); y <= cell(k.centre.y + h); ++y) {
                for (std::size_t z = cell(k.centre.z - h); z <= cell(k.centre.z + h); ++z) {
                    t.buckets[(x * BUCKET_EDGE + y) * BUCKET_EDGE + z].push_back(i);
                }
            }
        }
    }
    t.sites.radius = radius;
    t.sites.n = cells_per_edge(radius);
    return t;
}

double MaanTerrein::height_at(const dvec3& dir) const {
    const dvec3 d = unit_or_zero(dir);
    double sum = 0.0;
    for (const std::uint32_t i : buckets[bucket_of(d)]) {
        const Krater& k = craters[i];
        const double dot = vec::dot(d, k.centre);
        if (dot < std::cos(1.6 * k.size)) continue;
        const double s = std::acos(num::clamp(dot, -1.0, 1.0)) / k.size;
        double e = 0.0;
        if (s < 1.0) {
            e = 1.25 * s * s - 1.0;
            if (k.size > 0.15 && s < 0.3) e += 0.55 * (1.0 - s / 0.3) * (1.0 - s / 0.3);
        } else if (s < 1.6) {
            const double q = 1.0 - (s - 1.0) / 0.6000000000000001;
            e = 0.25 * q * q;
        }
        sum += (1.0 - 0.45 * k.variation) * e * k.depth;
    }
    const double basin = basin_weight(d);
    const double gentle = 0.6 * (0.5 * std::sin(2.0 * d.x + 6.0 * d.z) + std::sin(7.0 * d.x) * std::cos(5.0 * d.y));
    return gentle * (1.0 - 0.8 * basin) + sum * (1.0 - 0.5 * basin) - 1.2 * basin;
}

double MaanTerrein::surface_height(const dvec3& dir) const {
    const double r = radius + height_at(dir);
    if (sites.sites.empty()) return r;
    return sim::graded_radius(sites, unit_or_zero(dir), r);
}

dvec3 MaanTerrein::surface_normal_at(const dvec3& dir) const { return surface_normal_at(dir, 0.002); }

dvec3 MaanTerrein::surface_normal_at(const dvec3& dir, double step) const {
    const dvec3 d = unit_or_zero(dir);
    const auto [e1, e2] = tangent_basis(d);
    const auto point = [&](const dvec3& q) { return unit_or_zero(q) * surface_height(q); };
    dvec3 n = vec::normalise(vec::cross(point(d + step * e2) - point(d - step * e2),
                                        point(d + step * e1) - point(d - step * e1)));
    if (vec::dot(n, d) < 0.0) n = -n;
    return n;
}

double MaanTerrein::crater_depth_near(const dvec3& dir) const {
    const dvec3 d = unit_or_zero(dir);
    double best = 0.0;
    for (const std::uint32_t i : buckets[bucket_of(d)]) {
        const Krater& k = craters[i];
        if (!(std::acos(num::clamp(vec::dot(d, k.centre), -1.0, 1.0)) < 0.75 * k.size)) continue;
        const double e = (1.0 - 0.45 * k.variation) * k.depth;
        if (!std::isnan(e)) best = std::fmax(best, e);
    }
    return best;
}

double MaanTerrein::basin_weight(const dvec3& d) const {
    double basin = 0.0;
    for (const Bekken& b : basins) {
        const double wobble = 1.0 + 0.18 * (0.6 * std::sin(11.0 * d.y) + std::sin(9.0 * d.x) * std::cos(7.0 * d.z));
        const double w =
            std::fmin(std::fmax(1.0 - std::acos(num::clamp(vec::dot(d, b.centre), -1.0, 1.0)) / b.size / wobble, 0.0),
                      0.25) *
            4.0;
        if (!std::isnan(w)) basin = std::fmax(basin, w);
    }
    return basin;
}

double MaanTerrein::albedo_at(const dvec3& dir) const {
    const dvec3 d = unit_or_zero(dir);
    double b = 1.0 - 0.38 * basin_weight(d);
    for (const std::uint32_t i : buckets[bucket_of(d)]) {
        const Krater& k = craters[i];
        const double s = std::acos(num::clamp(vec::dot(d, k.centre), -1.0, 1.0)) / k.size;
        const double h = num::clamp(1.0 - k.variation / 0.35, 0.0, 1.0);
        if (s < 1.6) b += (0.7 * h + 0.3) * 0.18 * num::clamp(1.0 - std::fabs(s - 1.0) / 0.4, 0.0, 1.0);
        if (s > 0.9 && s < 5.0 && h > 0.0) {
            const auto [e1, e2] = tangent_basis(k.centre);
            const double a = std::atan2(vec::dot(d, e2), vec::dot(d, e1));
            const double ray = std::fmax(std::sin(9.0 * a + k.depth) * std::cos(23.0 * a + 50.0 * k.size), 0.0);
            b += h * ray * ray * ray * 0.35 * (1.0 - (s - 0.9) / 4.1);
        }
    }
    return std::fmin(std::fmax(b, 0.4), 1.45);
}

std::vector<MaanKei> MaanTerrein::scatter_boulders(std::uint32_t seed) const {
    constexpr double TAU = 2.0 * std::numbers::pi;
    Xorshift32 rng{(seed == 0 ? 1u : seed) ^ 0x9e3779b9u};
    std::vector<MaanKei> out;
    const auto in_basin = [&](const dvec3& d, double limit) {
        return !basins.empty() && basin_weight(unit_or_zero(d)) > limit;
    };
    for (const Krater& k : craters) {
        if (!(k.size > 0.015)) continue;
        const double count = std::floor(260.0 * k.size);
        const auto n = count >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(count);
        const auto [e1, e2] = tangent_basis(k.centre);
        for (std::uint64_t i = 0; i < n; ++i) {
            const double u1 = rng.next(), u2 = rng.next(), u3 = rng.next(), u4 = rng.next(), u5 = rng.next();
            const double theta = TAU * u1;
            const double reach = (0.95 + 0.9 * u2) * k.size;
            const dvec3 t = unit_or_zero(std::cos(theta) * e1 + std::sin(theta) * e2);
            MaanKei kei;
            kei.dir = unit_or_zero(k.centre * std::cos(reach) + t * std::sin(reach));
            kei.size = u3 * u3 * u3 * 1.4 * std::fmin(k.size / 0.1, 1.5) + 0.25;
            kei.angle = TAU * u4;
            kei.seed = boulder_seed(u5);
            if (!in_basin(kei.dir, 0.5)) out.push_back(kei);
        }
    }
    for (int i = 0; i < 140; ++i) {
        const double u1 = rng.next(), u2 = rng.next(), u3 = rng.next(), u4 = rng.next(), u5 = rng.next();
        const double y = 2.0 * u1 - 1.0;
        const double phi = TAU * u2;
        const double rho = std::sqrt(std::fmax(1.0 - y * y, 0.0));
        MaanKei kei;
        kei.dir = {std::cos(phi) * rho, y, std::sin(phi) * rho};
        kei.size = u3 * u3 * 0.6 + 0.2;
        kei.angle = TAU * u4;
        kei.seed = boulder_seed(u5);
        if (!in_basin(kei.dir, 0.3)) out.push_back(kei);
    }
    return out;
}

std::optional<dvec3> MaanTerrein::ray_hit(const dvec3& origin, const dvec3& direction, double max_distance) const {
    const auto altitude = [&](double o) {
        const dvec3 p = origin + o * direction;
        return vec::length(p) - surface_height(p);
    };
    if (!(altitude(0.0) > 0.0) || !(max_distance > 0.0)) return std::nullopt;
    double o = 0.0;
    for (;;) {
        const double f = o + num::clamp(altitude(o) / 2.0, 0.5, 40.0);
        if (altitude(f) <= 0.0) {
            double lo = o, hi = f;
            for (int i = 0; i < 16; ++i) {
                const double mid = 0.5 * (lo + hi);
                (altitude(mid) > 0.0 ? lo : hi) = mid;
            }
            return vec::normalise(origin + hi * direction);
        }
        if (!(f < max_distance)) return std::nullopt;
        o = f;
    }
}

dvec3 snap_to_cube_grid(const dvec3& dir, double sphere_radius, double cell_size) {
    const auto n = static_cast<std::int64_t>(std::fmax(std::round(sphere_radius * PI / 2.0 / std::fmax(cell_size, 0.001)), 4.0));
    const CubeCell c = cube_cell_of_dir(dir, n);
    const double a = std::tan(((static_cast<double>(c.i) + 0.5) / static_cast<double>(n) * 2.0 - 1.0) * PI / 4.0);
    const double b = std::tan(((static_cast<double>(c.j) + 0.5) / static_cast<double>(n) * 2.0 - 1.0) * PI / 4.0);
    dvec3 v;
    switch (c.face) {
    case 0: v = {1.0, b, -a}; break;
    case 1: v = {-1.0, b, a}; break;
    case 2: v = {a, 1.0, -b}; break;
    case 3: v = {a, -1.0, b}; break;
    case 4: v = {a, b, 1.0}; break;
    default: v = {-a, b, -1.0}; break;
    }
    return vec::normalise(v);
}

dvec3 unit_or_zero(const dvec3& d) {
    const double l = vec::length(d);
    return l > 0.0 ? d / l : d;
}

std::pair<dvec3, dvec3> tangent_basis(const dvec3& c) {
    return vec::dvec3_tangent_basis(c);
}

MaanTerrein demo_moon_terrain() {
    const stelsel::Stelsel s = stelsel::Stelsel::default_system();
    return MaanTerrein::generate(s.moons.at(0).radius, 7);
}

}  // namespace mirt::core::maan
