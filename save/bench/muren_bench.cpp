// Saved walls: writing and reading riderovir's walls as "murenV1" text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/demo/riderovir.h"
#include "core/demo/site.h"
#include "save/json.h"
#include "save/muren.h"

namespace {

namespace json = mirt::save::json;

mirt::core::sim::Muren city_walls() {
    constexpr double RADIUS = 5000.0;
    const std::int64_t n = mirt::core::demo::demo_cells_per_edge(RADIUS, 10.0);
    return mirt::core::demo::riderovir_walls(mirt::core::demo::demo_roda_frame(RADIUS, n), n);
}

void BM_WriteWalls(benchmark::State& state) {
    const mirt::core::sim::Muren walls = city_walls();
    for (auto _ : state) benchmark::DoNotOptimize(json::to_string(mirt::save::muren_to_json(walls)));
    state.counters["edges"] = static_cast<double>(walls.edges.size());
}
BENCHMARK(BM_WriteWalls)->Unit(benchmark::kMicrosecond);

void BM_ReadWalls(benchmark::State& state) {
    const std::string text = json::to_string(mirt::save::muren_to_json(city_walls()));
    for (auto _ : state) {
        const json::Result<json::Value> v = json::read(text);
        benchmark::DoNotOptimize(mirt::save::read_wall_links(*v));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadWalls)->Unit(benchmark::kMicrosecond);

}  // namespace
