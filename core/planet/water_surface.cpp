// The planet water query.
#include "core/planet/water_surface.h"

#include "core/base/vec.h"
#include "core/planet/fixed_sites.h"
#include "core/planet/ocean_waves.h"
#include "core/planet/planet_ground.h"
#include "core/planet/sea_ice.h"

namespace mirt::core {

WaterSurface water_surface_at(const PlanetGround& ground, const glm::dvec3& dir, bool waves, double time) {
    if (!ground.planet) return {};
    const Planet& planet = *ground.planet;
    const double g = ground.surface_height_at(dir);
    const double r = ground.radius;
    if (const auto sea = planet.sea_level()) {
        const double level = r + *sea;
        if (g < level && vec::angle_between(dir, sea_centre()) < SEA_CAP_ANGLE &&
            !SeaIce::surface_at(ground, dir).on_ice) {
            return {WaterKind::Sea, waves ? level + ocean_wave_offset(level, g, dir, time) : level};
        }
    }
    for (const PlanetFeature& lake : planet.features) {
        if (g < r + lake.water_level && vec::angle_between(dir, lake.dir) < lake.angular_radius) {
            return {WaterKind::Lake, r + lake.water_level};
        }
    }
    return {};
}

bool water_deeper_than(const PlanetGround& ground, const glm::dvec3& dir, double depth) {
    const WaterSurface w = water_surface_at(ground, dir);
    return w.kind != WaterKind::None && w.level - ground.surface_height_at(dir) > depth;
}

}  // namespace mirt::core
