// Grid cells covered by a planet city's roads.
#include "core/sim/roda_lots.h"

#include <algorithm>
#include <cmath>

#include "core/base/vec.h"
#include "core/sim/cube_cells.h"
#include "core/sim/roads.h"

namespace mirt::core::sim {

std::set<std::string> roda_road_cells(std::span<const PlanetRodaRoadType> road_types, double radius,
                                      std::int64_t cells_per_face, double cell_width,
                                      std::span<const PlanetRodaRoad> roads, std::vector<CubeCell>* new_cells) {
    const std::vector<PlanetRodaRoadType> builtin =
        road_types.empty() ? PlanetRodaRoadType::builtin_list() : std::vector<PlanetRodaRoadType>{};
    const std::span<const PlanetRodaRoadType> types = road_types.empty() ? std::span(builtin) : road_types;

    std::set<std::string> cells;
    const auto add = [&](const glm::dvec3& dir) {
        const CubeCell c = cube_cell_of_dir(dir, cells_per_face);
        if (cells.insert(cube_cell_key(c)).second && new_cells) new_cells->push_back(c);
    };
    const double step = std::max(0.5 * cell_width, 2.0) / radius;
    for (const PlanetRodaRoad& saved : roads) {
        if (saved.points.size() < 2) continue;
        // The same resolved centre line and width the road network keeps.
        const Road road = road_from_planet_roda_road(saved, types);
        const std::vector<glm::dvec3> pts = roads::resample_arc_polyline(road.points, step);
        const double reach = 0.5 * road.width + 0.25 * cell_width + 1e-6;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            const glm::dvec3 p = vec::normalise(pts[k]);
            add(p);
            const glm::dvec3 a = pts[k == 0 ? 0 : k - 1];
            const glm::dvec3 b = pts[k + 1 < pts.size() ? k + 1 : pts.size() - 1];
            const glm::dvec3 t = b - vec::dot(a, b) * a;
            if (vec::length(t) < 1e-9) continue;
            const glm::dvec3 side = vec::normalise(vec::cross(p, vec::normalise(t)));
            if (!(cell_width > 0.0)) continue;
            for (int m = 1;; ++m) {
                const double d = 0.5 * cell_width * m;
                if (!(d <= reach)) break;
                const double c = std::cos(d / radius);
                const double s = std::sin(d / radius);
                add(vec::normalise(vec::normalise(c * p + s * side)));
                add(vec::normalise(vec::normalise(c * p - s * side)));
            }
        }
    }
    return cells;
}

}  // namespace mirt::core::sim
