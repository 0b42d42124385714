// Posing skinned characters: for 100 player figures per frame, the player
// animation's clip choice, sampling and layers, and the joint matrices
// (global matrices and skin matrices) handed to the renderer.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/anim/player_anim.h"
#include "core/anim/player_figure.h"
#include "core/locomotion/player_controller.h"

namespace {

using namespace mirt::core;

constexpr int FIGURES = 100;
constexpr float DT = 1.0f / 60.0f;

struct Crowd {
    std::vector<anim::PlayerRig> rigs;
    std::vector<locomotion::PlayerController> walkers;
    locomotion::LocomotionTuning tuning;

    Crowd() {
        const anim::PlayerFigure fig = anim::build_player_figure();
        for (int i = 0; i < FIGURES; ++i) {
            rigs.push_back(anim::build_player_rig(fig.skeleton, fig.clips));
            locomotion::PlayerController c = locomotion::PlayerController::new_on_sphere({0.0, 1.0, 0.0}, tuning);
            // A spread of gaits: standing, walking, jogging and running.
            c.speed_ratio = 0.25 * (i % 5);
            walkers.push_back(c);
        }
    }
};

void BM_PoseUpdate100(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) {
        for (int i = 0; i < FIGURES; ++i) {
            anim::animate_player(crowd.rigs[i], crowd.walkers[i], crowd.tuning, {}, DT);
        }
        benchmark::DoNotOptimize(crowd.rigs.back().pose.data());
    }
}
BENCHMARK(BM_PoseUpdate100)->Unit(benchmark::kMicrosecond);

void BM_SkinMatrices100(benchmark::State& state) {
    Crowd crowd;
    for (int i = 0; i < FIGURES; ++i) anim::animate_player(crowd.rigs[i], crowd.walkers[i], crowd.tuning, {}, DT);
    for (auto _ : state) {
        for (const anim::PlayerRig& rig : crowd.rigs) {
            const std::vector<Mat4> joints = skin_matrices(rig.skeleton, global_matrices(rig.skeleton, rig.pose));
            benchmark::DoNotOptimize(joints.data());
        }
    }
}
BENCHMARK(BM_SkinMatrices100)->Unit(benchmark::kMicrosecond);

}  // namespace
