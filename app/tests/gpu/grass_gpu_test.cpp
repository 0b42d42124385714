// Grass on the CPU Vulkan driver: the grass pipelines build, and streamed
// grass chunks round the viewer change the picture of the ground.

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

#include <glm/geometric.hpp>

#include "app/nature/grass_scene.h"
#include "app/renderer/capture.h"
#include "app/renderer/pipelines.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_mesh.h"

namespace r = mirt::app::renderer;

namespace {

constexpr float RADIUS = 1000.0f;

mirt::test::HeadlessRenderer& built() {
    static mirt::test::HeadlessRenderer b("grass-test", "160x100", mirt::test::flat_cloud_init(128, 255));
    return b;
}

std::vector<std::uint8_t> shot(r::RendererState& rd, const r::FrameInput& f) {
    rd.prepare_frame(f);
    r::Shot s(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
    rd.record_passes(s.encoder(), s.view(), f);
    auto pixels = s.finish(rd.instance, rd.device.get(), rd.queue.get());
    EXPECT_TRUE(pixels.ok()) << pixels.error();
    return pixels.ok() ? *pixels : std::vector<std::uint8_t>{};
}

TEST(GrassGpu, StreamedChunksDrawOnTheGround) {
    r::RendererState& rd = r::state_of(*built().renderer);
    EXPECT_NE(rd.pipelines.get(r::PipelineId::Grass), nullptr);
    EXPECT_NE(rd.pipelines.get(r::PipelineId::GrassSolid), nullptr);
    mirt::core::PlanetGround ground;
    ground.radius = RADIUS;
    rd.add_terrain_mesh(mirt::core::planet_ground_mesh(ground, 5), "planeet");
    r::FrameInput f = mirt::test::north_pole_frame(RADIUS, 1.6f);
    f.sun_dir = {0.3f, 1.0f, 0.2f};
    f.time = 20.0f;
    const std::vector<std::uint8_t> bare = shot(rd, f);

    auto scene = mirt::app::nature::GrassScene::create(RADIUS, 0, 4.0);
    scene.warm_start = true;
    mirt::app::nature::RendererGrassSlots slots(rd);
    scene.update(ground, {0.0, 1.0, 0.0}, 0.0, 0.0, 1.0 / 60.0, 20.0, slots);
    ASSERT_FALSE(scene.chunks.empty());
    for (const auto& [id, c] : scene.chunks) {
        const r::MeshSlot& s = rd.slots.meshes[c.carpet_slot];
        EXPECT_EQ(s.label, "gras");
        EXPECT_TRUE(s.visible);
        EXPECT_EQ(s.skin[0], 15.0f);  // warm start: grown in 5 s ago
    }
    const std::vector<std::uint8_t> grassy = shot(rd, f);
    ASSERT_EQ(bare.size(), grassy.size());
    // The lower half of the picture (the ground in front) changes.
    std::size_t changed = 0, total = 0;
    for (std::uint32_t y = rd.config.height / 2; y < rd.config.height; ++y) {
        for (std::uint32_t x = 0; x < rd.config.width; ++x) {
            const auto a = mirt::test::pixel_at(bare, rd.config.width, x, y);
            const auto b = mirt::test::pixel_at(grassy, rd.config.width, x, y);
            changed += (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) > 12 ? 1 : 0;
            ++total;
        }
    }
    EXPECT_GT(changed, total / 4);
}

}  // namespace
