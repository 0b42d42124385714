// The template planet: continents and a sea around the home sea's centre, a
// flat landing ground at the spawn, ridged mountains, the desert around the
// desert centre, snow on the heights and in the far south, and the byte
// layers for bare rock, rock walls and mesh refinement.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/base/panic.h"
#include "core/planet/planet_fields.h"
#include "tools/worldgen/noise.h"
#include "tools/worldgen/worldgen.h"

namespace mirt::tools::worldgen {

namespace {

double angle_between(const glm::dvec3& a, const glm::dvec3& b) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0, 1.0));
}

std::uint8_t to_byte(double x) {
    return static_cast<std::uint8_t>(std::clamp(x * 255.0, 0.0, 255.0));
}

// Weight 1 within `inner` radians of `centre`, 0 beyond `outer`.
double cap(const glm::dvec3& d, const glm::dvec3& centre, double inner, double outer) {
    return smooth01((outer - angle_between(d, centre)) / (outer - inner));
}

// The desert's extent, 0..1.
double desert_weight(const glm::dvec3& d, std::uint64_t seed) {
    const double wobble = 0.22 * fbm(d * 4.0, 3, seed ^ 0xde5e);
    return cap(d, core::DESERT_CENTRE, 0.28 + wobble, 0.56 + wobble);
}

// Height in metres above the base radius (the sea lies at 0).
double height_at(const glm::dvec3& d, std::uint64_t seed) {
    const double sea = cap(d, core::SEA_CENTRE, 0.52, 0.95);
    const double home = cap(d, SPAWN_DIR, 0.22, 0.45);
    const double desert = desert_weight(d, seed);

    const double continent = fbm(d * 1.3, 4, seed);
    const double land =
        smooth01((continent + 0.10 + 0.6 * home + 0.35 * desert - 0.9 * sea) / 0.16);

    const double mask = smooth01((fbm(d * 2.1 + glm::dvec3(17.0, 3.0, 5.0), 3, seed ^ 0x55) + 0.02) / 0.3);
    const double mountains = mask * (1.0 - home) * (1.0 - 0.8 * desert);
    const double ridge = ridges(d * 4.2, 5, seed);
    const double detail = fbm(d * 11.0, 4, seed ^ 0x99);

    double h = land * (6.0 + 6.0 * detail) + land * mountains * std::pow(ridge, 1.3) * 260.0 -
               (1.0 - land) * 30.0;

    // Dunes on the desert floor.
    const double dunes = std::fabs(fbm(d * 26.0, 3, seed ^ 0xd0e));
    h += desert * land * 7.0 * dunes;

    // The landing ground around the spawn: gently rolling, 7 to 9 m up.
    const double flat = cap(d, SPAWN_DIR, 0.06, 0.16);
    h = h * (1.0 - flat) + (8.0 + 1.0 * fbm(d * 40.0, 2, seed ^ 0x1a)) * flat;
    return h;
}

// Heights of all vertices, face by face, in vertex-index order.
std::vector<float> grid_heights(std::uint64_t n, std::uint64_t seed) {
    std::vector<float> heights;
    heights.reserve(static_cast<std::size_t>(6 * (n + 1) * (n + 1)));
    for (std::uint8_t f = 0; f < 6; ++f) {
        for (std::uint64_t j = 0; j <= n; ++j) {
            for (std::uint64_t i = 0; i <= n; ++i) {
                heights.push_back(static_cast<float>(height_at(core::planet_vertex_dir(n, f, i, j), seed)));
            }
        }
    }
    return heights;
}

struct Layers {
    std::vector<core::PlanetBiome> biomes;
    std::vector<std::uint8_t> bare_rock;
    std::vector<std::uint8_t> rock_wall;
    std::vector<std::uint8_t> refinement;
};

Layers grid_layers(std::uint64_t n, const std::vector<float>& heights, std::uint64_t seed) {
    const std::size_t side = static_cast<std::size_t>(n + 1);
    const std::size_t v = 6 * side * side;
    const double cell = std::numbers::pi / 2.0 * RADIUS / static_cast<double>(n);
    Layers out;
    out.biomes.reserve(v);
    out.bare_rock.reserve(v);
    out.rock_wall.reserve(v);
    out.refinement.reserve(v);
    for (std::uint8_t f = 0; f < 6; ++f) {
        const std::size_t base = f * side * side;
        for (std::size_t j = 0; j < side; ++j) {
            for (std::size_t i = 0; i < side; ++i) {
                auto at = [&](std::size_t ii, std::size_t jj) {
                    return static_cast<double>(heights[base + jj * side + ii]);
                };
                const glm::dvec3 d = core::planet_vertex_dir(n, f, i, j);
                const double h = at(i, j);
                const double dx = at(std::min(i + 1, side - 1), j) - at(i > 0 ? i - 1 : 0, j);
                const double dy = at(i, std::min(j + 1, side - 1)) - at(i, j > 0 ? j - 1 : 0);
                const double slope = std::sqrt(dx * dx + dy * dy) / (2.0 * cell);

                const double shore = smooth01((0.5 - h) / 2.0);
                const double high_snow = smooth01((h + 12.0 * noise3(d * 30.0, seed ^ 0x5a) - 120.0) / 35.0);
                const double south_snow = smooth01((-d.y - 0.7 + 0.08 * fbm(d * 8.0, 3, seed ^ 0x50)) / 0.1);
                const double snow = std::max(high_snow, south_snow) * (1.0 - shore);
                const double desert = desert_weight(d, seed) * (1.0 - shore) * (1.0 - snow);
                const double rock = (1.0 - shore) * std::max(0.6 * smooth01((h - 150.0) / 50.0),
                                                            smooth01((slope - 0.75) / 0.55));
                const double open = std::max(0.0, 1.0 - shore - snow - desert) * (1.0 - 0.8 * rock);

                out.biomes.push_back({to_byte(open), to_byte(desert), to_byte(snow), to_byte(shore)});
                out.bare_rock.push_back(to_byte(rock));
                out.rock_wall.push_back(to_byte((1.0 - shore) * smooth01((slope - 1.1) / 0.5)));
                out.refinement.push_back(slope > 1.4 ? 2 : (slope > 0.9 ? 1 : 0));
            }
        }
    }
    return out;
}

}  // namespace

core::Planet make_planet(std::uint64_t seed) {
    std::vector<float> heights = grid_heights(RESOLUTION, seed);
    Layers layers = grid_layers(RESOLUTION, heights, seed);
    core::Planet planet(RESOLUTION, RADIUS, SEA_LEVEL, std::move(heights), std::move(layers.biomes),
                        std::move(layers.bare_rock));
    planet.set_rock_layers(std::move(layers.rock_wall), std::move(layers.refinement));
    return planet;
}

std::vector<std::uint8_t> terrain_file(const core::Planet& planet) {
    return core::encode_terrain_file(planet);
}

}  // namespace mirt::tools::worldgen
