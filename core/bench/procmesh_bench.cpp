// Building procedural meshes: the seven tree prototypes (skeleton, wood,
// leaf cards and foliage image), one rover from its parts, the flight and
// sailing parts, and the foliage painter alone.
#include <benchmark/benchmark.h>

#include <array>

#include "core/procmesh/force_mesh.h"
#include "core/procmesh/rover_mesh.h"
#include "core/procmesh/tree_gen.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::procmesh;

void BM_SevenTreePrototypes(benchmark::State& state) {
    for (auto _ : state) {
        for (std::uint32_t s = 0; s < 7; ++s) benchmark::DoNotOptimize(tree_gen::generate_tree_meshes(s, 1));
    }
}
BENCHMARK(BM_SevenTreePrototypes)->Unit(benchmark::kMillisecond);

// The meshes without the foliage image: what a cached image leaves to build.
void BM_SevenTreeMeshes(benchmark::State& state) {
    for (auto _ : state) {
        for (std::uint32_t s = 0; s < 7; ++s) {
            const tree_gen::TreeSpecies& sp = tree_gen::species_row(s);
            const tree_gen::TreeSkeleton tree = tree_gen::grow_tree(s, 1);
            benchmark::DoNotOptimize(tree_gen::wood_mesh(sp, tree));
            benchmark::DoNotOptimize(tree_gen::leaf_card_mesh(sp, tree, 1));
        }
    }
}
BENCHMARK(BM_SevenTreeMeshes)->Unit(benchmark::kMillisecond);

void BM_FoliageImage(benchmark::State& state) {
    const auto kind = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(tree_gen::paint_foliage(kind));
}
BENCHMARK(BM_FoliageImage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// One rover as the editor places it: every part rebuilt per placement,
// four wheels, suspensions and fenders.
void BM_OneRover(benchmark::State& state) {
    constexpr std::array<const char*, 24> PARTS{
        "chassis", "wheel",   "wheel",     "wheel", "wheel", "suspension", "suspension", "suspension",
        "suspension", "fender", "fender",  "fender", "fender", "battery",   "motor",      "hood",
        "bumper",  "cage",    "seat",      "passenger", "lamp", "bed",     "scanner",    "thruster"};
    std::size_t vertices = 0;
    for (auto _ : state) {
        vertices = 0;
        for (const char* kind : PARTS) {
            const auto mesh = rover_part_mesh(kind);
            vertices += mesh->vertices.size();
            benchmark::DoNotOptimize(mesh);
        }
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_OneRover)->Unit(benchmark::kMicrosecond);

void BM_FlightAndSailingParts(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* id : {"wing", "tailwing", "fin", "jet", "propeller", "hull", "float"}) {
            benchmark::DoNotOptimize(force_part_mesh(id, {1.0f, 1.0f, 1.0f}));
        }
    }
}
BENCHMARK(BM_FlightAndSailingParts)->Unit(benchmark::kMicrosecond);

}  // namespace
