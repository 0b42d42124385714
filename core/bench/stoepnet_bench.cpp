// Sidewalk network build for a generated 20 x 20 street grid.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/sim/road_network/road_model.h"
#include "core/sim/road_network/road_types.h"
#include "core/stadsleven/stoepnet_bouw.h"
#include "core/tests/support/verkeer_fixture.h"

namespace {

using namespace mirt::core;

constexpr int STREETS = 20;  // per direction

std::vector<sim::Road> grid_city_roads() {
    std::vector<sim::Road> out;
    for (const stadsgen::RoadInput& r : mirt::test::grid_roads(STREETS)) {
        sim::Road road;
        for (const stadsgen::DVec3& p : r.points) road.points.push_back({p.x, p.y, p.z});
        road.kind = r.type_id;
        road.width = r.carriageway_width;
        road.sidewalk = r.sidewalk_width;
        road.verge = r.verge_width;
        out.push_back(std::move(road));
    }
    return out;
}

void BM_BuildStoepnet(benchmark::State& state) {
    const std::vector<sim::Road> roads = grid_city_roads();
    stadsleven::StoepnetInvoer input;
    input.roads = roads;
    input.planet_radius = mirt::test::GRID_PLANET_RADIUS;
    input.height = [](const stadsgen::DVec3&) { return 0.0; };
    std::size_t nodes = 0;
    std::size_t edges = 0;
    for (auto _ : state) {
        const auto net = stadsleven::build_stoepnet(input);
        nodes = net ? net->nodes.size() : 0;
        edges = net ? net->edges.size() : 0;
        benchmark::DoNotOptimize(net);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_BuildStoepnet)->Unit(benchmark::kMillisecond);

// The road model alone, the part of the build the network starts from.
void BM_BuildRoadModelOnly(benchmark::State& state) {
    const std::vector<sim::Road> roads = grid_city_roads();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::wegmodel_build(roads, mirt::test::GRID_PLANET_RADIUS));
    }
}
BENCHMARK(BM_BuildRoadModelOnly)->Unit(benchmark::kMillisecond);

}  // namespace
