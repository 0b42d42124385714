// Costs of the townspeople's figures: building a species figure, sampling
// its crowd clips as the crowd baker does, and packing a face per frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/face/face.h"
#include "core/soorten/skelet.h"

namespace {

using namespace mirt::core;

void BM_BuildSpeciesFigure(benchmark::State& state) {
    const auto kind = static_cast<soorten::SpeciesKind>(state.range(0));
    std::size_t vertices = 0;
    for (auto _ : state) {
        auto fig = soorten::build_species_figure(kind);
        vertices = fig->vertices.size();
        benchmark::DoNotOptimize(fig);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_BuildSpeciesFigure)->Arg(4)->Arg(6)->Arg(7)->Unit(benchmark::kMicrosecond);

// Every clip at round(30 s) frames, at most 120, with the pose reset per call.
void BM_SampleClipSet(benchmark::State& state) {
    const auto fig = *soorten::build_species_figure(static_cast<soorten::SpeciesKind>(state.range(0)));
    const Pose rest = rest_pose(fig.skeleton);
    Pose pose = rest;
    for (auto _ : state) {
        for (const soorten::SpeciesClip& clip : fig.clips) {
            const int frames = std::min(120, std::max(2, static_cast<int>(std::lround(30.0f * clip.seconds))));
            for (int i = 0; i < frames; ++i) {
                pose = rest;
                const float t = static_cast<float>(i) * clip.seconds / static_cast<float>(frames);
                benchmark::DoNotOptimize(clip.pose(t, fig.skeleton, pose));
            }
        }
        benchmark::DoNotOptimize(pose.data());
    }
}
BENCHMARK(BM_SampleClipSet)->Arg(4)->Arg(6)->Arg(7)->Unit(benchmark::kMicrosecond);

// Two parts with eight marks each and three expressions per mark.
void BM_PackFace(benchmark::State& state) {
    face::FaceSpec spec;
    for (int p = 0; p < 2; ++p) {
        face::FacePart part;
        for (int m = 0; m < 8; ++m) {
            face::FacePartMark mark;
            mark.kind = m % 2 ? "mouth" : "ellipse";
            for (const char* name : {"at.0", "at.1", "r.0", "r.1", "w", "top", "bottom", "opacity", "softness"}) {
                mark.params[name] = 0.1 * m;
            }
            mark.expressions["boos"] = {{"r.1", 0.02}, {"top", 0.1}};
            mark.expressions["knipper"] = {{"r.1", 0.01}};
            mark.expressions["viseem-a"] = {{"bottom", 0.3}};
            part.marks.push_back(mark);
        }
        spec.specs.push_back(part);
    }
    const face::ExpressionWeights weights{{"knipper", 0.5f}, {"viseem-a", 1.0f}};
    face::Face out;
    for (auto _ : state) {
        spec.pack_uniform(weights, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PackFace)->Unit(benchmark::kMicrosecond);

}  // namespace
