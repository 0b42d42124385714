// Road types, saved roads and their resolution into roads.
#include "core/sim/road_network/road_types.h"

#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/sim/cube_cells.h"
#include "core/sim/roads.h"

namespace mirt::core::sim {

std::vector<PlanetRodaRoadType> PlanetRodaRoadType::builtin_list() {
    const auto type = [](const char* id, const char* label, double width, double sidewalk, double verge,
                         std::optional<std::string> asphalt, bool dashed) {
        PlanetRodaRoadType t;
        t.id = id;
        t.label = label;
        t.width = width;
        t.sidewalk = sidewalk;
        t.verge = verge;
        t.asphalt_color = std::move(asphalt);
        t.dashed = dashed;
        return t;
    };
    return {
        type("straat", "Street", 8.0, 2.4, 1.1, std::nullopt, true),
        type("laan", "Avenue", 13.0, 3.2, 1.8, std::nullopt, true),
        type("industrie", "Industrial Road", 12.0, 0.0, 0.0, "#293943", false),
        type("woonstraat", "Residential Street", 5.5, 1.8, 0.8, std::nullopt, false),
        type("pad", "Path", 3.6, 0.0, 0.0, "#405660", false),
    };
}

RodaGenContext roda_gen_context(const PlanetRodaSettings& settings) {
    RodaGenContext c;
    c.settings = settings;
    std::int64_t n = num::sat_cast<std::int64_t>(
        num::round((std::numbers::pi * settings.radius / 2.0) / std::fmax(settings.grid_cell, 0.001)));
    if (n < 5) n = 4;
    c.grid = n;
    c.cell_width = cube_cell_width_m(CubeCell{4, n / 2, n / 2}, n, settings.radius);
    return c;
}

Road road_from_planet_roda_road(const PlanetRodaRoad& saved, std::span<const PlanetRodaRoadType> types) {
    if (types.empty()) mirt::panic("road_from_planet_roda_road: no road types");
    const PlanetRodaRoadType* type = &types.front();
    if (saved.kind) {
        for (const PlanetRodaRoadType& t : types) {
            if (t.id == *saved.kind) {
                type = &t;
                break;
            }
        }
    }
    std::vector<glm::dvec3> pts;
    pts.reserve(saved.points.size());
    for (const auto& p : saved.points) pts.emplace_back(p[0], p[1], p[2]);

    Road r;
    r.points = smooth_arc_polyline(pts);
    r.kind = type->id;
    r.asphalt_color = type->asphalt_color;
    r.sidewalk_color = type->sidewalk_color;
    r.width = saved.width.value_or(type->width);
    r.sidewalk = type->sidewalk.value_or(0.0);
    r.verge = type->verge.value_or(0.0);
    r.dashed = type->dashed.value_or(false);
    return r;
}

std::vector<Road> resolve_planet_roda_roads(const RodaGenContext& context, std::span<const PlanetRodaRoad> saved) {
    const std::vector<PlanetRodaRoadType> builtin =
        context.settings.road_types.empty() ? PlanetRodaRoadType::builtin_list() : std::vector<PlanetRodaRoadType>{};
    const std::span<const PlanetRodaRoadType> types =
        context.settings.road_types.empty() ? std::span<const PlanetRodaRoadType>(builtin)
                                            : std::span<const PlanetRodaRoadType>(context.settings.road_types);
    std::vector<Road> out;
    for (const PlanetRodaRoad& s : saved) {
        if (s.points.size() < 2) continue;
        out.push_back(road_from_planet_roda_road(s, types));
    }
    return out;
}

}  // namespace mirt::core::sim
