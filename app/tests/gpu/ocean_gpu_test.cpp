// The sea on the CPU Vulkan driver: the ocean pipeline builds, and the
// ocean registered over a planet with a sea draws blue water over the
// ground in front of a camera standing above the sea.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "app/nature/ocean_scene.h"
#include "app/renderer/capture.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/ocean.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/support/sea_planet.h"
#include "core/base/vec.h"
#include "core/planet/fixed_sites.h"
#include "core/planet/ocean_shore.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_mesh.h"
#include "core/planet/sea_ice.h"

namespace r = mirt::app::renderer;
namespace core = mirt::core;

namespace {

constexpr double RADIUS = 1000.0;
constexpr double SEA = 3.0;

mirt::test::HeadlessRenderer& built() {
    static mirt::test::HeadlessRenderer b("ocean-test", "240x150", mirt::test::flat_cloud_init(128, 255));
    return b;
}

// A sea 150 m round the sea centre, its bed 20 m down; snow on the east.
core::PlanetGround sea_ground() { return mirt::test::SeaPlanet{}.ground(); }

// 14 m above the water at `level`, looking along `toward` and down.
r::FrameInput sea_frame(float aspect, const glm::dvec3& from, const glm::dvec3& toward, double level = SEA) {
    const glm::dvec3 c = from;
    const glm::vec3 up(c);
    r::FrameInput f;
    f.planet_radius = static_cast<float>(RADIUS);
    f.camera_position = glm::vec3(c * (RADIUS + level + 14.0));
    const glm::vec3 ahead = glm::normalize(glm::vec3(toward));
    f.view = glm::lookAtRH(f.camera_position, f.camera_position + 60.0f * ahead - 14.0f * up, up);
    f.projection = glm::perspectiveRH_ZO(1.0f, aspect, 0.1f, 5000.0f);
    f.view_proj = f.projection * f.view;
    f.focus = glm::vec3(c * RADIUS);
    f.sun_dir = glm::normalize(up + glm::vec3(core::sea_north()) * 0.8f);
    f.time = 30.0f;
    return f;
}

std::vector<std::uint8_t> shot(r::RendererState& rd, const r::FrameInput& f) {
    rd.prepare_frame(f);
    r::Shot s(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
    rd.record_passes(s.encoder(), s.view(), f);
    auto pixels = s.finish(rd.instance, rd.device.get(), rd.queue.get());
    EXPECT_TRUE(pixels.ok()) << pixels.error();
    return pixels.ok() ? *pixels : std::vector<std::uint8_t>{};
}

// The lower half of a picture against the one before: pixels that changed,
// and the summed blue and red of the new one.
struct LowerHalf {
    std::size_t changed = 0;
    std::size_t total = 0;
    long blue = 0;
    long red = 0;
};

LowerHalf lower_half(const r::RendererState& rd, const std::vector<std::uint8_t>& before,
                     const std::vector<std::uint8_t>& after) {
    LowerHalf out;
    for (std::uint32_t y = rd.config.height / 2; y < rd.config.height; ++y) {
        for (std::uint32_t x = 0; x < rd.config.width; ++x) {
            const auto a = mirt::test::pixel_at(before, rd.config.width, x, y);
            const auto b = mirt::test::pixel_at(after, rd.config.width, x, y);
            out.changed += (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) > 12 ? 1 : 0;
            out.blue += b.b;
            out.red += b.r;
            ++out.total;
        }
    }
    return out;
}

TEST(OceanGpu, TheSeaDrawsOverTheGround) {
    r::RendererState& rd = built().state();
    const core::PlanetGround ground = sea_ground();
    const r::MeshHandle terrain = rd.add_terrain_mesh(core::planet_ground_mesh(ground, 6), "planeet");
    const r::FrameInput f =
        sea_frame(240.0f / 150.0f, core::sea_centre(), core::sea_north() + core::sea_east());
    const std::vector<std::uint8_t> bare = shot(rd, f);

    std::optional<core::OceanShore> shore = core::OceanShore::build(ground, 256);
    ASSERT_TRUE(shore);
    const r::MeshHandle slot = r::add_ocean(rd, std::make_shared<const core::OceanShore>(std::move(*shore)));
    ASSERT_NE(rd.ocean, nullptr);
    ASSERT_NE(rd.ocean->pipeline, nullptr) << "the ocean pipeline builds";
    const r::MeshSlot& s = rd.slots.meshes[slot];
    EXPECT_EQ(s.label, "oceaan");
    EXPECT_TRUE(s.kind.water.ocean);
    EXPECT_EQ(s.index_count, 3u * r::OCEAN_SPOKES * (1 + 2 * 238));
    const std::vector<std::uint8_t> sea = shot(rd, f);
    if (const char* path = std::getenv("MIRT_OCEAN_SHOT")) {
        ASSERT_TRUE(r::write_rgba_png(path, rd.config.width, rd.config.height, sea).ok());
    }
    ASSERT_EQ(bare.size(), sea.size());

    // The lower half (water in front of the camera) changes and turns blue.
    const LowerHalf low = lower_half(rd, bare, sea);
    EXPECT_GT(low.changed, low.total / 2);
    EXPECT_GT(low.blue, low.red);
    rd.remove_mesh(slot);
    rd.remove_mesh(terrain);
}

TEST(OceanGpu, ALakeDrawsItsWater) {
    r::RendererState& rd = built().state();
    ASSERT_NE(rd.pipelines.get(r::PipelineId::Water), nullptr) << "the water pipeline builds";
    const core::PlanetGround ground = sea_ground();
    const r::MeshHandle terrain = rd.add_terrain_mesh(core::planet_ground_mesh(ground, 6), "planeet");
    // On the far side the ground lies 25 m up; the lake stands at 30 m.
    const glm::dvec3 centre = -core::sea_centre();
    const r::FrameInput f = sea_frame(240.0f / 150.0f, centre, core::sea_east(), 30.0);
    const std::vector<std::uint8_t> bare = shot(rd, f);
    const r::MeshHandle lake = mirt::app::nature::build_lake_water(ground, centre, 0.2, 30.0, "meer-0", rd);
    const std::vector<std::uint8_t> wet = shot(rd, f);
    if (const char* path = std::getenv("MIRT_LAKE_SHOT")) {
        ASSERT_TRUE(r::write_rgba_png(path, rd.config.width, rd.config.height, wet).ok());
    }
    const LowerHalf low = lower_half(rd, bare, wet);
    EXPECT_GT(low.changed, low.total / 2);
    EXPECT_GT(low.blue, low.red);
    rd.remove_mesh(lake);
    rd.remove_mesh(terrain);
}

TEST(OceanGpu, TheOceanSceneBuildsTheSeaAndItsIce) {
    r::RendererState& rd = built().state();
    ASSERT_NE(rd.pipelines.get(r::PipelineId::SeaIce), nullptr) << "the sea-ice pipeline builds";
    const core::PlanetGround ground = sea_ground();
    const r::MeshHandle terrain = rd.add_terrain_mesh(core::planet_ground_mesh(ground, 6), "planeet");
    const std::vector<r::MeshHandle> slots = mirt::app::nature::build_ocean_scene(ground, rd);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(rd.slots.meshes[slots[0]].label, "zee-ijs");
    EXPECT_TRUE(rd.slots.meshes[slots[0]].sea_ice);
    EXPECT_EQ(rd.slots.meshes[slots[1]].label, "oceaan");
    ASSERT_NE(core::OceanShore::shared(), nullptr);
    ASSERT_NE(core::active_sea_ice(), nullptr);
    EXPECT_FALSE(core::active_sea_ice()->floes.empty());

    // Toward the snowy east coast: ice between the water and the land.
    const glm::dvec3 from = core::vec::normalise(core::sea_centre() + 0.05 * core::sea_east());
    const r::FrameInput f = sea_frame(240.0f / 150.0f, from, core::sea_east());
    const std::vector<std::uint8_t> iced = shot(rd, f);
    if (const char* path = std::getenv("MIRT_ICE_SHOT")) {
        ASSERT_TRUE(r::write_rgba_png(path, rd.config.width, rd.config.height, iced).ok());
    }
    rd.slots.meshes[slots[0]].visible = false;
    const std::vector<std::uint8_t> open = shot(rd, f);
    std::size_t changed = 0;
    for (std::uint32_t y = 0; y < rd.config.height; ++y) {
        for (std::uint32_t x = 0; x < rd.config.width; ++x) {
            const auto a = mirt::test::pixel_at(iced, rd.config.width, x, y);
            const auto b = mirt::test::pixel_at(open, rd.config.width, x, y);
            changed += (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) > 24 ? 1 : 0;
        }
    }
    EXPECT_GT(changed, std::size_t{rd.config.width} * rd.config.height / 50) << "the ice shows";
    for (const r::MeshHandle s : slots) rd.remove_mesh(s);
    rd.remove_mesh(terrain);
    core::OceanShore::set_shared(nullptr);
    core::set_active_sea_ice(nullptr);
}

}  // namespace
