// City simulation step: steps per second for a city of 2,000 zoned lots,
// half of them developed, with profiles, decay and the connection hooks.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/base/hash.h"
#include "core/sim/roda_sim.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::sim;

constexpr int LOTS = 2000;

RodaSim city() {
    RodaSimSettings c;
    c.maxLevel = 5.0;
    RodaSim sim = RodaSim::fresh(c);
    std::vector<ZoningLot> zoning;
    std::uint64_t seed = 48;
    for (int k = 0; k < LOTS; ++k) {
        ZoningLot z;
        z.id = "lot-" + std::to_string(k);
        z.zone = static_cast<std::uint8_t>(k % 3);
        z.land_value = static_cast<double>(hash::splitmix64_next(seed) >> 11) * 0x1.0p-53;
        if (k % 2 == 0) z.profile = UrbanProfile{{0.2, 0.8, 0.9, 0.0, 0.1}, 5, 255};
        zoning.push_back(std::move(z));
    }
    sim.sync_lots(std::move(zoning));
    int n = 0;
    for (auto& [id, lot] : sim.lots) {
        if (n++ % 2 != 0) continue;
        lot.developed = true;
        lot.level = 1.0 + static_cast<double>(n % 3);
        lot.use = lot.zone == 0 ? 0 : lot.zone == 1 ? 2 : 3;
    }
    return sim;
}

void BM_RodaSimStep(benchmark::State& state) {
    RodaSim sim = city();
    RodaStepInputs in;
    ColonyFigures f;
    f.residents = 3000.0;
    f.housed = 2800.0;
    f.seeking_homes = 200.0;
    f.seeking_jobs = 150.0;
    f.commercial_workers = 900.0;
    f.industrial_workers = 800.0;
    in.colony = f;
    in.is_connected = [](std::string_view id) { return id.size() % 7 != 0; };
    in.can_afford = [](std::uint8_t, bool, double) { return true; };
    in.pay = [](std::uint8_t, bool, double) {};
    for (auto _ : state) {
        auto events = sim.step(0.1, in);
        benchmark::DoNotOptimize(events);
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RodaSimStep);

}  // namespace
