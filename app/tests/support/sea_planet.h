#pragma once
// A test planet with a sea: the ground falls toward the sea centre and meets
// sea level `coast` radians from it; the half east of the sea centre is snow.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/vec.h"
#include "core/planet/fixed_sites.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"

namespace mirt::test {

struct SeaPlanet {
    double radius = 1000.0;
    double sea = 3.0;
    double coast = 0.15;      // rad
    double slope = 150.0;     // m per rad
    std::uint64_t resolution = 96;
    bool snow = true;

    core::PlanetGround ground() const {
        std::vector<float> heights;
        std::vector<core::PlanetBiome> biomes;
        for (std::uint8_t face = 0; face < 6; ++face) {
            for (std::uint64_t j = 0; j <= resolution; ++j) {
                for (std::uint64_t i = 0; i <= resolution; ++i) {
                    const glm::dvec3 d = core::planet_vertex_dir(resolution, face, i, j);
                    const double angle = core::vec::angle_between(d, core::sea_centre());
                    heights.push_back(static_cast<float>(std::clamp(sea + slope * (angle - coast), -20.0, 25.0)));
                    const bool cold = snow && core::vec::dot(d, core::sea_east()) > 0.0;
                    biomes.push_back(cold ? core::PlanetBiome{0, 0, 255, 0} : core::PlanetBiome{255, 0, 0, 0});
                }
            }
        }
        core::PlanetGround g;
        g.radius = radius;
        g.planet = std::make_shared<core::Planet>(resolution, radius, sea, std::move(heights), std::move(biomes),
                                                  std::vector<std::uint8_t>{});
        return g;
    }
};

}  // namespace mirt::test
