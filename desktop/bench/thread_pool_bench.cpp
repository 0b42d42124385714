// The level-7 planet ground mesh on one core and on the process's worker pool.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/bench/template_world.h"
#include "core/planet/planet_mesh.h"
#include "desktop/thread_pool.h"

namespace {

using namespace mirt::core;

// Arg: 0 single-threaded, 1 the worker pool.
void BM_PlanetGroundMeshLevel7(benchmark::State& state) {
    const PlanetGround g = bench::template_world(256);
    const ParallelFor& loop = state.range(0) != 0 ? mirt::desktop::thread_pool() : serial_for();
    std::size_t vertices = 0;
    for (auto _ : state) {
        MeshData m = planet_ground_mesh(g, 7, loop);
        vertices = m.vertices.size();
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["workers"] = state.range(0) != 0 ? static_cast<double>(mirt::desktop::thread_pool().workers()) : 0.0;
}
BENCHMARK(BM_PlanetGroundMeshLevel7)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
