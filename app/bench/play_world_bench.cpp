// The play world of the template world on the CPU Vulkan driver: building
// it from the boot's result (physics terrain, planet surface, scatter and
// figure), one play frame as a windowless run steps it (player, physics,
// camera, preparation), and one play frame drawn into an offscreen picture.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/app_world.h"
#include "app/boot/boot.h"
#include "app/play/play_step.h"
#include "app/renderer/capture.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/title/title.h"
#include "core/base/log.h"

namespace fs = std::filesystem;

namespace {

// Windowless and quiet, over the template world beside the executable.
fs::path prepare_environment() {
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path home = fs::temp_directory_path() / ("mirt-play-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "data");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("MIRT_ASSETS", (exe / "assets").c_str(), 1);
    ::setenv("MIRT_DEMO", "1", 1);
    ::setenv("MIRT_HEADLESS", "1", 1);
    ::setenv("MIRT_CAPTURE_SIZE", "960x600", 1);
    ::setenv("MIRT_LOG", "off", 1);
    mirt::log::init();
    return home / "data";
}

// One built play world shared by the frame benchmarks.
mirt::app::App* shared_app() {
    static std::unique_ptr<mirt::app::App> app = [] {
        const fs::path data = prepare_environment();
        std::unique_ptr<mirt::app::App> made = mirt::app::app_new(data);
        made->title.reset();
        mirt::app::boot::BootResult booted = mirt::app::boot::block_on_boot(nullptr);
        if (!booted) return std::unique_ptr<mirt::app::App>();
        mirt::app::build_play_world(*made, std::move(*booted));
        return made;
    }();
    return app.get();
}

void BM_PlayWorldBuild(benchmark::State& state) {
    const fs::path data = prepare_environment();
    std::unique_ptr<mirt::app::App> app = mirt::app::app_new(data);
    app->title.reset();
    for (auto _ : state) {
        state.PauseTiming();
        mirt::app::boot::BootResult booted = mirt::app::boot::block_on_boot(nullptr);
        if (!booted) {
            state.SkipWithError("boot failed");
            break;
        }
        state.ResumeTiming();
        mirt::app::build_play_world(*app, std::move(*booted));
    }
}
BENCHMARK(BM_PlayWorldBuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PlayFrameDrawn(benchmark::State& state) {
    mirt::app::App* app = shared_app();
    if (app == nullptr) {
        state.SkipWithError("boot failed");
        return;
    }
    namespace r = mirt::app::renderer;
    r::RendererState& rd = r::state_of(*app->renderer);
    for (auto _ : state) {
        mirt::app::play::player_walk_step(*app, 1.0 / 60.0);
        mirt::app::play::place_player_figure(*app);
        r::FrameInput f;
        mirt::app::play::fill_frame_input(*app, f);
        app->renderer->update_instance_culling(f);
        rd.prepare_frame(f);
        r::Shot shot(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
        rd.record_passes(shot.encoder(), shot.view(), f);
        auto pixels = shot.finish(rd.instance, rd.device.get(), rd.queue.get());
        benchmark::DoNotOptimize(pixels);
    }
}
BENCHMARK(BM_PlayFrameDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

// A windowless frame prepares without drawing; the empty submission after it
// hands its uploads to the GPU, as the fast-forward frames do.
void BM_PlayFrameStep(benchmark::State& state) {
    mirt::app::App* app = shared_app();
    if (app == nullptr) {
        state.SkipWithError("boot failed");
        return;
    }
    for (auto _ : state) {
        app->frame();
        mirt::app::renderer::state_of(*app->renderer).submit_empty();
    }
}
BENCHMARK(BM_PlayFrameStep)->Unit(benchmark::kMillisecond);

}  // namespace
