// The play HUD's cost per frame on the CPU: laying out and appending the
// clock block, a full stat row, resource chips, the threat banner, health,
// a prompt and the info panel into a Hud without a GPU.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "app/hud/hud.h"
#include "app/hud/play_hud.h"

namespace hud = mirt::app::hud;

namespace {

hud::PlayHudView busy_view() {
    hud::PlayHudView v;
    v.calendar_line = "Day 12 · Summer";
    v.status_line = "Haven · Command Deck";
    v.hour_of_day = 14.5;
    for (int i = 0; i < 8; ++i) v.stats.push_back({"residents", std::to_string(100 + i)});
    for (int i = 0; i < 6; ++i) v.resources.push_back({"wood", 120.7 + i, i % 2 == 0 ? 1.5 : -0.8});
    v.note_line = "Harvest festival · tomorrow";
    v.threat = {1, 3, "Raiders", 12, 39.2};
    v.health = std::pair{62.0f, 100.0f};
    v.prompt = "Walk to the old well and look for the shard of the first ones before nightfall";
    v.info_panel.kind = 1;
    v.info_panel.progress = 0.4;
    v.info_panel.title = "Deer";
    v.info_panel.body = "A shy grazer of the meadows that flees from anything faster than a walk.";
    v.info_panel.chips = {"calm", "herd"};
    v.info_panel.footer = "Scan again to learn its habits";
    return v;
}

void BM_PlayHudDraw(benchmark::State& state) {
    hud::Hud h = hud::Hud::without_gpu();
    const hud::PlayHudView view = busy_view();
    float t = 0.0f;
    for (auto _ : state) {
        h.begin_frame(1920, 1080, 1.0f, t, std::nullopt);
        hud::draw_play_hud(h, view);
        benchmark::DoNotOptimize(h.vertices().size());
        t += 1.0f / 60.0f;
    }
    state.counters["vertices"] = static_cast<double>(h.vertices().size());
}
BENCHMARK(BM_PlayHudDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
