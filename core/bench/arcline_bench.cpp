// Arcline laying as the build tools run it every preview frame (a whole
// line across a 20 x 20 grid of buildings, one long detour), and the track
// path and collision shapes a scene build makes of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/arcline/botsing.h"
#include "core/arcline/omweg.h"
#include "core/arcline/pad.h"
#include "core/arcline/route.h"
#include "core/base/hash.h"
#include "core/mesh_data.h"
#include "core/stadsgen/geo.h"

namespace {

using namespace mirt::core::arcline;
using glm::dvec3;
using mirt::core::stadsgen::SurfaceFrame;

constexpr double R = 6000.0;
constexpr int GRID = 20;          // buildings per row
constexpr double SPACING = 40.0;  // metres between building centres

const SurfaceFrame& frame() {
    static const SurfaceFrame f = SurfaceFrame::make({0.2, 0.9, 0.4}, R);
    return f;
}

dvec3 dir(double x, double y) {
    const auto d = frame().plane_to_dir({x, y});
    return {d.x, d.y, d.z};
}

// A grid of buildings 6 to 66 m tall (a few of them towers), 8 to 14 m in
// radius, by a hash of their place.
const std::vector<RouteBuilding>& city() {
    static const std::vector<RouteBuilding> list = [] {
        std::vector<RouteBuilding> out;
        const double half = (GRID - 1) * SPACING / 2.0;
        for (int i = 0; i < GRID; ++i) {
            for (int j = 0; j < GRID; ++j) {
                std::uint64_t state = static_cast<std::uint64_t>(i * GRID + j);
                const double u = static_cast<double>(mirt::core::hash::splitmix64_next(state) >> 11) * 0x1p-53;
                const double v = static_cast<double>(mirt::core::hash::splitmix64_next(state) >> 11) * 0x1p-53;
                out.push_back({"b" + std::to_string(i * GRID + j), dir(-half + i * SPACING, -half + j * SPACING),
                               6.0 + 60.0 * u * u, 8.0 + 6.0 * v});
            }
        }
        return out;
    }();
    return list;
}

const std::vector<dvec3>& clicks() {
    static const std::vector<dvec3> pts{dir(-420.0, -300.0), dir(-20.0, 20.0), dir(430.0, 310.0)};
    return pts;
}

void BM_RouteLine(benchmark::State& state) {
    for (auto _ : state) {
        RouteResult r = route_line("b", clicks(), {}, city(), R, 4, {});
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RouteLine)->Unit(benchmark::kMillisecond);

void BM_DetourPath(benchmark::State& state) {
    const double length = static_cast<double>(state.range(0));
    const dvec3 a = dir(-length / 2, -15.0);
    const dvec3 b = dir(length / 2, 25.0);
    for (auto _ : state) {
        std::vector<dvec3> pts = detour_path(a, b, city(), R, 22.0);
        benchmark::DoNotOptimize(pts);
    }
}
BENCHMARK(BM_DetourPath)->Arg(200)->Arg(700)->Unit(benchmark::kMillisecond);

const Ground FLAT = [](const dvec3&) { return R; };

void BM_BuildPad(benchmark::State& state) {
    const Lijn line = route_line("b", clicks(), {}, city(), R, 4, {}).lijn;
    for (auto _ : state) {
        ArclinePad pad = line.build_pad(FLAT);
        benchmark::DoNotOptimize(pad);
    }
}
BENCHMARK(BM_BuildPad)->Unit(benchmark::kMicrosecond);

// A closed 3 x 1 m beam under the rail in 2 m pieces.
mirt::core::MeshData beam(const ArclinePad& pad) {
    mirt::core::MeshData m;
    const double corners[4][2] = {{-1.5, -0.2}, {1.5, -0.2}, {1.5, -1.2}, {-1.5, -1.2}};
    std::uint32_t rings = 0;
    for (double s = 0.0; s <= pad.total; s += 2.0, ++rings) {
        const TrackFrame f = pad.frame_at(s);
        for (const auto& c : corners) {
            const dvec3 p = f.position + c[0] * f.side + c[1] * f.up;
            m.vertices.push_back({{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}, {}, {}, {}});
        }
    }
    for (std::uint32_t i = 1; i < rings; ++i) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t a = (i - 1) * 4 + k, b = (i - 1) * 4 + (k + 1) % 4;
            m.indices.insert(m.indices.end(), {a, b, b + 4, a, b + 4, a + 4});
        }
    }
    return m;
}

void BM_TrackCollisionShapes(benchmark::State& state) {
    const ArclinePad pad = route_line("b", clicks(), {}, city(), R, 4, {}).lijn.build_pad(FLAT);
    const mirt::core::MeshData mesh = beam(pad);
    std::size_t shapes = 0;
    for (auto _ : state) {
        auto out = track_collision_shapes(mesh, FLAT);
        shapes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["shapes"] = static_cast<double>(shapes);
    state.counters["metres"] = pad.total;
}
BENCHMARK(BM_TrackCollisionShapes)->Unit(benchmark::kMillisecond);

}  // namespace
