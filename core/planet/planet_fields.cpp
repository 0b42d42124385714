// The home planet's fixed field functions: noises, regions, furrow, strata.
//
// Sections: [SECTION] Helpers, [SECTION] Noise, [SECTION] Regions,
// [SECTION] Crash furrow, [SECTION] Strata
#include "core/planet/planet_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core {

namespace {

// [SECTION] Helpers

double clamp01(double x) { return num::clamp(x, 0.0, 1.0); }

// Smoothstep from e0 to e1 (e1 may be below e0); a zero span counts 1e-6.
double smoothstep_edges(double e0, double e1, double x) {
    double span = e1 - e0;
    if (span == 0.0) span = 1e-6;
    return smoothstep01((x - e0) / span);
}

// Three octaves, gain 0.5, lacunarity 2, at p·scale + offset.
double fbm3(const glm::dvec3& p, double scale, double offset) {
    return value_noise3_fbm(scale * p.x + offset, scale * p.y + offset, scale * p.z + offset, 3, 0.5,
                            2.0);
}

// max that keeps `a` when b is NaN and takes b when a is NaN.
double fmax2(double a, double b) { return std::fmax(a, b); }

}  // namespace

// [SECTION] Noise

double value_noise3(const glm::dvec3& p, std::uint32_t seed) {
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto ix = static_cast<std::uint64_t>(num::sat_cast<std::int64_t>(fx));
    const auto iy = static_cast<std::uint64_t>(num::sat_cast<std::int64_t>(fy));
    const auto iz = static_cast<std::uint64_t>(num::sat_cast<std::int64_t>(fz));
    const double sx = smoothstep01(p.x - fx), sy = smoothstep01(p.y - fy), sz = smoothstep01(p.z - fz);
    const std::uint64_t h = static_cast<std::uint64_t>(seed) * 0x2545F4914F6CDD1Dull;

    double sum = 0.0;
    for (std::uint64_t dz = 0; dz < 2; ++dz) {
        for (std::uint64_t dy = 0; dy < 2; ++dy) {
            for (std::uint64_t dx = 0; dx < 2; ++dx) {
                std::uint64_t k = h ^ ((ix + dx) * 0x9E3779B97F4A7C15ull) ^
                                  ((iy + dy) * 0xBF58476D1CE4E5B9ull) ^ ((iz + dz) * 0x94D049BB133111EBull);
                k ^= k >> 31;
                k *= 0x7FB5D329728EA185ull;
                k ^= k >> 27;
                const double v = static_cast<double>(k >> 11) * 0x1.0p-53;
                const double w = (dx ? sx : 1.0 - sx) * (dy ? sy : 1.0 - sy) * (dz ? sz : 1.0 - sz);
                sum += v * w;
            }
        }
    }
    return 2.0 * sum - 1.0;
}

double value_noise3_fbm(double x, double y, double z, std::uint32_t octaves, double gain,
                        double lacunarity) {
    auto corner = [](std::uint32_t X, std::uint32_t Y, std::uint32_t Z) {
        std::uint32_t h = (374761393u * X) ^ (668265263u * Y) ^ (1274126177u * Z);
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        return static_cast<double>(h) / 4294967295.0;
    };
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };

    double f = 1.0, a = 0.5, sum = 0.0, total = 0.0;
    for (std::uint32_t o = 0; o < octaves; ++o) {
        const double px = x * f, py = y * f, pz = z * f;
        const std::int32_t X = num::sat_cast<std::int32_t>(std::floor(px));
        const std::int32_t Y = num::sat_cast<std::int32_t>(std::floor(py));
        const std::int32_t Z = num::sat_cast<std::int32_t>(std::floor(pz));
        const double tx = smoothstep01(px - static_cast<double>(X));
        const double ty = smoothstep01(py - static_cast<double>(Y));
        const double tz = smoothstep01(pz - static_cast<double>(Z));
        const auto ux = static_cast<std::uint32_t>(X), uy = static_cast<std::uint32_t>(Y),
                   uz = static_cast<std::uint32_t>(Z);
        const double x00 = lerp(corner(ux, uy, uz), corner(ux + 1, uy, uz), tx);
        const double x10 = lerp(corner(ux, uy + 1, uz), corner(ux + 1, uy + 1, uz), tx);
        const double x01 = lerp(corner(ux, uy, uz + 1), corner(ux + 1, uy, uz + 1), tx);
        const double x11 = lerp(corner(ux, uy + 1, uz + 1), corner(ux + 1, uy + 1, uz + 1), tx);
        const double v = lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
        sum += v * a;
        total += a;
        a *= gain;
        f *= lacunarity;
    }
    return total == 0.0 ? sum : sum / total;
}

// [SECTION] Regions

namespace {

struct SeaCap {
    glm::dvec3 a;  // centre of the cap
    glm::dvec3 c;  // side axis
    glm::dvec3 b;  // up axis
};

const SeaCap& sea_cap() {
    static const SeaCap cap = [] {
        SeaCap s;
        s.a = {-0.5017087194241238, 0.06020504633089485, -0.8629389974094929};
        s.c = vec::normalise(glm::dvec3{-s.a.z, 0.0, s.a.x});
        s.b = vec::normalise(vec::cross(s.a, s.c));
        return s;
    }();
    return cap;
}

constexpr double SEA_REGION_GATE = 0.26749882862458757;  // cos 1.3
constexpr double SEA_CAP_GATE = 0.8775825618903728;      // cos 0.5

}  // namespace

double ground_biome_cap_at(const glm::dvec3& v) {
    const SeaCap& cap = sea_cap();
    const glm::dvec3 n = vec::normalise(v);
    const double ca = vec::dot(cap.a, n);
    if (ca < SEA_CAP_GATE) return 0.0;
    const double h = std::acos(num::clamp(ca, -1.0, 1.0));
    const double az = std::atan2(vec::dot(cap.b, n), vec::dot(cap.c, n));
    const double t = fbm3(n, 8.0, 55.0);
    const double w = 0.029 * std::sin(3.0 * az + 0.4) + 0.08 * (t - 0.5) + 0.014 * std::sin(5.0 * az - 1.1);
    return smoothstep_edges(0.3 + w, 0.105 + w, h);
}

double ground_biome_noise_at(const glm::dvec3& v) {
    const glm::dvec3 n = vec::normalise(v);
    const double cd = vec::dot(SEA_CENTRE, n);
    if (cd < SEA_REGION_GATE) return 0.0;
    const double a = std::acos(num::clamp(cd, -1.0, 1.0));
    const double m = fbm3(v, 1.5, 120.0);
    const double r = 0.3 * (m - 0.5);
    const double base = smoothstep_edges(0.95 + r, 0.5225 + r, a);
    return num::clamp(base * (1.0 - 0.96 * ground_biome_cap_at(v)), 0.0, 1.0);
}

std::optional<double> climate_band_at(const glm::dvec3& dir) {
    if (dir.y > 0.39) return std::nullopt;
    const double e = (fbm3(dir, 1.3, 71.0) - 0.5) * 0.5;
    const double c = e - 0.32 + 0.3;
    const double y = dir.y + (fbm3(dir, 2.6, 133.0) - 0.5) * 0.16 + (fbm3(dir, 8.0, 147.0) - 0.5) * 0.05;
    return (c - y) / (c - (e - 0.72));
}

std::array<double, 4> desert_cover_at(const glm::dvec3& p, double s) {
    const glm::dvec3 n = vec::normalise(p);
    const glm::dvec3& D = DESERT_CENTRE;

    double g = 0.0;
    double sea = std::numeric_limits<double>::quiet_NaN();  // computed once, when needed
    auto sea_weight = [&] {
        if (std::isnan(sea)) sea = ground_biome_noise_at(n);
        return sea;
    };
    const double h = smoothstep01((0.82 - n.y) / 0.32);
    if (vec::dot(n, D) >= -0.3108846598237247 && h > 0.0) {
        const glm::dvec3 w0 = n + 0.2 * glm::dvec3(fbm3(n, 7.0, 11.0) - 0.5, fbm3(n, 7.0, 23.0) - 0.5,
                                                   fbm3(n, 7.0, 37.0) - 0.5) +
                              0.06 * glm::dvec3(fbm3(n, 19.0, 51.0) - 0.5, fbm3(n, 19.0, 63.0) - 0.5,
                                                fbm3(n, 19.0, 79.0) - 0.5);
        const glm::dvec3 w = vec::normalise(w0);
        const double L = (fbm3(n, 1.6, 40.0) - 0.5) * 0.34;
        const double angle = vec::angle_between(w, D);
        const double M = (0.72 + L - angle) / 0.324;
        const double s1 = smoothstep01((1.1 - M) / 0.7);
        const double n0 = clamp01(((fbm3(n, 2.0, 91.0) - 0.5) * 2.0 * s1 + M + 2.08) / 2.83);
        const double n1 = 0.65 * n0 + 0.35 * smoothstep01(n0);
        const double n2 = clamp01(
            n1 + (1.0 - n1) * n1 * 2.4 * ((fbm3(n, 9.0, 17.0) - 0.5) * 0.6 + (fbm3(n, 26.0, 5.0) - 0.5) * 0.4));
        g = clamp01(h * (1.0 - sea_weight()) * n2);
    }

    const std::optional<double> band = climate_band_at(n);
    if (!band) return {fmax2(g, s), 0.0, 0.0, 1.0};
    const double l = *band;
    const double mildness = 1.0 - smoothstep01((l - 0.6) / 0.28);
    const double s2 = s * mildness;
    const double g2 = g * (1.0 - smoothstep01((l - 0.85) / 0.4));
    const double sand = fmax2(g2, s2);
    const double frost = clamp01(l - 0.45 * sand);
    const double snow = (1.0 - 0.75 * smoothstep01((sand - 0.55) / 0.35)) *
                        smoothstep01((frost - 0.45) / 0.5) * (1.0 - sea_weight());
    return {sand, frost, snow, mildness};
}

// [SECTION] Crash furrow

namespace {

constexpr double NO = std::numeric_limits<double>::quiet_NaN();  // no cell

// Crater depths (metres): row r at z = 0.5 r - 1, column c at x = 0.5 c - 3.
constexpr double CRATER[11][12] = {
    {NO, NO, 0.05, 0.05, 0.12, 0.05, 0.05, 0.0, NO, NO, NO, 0.51},
    {NO, NO, 0.19, 0.2, 0.32, 0.28, 0.25, 0.22, 0.18, 0.15, NO, 0.28},
    {NO, NO, 0.38, 0.38, 0.55, 0.48, 0.48, 0.45, 0.42, 0.38, 0.19, NO},
    {NO, NO, 0.52, 0.52, 0.78, 0.75, 0.71, 0.65, 0.61, 0.58, 0.35, NO},
    {NO, NO, 0.56, 0.66, 0.94, 0.97, 0.9, 0.88, 0.85, 0.81, 0.57, NO},
    {NO, NO, NO, 0.77, 1.16, 1.15, 1.04, 1.07, 1.04, 0.99, 0.82, NO},
    {NO, NO, NO, 0.81, 1.22, 1.39, 1.33, 1.29, 1.25, 1.23, 0.84, NO},
    {NO, NO, NO, NO, 1.29, 1.52, 1.48, 1.46, 1.41, 1.34, 1.03, NO},
    {NO, NO, NO, NO, 1.28, 1.54, 1.65, 1.6, 1.5, 1.53, 0.82, NO},
    {NO, NO, NO, NO, NO, 1.52, 1.68, 1.65, 1.61, 1.41, NO, NO},
    {NO, NO, NO, NO, NO, 1.18, 1.56, 1.53, 1.45, 1.27, NO, NO},
};

double gauss3(double u) { return std::fabs(u) <= 3.0 ? std::exp(-u * u) : 0.0; }

double crater_depth(double x, double z) {
    if (!(z >= -3.0 && z < 6.8 && x >= -5.5 && x < 5.0)) return 0.0;
    double b = 0.0;
    const double gx = (x + 3.0) * 2.0, gz = (z + 1.0) * 2.0;
    const double fi = std::floor(gx), fj = std::floor(gz);
    if (fi >= 0.0 && fi + 1.0 <= 11.0 && fj >= 0.0 && fj + 1.0 <= 10.0) {
        const auto i = static_cast<int>(fi), j = static_cast<int>(fj);
        const double c00 = CRATER[j][i], c10 = CRATER[j][i + 1];
        const double c01 = CRATER[j + 1][i], c11 = CRATER[j + 1][i + 1];
        if (!std::isnan(c00) && !std::isnan(c10) && !std::isnan(c01) && !std::isnan(c11)) {
            const double tu = gx - fi, tv = gz - fj;
            b = (1.0 - tv) * (c00 * (1.0 - tu) + c10 * tu) + tv * (c01 * (1.0 - tu) + c11 * tu) - 0.12;
        }
    }
    double crater = std::fmax(0.0, b);
    for (int r = 0; r < 11; ++r) {
        for (int k = 0; k < 12; ++k) {
            if (std::isnan(CRATER[r][k])) continue;
            const double dx = x - (0.5 * k - 3.0), dz = z - (0.5 * r - 1.0);
            const double dist = std::sqrt(dx * dx + dz * dz);
            crater = std::fmax(crater, CRATER[r][k] - 0.12 - 0.85 * (dist + 0.25));
        }
    }
    return crater;
}

}  // namespace

FurrowRelief crash_furrow_relief(double x, double z, double e) {
    if (!(std::fabs(x) <= 16.0) || !(z >= -46.0 && z < 14.0) || e == -std::numeric_limits<double>::infinity()) {
        return {};
    }
    double d = 1.0;
    if (std::isfinite(e)) {
        d = 1.0 - smoothstep01((z - e + 1.2) / 1.5);
        if (d <= 0.0) return {};
    }
    auto c = clamp01;
    const auto ss = [](double x) { return smoothstep01(x); };

    const double na = value_noise3({0.9 * x, 0.37, 0.9 * z}, 11);
    const double nb = value_noise3({2.3 * x, 0.37, 2.3 * z}, 12);
    const double nc = value_noise3({0.55 * x, 0.37, 0.55 * z}, 13);
    const double nd = value_noise3({1.7 * x, 0.37, 1.7 * z}, 14);
    const double m = 0.5 * na + 0.25 * nb;

    const double o = c((z + 40.5) / 6.0);
    const double P = ss(4.0 * o) * (1.0 - ss((o - 0.7) / 0.3));
    const double t = std::fabs(x) / (1.1 + 0.3 * o);
    const double W = z < -10.0 ? 1.3 + 1.1 * c((z + 30.0) / 20.0) : 2.4 + 0.6 * c((z + 10.0) / 9.0);
    const double w = std::fabs(x - 0.18 * std::sin(0.21 * z)) / W;
    const double F = (1.0 - ss((z - 3.8) / 1.2)) * ss((z + 30.0) / 3.0);
    const double Hr = z < 3.0 ? 2.75 : 2.75 - 1.15 * c((z - 3.0) / 1.4);
    const double q = std::fabs(x - 0.2) / Hr;
    const double V = std::sqrt((0.8 * (z - 1.5)) * (0.8 * (z - 1.5)) + (x - 0.2) * (x - 0.2));
    // A front that is not a number counts as the whole furrow, as for d.
    const double Q = std::isnan(e) ? 1.0 : ss((e - 3.0) / 3.5);
    const double N = ss((z + 2.0) / 1.4) * (1.0 - ss((z - 4.8) / 1.2));

    const double rim = 0.12 * P * gauss3((t - 1.25) / 0.3);
    const double pit = 0.24 * P * (1.0 - ss((t - 0.4) / 0.6));
    const double berm = (0.22 + 0.2 * c((z + 12.0) / 12.0)) * F * gauss3((w - 1.18) / (0.32 + 0.05 * m));
    const double ring = 0.45 * N * gauss3((q - 1.25) / 0.3);
    const double trench = (1.0 - 0.55 * ss((z + 3.5) / 2.7)) * (0.3 - 0.1 * c((z + 8.0) / 6.0) + 0.05 * m) *
                          F * (1.0 - ss((w - 0.45) / 0.55));
    const double crater = crater_depth(x, z);
    const double mound = 0.8 * Q * gauss3((z - 5.7) / (1.15 + 0.2 * m)) * gauss3((x - 0.2) / 3.3);

    FurrowRelief r;
    r.height = d * (rim + std::fmax(berm, ring) - std::fmax(std::fmax(trench, crater), pit) + mound);

    const double ringD = N * (1.0 - ss((q - 1.2) / 0.4));
    const double wreckD = (1.0 - ss((V - 5.5 - 2.0 * nc) / (4.0 + nc))) * Q;
    const double furrowD = (1.0 - ss((w - 1.35 - 0.35 * m) / (0.75 + 0.6 * nc - 0.35 * m))) * F;
    const double impactD = P * (1.0 - ss((t - 1.0) / (1.0 + m)));
    r.disturbed = num::clamp(d * std::fmax(std::fmax(ringD, wreckD), std::fmax(furrowD, impactD)), 0.0, 1.0);

    const double floorS = 0.7 * ss((z + 22.0) / 20.0) * F * (1.0 - ss((w - 0.5) / (0.8 + 0.3 * m)));
    const double wreckS = (1.0 - ss((V - 3.0 - 1.5 * nc) / (4.0 + 0.5 * nc))) * Q * (0.75 + 0.25 * nd);
    r.scar = d * num::clamp(std::fmax(floorS, wreckS), 0.0, 1.0);
    return r;
}

// [SECTION] Strata

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// The warped band coordinate (in bands of 74 m).
double band_coordinate(double u, double v) {
    const double A = TWO_PI * u, B = TWO_PI * v;
    return (u + 19.0 * std::sin(A / 1100.0 + B / 260.0 + 0.3) + 9.0 * std::sin(B / 143.0 - A / 700.0 + 2.1) +
            3.5 * std::sin(A / 420.0 + B / 83.0 + 4.4)) /
           74.0;
}

struct Band {
    double w;    // warped coordinate
    double amp;  // band strength
};

Band band_at(double u, double v, double c) {
    const double B = TWO_PI * v;
    const double w = band_coordinate(u, v);
    const double t1 = std::sin(B / 95.0 + 2.4 * w + 0.7);
    const double t2 = std::sin(B / 49.0 - 1.7 * w + 2.0);
    const double t3 = std::sin(1.3 * w + B / 170.0 + 0.2);
    const double m = clamp01((0.75 * t1 + 0.35 * t2 + 0.25) / 0.9);
    const double amp = 1.0 - (1.0 - smoothstep01(m)) * (1.0 - c) * 0.9 - 0.24 * c * (0.5 - 0.5 * t3);
    return {w, amp};
}

double ridge_profile(double f) {
    if (f < 0.7) return 0.5 - 0.5 * std::cos(std::numbers::pi * f / 0.7);
    const double q = (f - 0.7) / 0.3;
    double s;
    if (q < 0.25) {
        s = (8.0 / 3.0) * q * q;
    } else if (q < 0.75) {
        s = (4.0 / 3.0) * (q - 0.125);
    } else {
        s = 1.0 - (8.0 / 3.0) * (1.0 - q) * (1.0 - q);
    }
    return 1.0 - s;
}

}  // namespace

double banded_ridge_height(double u, double v, double c) {
    const Band b = band_at(u, v, c);
    const double ws = b.w - 0.1 * (1.0 - b.amp);
    const double P = ridge_profile(ws - std::floor(ws));
    const double g = std::hypot(band_coordinate(u + 0.5, v) - band_coordinate(u - 0.5, v),
                                band_coordinate(u, v + 0.5) - band_coordinate(u, v - 0.5));
    const double n = value_noise3({u / 330.0, v / 330.0, 7.7}, 904);
    const double H = std::fmin((0.26 * n + 0.74) * (8.0 * c + 3.0), 0.129735 / std::fmax(g, 1e-6));
    return (P - 0.35) * b.amp * H;
}

StrataRelief strata_relief(double s, double t, double k) {
    return {banded_ridge_height(s, t, k), band_at(s, t, k).amp};
}

double strata_band_mask(double s, double t, double k) {
    // Four layer stripes per band, as strong as the band itself.
    const Band b = band_at(s, t, k);
    const double ws = b.w - 0.1 * (1.0 - b.amp);
    const double stripes = 0.5 - 0.5 * std::cos(TWO_PI * 4.0 * ws);
    return clamp01(b.amp * stripes);
}

}  // namespace mirt::core
