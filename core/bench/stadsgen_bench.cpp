// Street graph, junctions, road areas and the whole city build (lots) of a
// generated 20 x 20 street grid.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "core/planet/planet.h"
#include "core/sim/cube_cells.h"
#include "core/sim/roda_lots.h"

#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/spel.h"
#include "core/stadsgen/wegmodel.h"
#include "core/stadsgen/wegvlak.h"

namespace {

using namespace mirt::core::stadsgen;

constexpr int STREETS = 20;         // per direction
constexpr double SPACING = 80.0;    // metres between parallel streets
constexpr double OVERHANG = 40.0;   // beyond the outermost crossing
constexpr double PLANET_RADIUS = 6000.0;

SurfaceFrame grid_frame() { return SurfaceFrame::make({0.2, 0.9, 0.4}, PLANET_RADIUS); }

// 20 east-west and 20 north-south streets centred on the frame, every fifth
// one an avenue. `step` > 0 samples each street every `step` metres, as a
// road drawn on the planet comes; 0 gives two points per street.
std::vector<RoadInput> grid_roads(double step) {
    const SurfaceFrame f = grid_frame();
    const double half = (STREETS - 1) * SPACING / 2.0;
    const double lo = -half - OVERHANG;
    const double hi = half + OVERHANG;
    std::vector<RoadInput> roads;
    for (int dir = 0; dir < 2; ++dir) {
        for (int i = 0; i < STREETS; ++i) {
            const double c = -half + i * SPACING;
            RoadInput r;
            const bool avenue = i % 5 == 2;
            r.type_id = avenue ? "laan" : "straat";
            r.carriageway_width = avenue ? 12.0 : 8.0;
            r.sidewalk_width = avenue ? 3.0 : 2.0;
            r.verge_width = 1.0;
            const int n = step > 0.0 ? static_cast<int>((hi - lo) / step) : 1;
            for (int k = 0; k <= n; ++k) {
                const double t = lo + (hi - lo) * k / n;
                r.points.push_back(f.plane_to_dir(dir == 0 ? Vec2{t, c} : Vec2{c, t}));
            }
            roads.push_back(std::move(r));
        }
    }
    return roads;
}

void BM_StreetGraph(benchmark::State& state) {
    const std::vector<RoadInput> roads = grid_roads(static_cast<double>(state.range(0)));
    const SurfaceFrame f = grid_frame();
    for (auto _ : state) benchmark::DoNotOptimize(Graaf::from_roads(f, roads));
}

void BM_RoadAreas(benchmark::State& state) {
    const SurfaceFrame f = grid_frame();
    const Graaf g = Graaf::from_roads(f, grid_roads(static_cast<double>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(build_wegvlakken(g));
}

// The figure asked for: graph, junctions and road areas together.
void BM_GraphJunctionsAndRoadAreas(benchmark::State& state) {
    const std::vector<RoadInput> roads = grid_roads(static_cast<double>(state.range(0)));
    const SurfaceFrame f = grid_frame();
    std::size_t strips = 0;
    for (auto _ : state) {
        const Graaf g = Graaf::from_roads(f, roads);
        const Wegvlakken w = build_wegvlakken(g);
        strips = w.strips.size();
        benchmark::DoNotOptimize(strips);
    }
    state.counters["strips"] = static_cast<double>(strips);
}

void BM_RoadModel(benchmark::State& state) {
    const SurfaceFrame f = grid_frame();
    const Graaf g = Graaf::from_roads(f, grid_roads(static_cast<double>(state.range(0))));
    const Wegvlakken w = build_wegvlakken(g);
    for (auto _ : state) benchmark::DoNotOptimize(Wegmodel::build(f, g, w));
}

// The grid's streets as saved planet roads, every fifth an avenue.
std::vector<mirt::core::sim::PlanetRodaRoad> planet_grid_roads() {
    std::vector<mirt::core::sim::PlanetRodaRoad> out;
    for (const RoadInput& r : grid_roads(0.0)) {
        mirt::core::sim::PlanetRodaRoad p;
        p.kind = r.type_id;
        for (const DVec3 d : r.points) p.points.push_back({d.x, d.y, d.z});
        out.push_back(std::move(p));
    }
    return out;
}

// Argument: 1 with the city kit and street measure on, 0 without.
void BM_CityBuild(benchmark::State& state) {
    namespace sim = mirt::core::sim;
    const std::vector<sim::PlanetRodaRoad> roads = planet_grid_roads();
    sim::PlanetRodaSettings settings;
    settings.radius = PLANET_RADIUS;
    settings.grid_cell = 9.0;
    settings.stadskit = state.range(0) != 0;
    settings.stadskit_straatmaat = settings.stadskit;
    const RodaLayoutConfig base = roda_layout_config(settings);
    const std::int64_t n = base.cells_per_face;

    // Every cell over the grid that no road covers, residential.
    const std::set<std::string> road_cells =
        sim::roda_road_cells({}, PLANET_RADIUS, n, base.cell_width, roads);
    std::set<std::string> seen;
    std::vector<ZoneCell> zones;
    const SurfaceFrame f = grid_frame();
    const double half = (STREETS - 1) * SPACING / 2.0 + OVERHANG;
    for (double y = -half; y <= half; y += 4.0) {
        for (double x = -half; x <= half; x += 4.0) {
            const DVec3 d = f.plane_to_dir({x, y});
            const mirt::core::CubeCell cell = mirt::core::cube_cell_of_dir({d.x, d.y, d.z}, n);
            const std::string key = sim::cube_cell_key(cell);
            if (!seen.insert(key).second || road_cells.contains(key)) continue;
            zones.push_back({sim::cube_cell_center_dir(cell, n), 0});
        }
    }
    std::size_t lots = 0;
    for (auto _ : state) {
        RodaLayoutConfig cfg = base;
        lots = build_roda(cfg, zones, roads).size();
        benchmark::DoNotOptimize(lots);
    }
    state.counters["lots"] = static_cast<double>(lots);
    state.counters["zone_cells"] = static_cast<double>(zones.size());
}

// Argument: sample step in metres (0 = straight two-point streets).
BENCHMARK(BM_StreetGraph)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadAreas)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphJunctionsAndRoadAreas)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadModel)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
