// The world boot's stages over the template world (placements, planet,
// wildlife, save document and city file from the generated assets beside
// the program), without a window: the time from the first stage to the
// assembled result.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/boot/boot.h"
#include "core/base/log.h"

namespace boot = mirt::app::boot;

namespace {

// A screen that shows nothing.
struct NoScreen final : boot::StageScreen {
    void set_stage(std::string_view, float) override {}
    void load_photograph() override {}
};

void BM_TemplateWorldBoot(benchmark::State& state) {
    // The template world is generated into "assets" beside the executables;
    // the save comes from it as in a demo run, so no slot is opened.
    const std::filesystem::path assets = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "assets";
    ::setenv("MIRT_ASSETS", assets.c_str(), 1);
    ::setenv("MIRT_DEMO", "1", 1);
    ::setenv("MIRT_LOG", "off", 1);
    mirt::log::init();
    std::size_t prototypes = 0;
    for (auto _ : state) {
        NoScreen screen;
        boot::BootedWorld world;
        boot::run_world_stages(screen, world);
        if (!world.planet || !world.placements || !world.wildlife || !world.save || !world.city) {
            state.SkipWithError("template world incomplete");
            break;
        }
        prototypes = world.placements->protos.size();
        benchmark::DoNotOptimize(world.planet.get());
    }
    state.counters["protos"] = static_cast<double>(prototypes);
}
BENCHMARK(BM_TemplateWorldBoot)->Unit(benchmark::kMillisecond);

}  // namespace
