// Zone classes of the world city and its zone cells and lots.
#include "core/wereldgen/stad_zones.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "core/base/num.h"
#include "core/planet/planet.h"
#include "core/sim/cube_cells.h"
#include "core/sim/roda_lots.h"

namespace mirt::core::wereldgen {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double SCAN_STEP = 3.0;
constexpr double PLAZA_CLEARANCE = 70.0;
constexpr double MIN_GROUND = 7.0;
constexpr double MAX_GROUND = 24.0;
constexpr double BLOCK_X = 96.0;
constexpr double BLOCK_Y = 80.0;

double wrap_turn(double a) {
    double w = std::fmod(a, TAU);
    if (w < 0.0) w += TAU;
    return w;
}

}  // namespace

double boundary_radius(const Boundary& b, double theta) {
    const double t = wrap_turn(theta) / TAU * static_cast<double>(BOUNDARY_POINTS);
    const double fl = std::floor(t);
    const std::size_t k = num::sat_cast<std::uint64_t>(fl) % BOUNDARY_POINTS;
    const double f = t - fl;
    return f * stadsgen::length(b[(k + 1) % BOUNDARY_POINTS]) + (1.0 - f) * stadsgen::length(b[k]);
}

bool within_sector(double theta, double phi, double s) {
    return std::fabs(wrap_turn(theta - phi + std::numbers::pi) - std::numbers::pi) < s;
}

ZoneClass zone_class(Vec2 p, const Boundary& boundary, double industry_angle_a, double industry_angle_b) {
    const double d = stadsgen::length(p);
    const double theta = stadsgen::angle_of(p);
    if (d < 170.0) return ZoneClass::Core;
    if (d > 215.0 && within_sector(theta, industry_angle_a, 0.575)) return ZoneClass::IndustryA;
    if (d > 215.0 && within_sector(theta, industry_angle_b, 0.475)) return ZoneClass::IndustryB;
    if (d < 285.0) return ZoneClass::InnerRing;
    if (d > boundary_radius(boundary, theta) - 75.0) return ZoneClass::Edge;
    return ZoneClass::OuterRing;
}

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

CityLots lay_city_zone_cells(const CityZoneInput& in) {
    CityLots out;
    out.config = world_city_config(in.frame.radius);
    const std::int64_t n = out.config.cells_per_face;
    const std::set<std::string> road_cells = sim::roda_road_cells(
        out.config.road_types, out.config.planet_radius, n, out.config.cell_width, in.roads);

    double reach = 0.0;
    for (const Vec2 p : in.boundary) reach = std::max(reach, stadsgen::length(p));
    const std::int64_t s = num::sat_cast<std::int64_t>(std::ceil((reach + 10.0) / SCAN_STEP));
    const double ca = std::cos(in.grid_angle);
    const double sa = std::sin(in.grid_angle);
    const auto reserved = [&](Vec2 p) {
        const auto row = num::sat_cast<std::int64_t>(std::floor((p.x * ca + p.y * sa) / BLOCK_X));
        const auto col = num::sat_cast<std::int64_t>(std::floor((p.y * ca - p.x * sa) / BLOCK_Y));
        return std::find(in.reserved_blocks.begin(), in.reserved_blocks.end(), std::pair{row, col}) !=
               in.reserved_blocks.end();
    };

    std::set<std::string> seen;
    for (std::int64_t a = -s; a <= s; ++a) {
        for (std::int64_t b = -s; b <= s; ++b) {
            const Vec2 q{SCAN_STEP * static_cast<double>(a), SCAN_STEP * static_cast<double>(b)};
            if (!stadsgen::point_in_ring(q, in.boundary)) continue;
            const stadsgen::DVec3 d = in.frame.plane_to_dir(q);
            const CubeCell cell = cube_cell_of_dir({d.x, d.y, d.z}, n);
            std::string key = sim::cube_cell_key(cell);
            if (!seen.insert(key).second || road_cells.contains(key)) continue;
            const glm::dvec3 c = sim::cube_cell_center_dir(cell, n);
            const std::optional<Vec2> p = in.frame.dir_to_plane({c.x, c.y, c.z});
            if (!p) continue;
            if (!stadsgen::point_in_ring(*p, in.boundary) || stadsgen::length(*p) < PLAZA_CLEARANCE) continue;
            if (reserved(*p)) continue;
            const double h = in.ground_height ? in.ground_height(c) : 0.0;
            if (!(h >= MIN_GROUND && h <= MAX_GROUND)) continue;
            const double phi = std::acos(num::clamp(vec::dot(in.landing_dir, c), -1.0, 1.0));
            const double alpha = in.landing_radius;
            const double t = num::clamp((phi - alpha) / (0.8 * alpha - alpha), 0.0, 1.0);
            if (t * t * (3.0 - 2.0 * t) < 0.2) continue;
            out.zone_cells.push_back(
                {"z" + key, c,
                 zone_of_class(zone_class(*p, in.boundary, in.industry_angle_a, in.industry_angle_b))});
        }
    }

    std::vector<stadsgen::ZoneCell> zones;
    zones.reserve(out.zone_cells.size());
    for (const CityZoneCell& z : out.zone_cells) zones.push_back({z.dir, z.zone});
    out.lots = stadsgen::build_roda(out.config, zones, in.roads);
    return out;
}

}  // namespace mirt::core::wereldgen
