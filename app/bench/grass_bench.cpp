// Grass streaming on a template-like planet (radius 5 km, medium quality,
// 18 tufts per square metre): chunk generation alone, and one frame of the
// grass scene while the player walks at 5 m/s (plan, fades, the frame's
// build budget, detail layers), with the renderer's slot writes counted only.

#include <benchmark/benchmark.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "app/nature/grass_scene.h"
#include "core/bench/template_world.h"

namespace {

using namespace mirt;

struct CountingSlots final : app::nature::GrassSlots {
    std::uint64_t next = 0;
    std::uint64_t add(const core::MeshData&, std::span<const core::InstanceData>, float, std::string_view) override {
        return next++;
    }
    void set_instances(std::uint64_t, std::span<const core::InstanceData>) override {}
    void set_timing(std::uint64_t, double, double) override {}
    void hide(std::uint64_t) override {}
};

const core::PlanetGround& world() {
    static const core::PlanetGround ground = core::bench::template_world(128);
    return ground;
}

const glm::dvec3 START = glm::normalize(glm::dvec3(0.3, 1.0, 0.2));

void BM_GrassChunkGeneration(benchmark::State& state) {
    const core::PlanetGround& ground = world();
    app::nature::GrassScene scene = app::nature::GrassScene::create(ground.radius, 1, app::nature::GRASS_DENSITY);
    const std::vector<core::grass::ConeChunk> near =
        core::grass::grass_chunks_in_cone(START, std::cos(150.0 / ground.radius), scene.chunks_per_edge);
    std::size_t i = 0;
    std::uint64_t tufts = 0;
    for (auto _ : state) {
        const core::grass::GrassChunkTufts t = scene.chunk_tufts(ground, near[i++ % near.size()].index);
        tufts += t.carpet.size() + t.detail.size();
        benchmark::DoNotOptimize(t.carpet.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["tufts/chunk"] = static_cast<double>(tufts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GrassChunkGeneration)->Unit(benchmark::kMillisecond);

void BM_GrassStreamWalk(benchmark::State& state) {
    const core::PlanetGround& ground = world();
    app::nature::GrassScene scene = app::nature::GrassScene::create(ground.radius, 1, app::nature::GRASS_DENSITY);
    CountingSlots slots;
    constexpr double DT = 1.0 / 60.0;
    constexpr double SPEED = 5.0;  // m/s
    const glm::dvec3 axis = glm::normalize(glm::cross(START, glm::dvec3(1.0, 0.0, 0.0)));
    double time = 0.0;
    auto view_at = [&](double t) {
        const double a = SPEED * t / ground.radius;
        return glm::normalize(START * std::cos(a) + glm::cross(axis, START) * std::sin(a));
    };
    // Warm up: everything round the start built.
    scene.warm_start = true;
    for (int i = 0; i < 200; ++i) {
        time += DT;
        scene.update(ground, view_at(time), 0.0, 0.0, DT, time, slots);
        scene.warm_start = false;
    }
    for (auto _ : state) {
        time += DT;
        scene.update(ground, view_at(time), 0.0, 0.0, DT, time, slots);
    }
    state.counters["chunks"] = static_cast<double>(scene.chunks.size());
    state.counters["slots"] = static_cast<double>(slots.next);
}
BENCHMARK(BM_GrassStreamWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
