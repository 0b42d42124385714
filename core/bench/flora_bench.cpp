// The biome flora layout over a whole template-like planet of radius 1 km
// (the template world's size), and one habitat sample.

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include "core/bench/template_world.h"
#include "core/planet/flora_layout.h"

namespace {

using namespace mirt;

const core::PlanetGround& world() {
    static const core::PlanetGround ground = core::bench::template_world(128, 1000.0);
    return ground;
}

void BM_FloraLayout(benchmark::State& state) {
    const core::PlanetGround& ground = world();
    std::size_t plants = 0;
    for (auto _ : state) {
        const std::vector<core::FloraPlacement> flora =
            core::place_biome_flora(ground, [](const glm::dvec3&, double) { return true; });
        plants = flora.size();
        benchmark::DoNotOptimize(flora.data());
    }
    state.counters["plants"] = static_cast<double>(plants);
}
BENCHMARK(BM_FloraLayout)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FloraHabitatSample(benchmark::State& state) {
    const core::PlanetGround& ground = world();
    const glm::dvec3 at = glm::normalize(core::DESERT_CENTRE + glm::dvec3(0.0, 0.0, 0.5));  // the desert's edge
    double sum = 0.0;
    for (auto _ : state) {
        sum += core::flora_env_sample(ground, at).sand;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FloraHabitatSample)->Unit(benchmark::kMicrosecond);

}  // namespace
