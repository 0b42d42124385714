// Space flight per frame: one low-flight step over the cratered Moon (the
// ground radius is looked up twice and the terrain normal once), and the
// autopilot's choice among the destinations with sixteen Havens.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/input/input_state.h"
#include "core/maan/terrein.h"
#include "core/ruimte/landen.h"
#include "core/ruimte/vlucht.h"
#include "core/station/station.h"

namespace {

using namespace mirt::core;

void BM_LowFlightStep(benchmark::State& state) {
    const maan::MaanTerrein terrain = maan::MaanTerrein::generate(100.0, 7);
    const ruimte::FlightParams p = ruimte::FlightParams::from_factors(3.2, 1.35);
    input::InputState in = input::InputState::with_defaults();
    in.set_action_value("vooruit", 1.0);
    ruimte::LowFlight lf = ruimte::LowFlight::make({0.0, 120.0, 0.0}, 20.0, {10.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, p);
    for (auto _ : state) {
        const ruimte::LowFlightStep s = ruimte::low_flight_step(lf, p, terrain, in, 0.001, 1.0 / 60.0);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(ruimte::low_flight_up(lf, terrain));
        if (lf.height > 100.0 || lf.height < 1.0) lf.height = 20.0;
    }
}
BENCHMARK(BM_LowFlightStep);

void BM_SpaceDestinations(benchmark::State& state) {
    const stelsel::Stelsel s = stelsel::Stelsel::default_system();
    std::vector<station::Station> stations;
    for (std::uint32_t i = 0; i < 16; ++i) {
        stations.push_back(station::Station::create(i, {200.0 * i, 900.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0));
        stations.back().modules[0].printRest = 0.0;
    }
    ruimte::DestinationWorld w;
    w.stelsel = &s;
    w.stations = stations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ruimte::space_destinations(w, {0.0, 500.0, 0.0}, {0.0, 1.0, 0.0}));
    }
}
BENCHMARK(BM_SpaceDestinations);

}  // namespace
