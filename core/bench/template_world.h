#pragma once
// A template-like planet ground for the mesh benchmarks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/vec.h"
#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"
#include "core/planet/planet_ground.h"

namespace mirt::core::bench {

// A template-like world of N cells per face edge, radius 5000 m (or
// `radius`): rolling
// relief, a desert around the desert centre, a shore channel toward the
// sea, a sea level, bare rock, rock walls, a refinement layer over a few
// spots and the crash site.
inline PlanetGround template_world(std::uint64_t n, double radius = 5000.0) {
    std::vector<float> heights;
    std::vector<PlanetBiome> biomes;
    std::vector<std::uint8_t> rock, wall, refine;
    const glm::dvec3 spots[] = {{0.0, 1.0, 0.0}, {0.577, 0.577, 0.577}, {-0.6, 0.0, 0.8}};
    for (std::uint8_t f = 0; f < 6; ++f) {
        for (std::uint64_t j = 0; j <= n; ++j) {
            for (std::uint64_t i = 0; i <= n; ++i) {
                const glm::dvec3 d = planet_vertex_dir(n, f, i, j);
                heights.push_back(
                    static_cast<float>(40.0 * std::sin(7.0 * d.x) * std::cos(6.0 * d.z) + 15.0 * d.y + 8.0));
                const auto sand = static_cast<std::uint8_t>(std::clamp((vec::dot(d, DESERT_CENTRE) - 0.6) * 800.0, 0.0, 255.0));
                const auto shore = static_cast<std::uint8_t>(std::clamp((vec::dot(d, SEA_CENTRE) - 0.8) * 900.0, 0.0, 255.0));
                biomes.push_back({static_cast<std::uint8_t>(255 - sand), sand, 0, shore});
                rock.push_back(d.x > 0.6 ? 160 : 0);
                wall.push_back(d.z < -0.8 ? 120 : 0);
                std::uint8_t level = 0;
                for (const glm::dvec3& s : spots) {
                    const double a = vec::dot(d, s) / std::sqrt(vec::dot(s, s));
                    level = std::max<std::uint8_t>(level, a > 0.999 ? 2 : a > 0.995 ? 1 : 0);
                }
                refine.push_back(level);
            }
        }
    }
    const Planet base(n, radius, 3.0, std::move(heights), std::move(biomes), std::move(rock));
    std::vector<std::uint8_t> bytes = encode_terrain_file(base);
    bytes[3] = '3';
    bytes.insert(bytes.end(), wall.begin(), wall.end());
    bytes.insert(bytes.end(), refine.begin(), refine.end());
    Result<Planet> planet = Planet::from_terrain_bytes(bytes);

    PlanetGround g;
    g.radius = radius;
    g.planet = std::make_shared<const Planet>(std::move(*planet));
    auto site = std::make_shared<CrashSite>();
    site->dir = {0.0, 1.0, 0.0};
    site->across = {1.0, 0.0, 0.0};
    site->along = {0.0, 0.0, -1.0};
    site->radius = radius;
    site->furrow_front = INFINITY;
    g.crash_site = site;
    return g;
}

}  // namespace mirt::core::bench
