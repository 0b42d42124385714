// Temple runs of The Construct: frame updates standing and walking in circles,
// building the level and a run with its saved progress, and ray entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/temple/levels/construct.h"
#include "core/temple/ray.h"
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

// A new run of a built level with everything of a finished visit restored.
void BM_ConstructRunWithProgress(benchmark::State& state) {
    const TempleLevel level = construct_level();
    TempleProgress progress;
    progress.boss_done = true;
    for (std::uint64_t i = 0; i < 64; ++i) {
        progress.chests.push_back(i);
        progress.doors.push_back(i);
        progress.lit.push_back(i);
        progress.cleared.push_back(i);
    }
    for (auto _ : state) {
        TempleRun run = apply_progress(TempleRun(level), progress);
        benchmark::DoNotOptimize(run.door_states.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConstructRunWithProgress);

// Rays from one eye toward each box of a 16 x 16 grid of pillars, as the
// aiming tests cast them.
void BM_RayBoxEntry(benchmark::State& state) {
    std::vector<Box> boxes;
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 16; ++k) {
            const Vec3 at{i * 3.0 - 24.0, 0.0, k * 3.0 - 24.0};
            boxes.push_back(Box{at, at + Vec3{1.0, 4.0, 1.0}});
        }
    }
    const Vec3 eye{0.5, 1.45, 0.5};
    for (auto _ : state) {
        double nearest = 1.0;
        for (const Box& b : boxes) {
            const RayEntry hit = ray_box_entry(b, eye, b.centre() - eye, 1.0);
            if (hit.hit) nearest = std::min(nearest, hit.t);
        }
        benchmark::DoNotOptimize(nearest);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(boxes.size()));
}
BENCHMARK(BM_RayBoxEntry);

}  // namespace
