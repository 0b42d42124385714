// Loading and storing the generated large world as a slot's "save.json".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "desktop/save_slot.h"
#include "desktop/store.h"
#include "desktop/world_file.h"
#include "save/bench/bench_world.h"
#include "save/json.h"

namespace {

namespace fs = std::filesystem;
namespace json = mirt::save::json;
using mirt::desktop::SaveSlot;

// The world as the pretty world file a store writes.
const std::string& world_file_text() {
    static const std::string text = [] {
        const mirt::save::Save doc = mirt::save::bench::make_world();
        auto file = mirt::desktop::make_world_file({}, doc, "bench", 1760000000);
        return json::to_string_pretty(json::Value(std::move(file).value()));
    }();
    return text;
}

void BM_LoadWorld(benchmark::State& state) {
    const std::string& text = world_file_text();
    for (auto _ : state) {
        auto checked = mirt::desktop::check_world_file(text);
        if (!checked) state.SkipWithError(checked.error().c_str());
        benchmark::DoNotOptimize(checked);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond);

// Each store rotates the backups and replaces "save.json" in a scratch slot
// folder; the file writes are flushed to the disk.
void BM_StoreWorld(benchmark::State& state) {
    const std::string& text = world_file_text();
    const fs::path folder = fs::temp_directory_path() / ("mirt-store-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "save.json", std::ios::binary) << text;

    SaveSlot slot;
    slot.folder = folder;
    slot.build_tag = "bench";
    slot.document = mirt::desktop::check_world_file(text).value().document;
    for (auto _ : state) {
        auto stored = slot.store_world(slot.document);
        if (!stored) state.SkipWithError(stored.error().c_str());
    }
    fs::remove_all(folder);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_StoreWorld)->Unit(benchmark::kMillisecond);

}  // namespace
