// Costs of the townspeople's figures: building a species figure (the
// humanoid ones from the player rig as reference), baking its crowd clips
// into a bone atlas, and packing a face per frame.
#include <benchmark/benchmark.h>

#include <optional>

#include "core/anim/player_figure.h"
#include "core/face/face.h"
#include "core/soorten/skelet.h"
#include "core/stadsleven/crowd_kinds.h"

namespace {

using namespace mirt::core;

const anim::PlayerFigure& reference_figure() {
    static const anim::PlayerFigure player = anim::build_player_figure();
    return player;
}

std::optional<soorten::SpeciesFigure> build(std::int64_t kind) {
    const soorten::ReferenceRig rig{&reference_figure().skeleton, reference_figure().clips};
    return soorten::build_species_figure(static_cast<soorten::SpeciesKind>(kind), &rig);
}

void BM_BuildSpeciesFigure(benchmark::State& state) {
    std::size_t vertices = 0;
    std::size_t triangles = 0;
    for (auto _ : state) {
        auto fig = build(state.range(0));
        vertices = fig->vertices.size();
        triangles = fig->indices.size() / 3;
        benchmark::DoNotOptimize(fig);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BuildSpeciesFigure)->DenseRange(1, 4)->DenseRange(6, 7)->Unit(benchmark::kMicrosecond);

// Every clip at round(30 s) frames (2 to 120), pose, skin matrices and bounds.
void BM_BakeBoneAtlas(benchmark::State& state) {
    const soorten::SpeciesFigure fig = *build(state.range(0));
    std::uint32_t rows = 0;
    for (auto _ : state) {
        const stadsleven::BoneAtlas atlas = stadsleven::bake_bone_atlas(fig.skeleton, fig.clips);
        rows = atlas.rows;
        benchmark::DoNotOptimize(atlas.texels.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BakeBoneAtlas)->DenseRange(1, 4)->DenseRange(6, 7)->Unit(benchmark::kMicrosecond);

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
