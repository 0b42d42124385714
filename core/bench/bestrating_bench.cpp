// Paving of a generated 20 x 20 street grid: area normalisation and chain
// linking, and the whole paving build down to the tile triangles.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/stadsgen/bestrating/bestrating.h"
#include "core/stadsgen/bestrating/invoer.h"
#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/wegvlak.h"

namespace {

using namespace mirt::core::stadsgen;

constexpr int STREETS = 20;       // per direction
constexpr double SPACING = 80.0;  // metres between parallel streets
constexpr double RADIUS = 6000.0;

SurfaceFrame frame() { return SurfaceFrame::make({0.2, 0.9, 0.4}, RADIUS); }

// 20 east-west and 20 north-south two-point streets, every fifth an avenue,
// reaching 40 m beyond the outer crossings.
BestratingInvoer grid_input() {
    const SurfaceFrame f = frame();
    const double half = (STREETS - 1) * SPACING / 2.0;
    std::vector<RoadInput> roads;
    for (int i = 0; i < 2 * STREETS; ++i) {
        const double c = -half + (i % STREETS) * SPACING;
        const bool avenue = i % 5 == 2;
        const double e = half + 40.0;
        const Vec2 a = i < STREETS ? Vec2{-e, c} : Vec2{c, -e};
        const Vec2 b = i < STREETS ? Vec2{e, c} : Vec2{c, e};
        roads.push_back({{f.plane_to_dir(a), f.plane_to_dir(b)}, avenue ? "laan" : "straat",
                         avenue ? 12.0 : 8.0, avenue ? 3.0 : 2.0, 1.0});
    }
    const Graaf g = Graaf::from_roads(f, roads);
    return paving_input(g, build_wegvlakken(g));
}

const Classify OPEN = [](Vec2, Vec2) -> std::uint8_t { return 0; };

void BM_LinkKetens(benchmark::State& state) {
    const BestratingInvoer in = grid_input();
    std::size_t chains = 0;
    for (auto _ : state) {
        const GekoppeldeKetens l = link_ketens(in.areas, in.arcs);
        chains = l.ketens.size();
        benchmark::DoNotOptimize(chains);
    }
    state.counters["areas"] = static_cast<double>(in.areas.size());
    state.counters["chains"] = static_cast<double>(chains);
}

// The figure asked for: the paving build of the grid, on the planet's ground.
void BM_BuildBestrating(benchmark::State& state) {
    const BestratingInvoer in = grid_input();
    const SurfaceFrame f = frame();
    const Lift lift = [&f](Vec2 p) { return RADIUS * f.plane_to_dir(p); };
    std::uint64_t areas = 0;
    std::size_t triangles = 0;
    std::uint64_t legs = 0;
    for (auto _ : state) {
        const Bestrating b = build_bestrating(in.areas, in.arcs, OPEN, lift);
        areas = b.area_count;
        triangles = b.triangles.size();
        legs = b.leg_count;
        benchmark::DoNotOptimize(areas);
    }
    state.counters["areas"] = static_cast<double>(areas);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["legs"] = static_cast<double>(legs);
}

BENCHMARK(BM_LinkKetens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildBestrating)->Unit(benchmark::kMillisecond);

}  // namespace
