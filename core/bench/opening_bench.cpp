// The opening's per-frame cost: the whole frame of effect instances at
// moments of the flight, the crash and the shock wave through 1,500 grass
// tufts; the ground grid's build and its lookups.
#include <benchmark/benchmark.h>

#include <vector>

#include <glm/geometric.hpp>

#include "core/cinematics/opening_ground.h"
#include "core/cinematics/opening_timeline.h"
#include "core/planet/planet_ground.h"

namespace {

namespace cn = mirt::core::cinematics;

constexpr double RADIUS = 1000.0;

mirt::core::PlanetGround ground() {
    mirt::core::PlanetGround g;
    g.radius = RADIUS;
    g.amplitude = 6.0;
    return g;
}

cn::AnchorFrame crash_frame() {
    const glm::dvec3 d = glm::normalize(glm::dvec3(0.05, 1.0, 0.02));
    return cn::surface_frame(d, {0.0, 0.0, 1.0}, ground().surface_height_at(d));
}

void BM_OpeningFrame(benchmark::State& state) {
    const mirt::core::PlanetGround g = ground();
    const cn::AnchorFrame crash = crash_frame();
    const glm::dvec3 cd = glm::normalize(glm::dvec3(0.04, 1.0, 0.03));
    const cn::AnchorFrame clearing = cn::surface_frame(cd, {1.0, 0.0, 0.0}, g.surface_height_at(cd));
    const cn::OpeningGround og = cn::OpeningGround::build(g, crash);
    const std::vector<cn::GrassTuft> grass = cn::scatter_opening_grass(g, clearing);
    const double t = static_cast<double>(state.range(0)) / 10.0;
    std::size_t instances = 0;
    for (auto _ : state) {
        const cn::OpeningFrame f = cn::opening_frame(t, clearing, crash, cn::RaketInfo{}, og, grass);
        instances = f.fire.size() + f.smoke.size() + f.glow.size() + f.pieces.size() + (f.grass ? f.grass->size() : 0);
        benchmark::DoNotOptimize(f);
    }
    state.counters["instances"] = static_cast<double>(instances);
}
// In flight with plasma and break-up (14.2 s), the skid (19.0 s), the
// shock wave (20.8 s).
BENCHMARK(BM_OpeningFrame)->Arg(142)->Arg(190)->Arg(208)->Unit(benchmark::kMicrosecond);

void BM_OpeningGroundBuild(benchmark::State& state) {
    const mirt::core::PlanetGround g = ground();
    const cn::AnchorFrame crash = crash_frame();
    for (auto _ : state) benchmark::DoNotOptimize(cn::OpeningGround::build(g, crash));
}
BENCHMARK(BM_OpeningGroundBuild)->Unit(benchmark::kMillisecond);

void BM_OpeningGroundLookup(benchmark::State& state) {
    const cn::OpeningGround og = cn::OpeningGround::build(ground(), crash_frame());
    double x = -29.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(og.height_at(x, 0.37 * x - 40.0));
        x = x > 29.0 ? -29.0 : x + 0.173;
    }
}
BENCHMARK(BM_OpeningGroundLookup);

}  // namespace
