// The demo city site's grid size, frame and local-plane records.
#include "core/demo/site.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/base/num.h"
#include "core/sim/cube_cells.h"

namespace mirt::core::demo {

std::int64_t demo_cells_per_edge(double radius, double cell_size) {
    const double cells = std::numbers::pi * radius * 0.5 / std::fmax(cell_size, 0.001);
    const std::int64_t n = num::sat_cast<std::int64_t>(num::round(cells));
    return n < 5 ? 4 : n;
}

stadsgen::SurfaceFrame demo_roda_frame(double radius, std::int64_t n) {
    const std::int64_t i = n / 2, j = (3 * n) / 8;
    const auto corner = [n](std::int64_t ci, std::int64_t cj) {
        const glm::dvec3 d = sim::cube_grid_direction(2, static_cast<double>(ci), static_cast<double>(cj), n);
        return stadsgen::DVec3{d.x, d.y, d.z};
    };
    const stadsgen::DVec3 d0 = corner(i, j);
    return stadsgen::SurfaceFrame::make(d0, radius, corner(i, j + 1) - d0);
}

stadsgen::DVec3 local_to_dir(const stadsgen::SurfaceFrame& frame, double x, double y) {
    return frame.plane_to_dir({x, y});
}

sim::PlanetRodaRoad make_planet_road(const stadsgen::SurfaceFrame& frame, double x1, double y1, double x2,
                                     double y2, std::string_view kind) {
    const stadsgen::DVec3 a = local_to_dir(frame, x1, y1), b = local_to_dir(frame, x2, y2);
    sim::PlanetRodaRoad road;
    road.points = {{a.x, a.y, a.z}, {b.x, b.y, b.z}};
    road.kind = std::string(kind);
    return road;
}

}  // namespace mirt::core::demo
