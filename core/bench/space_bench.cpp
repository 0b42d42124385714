// Nearest-rock and sweep queries per second over a full belt field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/gordel/gordel.h"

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
BENCHMARK(BM_NearestRock)->Args({4, 200})->Args({4, 2000})->Args({0, 200})->Args({0, 2000});
BENCHMARK(BM_Sweep)->Args({4, 50})->Args({4, 500})->Args({0, 50})->Args({0, 500});

}  // namespace
