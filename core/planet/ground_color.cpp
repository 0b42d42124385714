// The bare ground's colour and sand cover, its probes and shore fields.
//
// Sections: [SECTION] Helpers, [SECTION] Ground colour,
// [SECTION] Probes and fields
#include "core/planet/ground_color.h"

#include <array>
#include <optional>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"

namespace mirt::core {

namespace {

// [SECTION] Helpers

using C3 = glm::dvec3;

double clamp01(double x) { return num::clamp(x, 0.0, 1.0); }

// Smoothstep of x clamped to 0..1.
double ss(double x) { return smoothstep01(x); }

C3 mix(const C3& a, const C3& b, double t) {
    return {a.x * (1.0 - t) + b.x * t, a.y * (1.0 - t) + b.y * t, a.z * (1.0 - t) + b.z * t};
}

// The dryness ramp of the bare ground: (dryness, colour) stops.
struct Stop {
    double h;
    C3 color;
};
constexpr std::array<Stop, 6> DRY_RAMP{{
    {0.0, {0.36, 0.62, 0.34}},
    {0.2, {0.43, 0.60, 0.31}},
    {0.4, {0.54, 0.55, 0.28}},
    {0.6, {0.62, 0.50, 0.30}},
    {0.78, {0.71, 0.52, 0.32}},
    {1.0, {0.75, 0.52, 0.31}},
}};

C3 dry_ramp(double h) {
    for (std::size_t i = 0; i + 1 < DRY_RAMP.size(); ++i) {
        const Stop& a = DRY_RAMP[i];
        const Stop& b = DRY_RAMP[i + 1];
        if (h <= b.h) return mix(a.color, b.color, ss((h - a.h) / (b.h - a.h)));
    }
    return DRY_RAMP.back().color;
}

constexpr C3 LOW_GREEN{0.36, 0.62, 0.34};
constexpr C3 HIGH_YELLOW{0.62, 0.66, 0.36};
constexpr C3 FOREST_FLOOR{0.30, 0.42, 0.36};
constexpr C3 PALE{0.93, 0.95, 0.97};
constexpr C3 BEACH_SAND{0.8, 0.7, 0.5};
constexpr C3 COLD_SAND{0.52, 0.51, 0.49};
constexpr C3 WET_SAND{0.44, 0.38, 0.29};

Rgb to_rgb(const C3& c) { return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)}; }

}  // namespace

// [SECTION] Ground colour

GroundColor terrain_ground_color(const PlanetGround& ground, const glm::dvec3& d, double x) {
    const double R = ground.radius;
    if (!ground.planet) {
        const double q = clamp01((x - R) / std::fmax(ground.amplitude, 0.000001) * 0.5 + 0.5);
        return {0.0, to_rgb(mix(LOW_GREEN, HIGH_YELLOW, q))};
    }
    const Planet& planet = *ground.planet;

    const std::array<float, 4> biome = planet.biome_at(d);
    const double desert_w = ss(clamp01((static_cast<double>(biome[1]) - 0.3) / 0.4));
    const std::array<double, 4> cover = desert_cover_at(d, desert_w);
    double f = cover[0];
    const double c1 = cover[1];
    const double c2 = cover[2];
    const double o = static_cast<double>(biome[3]);

    // Dryness: dunes thin out in hollows and the noise ruffles their band.
    std::optional<HollowRise> probe;
    if (f > 0.12 && f < 0.985) {
        probe = ground_hollow_probe(ground, d, x);
        const double k = ground_slope_probe([&](const glm::dvec3& p) { return ground.terrain_height_at(p); }, d,
                                            std::fmax(R, 1.0));
        const double coarse = value_noise3(55.0 * d, 3301);
        const double fine = value_noise3(160.0 * d, 3307);
        const double e1 = ss(clamp01((f - 0.1) / 0.2));
        const double e2 = ss(clamp01((f - 0.85) / 0.1));
        const double l = clamp01(f + (1.0 - e2) * e1 * k * (k > 0.0 ? -0.24 : -0.06));
        f = clamp01((0.3 * fine + 0.7 * coarse) * 0.08 * std::fmin(4.0 * f * (1.0 - f), 1.0) + l);
    } else if ((c2 > 0.0 && c2 < 1.0) || c1 > 0.3) {
        probe = ground_hollow_probe(ground, d, x);
    }

    C3 color = dry_ramp(clamp01(f));
    color = blend_dry_ground(color, c1, f);

    double s = 0.0;
    if (f > 0.5) {
        double rock = planet_layer_at(planet.resolution(), planet.bare_rock(), d);
        rock = rock > 0.0 ? rock * (1.0 - desert_w) : 0.0;
        s = ss(clamp01((f - 0.64) / 0.16)) * (1.0 - rock);
    }

    color = mix(color, FOREST_FLOOR, o);

    if (c2 > 0.0) {
        const double bias = probe ? num::clamp(0.25 * probe->rise + 0.1 * probe->hollow, -0.3, 0.35) : 0.0;
        const double w = pale_patch_cover_at(d, c2, bias).cover * (1.0 - o);
        color = mix(color, PALE, w);
        s *= 1.0 - w;
    }

    if (const auto sea = planet.sea_level()) {
        const ShoreWeights shore = shore_weight_at(d, x - (*sea + R));
        if (shore.beach + shore.dune > 0.0) {
            s = std::fmax(s, (1.0 - 0.8 * c2) * shore.beach);
            const C3 sand = mix(BEACH_SAND, COLD_SAND, 0.7 * c1);
            const double g = 0.45 * shore.dune;
            const C3 lit = mix(color, C3{color.x * 1.12, color.y * 1.02, color.z * 0.8}, g);
            color = mix(mix(lit, sand, shore.beach), WET_SAND, shore.wet);
        }
    }
    return {s, to_rgb(color)};
}

HollowRise ground_hollow_probe(const PlanetGround& ground, const glm::dvec3& d, double x) {
    const double R = std::fmax(ground.radius, 1.0);
    const double h0 = x - ground.radius;
    const auto [t1, t2] = vec::dvec3_tangent_basis(d);
    const double a = 7.0 / R;
    const double ca = std::cos(a), sa = std::sin(a);

    double sum = 0.0;
    glm::dvec3 gradient{0.0, 0.0, 0.0};
    for (int k = 0; k < 6; ++k) {
        const double theta = static_cast<double>(k) * (3.141592653589793 / 3.0);
        const glm::dvec3 t = t1 * std::cos(theta) + t2 * std::sin(theta);
        const double h = ground.terrain_height_at(d * ca + t * sa);
        sum += h;
        gradient += t * ((h - h0) / 21.0);
    }
    HollowRise out;
    out.hollow = num::clamp(sum / 6.0 - h0, -2.5, 2.5);
    const glm::dvec3 u = glm::dvec3{0.0, 1.0, 0.0} - d * d.y;
    const double w = vec::length(u);
    out.rise = w > 0.000001 ? clamp01(3.0 * vec::dot(gradient, u) / w) : 0.0;
    return out;
}

glm::dvec3 blend_dry_ground(const glm::dvec3& color, double a, double b) {
    if (a <= 0.0) return color;
    const double lush = 1.0 - ss((b - 0.3) / 0.4);
    C3 c = mix(color, C3{0.38, 0.50, 0.37}, ss((a - 0.12) / 0.3) * lush);
    c = mix(c, C3{0.44, 0.48, 0.39}, ss((a - 0.42) / 0.36) * lush);
    c = mix(c, C3{0.52, 0.51, 0.49}, ss((a - 0.35) / 0.4) * ss((b - 0.4) / 0.35));
    return c;
}

// [SECTION] Probes and fields

namespace {

// The sea's region weight at p (1 within 1.17 rad of its centre, 0 beyond
// 1.35 rad).
double sea_region(const glm::dvec3& p) { return ss((vec::angle_between(vec::normalise(p), SEA_CENTRE) - 1.35) / -0.18); }

// The shore's height noise, taken at the caller's direction.
double shore_noise(const glm::dvec3& p) {
    return 0.7 * value_noise3(40.0 * p, 6203) + 0.3 * value_noise3(130.0 * p, 6211);
}

}  // namespace

ShoreWeights shore_weight_at(const glm::dvec3& p, double h) {
    if (!(h >= -1.5 && h < 9.0)) return {};
    const double d = sea_region(p);
    if (!(d > 0.0)) return {};
    const double f = shore_noise(p);
    const double g0 = h + 0.9 * f;
    const double g1 = h + 0.2 * f;
    ShoreWeights out;
    out.beach = (1.0 - ss((g0 - 1.5) / 0.9)) * d;
    out.wet = (1.0 - ss((g1 - 0.2) / 0.5)) * out.beach;
    out.dune = ss((g0 - 1.3) / 0.9) * (1.0 - ss((g0 - 3.8) / 1.7)) * d;
    return out;
}

double shore_bluff_weight(const glm::dvec3& p, double h) {
    if (!(h >= 3.0 && h < 12.0)) return 0.0;
    const double d = sea_region(p);
    if (!(d > 0.0)) return 0.0;
    const double g = h + 0.9 * shore_noise(p);
    return d * ss((g - 4.0) / 1.5) * (1.0 - ss((g - 8.5) / 2.5));
}

AridVegetation arid_vegetation_curves(double x) {
    AridVegetation v;
    v.meadow = 1.0 - ss((x - 0.1) / 0.2);
    v.savanna = (1.0 - ss((x - 0.51) / 0.04)) * (0.15 - 0.12 * num::clamp((x - 0.35) / 0.2, 0.0, 1.0)) *
                ss((x - 0.24) / 0.12);
    v.dry_shrubs = (1.0 - ss((x - 0.84) / 0.08)) * (1.0 - 0.75 * ss((x - 0.68) / 0.16)) *
                   (0.08 + 0.2 * ss((x - 0.2) / 0.38));
    // Piecewise linear through (0.35, 1), (0.55, 0.75), (0.72, 0.35), (0.88, 0.1).
    if (x < 0.35) {
        v.cover = 1.0;
    } else if (x < 0.55) {
        v.cover = 1.0 - 0.25 * (x - 0.35) / 0.2;
    } else if (x < 0.72) {
        v.cover = 0.75 - 0.4 * (x - 0.55) / 0.17;
    } else if (x <= 0.88) {
        v.cover = 0.35 - 0.25 * (x - 0.72) / 0.16;
    } else {
        v.cover = 0.1 * (1.0 - ss((x - 0.88) / 0.08));
    }
    return v;
}

PaleCover pale_patch_cover_at(const glm::dvec3& d, double a, double b) {
    if (a <= 0.0) return {0.0, 0.0};
    if (a >= 1.0) return {1.0, 2.0};
    const double n = num::clamp((0.35 * value_noise3(30.0 * d, 5101) + 0.45 * value_noise3(11.0 * d, 5113) +
                                 0.2 * value_noise3(105.0 * d, 5107)) *
                                        1.25 +
                                    0.5,
                                0.0, 1.0);
    const double t = num::clamp((2.0 * b * std::fmin(a, 1.0 - a) + n - (1.03 - 1.16 * a)) / 0.1, 0.0, 1.0);
    return {ss(t), 2.0 * t};
}

}  // namespace mirt::core
