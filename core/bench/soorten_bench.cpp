// Costs of the townspeople's figures: building a species figure (the
// humanoid ones from the player rig as reference), baking its crowd clips
// into a bone atlas, the crowd's species data (crowd mesh, simplified mesh,
// impostor frame, species block), the crowd's per-frame sort, and packing a
// face per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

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

// What the crowd computes on the CPU when a species is registered: the bake,
// the crowd mesh, the mid mesh within the budget, the impostor frame, the block.
void BM_CrowdSpeciesData(benchmark::State& state) {
    const soorten::SpeciesFigure fig = *build(state.range(0));
    std::size_t mid = 0;
    for (auto _ : state) {
        const stadsleven::BoneAtlas atlas = stadsleven::bake_bone_atlas(fig.skeleton, fig.clips);
        const stadsleven::CrowdMesh full = stadsleven::to_crowd_vertices(
            fig.vertices, fig.indices, {}, std::span<const std::uint8_t>(fig.channels));
        const stadsleven::CrowdMesh simple = stadsleven::simplify_to_budget(full, fig.triangle_budget);
        const stadsleven::ImpostorFrame frame = stadsleven::measure_impostor_frame(atlas, simple.vertices);
        const stadsleven::SoortBlock block = stadsleven::build_soort_uniform(atlas, frame, {});
        mid = simple.indices.size() / 3;
        benchmark::DoNotOptimize(block.soort);
    }
    state.counters["clips"] = static_cast<double>(fig.clips.size());
    state.counters["mid_triangles"] = static_cast<double>(mid);
}
BENCHMARK(BM_CrowdSpeciesData)->DenseRange(1, 4)->DenseRange(6, 7)->Unit(benchmark::kMillisecond);

// One frame's tier sort of n figures of seven species spread over 300 m.
void BM_CrowdLodSort(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::vector<stadsleven::CrowdFigure> figures(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) * 2.399963f;
        const float r = 300.0f * std::sqrt(static_cast<float>(i) / static_cast<float>(n));
        figures[i].id = i;
        figures[i].species = static_cast<std::uint16_t>(i % 7);
        figures[i].position = {r * std::cos(a), 0.0f, r * std::sin(a)};
    }
    const std::vector<stadsleven::KindBounds> kinds(7, stadsleven::KindBounds{0.9f, 1.2f});
    std::array<std::array<float, 4>, 6> planes{};
    for (auto& p : planes) p = {0.0f, 0.0f, 0.0f, 1e6f};
    planes[0] = {0.0f, 0.0f, -1.0f, 0.0f};
    stadsleven::CrowdLodState lod;
    for (auto _ : state) {
        const stadsleven::CrowdLodCounts c =
            stadsleven::crowd_lod_sort(lod, figures, kinds, {0.0f, 1.7f, 0.0f}, planes, stadsleven::CrowdLodDistances{});
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_CrowdLodSort)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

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
