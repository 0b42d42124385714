// Building meshes: the level-7 planet ground mesh, the icosphere, smooth
// normals and appending primitives under a transform.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/vec.h"
#include "core/bench/template_world.h"
#include "core/mesh_data.h"
#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_mesh.h"

namespace {

using glm::dvec3;
using namespace mirt::core;
using mirt::core::bench::template_world;

void BM_PlanetGroundMesh(benchmark::State& state) {
    const PlanetGround g = template_world(static_cast<std::uint64_t>(state.range(0)));
    std::size_t vertices = 0;
    for (auto _ : state) {
        MeshData m = planet_ground_mesh(g, 7);
        vertices = m.vertices.size();
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(vertices));
}
// Arg: N of the planet grid.
BENCHMARK(BM_PlanetGroundMesh)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_PlanetGroundMeshNoPlanet(benchmark::State& state) {
    PlanetGround g;
    g.radius = 5000.0;
    g.amplitude = 30.0;
    for (auto _ : state) benchmark::DoNotOptimize(planet_ground_mesh(g, 7).vertices.data());
}
BENCHMARK(BM_PlanetGroundMeshNoPlanet)->Unit(benchmark::kMillisecond);

void BM_UnitIcosphere(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(unit_icosphere(static_cast<std::uint32_t>(state.range(0))).indices.data());
}
BENCHMARK(BM_UnitIcosphere)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_ComputeNormals(benchmark::State& state) {
    const UnitIcosphere ico = unit_icosphere(7);
    MeshData m;
    for (const dvec3& d : ico.directions) {
        MeshVertex v;
        v.pos = {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
        m.vertices.push_back(v);
    }
    m.indices = ico.indices;
    for (auto _ : state) {
        m.compute_normals();
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(m.indices.size() / 3));
}
BENCHMARK(BM_ComputeNormals)->Unit(benchmark::kMillisecond);

// A generator's typical loop: many small primitives placed one by one. The
// result keeps its memory between rounds (fresh memory would time the page
// faults of the first touch).
void BM_AppendPrimitives(benchmark::State& state) {
    const MeshData parts[] = {box_mesh(0.2f, 0.5f, 0.2f, {0.4f, 0.3f, 0.2f}),
                              cone_frustum_mesh(0.05f, 0.1f, 1.0f, 8, {0.3f, 0.5f, 0.2f}),
                              uv_sphere_mesh(0.3f, 10, 6, {0.2f, 0.6f, 0.2f})};
    MeshData out;
    std::int64_t vertices = 0;
    for (auto _ : state) {
        out.vertices.clear();
        out.indices.clear();
        for (int k = 0; k < 300; ++k) {
            Mat4 m;
            const float a = 0.1f * static_cast<float>(k);
            m.at(0, 0) = std::cos(a);
            m.at(2, 0) = std::sin(a);
            m.at(0, 2) = -std::sin(a);
            m.at(2, 2) = std::cos(a);
            m.at(1, 1) = 1.5f;
            m.at(3, 0) = static_cast<float>(k % 17);
            m.at(3, 2) = static_cast<float>(k / 17);
            Mesh::append_transformed(out, parts[k % 3], m);
        }
        benchmark::DoNotOptimize(out.vertices.data());
        vertices = static_cast<std::int64_t>(out.vertices.size());
    }
    state.SetItemsProcessed(state.iterations() * vertices);
}
BENCHMARK(BM_AppendPrimitives);

void BM_Primitives(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(uv_sphere_mesh(1.0f, 24, 16, {1, 1, 1}).vertices.data());
        benchmark::DoNotOptimize(torus_mesh(2.0f, 0.5f, 24, 12, {1, 1, 1}).vertices.data());
        benchmark::DoNotOptimize(cone_frustum_mesh(0.5f, 1.0f, 2.0f, 16, {1, 1, 1}).vertices.data());
        benchmark::DoNotOptimize(box_mesh(1, 1, 1, {1, 1, 1}).vertices.data());
    }
}
BENCHMARK(BM_Primitives);

}  // namespace
