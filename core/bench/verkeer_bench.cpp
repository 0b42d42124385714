// Lane network build and lane route search on a generated 20 x 20 street grid.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/base/hash.h"
#include "core/tests/support/verkeer_fixture.h"
#include "core/verkeer/net.h"
#include "core/verkeer/route.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::verkeer;

constexpr int STREETS = 20;  // per direction

const StadsVerkeersnet& grid_city() {
    static const StadsVerkeersnet city =
        *build_traffic_net(mirt::test::grid_roads(STREETS), mirt::test::GRID_PLANET_RADIUS);
    return city;
}

void BM_BuildTrafficNet(benchmark::State& state) {
    const auto roads = mirt::test::grid_roads(STREETS);
    std::size_t lanes = 0;
    for (auto _ : state) {
        const auto city = build_traffic_net(roads, mirt::test::GRID_PLANET_RADIUS);
        lanes = city ? city->net.lanes.size() : 0;
        benchmark::DoNotOptimize(lanes);
    }
    state.counters["lanes"] = static_cast<double>(lanes);
}

// The figure asked for: routes per second between road lanes drawn at
// random over the whole grid (the same pairs every run).
void BM_LaneRoute(benchmark::State& state) {
    const VerkeersNet& net = grid_city().net;
    std::vector<std::uint32_t> road;
    for (const Rijstrook& l : net.lanes) {
        if (l.road_lane()) road.push_back(l.index);
    }
    const double factor = static_cast<double>(state.range(0)) / 100.0;
    std::uint64_t seed = 7;
    std::int64_t routes = 0;
    std::int64_t found = 0;
    std::size_t hops = 0;
    for (auto _ : state) {
        const std::uint32_t a = road[hash::splitmix64_next(seed) % road.size()];
        const std::uint32_t b = road[hash::splitmix64_next(seed) % road.size()];
        const auto r = lane_route(net.lanes, a, b, std::nullopt, factor);
        ++routes;
        if (r) {
            ++found;
            hops += r->size();
        }
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(routes);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(routes);
    state.counters["lanes_per_route"] =
        found ? static_cast<double>(hops) / static_cast<double>(found) : 0.0;
    state.counters["net_lanes"] = static_cast<double>(net.lanes.size());
}

}  // namespace

BENCHMARK(BM_BuildTrafficNet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaneRoute)->Arg(100)->Arg(55)->Unit(benchmark::kMicrosecond);
