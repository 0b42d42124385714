// The world city's streets in the plane and on the sphere, their clearances
// and their road model.
#include "core/wereldgen/stad_straten.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/sim/road_network/road_model.h"

namespace mirt::core::wereldgen {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double CLIP_EPS = 1e-9;
constexpr double MIN_STREET_PIECE = 20.0;
constexpr double MIN_LANE_PIECE = 30.0;
constexpr double LANE_MIN_DISTANCE = 285.0;
constexpr std::size_t RING_ARC_POINTS = 13;
constexpr double AVENUE_WIDTH = 17.0;
constexpr double BOULEVARD_HALF_LENGTH = 700.0;
constexpr std::size_t PERIMETER_PIECE = 24;  // boundary points per perimeter road, plus one

// The grid lines: x lines from grid y -640 to 640 in 16 steps, y lines from
// grid x -672 to 672 in 14 steps.
constexpr std::int64_t X_LINE_STEPS = 16;
constexpr std::int64_t Y_LINE_STEPS = 14;

const sim::PlanetRodaRoadType& type_of(std::span<const sim::PlanetRodaRoadType> types, std::string_view kind) {
    for (const sim::PlanetRodaRoadType& t : types) {
        if (t.id == kind) return t;
    }
    return types.front();
}

// The central plaza: two blocks by two round the centre, turned.
std::array<Vec2, 4> central_rectangle(double grid_angle) {
    return {grid_to_plane({-BLOCK_X, -BLOCK_Y}, grid_angle), grid_to_plane({BLOCK_X, -BLOCK_Y}, grid_angle),
            grid_to_plane({BLOCK_X, BLOCK_Y}, grid_angle), grid_to_plane({-BLOCK_X, BLOCK_Y}, grid_angle)};
}

void add_clipped(Vec2 a, Vec2 b, const Boundary& boundary, double min_length, std::optional<double> width,
                 const std::string& kind, std::vector<PlaneRoad>& out) {
    for (const auto& [p, q] : clip_segment_to_polygon(a, b, boundary, true)) {
        if (stadsgen::distance(p, q) > min_length) out.push_back({{p, q}, width, kind});
    }
}

}  // namespace

std::vector<std::pair<Vec2, Vec2>> clip_segment_to_polygon(Vec2 a, Vec2 e, std::span<const Vec2> polygon,
                                                           bool keep_inside) {
    const Vec2 s = e - a;
    const double g = std::max(1.0, stadsgen::length(s)) * 1e-12;
    std::vector<double> cuts{0.0, 1.0};
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = polygon[i];
        const Vec2 edge = polygon[(i + 1) % n] - p;
        const double k = stadsgen::cross(s, edge);
        if (std::fabs(k) < std::max(1.0, stadsgen::length(edge)) * g) continue;
        const double t = stadsgen::cross(p - a, edge) / k;
        const double u = stadsgen::cross(p - a, s) / k;
        const auto near_unit = [](double v) { return v >= -CLIP_EPS && v <= 1.000000001; };
        if (near_unit(t) && near_unit(u)) cuts.push_back(num::clamp(t, 0.0, 1.0));
    }
    std::stable_sort(cuts.begin(), cuts.end());
    std::vector<double> kept;
    for (const double t : cuts) {
        if (kept.empty() || !(std::fabs(t - kept.back()) <= CLIP_EPS)) kept.push_back(t);
    }

    std::vector<std::pair<double, double>> spans;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        const double t0 = kept[i];
        const double t1 = kept[i + 1];
        const Vec2 m = a + (0.5 * (t0 + t1)) * s;
        if (stadsgen::point_in_ring(m, polygon) != keep_inside) continue;
        if (!spans.empty() && std::fabs(t0 - spans.back().second) <= CLIP_EPS) {
            spans.back().second = t1;
        } else {
            spans.emplace_back(t0, t1);
        }
    }
    std::vector<std::pair<Vec2, Vec2>> out;
    out.reserve(spans.size());
    for (const auto& [t0, t1] : spans) out.emplace_back(a + t0 * s, a + t1 * s);
    return out;
}

std::string grid_street_kind(Vec2 mid, std::int64_t line, const Boundary& boundary, const CityAngles& angles) {
    if (line % 3 == 0) return "laan";
    const ZoneClass c = zone_class(mid, boundary, angles);
    if (is_industry(c)) return "industrie";
    if (c == ZoneClass::Core || c == ZoneClass::InnerRing) return "straat";
    return "woonstraat";
}

void lay_grid_street(Vec2 start, Vec2 end, std::int64_t steps, std::int64_t line,
                     const std::function<bool(std::int64_t)>& skip, const Boundary& boundary,
                     const CityAngles& angles, std::vector<PlaneRoad>& out) {
    const auto at = [&](std::int64_t i) {
        return start + (static_cast<double>(i) / static_cast<double>(steps)) * (end - start);
    };
    std::optional<std::int64_t> run_start;
    std::int64_t run_end = 0;
    std::string run_kind;
    const auto flush = [&] {
        if (!run_start) return;
        add_clipped(grid_to_plane(at(*run_start), angles.grid), grid_to_plane(at(run_end), angles.grid), boundary,
                    MIN_STREET_PIECE, std::nullopt, run_kind, out);
        run_start.reset();
    };
    for (std::int64_t i = 0; i < steps; ++i) {
        if (skip && skip(i)) {
            flush();
            continue;
        }
        const Vec2 mid = grid_to_plane(0.5 * (at(i) + at(i + 1)), angles.grid);
        std::string kind = grid_street_kind(mid, line, boundary, angles);
        if (run_start && kind != run_kind) flush();
        if (!run_start) {
            run_start = i;
            run_kind = std::move(kind);
        }
        run_end = i + 1;
    }
    flush();
}

std::vector<PlaneRoad> lay_plane_roads(const CitySites& sites, const CityAngles& angles) {
    const Boundary& boundary = sites.boundary;
    std::vector<PlaneRoad> out;

    const double x_end = BLOCK_Y * static_cast<double>(X_LINE_STEPS / 2);
    for (std::int64_t i = -7; i <= 7; ++i) {
        const double x = BLOCK_X * static_cast<double>(i);
        lay_grid_street({x, -x_end}, {x, x_end}, X_LINE_STEPS, i,
                        [i](std::int64_t s) { return i == 0 && (s == 7 || s == 8); }, boundary, angles, out);
    }
    const double y_end = BLOCK_X * static_cast<double>(Y_LINE_STEPS / 2);
    for (std::int64_t j = -8; j <= 8; ++j) {
        const double y = BLOCK_Y * static_cast<double>(j);
        lay_grid_street({-y_end, y}, {y_end, y}, Y_LINE_STEPS, j,
                        [j](std::int64_t s) { return j == 0 && (s == 6 || s == 7); }, boundary, angles, out);
    }

    for (std::int64_t r = FIRST_BLOCK_ROW; r <= LAST_BLOCK_ROW; ++r) {
        for (std::int64_t c = FIRST_BLOCK_COLUMN; c <= LAST_BLOCK_COLUMN; ++c) {
            const Vec2 q = block_centre({r, c}, angles.grid);
            if (stadsgen::length(q) < LANE_MIN_DISTANCE || in_industry_sector(stadsgen::angle_of(q), angles)) continue;
            if (sites.reserved({r, c})) continue;
            const double x = (static_cast<double>(r) + 0.5) * BLOCK_X;
            add_clipped(grid_to_plane({x, BLOCK_Y * static_cast<double>(c)}, angles.grid),
                        grid_to_plane({x, BLOCK_Y * static_cast<double>(c + 1)}, angles.grid), boundary,
                        MIN_LANE_PIECE, std::nullopt, "woonstraat", out);
        }
    }

    for (std::int64_t q = 1; q <= 4; ++q) {
        PlaneRoad arc{{}, AVENUE_WIDTH, "laan"};
        for (std::size_t j = 0; j < RING_ARC_POINTS; ++j) {
            const double t = static_cast<double>(12 * q + static_cast<std::int64_t>(j) - 12) / 48.0 * TAU + angles.grid;
            arc.points.push_back({RING_ROAD_RADIUS * std::cos(t), RING_ROAD_RADIUS * std::sin(t)});
        }
        out.push_back(std::move(arc));
    }

    const Vec2 along{std::cos(angles.boulevard), std::sin(angles.boulevard)};
    const std::array<Vec2, 4> plaza = central_rectangle(angles.grid);
    for (const auto& [a, b] :
         clip_segment_to_polygon(-BOULEVARD_HALF_LENGTH * along, BOULEVARD_HALF_LENGTH * along, boundary, true)) {
        for (const auto& [p, q] : clip_segment_to_polygon(a, b, plaza, false)) {
            if (stadsgen::distance(p, q) > MIN_STREET_PIECE) out.push_back({{p, q}, AVENUE_WIDTH, "laan"});
        }
    }

    for (std::size_t first = 0; first < BOUNDARY_POINTS; first += PERIMETER_PIECE) {
        PlaneRoad edge{{}, std::nullopt, "laan"};
        for (std::size_t k = first; k <= first + PERIMETER_PIECE; ++k) edge.points.push_back(boundary[k % BOUNDARY_POINTS]);
        out.push_back(std::move(edge));
    }
    return out;
}

std::vector<RoadClearanceSegment> road_clearance_segments(std::span<const PlaneRoad> roads,
                                                          std::span<const sim::PlanetRodaRoadType> types,
                                                          double radius) {
    std::vector<RoadClearanceSegment> out;
    for (const PlaneRoad& road : roads) {
        const sim::PlanetRodaRoadType& type = type_of(types, road.kind);
        const double w = road.width.value_or(type.width);
        const double side = type.sidewalk.value_or(0.0) + type.verge.value_or(0.0);
        for (std::size_t i = 0; i + 1 < road.points.size(); ++i) {
            const Vec2 a = road.points[i];
            const Vec2 b = road.points[i + 1];
            const Vec2 delta = b - a;
            const double len = stadsgen::length(delta);
            const Vec2 normal = len < 1e-12 ? Vec2{} : (1.0 / len) * stadsgen::left(delta);
            const auto stretch = [&](Vec2 p) {
                const double d = stadsgen::length(p);
                if (d < 1e-9) return 1.0;
                const double c = num::clamp(stadsgen::dot(p, normal) / d, -1.0, 1.0);
                const double k = 1.0 + d * d / (radius * radius);
                return std::sqrt((1.0 - c * c) * k + k * k * c * c);
            };
            out.push_back({a, b, std::max(stretch(a), stretch(b)) * (0.5 * w + side)});
        }
    }
    return out;
}

std::vector<sim::Road> road_records_from_roda_roads(std::span<const sim::PlanetRodaRoad> roads,
                                                    std::span<const sim::PlanetRodaRoadType> types) {
    std::vector<sim::Road> out;
    for (const sim::PlanetRodaRoad& road : roads) {
        if (road.points.size() < 2) continue;
        sim::Road r = sim::road_from_planet_roda_road(road, types);
        r.asphalt_color.reset();
        r.sidewalk_color.reset();
        r.dashed = false;
        out.push_back(std::move(r));
    }
    return out;
}

StreetPlan lay_street_plan(const CitySite& site, const CitySites& sites) {
    const stadsgen::SurfaceFrame frame = city_frame(site);
    const std::vector<sim::PlanetRodaRoadType> types = sim::PlanetRodaRoadType::builtin_list();
    StreetPlan plan;
    plan.plane_roads = lay_plane_roads(sites, city_angles(site.seed));
    plan.roads.reserve(plan.plane_roads.size());
    for (const PlaneRoad& road : plan.plane_roads) {
        sim::PlanetRodaRoad r;
        r.points.reserve(road.points.size());
        for (const Vec2 p : road.points) {
            const stadsgen::DVec3 d = frame.plane_to_dir(p);
            r.points.push_back({d.x, d.y, d.z});
        }
        r.width = road.width;
        r.kind = road.kind;
        plan.roads.push_back(std::move(r));
    }
    plan.segments = road_clearance_segments(plan.plane_roads, types, site.radius);
    plan.model = sim::wegmodel_build(road_records_from_roda_roads(plan.roads, types), site.radius);
    return plan;
}

}  // namespace mirt::core::wereldgen
