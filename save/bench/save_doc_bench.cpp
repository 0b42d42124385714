// Reading and writing speed of the save document on a generated ~20 MB world,
// beside nlohmann::json parsing and printing the same text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "save/json.h"
#include "save/bench/bench_world.h"
#include "save/save_doc.h"

namespace {

namespace json = mirt::save::json;
using mirt::save::Save;
using mirt::save::bench::make_world;

const std::string& world_text() {
    static const std::string text = make_world().write_json();
    return text;
}

void BM_SaveRead(benchmark::State& state) {
    const std::string& text = world_text();
    for (auto _ : state) {
        auto doc = Save::read(text);
        if (!doc.ok()) state.SkipWithError(doc.error().c_str());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMillisecond);

// The parse alone, without turning the tree into records.
void BM_SaveJsonTree(benchmark::State& state) {
    const std::string& text = world_text();
    for (auto _ : state) {
        auto v = json::read(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SaveJsonTree)->Unit(benchmark::kMillisecond);

void BM_SaveWrite(benchmark::State& state) {
    const Save doc = Save::read(world_text()).value();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = doc.write_json();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = world_text();
    for (auto _ : state) {
        auto j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state) {
    const nlohmann::json j = nlohmann::json::parse(world_text());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = j.dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace
