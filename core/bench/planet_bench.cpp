// Walkable ground height queries per second on a generated planet.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/hash.h"
#include "core/base/vec.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"

namespace {

using glm::dvec3;
using mirt::core::PlanetGround;

// A planet of N cells per face edge with rolling relief and, when asked, a
// desert cap of 0.64 rad around the desert centre (about a tenth of the
// queries then run the sand and strata relief too).
PlanetGround make_ground(std::uint64_t n, bool with_desert) {
    const std::uint64_t side = n + 1;
    std::vector<float> heights;
    std::vector<mirt::core::PlanetBiome> biomes;
    std::vector<std::uint8_t> rock;
    for (std::uint8_t f = 0; f < 6; ++f) {
        for (std::uint64_t j = 0; j < side; ++j) {
            for (std::uint64_t i = 0; i < side; ++i) {
                const dvec3 d = mirt::core::planet_vertex_dir(n, f, i, j);
                heights.push_back(static_cast<float>(30.0 * std::sin(5.0 * d.x) * std::cos(4.0 * d.z) + 8.0 * d.y));
                const double desert_dot = mirt::core::vec::dot(d, mirt::core::DESERT_CENTRE);
                const auto desert = static_cast<std::uint8_t>(with_desert && desert_dot > 0.8 ? 255 : 0);
                biomes.push_back({static_cast<std::uint8_t>(255 - desert), desert, 0, 0});
                rock.push_back(0);
            }
        }
    }
    mirt::core::PlanetGround g;
    g.radius = 2000.0;
    g.planet = std::make_shared<const mirt::core::Planet>(n, 2000.0, std::optional<double>(-4.0),
                                                          std::move(heights), std::move(biomes), std::move(rock));
    return g;
}

std::vector<dvec3> random_dirs(std::size_t count) {
    mirt::core::hash::Mulberry32 rng{12345};
    std::vector<dvec3> out;
    out.reserve(count);
    while (out.size() < count) {
        const dvec3 p{2.0 * rng.next_f64() - 1.0, 2.0 * rng.next_f64() - 1.0, 2.0 * rng.next_f64() - 1.0};
        const double len = mirt::core::vec::length(p);
        if (len > 0.05 && len <= 1.0) out.push_back(p / len);
    }
    return out;
}

void BM_SurfaceHeightAt(benchmark::State& state) {
    const PlanetGround g = make_ground(static_cast<std::uint64_t>(state.range(0)), state.range(1) != 0);
    const std::vector<dvec3> dirs = random_dirs(4096);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.surface_height_at(dirs[k]));
        k = (k + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
// Args: N, desert cap (0/1).
BENCHMARK(BM_SurfaceHeightAt)->Args({256, 1})->Args({256, 0});

void BM_PlanetHeightAt(benchmark::State& state) {
    const PlanetGround g = make_ground(static_cast<std::uint64_t>(state.range(0)), false);
    const std::vector<dvec3> dirs = random_dirs(4096);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.planet->height_at(dirs[k]));
        k = (k + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanetHeightAt)->Arg(256);

}  // namespace
