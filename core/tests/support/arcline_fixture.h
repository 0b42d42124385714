#pragma once
// The fixture city of the arcline tests: the '#' of four roads run through
// the city generator's blocks and lots, with a building on every lot.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/arcline/omweg.h"
#include "core/stadsgen/blok.h"
#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kavel.h"
#include "core/stadsgen/wegvlak.h"
#include "core/tests/support/stadsgen_fixture.h"

namespace mirt::test {

// The unit direction reached from the top of the planet, (0, 1, 0), by
// walking x metres along +x and z metres along +z on the ground.
inline glm::dvec3 walked_dir(double x, double z, double radius) {
    const double d = std::hypot(x, z);
    if (d == 0.0) return {0.0, 1.0, 0.0};
    return std::sin(d / radius) * glm::dvec3(x / d, 0.0, z / d) + std::cos(d / radius) * glm::dvec3(0.0, 1.0, 0.0);
}

struct ArclineCity {
    core::stadsgen::SurfaceFrame frame;
    std::vector<core::stadsgen::Kavel> lots;
    std::vector<core::arcline::RouteBuilding> buildings;  // one per lot, "lot-<i>"

    glm::dvec3 dir(core::stadsgen::Vec2 p) const {
        const core::stadsgen::DVec3 d = frame.plane_to_dir(p);
        return {d.x, d.y, d.z};
    }
};

// The '#' city on a planet of the given radius, centred at (0, 1, 0): lot i
// carries a building of height(i) metres (0: a vacant lot) whose footprint
// circle has the lot's area. Lots 0 to 3 make up the inner block, 4 to 23
// ring it counter-clockwise from the west.
template <class Height>
ArclineCity arcline_city(double radius, Height height) {
    using namespace core::stadsgen;
    ArclineCity city{SurfaceFrame::make({0.0, 1.0, 0.0}, radius), {}, {}};
    const Graaf g = Graaf::from_roads(city.frame, hash_roads(city.frame));
    const Wegvlakken areas = build_wegvlakken(g);
    const KavelParams params;
    const std::vector<Blok> inner = build_blocks(g, areas.kruispunten, false);
    const std::vector<Blok> outer = build_blocks(g, areas.kruispunten, true);
    city.lots = lay_block_lots(g, inner, params, {}).lots;
    for (Kavel& k : lay_outer_lots(g, outer, params, {})) city.lots.push_back(std::move(k));
    for (std::size_t i = 0; i < city.lots.size(); ++i) {
        const Kavel& k = city.lots[i];
        Vec2 c{};
        for (const Vec2 p : k.outline) c = c + p;
        c = (1.0 / static_cast<double>(k.outline.size())) * c;
        city.buildings.push_back({"lot-" + std::to_string(i), city.dir(c), height(i),
                                  std::sqrt(std::fabs(k.area) / std::numbers::pi)});
    }
    return city;
}

}  // namespace mirt::test
