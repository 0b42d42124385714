// Obstacle map: actor movement steps among circles and buildings, blocked
// tests, and the build of a building shape from a house mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/vec.h"
#include "core/sim/obstacles/obstacles.h"

namespace {

using glm::dvec3;
namespace sim = mirt::core::sim;
namespace vec = mirt::core::vec;

constexpr double RADIUS = 3000.0;
constexpr double SIDE = 1000.0;  // metres of the square the scene covers
constexpr int BUILDINGS = 100;
constexpr int CIRCLES = 10000 - BUILDINGS;
constexpr int ACTORS = 1000;
const dvec3 CENTRE = vec::normalise(dvec3{0.2, 0.9, 0.4});

dvec3 at(double x, double y) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(CENTRE);
    return vec::normalise(CENTRE + (x / RADIUS) * e1 + (y / RADIUS) * e2);
}

// A fixed pseudo-random sequence in [0, 1).
struct Lcg {
    std::uint64_t s = 12345;
    double next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    }
};

struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;

    void box(glm::vec3 lo, glm::vec3 hi) {
        const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
        const glm::vec3 faces[6][4] = {
            {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
            {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}},
            {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
        };
        for (const auto& f : faces) {
            const auto at = static_cast<std::uint32_t>(positions.size());
            positions.insert(positions.end(), {f[0], f[1], f[2], f[3]});
            indices.insert(indices.end(), {at, at + 1, at + 2, at, at + 2, at + 3});
        }
    }
};

// A 10 x 8 m house with a floor, walls, a doorway and a roof.
Mesh house() {
    Mesh m;
    m.box({0, 0, 0}, {10, 0.2f, 8});
    m.box({0, 3, 0}, {10, 3.2f, 8});
    m.box({0, 0, 7.6f}, {10, 3, 8});
    m.box({0, 0, 0.4f}, {0.4f, 3, 7.6f});
    m.box({9.6f, 0, 0.4f}, {10, 3, 7.6f});
    m.box({0, 0, 0}, {4.4f, 3, 0.4f});
    m.box({5.6f, 0, 0}, {10, 3, 0.4f});
    m.box({4.4f, 2.4f, 0}, {5.6f, 3, 0.4f});
    return m;
}

struct World {
    std::shared_ptr<sim::Obstacles> map = std::make_shared<sim::Obstacles>(RADIUS);
    std::vector<dvec3> actors;
    std::vector<dvec3> headings;

    World() {
        Lcg rng;
        const Mesh m = house();
        const auto shape =
            std::make_shared<const sim::BuildingShape>(*sim::BuildingObstacles::build(m.positions, m.indices, {}));
        for (int i = 0; i < BUILDINGS; ++i) {
            const dvec3 c = at((rng.next() - 0.5) * SIDE, (rng.next() - 0.5) * SIDE);
            const auto [e1, e2] = vec::dvec3_tangent_basis(c);
            sim::BuildingObstacle b;
            b.shape = shape;
            b.origin = c * RADIUS - e1 * 5.0 - e2 * 4.0;
            b.axes = {e1, c, e2};
            b.radius = RADIUS;
            map->structures.push_back(b);
        }
        map->rebuild_index();
        for (int i = 0; i < CIRCLES; ++i) {
            map->add_circle(at((rng.next() - 0.5) * SIDE, (rng.next() - 0.5) * SIDE), 0.3 + rng.next() * 1.5);
        }
        for (int i = 0; i < ACTORS; ++i) {
            const dvec3 p = at((rng.next() - 0.5) * SIDE, (rng.next() - 0.5) * SIDE);
            const auto [e1, e2] = vec::dvec3_tangent_basis(p);
            const double a = rng.next() * 6.283185307179586;
            actors.push_back(p);
            headings.push_back(e1 * std::cos(a) + e2 * std::sin(a));
        }
    }
};

// One frame: every actor proposes a step of 0.1 m along its heading.
void BM_MoveActors(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        for (std::size_t i = 0; i < w.actors.size(); ++i) {
            const dvec3 target = vec::normalise(w.actors[i] + w.headings[i] * (0.1 / RADIUS));
            w.actors[i] = vec::normalise(w.map->move_actor(target, 0.4, w.actors[i] * RADIUS, true));
        }
        benchmark::DoNotOptimize(w.actors.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.actors.size()));
}
BENCHMARK(BM_MoveActors)->Unit(benchmark::kMillisecond);

// The same frame with the heading turned away from blocked look-ahead points.
void BM_FreeHeadingAndMove(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        for (std::size_t i = 0; i < w.actors.size(); ++i) {
            w.headings[i] = w.map->free_heading(w.actors[i], w.headings[i], 0.4, 2.0);
            const dvec3 target = vec::normalise(w.actors[i] + w.headings[i] * (0.1 / RADIUS));
            w.actors[i] = vec::normalise(w.map->move_actor(target, 0.4, w.actors[i] * RADIUS, true));
        }
        benchmark::DoNotOptimize(w.actors.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.actors.size()));
}
BENCHMARK(BM_FreeHeadingAndMove)->Unit(benchmark::kMillisecond);

void BM_IsBlocked(benchmark::State& state) {
    const World w;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.map->is_blocked(w.actors[i], 0.4));
        i = (i + 1) % w.actors.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsBlocked);

void BM_BuildHouseShape(benchmark::State& state) {
    const Mesh m = house();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::BuildingObstacles::build(m.positions, m.indices, {}));
    }
}
BENCHMARK(BM_BuildHouseShape)->Unit(benchmark::kMicrosecond);

}  // namespace
