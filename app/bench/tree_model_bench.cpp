// Building the seven generated tree models (meshes, foliage image and the
// decoded baked bark) and decoding one bark image alone.
#include <benchmark/benchmark.h>

#include "app/gltf_load.h"
#include "app/tree_gen.h"
#include "app/tree_textures.h"

namespace {

void BM_SevenTreeModels(benchmark::State& state) {
    for (auto _ : state) {
        for (std::uint32_t s = 0; s < 7; ++s) benchmark::DoNotOptimize(mirt::app::tree_gen::generate_tree(s, 1));
    }
}
BENCHMARK(BM_SevenTreeModels)->Unit(benchmark::kMillisecond);

void BM_BakedBarkDecode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(mirt::app::tree_textures::baked_bark(0));
}
BENCHMARK(BM_BakedBarkDecode)->Unit(benchmark::kMillisecond);

}  // namespace
