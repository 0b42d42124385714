// Sidewalk network build for a generated 20 x 20 street grid, bare and with
// buildings and markets in its blocks.
#include <benchmark/benchmark.h>

#include <string>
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

// Four buildings in every block, each facing its own street, and a market
// in every fourth block.
void add_blocks(stadsleven::StoepnetInvoer& input) {
    const stadsgen::SurfaceFrame f = mirt::test::grid_frame();
    const double half = (STREETS - 1) * 80.0 / 2.0;
    const stadsgen::Vec2 sides[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    int block = 0;
    for (int i = 0; i + 1 < STREETS; ++i) {
        for (int j = 0; j + 1 < STREETS; ++j, ++block) {
            const stadsgen::Vec2 c{-half + (i + 0.5) * 80.0, -half + (j + 0.5) * 80.0};
            for (const stadsgen::Vec2 s : sides) {
                const stadsgen::Vec2 p = c + s * 22.0;
                const stadsgen::DVec3 d = f.plane_to_dir(p);
                stadsleven::PandInvoer b;
                b.name = "pand " + std::to_string(block) + " " + std::to_string(s.x) + std::to_string(s.y);
                b.position = d;
                b.facing = stadsgen::normalise(f.plane_to_dir(p + s * 0.01) - d);
                b.size = 14.0;
                b.kind = static_cast<std::uint8_t>(block % 4);
                input.buildings.push_back(std::move(b));
            }
            if (block % 4 == 0) {
                stadsleven::PlaatsInvoer m;
                m.kind_id = "markt";
                m.position = f.plane_to_dir(c);
                input.places.push_back(std::move(m));
            }
        }
    }
}

void BM_BuildStoepnetWithBlocks(benchmark::State& state) {
    const std::vector<sim::Road> roads = grid_city_roads();
    stadsleven::StoepnetInvoer input;
    input.roads = roads;
    input.planet_radius = mirt::test::GRID_PLANET_RADIUS;
    input.height = [](const stadsgen::DVec3&) { return 0.0; };
    add_blocks(input);
    std::size_t entrances = 0;
    std::size_t reached = 0;
    std::size_t benches = 0;
    for (auto _ : state) {
        const auto net = stadsleven::build_stoepnet(input);
        entrances = net ? net->entrances.size() : 0;
        reached = 0;
        if (net) {
            for (const stadsleven::StoepPlaats& p : net->places) reached += p.reached;
        }
        benches = net ? net->seats_a.size() : 0;
        benchmark::DoNotOptimize(net);
    }
    state.counters["entrances"] = static_cast<double>(entrances);
    state.counters["places_reached"] = static_cast<double>(reached);
    state.counters["benches"] = static_cast<double>(benches);
}
BENCHMARK(BM_BuildStoepnetWithBlocks)->Unit(benchmark::kMillisecond);

// The road model alone, the part of the build the network starts from.
void BM_BuildRoadModelOnly(benchmark::State& state) {
    const std::vector<sim::Road> roads = grid_city_roads();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::wegmodel_build(roads, mirt::test::GRID_PLANET_RADIUS));
    }
}
BENCHMARK(BM_BuildRoadModelOnly)->Unit(benchmark::kMillisecond);

}  // namespace
