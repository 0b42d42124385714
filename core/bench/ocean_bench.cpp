// The sea: building the shore grid and the sea ice for the home sea, and the
// water query with waves over the active grid and ice.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/bench/template_world.h"
#include "core/planet/fixed_sites.h"
#include "core/planet/ocean_shore.h"
#include "core/planet/ocean_waves.h"
#include "core/planet/sea_ice.h"
#include "core/planet/water_surface.h"

namespace {

using mirt::core::OceanShore;
using mirt::core::PlanetGround;
using mirt::core::SeaIce;

const PlanetGround& ground() {
    static const PlanetGround g = mirt::core::bench::template_world(256);
    return g;
}

void BM_ShoreGridAndSeaIce(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        auto shore = std::make_shared<const OceanShore>(*OceanShore::build(ground(), n));
        const SeaIce ice = SeaIce::build(shore);
        benchmark::DoNotOptimize(ice.floes.size());
    }
}
BENCHMARK(BM_ShoreGridAndSeaIce)->Arg(1024)->Unit(benchmark::kMillisecond);

// 1024 directions spread over the sea cap, asked with waves.
void BM_WaterQueryWithWaves(benchmark::State& state) {
    auto shore = std::make_shared<const OceanShore>(*OceanShore::build(ground(), 512));
    OceanShore::set_shared(shore);
    mirt::core::set_active_sea_ice(std::make_shared<const SeaIce>(SeaIce::build(shore)));
    std::vector<glm::dvec3> dirs;
    for (int i = 0; i < 1024; ++i) {
        const double a = 1.3 * std::sqrt((i + 0.5) / 1024.0);
        const double b = 2.399963 * i;
        dirs.push_back(std::cos(a) * mirt::core::sea_centre() +
                       std::sin(a) * (std::cos(b) * mirt::core::sea_east() + std::sin(b) * mirt::core::sea_north()));
    }
    double t = 0.0;
    for (auto _ : state) {
        for (const glm::dvec3& d : dirs) benchmark::DoNotOptimize(mirt::core::water_surface_at(ground(), d, true, t));
        t += 0.016;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dirs.size()));
    OceanShore::set_shared(nullptr);
    mirt::core::set_active_sea_ice(nullptr);
}
BENCHMARK(BM_WaterQueryWithWaves)->Unit(benchmark::kMicrosecond);

}  // namespace
