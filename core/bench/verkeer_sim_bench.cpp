// Ground traffic step: vehicle updates per second on street grids filled
// with 500, 5,000 and 20,000 vehicles, single-threaded.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "core/base/hash.h"
#include "core/tests/support/verkeer_fixture.h"
#include "core/verkeer/net.h"
#include "core/verkeer/sim.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::verkeer;

constexpr double FRAME = 1.0 / 60.0;
// Spacing of the spawn attempts along a lane, metres.
constexpr double PLACE_STEP = 7.0;
constexpr double DESTINATION_REACH = 300.0;

// Full demand; destinations up to 300 m away in a direction drawn from the seed.
class BenchDemand : public Vraagbron {
public:
    double wanted(double) override { return 1.0; }
    double demand(stadsgen::Vec2, double) override { return 1.0; }
    std::optional<stadsgen::Vec2> destination(stadsgen::Vec2 p, double,
                                              std::uint64_t seed) override {
        const double a = 6.283185307179586 * uniform_of(seed ^ 0xde5);
        const double r = DESTINATION_REACH * uniform_of(seed ^ 0x7a9);
        return stadsgen::Vec2{p.x + r * std::cos(a), p.y + r * std::sin(a)};
    }
    VoertuigSoort kind_at(stadsgen::Vec2, double, std::uint64_t) override { return 0; }
};

// The smallest grid that holds `vehicles` comfortably.
int streets_for(std::int64_t vehicles) {
    if (vehicles <= 500) return 10;
    if (vehicles <= 5000) return 22;
    return 46;
}

std::shared_ptr<const VerkeersNet> grid_net(int streets) {
    static std::map<int, std::shared_ptr<const VerkeersNet>> nets;
    auto& n = nets[streets];
    if (!n) {
        auto city =
            build_traffic_net(mirt::test::grid_roads(streets), mirt::test::GRID_PLANET_RADIUS);
        n = std::make_shared<const VerkeersNet>(city ? std::move(city->net) : VerkeersNet{});
    }
    return n;
}

// A city traffic filled with `count` vehicles spread over its road lanes in
// a drawn order, each with a planned route.
Verkeer filled_traffic(std::int64_t count, BenchDemand& demand) {
    const int streets = streets_for(count);
    const auto net = grid_net(streets);
    // A radius over the whole grid, so that no vehicle is removed for its
    // distance from the focus and the benchmark keeps its count.
    const double reach = (streets - 1) * 80.0 * 0.75 + 100.0;
    Verkeer t = Verkeer::make(net, {static_cast<std::uint64_t>(count), 230.0, 150.0, reach, 3});
    std::vector<std::pair<std::uint32_t, double>> places;
    for (const Rijstrook& l : net->lanes) {
        if (l.is_junction_lane()) continue;
        for (double s = 14.0; s < l.length; s += PLACE_STEP) places.emplace_back(l.index, s);
    }
    std::uint64_t state = 11;
    for (std::size_t k = places.size(); k > 1; --k) {
        std::swap(places[k - 1], places[hash::splitmix64_next(state) % k]);
    }
    for (std::size_t k = 0;
         k < places.size() && t.vehicles.size() < static_cast<std::size_t>(count); ++k) {
        t.spawn_on_lane(places[k].first, places[k].second, k % 9 == 0 ? 1 : 0,
                        hash::splitmix64_mix(k), demand, 12.0);
    }
    return t;
}

void BM_GroundTrafficStep(benchmark::State& state) {
    BenchDemand demand;
    Verkeer t = filled_traffic(state.range(0), demand);
    // Warm the queues up a little so the step sees waiting traffic.
    for (int k = 0; k < 120; ++k) t.step(FRAME, {0.0, 0.0}, {}, 12.0, demand);
    std::int64_t updates = 0;
    for (auto _ : state) {
        updates += static_cast<std::int64_t>(t.step(FRAME, {0.0, 0.0}, {}, 12.0, demand));
    }
    state.SetItemsProcessed(updates);
    state.counters["vehicles"] = static_cast<double>(t.vehicles.size());
    state.counters["near_camera"] = static_cast<double>(t.stats.near_camera);
    state.counters["stopped"] = static_cast<double>(t.stats.stopped);
    state.counters["lanes"] = static_cast<double>(t.net->lanes.size());
}

}  // namespace

BENCHMARK(BM_GroundTrafficStep)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
