// The world city's layout phases on the second world's site (R 1280 m,
// basin 0.42 rad, seed 11) over flat buildable ground: boundary and
// landmark sites, street plan, zone cells with lots.
#include <benchmark/benchmark.h>

#include "core/base/vec.h"
#include "core/wereldgen/stad_grens.h"
#include "core/wereldgen/stad_straten.h"
#include "core/wereldgen/stad_zones.h"

namespace {

using namespace mirt::core::wereldgen;

CitySite second_world_site() {
    CitySite s;
    s.radius = 1280.0;
    s.landing_dir = mirt::core::vec::normalise(glm::dvec3(0.3, 0.2, 0.93));
    s.landing_radius = 0.42;
    s.seed = 11;
    return s;
}

const GroundHeight FLAT = [](const glm::dvec3&) { return 12.0; };

void BM_CitySites(benchmark::State& state) {
    const CitySite site = second_world_site();
    for (auto _ : state) benchmark::DoNotOptimize(lay_city_sites(site, FLAT));
}

void BM_StreetPlan(benchmark::State& state) {
    const CitySite site = second_world_site();
    const CitySites sites = lay_city_sites(site, FLAT);
    std::size_t roads = 0;
    for (auto _ : state) {
        const StreetPlan plan = lay_street_plan(site, sites);
        roads = plan.roads.size();
        benchmark::DoNotOptimize(roads);
    }
    state.counters["roads"] = static_cast<double>(roads);
}

void BM_ZoneCellsAndLots(benchmark::State& state) {
    const CitySite site = second_world_site();
    const CitySites sites = lay_city_sites(site, FLAT);
    const StreetPlan plan = lay_street_plan(site, sites);
    std::size_t cells = 0;
    std::size_t lots = 0;
    for (auto _ : state) {
        const CityLots out = lay_city_zone_cells(site, FLAT, sites, plan.roads);
        cells = out.zone_cells.size();
        lots = out.lots.size();
        benchmark::DoNotOptimize(lots);
    }
    state.counters["zone_cells"] = static_cast<double>(cells);
    state.counters["lots"] = static_cast<double>(lots);
}

BENCHMARK(BM_CitySites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreetPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneCellsAndLots)->Unit(benchmark::kMillisecond);

}  // namespace
