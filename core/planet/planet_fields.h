#pragma once
// The home planet's fixed field functions that the ground queries read: the
// value noises, the sea and desert regions, the southern climate band, the
// crash furrow relief and the sandstone strata relief.
//
// All are pure functions of their arguments (no state, no locks, no
// allocation), so every consumer sees the same sand, shore and furrow.
//
// Sections: [SECTION] Fixed directions, [SECTION] Noise, [SECTION] Regions,
// [SECTION] Crash furrow, [SECTION] Strata

#include <array>
#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>
#include "core/base/num.h"

namespace mirt::core {

// [SECTION] Fixed directions

// The centre of the home world's desert (unit vector).
inline constexpr glm::dvec3 DESERT_CENTRE{0.14974564841308932, -0.2795252103711001, 0.9483891066162323};
// The centre of the home sea (unit vector).
inline constexpr glm::dvec3 SEA_CENTRE{-0.5542001267460416, -0.10076365940837119, -0.8262620071486436};

// The strata frame around the desert: e1 is the east direction at the desert
// centre turned by 0.6 rad about it, e2 completes the tangent frame.
struct StripeFrame {
    glm::dvec3 e1;
    glm::dvec3 e2;
};
inline constexpr StripeFrame STRIPE_FRAME{
    {0.8398518090395136, 0.542134894399789, 0.02717894639580412},
    {-0.5217520288742534, 0.7924363779137868, 0.3159420948915772},
};

// [SECTION] Noise

// c^2 (3 - 2c) with c = clamp(x, 0, 1); NaN passes through.
using num::smoothstep01;

// Seeded 3-D value noise in -1..1 (hashed lattice corners, smoothstep
// trilinear blend).
double value_noise3(const glm::dvec3& p, std::uint32_t seed);

// Unseeded fractal value noise in 0..1: `octaves` octaves starting at
// frequency 1 and amplitude 0.5, scaled by `lacunarity` and `gain` per
// octave. Callers shift the coordinates to get independent fields.
double value_noise3_fbm(double x, double y, double z, std::uint32_t octaves, double gain,
                        double lacunarity);

// [SECTION] Regions

// The small cap with a wobbling rim that is cut out of the sea region.
double ground_biome_cap_at(const glm::dvec3& v);

// The sea-region (shore) weight in 0..1: 1 within about 0.52 rad of the sea
// centre, 0 beyond about 0.95 rad, the rim shaped by noise. The noise is
// taken at v itself, so a scaled v samples it elsewhere.
double ground_biome_noise_at(const glm::dvec3& v);

// The position in the southern climate band: absent north of y = 0.39;
// otherwise 0 on the band's noisy northern edge, rising toward the -y pole
// (not clamped).
std::optional<double> climate_band_at(const glm::dvec3& dir);

// The desert field at a direction, given the caller's own sand weight w:
// {sand, frost, snow, mildness}, each 0..1. Sand is the larger of w and the
// noise-shaped desert region around DESERT_CENTRE, both reduced in the
// southern climate band; frost is the band's cold value, snow its snow
// cover, mildness the factor by which w was reduced (1 outside the band).
std::array<double, 4> desert_cover_at(const glm::dvec3& p, double w);

// [SECTION] Crash furrow

struct FurrowRelief {
    double height = 0.0;     // metres added to the ground (negative: dug out)
    double disturbed = 0.0;  // 0..1; > 0.35 counts as furrow ground
    double scar = 0.0;       // 0..1, the bare scarred floor around the wreck
};

// The crash furrow and crater in the crash site's local frame: x across,
// z along the furrow toward the wreck (metres). `front` is the local z up to
// which the furrow has been dug (+inf: the whole furrow; -inf: none).
FurrowRelief crash_furrow_relief(double x, double z, double front);

// [SECTION] Strata

// The banded ridge pattern of the desert rock at plane coordinates (u along
// the strata frame's e1, v along e2, metres) with rockiness c in 0..1:
// asymmetric ridges about every 74 m. Metres, positive on the ridges.
double banded_ridge_height(double u, double v, double c);

struct StrataRelief {
    double height = 0.0;    // metres
    double envelope = 0.0;  // 0..1, the band strength at the point
};

// The sandstone strata at strata coordinates (s, t) in metres with hardness
// k in 0..1: the banded ridges and their strength there.
StrataRelief strata_relief(double s, double t, double k);

// The stripe pattern of the strata layers at (s, t) with hardness k, 0..1,
// on the same warped coordinates as strata_relief.
double strata_band_mask(double s, double t, double k);

}  // namespace mirt::core
