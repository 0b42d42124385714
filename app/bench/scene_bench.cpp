// One headless frame of the template world at 960 × 600: the planet ground
// mesh and 1,000 instanced boxes around the camera at noon; each iteration
// prepares, records every pass into an offscreen target, submits and waits
// for the picture (read back). The graphics switches come from the
// environment (MIRT_GFX_MSAA, MIRT_GFX_CLOUDS, MIRT_GFX_SHADOWS, ...), as in
// a run. The sun cascade passes are also measured alone.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/renderer/capture.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/template_scene.h"

namespace r = mirt::app::renderer;

namespace {

constexpr std::uint32_t WIDTH = 960;
constexpr std::uint32_t HEIGHT = 600;
constexpr int BOXES = 1000;

struct Bench {
    std::optional<mirt::test::HeadlessRenderer> headless;
    mirt::test::TemplateScene world;
};

Bench* bench() {
    static std::unique_ptr<Bench> b = []() -> std::unique_ptr<Bench> {
        std::optional<mirt::test::TemplateScene> world = mirt::test::load_template_scene(5);
        if (!world) return nullptr;
        auto out = std::make_unique<Bench>();
        out->headless.emplace("scene-bench", "960x600", mirt::test::cloud_noise_init());
        if (!out->headless->renderer) return nullptr;
        out->world = std::move(*world);
        const mirt::test::TemplateScene& s = out->world;
        r::Renderer& rd = *out->headless->renderer;
        rd.add_terrain_mesh(s.ground, "terrein");
        // 40 × 25 boxes on a 3 m grid ahead of the camera, standing on the
        // tangent plane at the camera's foot.
        std::vector<mirt::core::InstanceData> boxes;
        for (int i = 0; i < BOXES; ++i) {
            const float across = static_cast<float>(i % 40 - 20) * 3.0f;
            const float along = static_cast<float>(i / 40) * 3.0f + 4.0f;
            const glm::mat4 m = mirt::test::standing_at(s, s.foot + across * s.right + along * s.ahead);
            mirt::core::InstanceData d = r::placeholder_instance();
            std::memcpy(d.m0.data(), &m[0][0], sizeof(float) * 4);
            std::memcpy(d.m1.data(), &m[1][0], sizeof(float) * 4);
            std::memcpy(d.m2.data(), &m[2][0], sizeof(float) * 4);
            std::memcpy(d.m3.data(), &m[3][0], sizeof(float) * 4);
            boxes.push_back(d);
        }
        rd.add_instanced_mesh(mirt::test::box_mesh({0.6f, 0.45f, 0.3f}), boxes, "kisten");
        return out;
    }();
    return b.get();
}

// prepare + record + submit + wait for the read-back.
mirt::core::Result<std::vector<std::uint8_t>> one_frame(r::RendererState& rd, const r::FrameInput& f) {
    rd.prepare_frame(f);
    r::Shot shot(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
    rd.record_passes(shot.encoder(), shot.view(), f);
    return shot.finish(rd.instance, rd.device.get(), rd.queue.get());
}

// The noon frame after one warm-up frame (the driver compiles each pipeline
// on its first draw); nothing when the bench cannot run.
std::optional<r::FrameInput> warmed_noon(benchmark::State& state) {
    Bench* b = bench();
    if (b == nullptr) {
        state.SkipWithError("no GPU adapter or no template world");
        return std::nullopt;
    }
    const r::FrameInput f = mirt::test::frame_at_hour(b->world, 12.0f, static_cast<float>(WIDTH) / HEIGHT);
    if (auto warm = one_frame(b->headless->state(), f); !warm) {
        state.SkipWithError(warm.error().c_str());
        return std::nullopt;
    }
    return f;
}

void BM_HeadlessFrame(benchmark::State& state) {
    const std::optional<r::FrameInput> noon = warmed_noon(state);
    if (!noon) return;
    const r::FrameInput& f = *noon;
    r::RendererState& rd = bench()->headless->state();
    for (auto _ : state) {
        auto pixels = one_frame(rd, f);
        if (!pixels) {
            state.SkipWithError(pixels.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(pixels->data());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.counters["samples"] = rd.sample_count;
    state.counters["clouds"] = rd.gfx.clouds ? 1 : 0;
    state.counters["shadows"] = rd.gfx.shadows ? 1 : 0;
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sun cascade passes alone (prepare, the depth passes, submit and the
// wait for an untouched read-back); the far cascade is redrawn every second
// frame of the still camera. BM_EmptyReadBack is the same without passes.
void cascade_frames(benchmark::State& state, bool passes) {
    const std::optional<r::FrameInput> noon = warmed_noon(state);
    if (!noon) return;
    const r::FrameInput& f = *noon;
    r::RendererState& rd = bench()->headless->state();
    for (auto _ : state) {
        rd.prepare_frame(f);
        r::Shot shot(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
        if (passes) r::record_sun_cascade_passes(rd, shot.encoder());
        auto pixels = shot.finish(rd.instance, rd.device.get(), rd.queue.get());
        if (!pixels) {
            state.SkipWithError(pixels.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(pixels->data());
    }
}

void BM_SunCascadePasses(benchmark::State& state) { cascade_frames(state, true); }
BENCHMARK(BM_SunCascadePasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyReadBack(benchmark::State& state) { cascade_frames(state, false); }
BENCHMARK(BM_EmptyReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
