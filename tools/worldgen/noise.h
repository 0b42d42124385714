#pragma once
// Small seeded value noise for the template world: hashed lattice values,
// smoothstep-blended, summed in octaves. Integer hashing and plain double
// arithmetic only, so the fields are identical on every run.

#include <cmath>
#include <cstdint>

#include <glm/vec3.hpp>

#include "core/base/hash.h"

namespace mirt::tools::worldgen {

inline double smooth01(double x) {
    const double t = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
    return t * t * (3.0 - 2.0 * t);
}

// The lattice value at an integer point, in -1..1.
inline double lattice(std::int64_t x, std::int64_t y, std::int64_t z, std::uint64_t seed) {
    std::uint64_t h = seed * 0x9e3779b97f4a7c15ULL;
    h = core::hash::splitmix64_mix(h ^ static_cast<std::uint64_t>(x));
    h = core::hash::splitmix64_mix(h ^ static_cast<std::uint64_t>(y));
    h = core::hash::splitmix64_mix(h ^ static_cast<std::uint64_t>(z));
    return static_cast<double>(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// Value noise in -1..1.
inline double noise3(const glm::dvec3& p, std::uint64_t seed) {
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    const auto iz = static_cast<std::int64_t>(fz);
    const double u = smooth01(p.x - fx), v = smooth01(p.y - fy), w = smooth01(p.z - fz);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    const double x00 = lerp(lattice(ix, iy, iz, seed), lattice(ix + 1, iy, iz, seed), u);
    const double x10 = lerp(lattice(ix, iy + 1, iz, seed), lattice(ix + 1, iy + 1, iz, seed), u);
    const double x01 = lerp(lattice(ix, iy, iz + 1, seed), lattice(ix + 1, iy, iz + 1, seed), u);
    const double x11 =
        lerp(lattice(ix, iy + 1, iz + 1, seed), lattice(ix + 1, iy + 1, iz + 1, seed), u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

// Octaves of noise3 at doubling frequency and halving weight, in about -1..1.
inline double fbm(const glm::dvec3& p, int octaves, std::uint64_t seed) {
    double sum = 0.0, amp = 0.5, freq = 1.0;
    for (int k = 0; k < octaves; ++k) {
        sum += amp * noise3(p * freq, seed + static_cast<std::uint64_t>(k) * 131);
        amp *= 0.5;
        freq *= 2.03;
    }
    return sum;
}

// Sharp-crested ridges, about 0..1: each octave (1 - |n|)^2, weighted by the
// octave before it so the crests carry the detail.
inline double ridges(const glm::dvec3& p, int octaves, std::uint64_t seed) {
    double sum = 0.0, amp = 0.55, freq = 1.0, prev = 1.0;
    for (int k = 0; k < octaves; ++k) {
        const double n = 1.0 - std::fabs(noise3(p * freq, seed + 900 + static_cast<std::uint64_t>(k) * 71));
        double r = n * n;
        r *= prev < 0.0 ? 0.0 : (prev > 1.0 ? 1.0 : prev);
        prev = 1.8 * r;
        sum += amp * r;
        amp *= 0.5;
        freq *= 2.1;
    }
    return sum;
}

}  // namespace mirt::tools::worldgen
