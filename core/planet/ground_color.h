#pragma once
// The colour of the bare ground of a world at a point, with its sand cover,
// and the small ground probes and shore and patch fields it is made from.
//
// Sections: [SECTION] Ground colour, [SECTION] Probes and fields
//
// Colours are linear RGB. Directions are unit vectors from the planet's
// centre; heights are metres above the ground's base radius unless a
// function says radius (metres from the centre).

#include <cmath>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/planet/planet_ground.h"

namespace mirt::core {

// [SECTION] Ground colour

struct GroundColor {
    double sand = 0.0;  // sand cover s, 0..1
    Rgb color{};
};

// The bare ground's colour at direction d whose ground lies at radius x:
// the biome, desert and climate fields, dune noise and relief, the forest
// floor, pale patches and the shore. Without a planet a green-to-yellow
// gradient by height relative to the amplitude, and no sand.
GroundColor terrain_ground_color(const PlanetGround& ground, const glm::dvec3& d, double x);

struct HollowRise {
    double hollow = 0.0;  // metres, -2.5..2.5; > 0 where the ring 7 m around lies higher
    double rise = 0.0;    // 0..1, how steeply the ground climbs toward the +Y pole
};

// How far the point at d (ground radius x) lies in a hollow, and how steeply
// the bare ground rises toward the +Y pole, from six samples 7 m around it.
HollowRise ground_hollow_probe(const PlanetGround& ground, const glm::dvec3& d, double x);

// Blends a colour toward three muted dry-ground tones by the desert field's
// first companion weight a and the dryness b; unchanged when a <= 0.
glm::dvec3 blend_dry_ground(const glm::dvec3& color, double a, double b);

// [SECTION] Probes and fields

struct ShoreWeights {
    double wet = 0.0;    // wet, darkened sand
    double beach = 0.0;  // beach sand
    double dune = 0.0;   // brightened dune margin above the beach
};

// The shore band of the home sea at p, h metres above the sea level: all
// zero outside -1.5 <= h < 9 and outside the sea's region.
ShoreWeights shore_weight_at(const glm::dvec3& p, double h);

// The shore bluff of the home sea at p, h metres above the sea level: a band
// about 4 to 11 m above the sea inside the sea's region; 0 outside
// 3 <= h < 12.
double shore_bluff_weight(const glm::dvec3& p, double h);

// How the dry-land plants follow the sand weight x.
struct AridVegetation {
    double meadow = 0.0;
    double savanna = 0.0;      // savanna trees
    double dry_shrubs = 0.0;
    double cover = 0.0;        // vegetation cover, 1 up to x = 0.35, 0.1 at 0.88
};
AridVegetation arid_vegetation_curves(double x);

struct PaleCover {
    double cover = 0.0;  // 0..1
    double twice_t = 0.0;  // 2 x the unsmoothed ramp position
};

// Pale rock patches of weight a with bias b: none for a <= 0, full for
// a >= 1, noisy patches in between that grow together as a rises.
PaleCover pale_patch_cover_at(const glm::dvec3& d, double a, double b);

// Local relief at p, -1..1: positive where the ground lies below the rings
// of 10 m and 28 m around it (a hollow), negative on a knoll or ridge.
// `height` maps a unit direction to a height in metres; R is the radius the
// ring distances are measured on. Calls `height` 13 times.
template <class Height>
double ground_slope_probe(Height&& height, const glm::dvec3& p, double R) {
    const glm::dvec3 n = vec::normalise(p);
    const double h0 = height(n);
    const glm::dvec3 ref = std::fabs(n.y) < 0.9 ? glm::dvec3{0.0, 1.0, 0.0} : glm::dvec3{1.0, 0.0, 0.0};
    const glm::dvec3 u = vec::normalise(vec::cross(ref, n));
    const glm::dvec3 v = vec::cross(n, u);
    double result = 0.0;
    for (const double r : {10.0, 28.0}) {
        double sum = 0.0;
        for (int k = 0; k < 6; ++k) {
            const double theta = static_cast<double>(k) * (3.141592653589793 / 3.0);
            const double c = std::cos(theta), s = std::sin(theta);
            const double f = r / R;
            sum += height(vec::normalise(glm::dvec3{n.x + f * (c * u.x + s * v.x),
                                                    n.y + f * (c * u.y + s * v.y),
                                                    n.z + f * (c * u.z + s * v.z)}));
        }
        const double term = (sum / 6.0 - h0) / (0.15 * r);
        result += 0.5 * num::clamp(term, -1.0, 1.0);
    }
    return result;
}

}  // namespace mirt::core
