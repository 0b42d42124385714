// Per-frame preparation with 10,000 instances: the culling sweep alone
// (CPU), the Globals assembly alone (CPU), and instance culling plus
// Renderer::prepare_frame on a headless renderer (the CPU Vulkan driver
// takes the queue writes), with a still and a moving camera.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "app/renderer/instance_cull.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer_state.h"
#include "core/base/log.h"

namespace r = mirt::app::renderer;
using mirt::core::InstanceData;

namespace {

constexpr float PLANET_RADIUS = 1000.0f;
constexpr int INSTANCES = 10000;

// 100 × 100 crates on a 4 m grid around the camera's feet.
std::vector<InstanceData> crate_field() {
    std::vector<InstanceData> list;
    list.reserve(INSTANCES);
    for (int i = 0; i < INSTANCES; ++i) {
        InstanceData d = r::placeholder_instance();
        d.m3 = {static_cast<float>(i % 100 - 50) * 4.0f, PLANET_RADIUS,
                static_cast<float>(i / 100 - 50) * 4.0f, 1.0f};
        list.push_back(d);
    }
    return list;
}

r::FrameInput frame_at(float yaw) {
    r::FrameInput f;
    f.planet_radius = PLANET_RADIUS;
    f.camera_position = {0.0f, PLANET_RADIUS + 2.0f, 0.0f};
    const glm::vec3 ahead(std::sin(yaw) * 50.0f, PLANET_RADIUS, -std::cos(yaw) * 50.0f);
    f.view = glm::lookAtRH(f.camera_position, ahead, glm::vec3(0.0f, 1.0f, 0.0f));
    f.projection = glm::perspectiveRH_ZO(1.0f, 1.6f, 0.1f, 5000.0f);
    f.view_proj = f.projection * f.view;
    f.focus = {0.0f, PLANET_RADIUS, 0.0f};
    f.sun_dir = {0.3f, 1.0f, 0.2f};
    f.rain = 0.3f;
    f.rain_lattice = 16;
    return f;
}

void BM_CullInstances(benchmark::State& state) {
    const std::vector<InstanceData> all = crate_field();
    const std::vector<r::Frustum> camera{r::frustum_planes(frame_at(0.0f).view_proj)};
    std::vector<InstanceData> out;
    for (auto _ : state) {
        r::cull_instances(all, glm::vec3(0.0f), 1.0f, camera, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["visible"] = static_cast<double>(out.size());
    state.SetItemsProcessed(state.iterations() * INSTANCES);
}
BENCHMARK(BM_CullInstances);

void BM_PrepareGlobals(benchmark::State& state) {
    const r::FrameInput f = frame_at(0.0f);
    const r::LookParams look;
    const r::TempleLighting temple;
    const r::SceneUniforms uniforms;
    const mirt::app::GfxSettings gfx;
    const r::PrepareScene scene{&look, &temple, &uniforms, &gfx, 0.0f, false};
    r::PreparedFrame out;
    for (auto _ : state) {
        r::prepare_globals(f, scene, out);
        benchmark::DoNotOptimize(&out);
    }
}
BENCHMARK(BM_PrepareGlobals);

// A headless renderer with one cullable slot of 10,000 crates and 200
// plain slots, built once.
r::RendererState* scene_renderer() {
    static std::unique_ptr<r::Renderer> rd = [] {
        const std::filesystem::path home =
            std::filesystem::temp_directory_path() / ("mirt-frame-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("MIRT_CAPTURE_SIZE", "320x200", 1);
        ::setenv("MIRT_LOG", "warn", 1);
        mirt::log::init();
        r::RendererInit init;
        init.cloud_base_edge = 2;
        init.cloud_base.assign(2 * 2 * 2 * 4, 128);
        init.cloud_detail_edge = 2;
        init.cloud_detail.assign(2 * 2 * 2 * 4, 255);
        auto made = r::renderer_new(nullptr, init);
        if (!made) return std::unique_ptr<r::Renderer>();
        std::unique_ptr<r::Renderer> out = std::move(made).expect("renderer_new");
        mirt::core::MeshData cube;
        for (int i = 0; i < 8; ++i) {
            mirt::core::MeshVertex v;
            v.pos = {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 0.5f : -0.5f};
            cube.vertices.push_back(v);
        }
        cube.indices = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                        2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
        const r::MeshHandle crates = out->add_instanced_mesh(cube, {}, "kratten");
        out->set_cullable_instances(crates, crate_field(), {0.0f, 0.5f, 0.0f}, 0.9f);
        for (int i = 0; i < 200; ++i) out->add_mesh(cube, "blok");
        return out;
    }();
    return rd ? &r::state_of(*rd) : nullptr;
}

// arg 0: still camera (subsets unchanged after the first frame);
// arg 1: the camera turns every frame (a new camera subset each frame).
void BM_CullAndPrepareFrame(benchmark::State& state) {
    r::RendererState* rd = scene_renderer();
    if (rd == nullptr) {
        state.SkipWithError("no GPU adapter");
        return;
    }
    const bool turning = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
        const r::FrameInput f = frame_at(turning ? 0.01f * static_cast<float>(frame % 600) : 0.0f);
        rd->update_instance_culling(f);
        rd->prepare_frame(f);
        ++frame;
        state.PauseTiming();
        rd->submit_empty();  // flushes the queue writes
        rd->instance.process_events();
        state.ResumeTiming();
    }
    state.counters["drawn"] = static_cast<double>(rd->slots.meshes[0].kind.instances.count);
}
BENCHMARK(BM_CullAndPrepareFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
