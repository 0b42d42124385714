// Temple run frame updates of The Construct, standing and walking in circles.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/temple/levels/construct.h"
#include "core/temple/run.h"

namespace {

using namespace mirt::core::temple;

constexpr double FRAME = 1.0 / 60.0;

void BM_ConstructUpdateStanding(benchmark::State& state) {
    TempleRun run(construct_level());
    const TempleInput idle;
    for (auto _ : state) {
        run.update(FRAME, idle);
        run.events.clear();
        benchmark::DoNotOptimize(run.body.pos);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConstructUpdateStanding);

// Walks a 3 m circle around the start, jumping every second.
void BM_ConstructUpdateWalking(benchmark::State& state) {
    TempleRun run(construct_level());
    long frame = 0;
    for (auto _ : state) {
        const double a = static_cast<double>(frame) * FRAME;
        TempleInput in;
        in.move = Vec3{std::cos(a), 0.0, std::sin(a)};
        in.jump_pressed = frame % 60 == 0 ? 1 : 0;
        in.jump_held = in.jump_pressed;
        run.update(FRAME, in);
        run.events.clear();
        benchmark::DoNotOptimize(run.body.pos);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConstructUpdateWalking);

void BM_ConstructLevelBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(construct_level());
}
BENCHMARK(BM_ConstructLevelBuild);

}  // namespace
