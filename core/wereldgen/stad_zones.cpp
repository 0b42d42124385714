// Zone classes of the world city and its zone cells and lots.
#include "core/wereldgen/stad_zones.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/base/num.h"
#include "core/planet/planet.h"
#include "core/sim/cube_cells.h"
#include "core/sim/roda_lots.h"

namespace mirt::core::wereldgen {

namespace {

constexpr double SCAN_STEP = 3.0;
constexpr double PLAZA_CLEARANCE = 70.0;

}  // namespace

std::uint8_t zone_of_class(ZoneClass c) {
    switch (c) {
        case ZoneClass::Core:
        case ZoneClass::InnerRing:
            return 1;
        case ZoneClass::IndustryA:
        case ZoneClass::IndustryB:
            return 2;
        case ZoneClass::OuterRing:
        case ZoneClass::Edge:
            return 0;
    }
    return 0;
}

stadsgen::RodaLayoutConfig world_city_config(double radius) {
    sim::PlanetRodaSettings s;
    s.road_types = sim::PlanetRodaRoadType::builtin_list();
    s.radius = radius;
    s.grid_cell = 6.0;
    s.road_reach = 2;
    s.road_access_boost = 0.22;
    s.centrality_boost = 0.34;
    s.stadskit = true;
    s.stadskit_straatmaat = true;
    return stadsgen::roda_layout_config(s);
}

CityLots lay_city_zone_cells(const CitySite& site, const GroundHeight& ground, const CitySites& sites,
                             std::span<const sim::PlanetRodaRoad> roads) {
    const stadsgen::SurfaceFrame frame = city_frame(site);
    const CityAngles angles = city_angles(site.seed);
    const Boundary& boundary = sites.boundary;
    CityLots out;
    out.config = world_city_config(site.radius);
    const std::int64_t n = out.config.cells_per_face;
    const std::set<std::string> road_cells = sim::roda_road_cells(
        out.config.road_types, out.config.planet_radius, n, out.config.cell_width, roads);

    double reach = 0.0;
    for (const Vec2 p : boundary) reach = std::max(reach, stadsgen::length(p));
    const std::int64_t s = num::sat_cast<std::int64_t>(std::ceil((reach + 10.0) / SCAN_STEP));
    const glm::dvec3 landing = vec::normalise(site.landing_dir);

    std::set<std::string> seen;
    for (std::int64_t a = -s; a <= s; ++a) {
        for (std::int64_t b = -s; b <= s; ++b) {
            const Vec2 q{SCAN_STEP * static_cast<double>(a), SCAN_STEP * static_cast<double>(b)};
            if (!stadsgen::point_in_ring(q, boundary)) continue;
            const stadsgen::DVec3 d = frame.plane_to_dir(q);
            const CubeCell cell = cube_cell_of_dir({d.x, d.y, d.z}, n);
            std::string key = sim::cube_cell_key(cell);
            if (!seen.insert(key).second || road_cells.contains(key)) continue;
            const glm::dvec3 c = sim::cube_cell_center_dir(cell, n);
            const std::optional<Vec2> p = frame.dir_to_plane({c.x, c.y, c.z});
            if (!p) continue;
            if (!stadsgen::point_in_ring(*p, boundary) || stadsgen::length(*p) < PLAZA_CLEARANCE) continue;
            if (sites.reserved(block_of(*p, angles.grid))) continue;
            if (!buildable_height(ground(c))) continue;
            const double phi = std::acos(num::clamp(vec::dot(landing, c), -1.0, 1.0));
            const double alpha = site.landing_radius;
            const double t = num::clamp((phi - alpha) / (0.8 * alpha - alpha), 0.0, 1.0);
            if (t * t * (3.0 - 2.0 * t) < 0.2) continue;
            out.zone_cells.push_back({"z" + key, c, zone_of_class(zone_class(*p, boundary, angles))});
        }
    }

    std::vector<stadsgen::ZoneCell> zones;
    zones.reserve(out.zone_cells.size());
    for (const CityZoneCell& z : out.zone_cells) zones.push_back({z.dir, z.zone});
    out.lots = stadsgen::build_roda(out.config, zones, roads);
    return out;
}

}  // namespace mirt::core::wereldgen
