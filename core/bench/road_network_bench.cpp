// Road network: the build of a small street grid, road probes, the road
// model's distance query, and ground queries with the network attached
// beside the same queries without it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/base/vec.h"
#include "core/planet/planet_ground.h"
#include "core/sim/road_network/road_model.h"
#include "core/sim/road_network/road_network.h"

namespace {

using glm::dvec3;
namespace sim = mirt::core::sim;
namespace vec = mirt::core::vec;

constexpr double RADIUS = 3000.0;
constexpr int STREETS = 6;        // per direction
constexpr double SPACING = 60.0;  // metres between parallel streets
const dvec3 CENTRE = vec::normalise(dvec3{0.2, 0.9, 0.4});

dvec3 at(double x, double y) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(CENTRE);
    return vec::normalise(CENTRE + (x / RADIUS) * e1 + (y / RADIUS) * e2);
}

mirt::core::PlanetGround rolling_ground() {
    mirt::core::PlanetGround g;
    g.radius = RADIUS;
    g.amplitude = 15.0;
    g.seed = 3;
    return g;
}

// A 6 x 6 grid of streets, every third one an avenue.
std::vector<sim::PlanetRodaRoad> grid() {
    const double half = (STREETS - 1) * SPACING / 2.0 + 20.0;
    std::vector<sim::PlanetRodaRoad> roads;
    for (int d = 0; d < 2; ++d) {
        for (int i = 0; i < STREETS; ++i) {
            const double c = -(STREETS - 1) * SPACING / 2.0 + i * SPACING;
            sim::PlanetRodaRoad r;
            const dvec3 a = d == 0 ? at(-half, c) : at(c, -half);
            const dvec3 b = d == 0 ? at(half, c) : at(c, half);
            r.points = {{a.x, a.y, a.z}, {b.x, b.y, b.z}};
            r.kind = i % 3 == 1 ? "laan" : "straat";
            roads.push_back(std::move(r));
        }
    }
    return roads;
}

sim::PlanetRodaSettings settings() {
    sim::PlanetRodaSettings s;
    s.radius = RADIUS;
    s.grid_cell = 9.0;
    return s;
}

// Query points spread over the city, about half of them on roads.
std::vector<dvec3> query_points() {
    std::vector<dvec3> out;
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) out.push_back(at(-180.0 + i * 5.7, -180.0 + j * 5.7));
    }
    return out;
}

void BM_RoadNetworkBuild(benchmark::State& state) {
    const mirt::core::PlanetGround g = rolling_ground();
    const auto roads = grid();
    for (auto _ : state) benchmark::DoNotOptimize(sim::RoadNetwork::build(g, roads, settings()));
}
BENCHMARK(BM_RoadNetworkBuild)->Unit(benchmark::kMillisecond);

void BM_RoadProbe(benchmark::State& state) {
    const sim::RoadNetwork net = sim::RoadNetwork::build(rolling_ground(), grid(), settings());
    const auto pts = query_points();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(net.probe(pts[i], RADIUS));
        i = (i + 1) % pts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoadProbe);

// The distance to the road model's centre lines within 1.5 m, the terrain's
// blend into the roads.
void BM_RoadModelDistance(benchmark::State& state) {
    const sim::RoadNetwork net = sim::RoadNetwork::build(rolling_ground(), grid(), settings());
    if (!net.wegmodel) {
        state.SkipWithError("no road model");
        return;
    }
    const auto pts = query_points();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::road_distance(*net.wegmodel, pts[i], 1.5));
        i = (i + 1) % pts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoadModelDistance);

// Ground queries (surface height) without roads (arg 0) and with the
// network attached (arg 1).
void BM_GroundSurfaceHeight(benchmark::State& state) {
    mirt::core::PlanetGround g = rolling_ground();
    if (state.range(0) != 0) {
        g.roads = std::make_shared<const sim::RoadNetwork>(sim::RoadNetwork::build(g, grid(), settings()));
    }
    const auto pts = query_points();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.surface_height_at(pts[i]));
        i = (i + 1) % pts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundSurfaceHeight)->Arg(0)->Arg(1);

}  // namespace
