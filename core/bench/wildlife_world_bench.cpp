// Wildlife world: frame steps of a world of 50 herds around a walking
// player, with exclusion zones.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/base/vec.h"
#include "core/sim/creatures/creatures.h"
#include "core/sim/wildlife_world/wildlife.h"

namespace {

using glm::dvec3;
namespace sim = mirt::core::sim;
namespace vec = mirt::core::vec;

constexpr double R = 3000.0;
constexpr int HERDS = 50;
const dvec3 PLAYER = vec::normalise(dvec3{0.2, 0.9, 0.3});

dvec3 at(double x, double z) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(PLAYER);
    return vec::normalise(PLAYER + (x / R) * e1 + (z / R) * e2);
}

void BM_WildlifeStep(benchmark::State& state) {
    const char* species[] = {"proto.beest.bizon", "proto.beest.hert", "proto.beest.schaap", "proto.beest.zwijn"};
    sim::WildlifeFileSpec file;
    file.animated = 24;
    file.anim_range = 90.0;
    file.roam_hide_range = 220.0;
    file.roam_near_min = 60.0;
    file.roam_near_max = 120.0;
    file.flee_range = 25.0;
    for (int i = 0; i < HERDS; ++i) {
        sim::WildlifeEntrySpec e;
        e.proto = species[i % 4];
        e.count = 5;
        const double a = i * 2.399963;
        const double d = 40.0 + 12.0 * i;
        e.home = at(d * std::cos(a), d * std::sin(a));
        e.spawn_radius = 25.0 / R;
        e.roam = i % 3 == 0;
        file.wildlife.push_back(e);
    }
    sim::GroundProbe ground;
    ground.ground_height = [](const dvec3&) { return 10.0; };
    ground.water_height = [](const dvec3&) { return std::numeric_limits<double>::infinity(); };
    sim::Lcg64Source rng(9);
    sim::Wildlife w = sim::Wildlife::from_file(file, R, [](const std::string&, double s) { return 0.9 * s; }, ground, rng);
    sim::ExclusionZones zones;
    zones.radius = R;
    zones.zone_radius = 15.0;
    zones.points = {at(0, 50), at(80, -40), at(-60, -70)};
    w.exclusion = zones;
    const auto [east, north] = vec::dvec3_tangent_basis(PLAYER);
    sim::WildlifeStepContext ctx;
    ctx.player_pos = ctx.observer_pos = PLAYER;
    ctx.player_facing = north;
    ctx.player_speed = 1.5;
    for (auto _ : state) {
        w.step(1.0 / 60.0, ctx, ground, rng);
        benchmark::DoNotOptimize(w.groups.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["animals"] = HERDS * 5;
}
BENCHMARK(BM_WildlifeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
