// Nearest-rock and sweep queries per second over a full belt field; the
// belt's draw list over a full field, the moon surface mesh and its regrade
// round one new building, and the station module meshes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/gordel/draw_list.h"
#include "core/gordel/gordel.h"
#include "core/maan/basis.h"
#include "core/maan/oppervlak.h"
#include "core/station/module_mesh.h"

namespace {

using glm::dvec3;
using namespace mirt::core::gordel;

// A random generation point of the field's volume.
dvec3 random_generation_point(const Veld& v, std::uint64_t& rng) {
    const auto signed_unit = [&] { return 2.0 * uniform(rng) - 1.0; };
    const VeldVorm& f = v.vorm;
    switch (f.kind) {
    case VeldVorm::Kind::Ellipsoid:
        return {signed_unit() * f.a, signed_unit() * f.b, signed_unit() * f.c};
    case VeldVorm::Kind::Ring:
        return {signed_unit() * std::numbers::pi * f.radius, signed_unit() * f.width / 2.0,
                signed_unit() * f.height / 2.0};
    case VeldVorm::Kind::Arc:
        return {signed_unit() * f.radius * f.half_angle, signed_unit() * f.width / 2.0, signed_unit() * f.height / 2.0};
    }
    return dvec3(0.0);
}

// The field filled to its rock count with loose rocks, small ones the most.
Gordel full_belt(std::uint8_t field) {
    Gordel g = Gordel::empty(field);
    const Veld& v = g.veld();
    std::uint64_t rng = v.seed;
    for (std::uint64_t tries = 0; g.rocks.size() < v.rock_count && tries < 50 * v.rock_count; ++tries) {
        const double u = uniform(rng);
        g.place_rock(v, rng, random_generation_point(v, rng), v.min_radius + (v.max_radius - v.min_radius) * u * u * u);
    }
    return g;
}

// Query points in anchor coordinates: inside the field's volume.
std::vector<dvec3> query_points(const Veld& v, std::size_t n) {
    std::uint64_t rng = 12345;
    std::vector<dvec3> out;
    while (out.size() < n) {
        const dvec3 g = random_generation_point(v, rng);
        if (v.contains(g, 0.0)) out.push_back(v.to_anchor(v.bend(g)));
    }
    return out;
}

void BM_NearestRock(benchmark::State& state) {
    const auto field = static_cast<std::uint8_t>(state.range(0));
    const double reach = static_cast<double>(state.range(1));
    const Gordel g = full_belt(field);
    const std::vector<dvec3> points = query_points(g.veld(), 4096);
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const auto hit = g.nearest_rock(points[i++ & 4095], reach);
        found += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rocks"] = static_cast<double>(g.live_count);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_Sweep(benchmark::State& state) {
    const auto field = static_cast<std::uint8_t>(state.range(0));
    const double length = static_cast<double>(state.range(1));
    const Gordel g = full_belt(field);
    const std::vector<dvec3> points = query_points(g.veld(), 4096);
    std::uint64_t rng = 777;
    std::vector<dvec3> ends;
    for (const dvec3& p : points) ends.push_back(p + length * random_unit_vector(rng));
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 4095;
        const auto hit = g.sweep(points[k], ends[k], 5.0);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rocks"] = static_cast<double>(g.live_count);
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Field 4 ("The Belt", 8000 rocks) and field 0 ("The Drift", 1500 rocks in a
// smaller volume); nearest within 200 m and 2000 m, sweeps of 50 m and 500 m.
// One frame's draw list from inside a full field, looking along +z; args:
// the field, the budget, the cone's half angle in degrees.
void BM_BeltDrawList(benchmark::State& state) {
    const Gordel belt = full_belt(static_cast<std::uint8_t>(state.range(0)));
    const BeltFieldEntry fields[] = {{&belt, dvec3(0.0), glm::dmat3(1.0)}};
    const BeltCamera camera{query_points(belt.veld(), 1)[0], {0.0, 0.0, 1.0},
                            static_cast<double>(state.range(2)) * std::numbers::pi / 180.0};
    BeltDrawParams params;
    params.budget = static_cast<std::size_t>(state.range(1));
    std::size_t kept = 0, candidates = 0;
    for (auto _ : state) {
        const BeltDrawList list = belt_draw_list(fields, camera, params);
        kept = list.kept;
        candidates = list.candidates;
        benchmark::DoNotOptimize(list.rocks.data());
    }
    state.counters["candidates"] = static_cast<double>(candidates);
    state.counters["kept"] = static_cast<double>(kept);
}

void BM_MoonSurfaceMesh(benchmark::State& state) {
    const mirt::core::maan::MaanTerrein terrain = mirt::core::maan::demo_moon_terrain();
    for (auto _ : state) benchmark::DoNotOptimize(mirt::core::maan::moon_surface_mesh(terrain).vertices.data());
}

// The vertices round one new habitat recomputed in place, against the
// whole mesh above.
void BM_MoonRegradeOneSite(benchmark::State& state) {
    using namespace mirt::core::maan;
    MaanTerrein terrain = demo_moon_terrain();
    mirt::core::MeshData mesh = moon_surface_mesh(terrain);
    const std::vector<glm::dvec3> dirs = moon_surface_dirs();
    const glm::dvec3 d = dirs[4 * 16641 + 84 * 129 + 64];
    regrade(terrain, {Gebouw{1, MaanGebouwSoort::Habitat, {d.x, d.y, d.z}, 0.0, 5.0, 1.0, 0.0}});
    std::size_t runs = 0;
    for (auto _ : state) runs = regrade_surface(mesh.vertices, dirs, terrain, terrain.sites.sites).size();
    state.counters["runs"] = static_cast<double>(runs);
}

void BM_ModuleMeshes(benchmark::State& state) {
    for (auto _ : state) {
        for (std::uint8_t k = 0; k < mirt::core::station::MODULE_KIND_COUNT; ++k) {
            benchmark::DoNotOptimize(mirt::core::station::build_module_mesh(k).hull.vertices.data());
        }
    }
}

BENCHMARK(BM_BeltDrawList)
    ->Args({0, 4000, 35})
    ->Args({3, 4000, 35})
    ->Args({3, 4000, 180})
    ->Args({3, 100, 180})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoonSurfaceMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoonRegradeOneSite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModuleMeshes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestRock)->Args({4, 200})->Args({4, 2000})->Args({0, 200})->Args({0, 2000});
BENCHMARK(BM_Sweep)->Args({4, 50})->Args({4, 500})->Args({0, 50})->Args({0, 500});

}  // namespace
