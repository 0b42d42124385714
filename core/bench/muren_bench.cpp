// Walls: laying a walled city with three pens, and the queries build mode and
// the walkers make against it (nearest edge under the cursor, blocking).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "core/base/vec.h"
#include "core/demo/riderovir.h"
#include "core/demo/site.h"
#include "core/sim/muren.h"

namespace {

namespace sim = mirt::core::sim;
namespace demo = mirt::core::demo;
namespace stadsgen = mirt::core::stadsgen;

constexpr double RADIUS = 5000.0;
constexpr double CELL = 10.0;  // metres

struct Site {
    std::int64_t n = demo::demo_cells_per_edge(RADIUS, CELL);
    stadsgen::SurfaceFrame frame = demo::demo_roda_frame(RADIUS, n);
};

// Riderovir's walls: a 1360 x 1280 m city wall and three 180 x 90 m pens.
sim::Muren walled_city(const Site& s) { return demo::riderovir_walls(s.frame, s.n); }

glm::dvec3 at(const Site& s, double x, double y) {
    const stadsgen::DVec3 d = demo::local_to_dir(s.frame, x, y);
    return {d.x, d.y, d.z};
}

void BM_WallLoops(benchmark::State& state) {
    const Site s;
    for (auto _ : state) benchmark::DoNotOptimize(walled_city(s));
    state.counters["edges"] = static_cast<double>(walled_city(s).edges.size());
}
BENCHMARK(BM_WallLoops)->Unit(benchmark::kMicrosecond);

void BM_NearestEdgeWithin(benchmark::State& state) {
    const Site s;
    const sim::Muren walls = walled_city(s);
    const glm::dvec3 cursor = at(s, 3.0, 642.0);
    for (auto _ : state) benchmark::DoNotOptimize(walls.nearest_edge_within(cursor, s.n, RADIUS, 6.0));
}
BENCHMARK(BM_NearestEdgeWithin)->Unit(benchmark::kMicrosecond);

void BM_BlocksPoint(benchmark::State& state) {
    const Site s;
    const sim::Muren walls = walled_city(s);
    const glm::dvec3 walker = at(s, 200.0, 636.0);
    for (auto _ : state) benchmark::DoNotOptimize(walls.blocks_point(walker, 0.4, s.n, RADIUS));
}
BENCHMARK(BM_BlocksPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
