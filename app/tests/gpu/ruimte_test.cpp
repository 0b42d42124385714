// The space scene's Haven doors and lift and the moon scene on the CPU
// Vulkan driver: registration when near, placement, hiding, registering
// afresh after the renderer lost the slots; the moon's hidden slots and its
// regrading upload.

#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <limits>

#include "app/ruimte/haven_binnen.h"
#include "app/ruimte/maan_scene.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "core/haven/binnen.h"
#include "core/maan/basis.h"
#include "core/station/station.h"

namespace r = mirt::app::renderer;
namespace ruimte = mirt::app::ruimte;
using mirt::core::station::Station;

namespace {

mirt::test::HeadlessRenderer& built() {
    static mirt::test::HeadlessRenderer b("ruimte-test", "160x100", mirt::test::flat_cloud_init(128, 255));
    return b;
}

r::RendererState& renderer() { return r::state_of(*built().renderer); }

TEST(HavenInterior, RegistersNearPlacesAndHides) {
    r::RendererState& rd = renderer();
    const Station station = Station::create(1, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, 0.0);
    mirt::core::haven::HavenWalkState walk;
    walk.lift_height = 6.0;
    ruimte::HavenInterior interior;
    constexpr float FAR = std::numeric_limits<float>::max();

    interior.update(rd, &station, walk, {FAR, FAR, FAR});
    EXPECT_TRUE(interior.lift_slots.empty());

    interior.update(rd, &station, walk, {449.0f, 0.0f, 0.0f});
    ASSERT_EQ(interior.door_slots.size(), 2u);
    ASSERT_EQ(interior.lift_slots.size(), 1u);
    for (const auto& door : interior.door_slots) {
        ASSERT_EQ(door.size(), 2u);
        for (const std::uint64_t s : door) {
            EXPECT_EQ(rd.slots.meshes[s].label, "haven-binnen");
            EXPECT_TRUE(rd.slots.meshes[s].visible);
        }
    }
    const r::MeshSlot& lift = rd.slots.meshes[interior.lift_slots[0]];
    EXPECT_TRUE(lift.visible);
    EXPECT_NEAR(lift.transform[13], 5.7f, 1e-5f);

    // A fully open door hides its leaves; the other stays.
    walk.door_open[0] = 1.0;
    interior.update(rd, &station, walk, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(rd.slots.meshes[interior.door_slots[0][0]].visible);
    EXPECT_TRUE(rd.slots.meshes[interior.door_slots[1][0]].visible);

    // Exactly 450 m away is out of range: everything hidden, nothing new.
    const std::uint64_t first_lift = interior.lift_slots[0];
    interior.update(rd, &station, walk, {450.0f, 0.0f, 0.0f});
    EXPECT_FALSE(rd.slots.meshes[first_lift].visible);
    EXPECT_EQ(interior.lift_slots[0], first_lift);
    interior.update(rd, nullptr, walk, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(rd.slots.meshes[interior.door_slots[1][1]].visible);

    // The renderer lost the slot: the next frame in range registers afresh.
    rd.slots.meshes[first_lift].label = "iets-anders";
    interior.update(rd, &station, walk, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(interior.lift_slots.size(), 1u);
    EXPECT_NE(interior.lift_slots[0], first_lift);
    EXPECT_TRUE(rd.slots.meshes[interior.lift_slots[0]].visible);
}

TEST(MoonScene, BuildsHiddenAndRegradesInPlace) {
    r::RendererState& rd = renderer();
    mirt::core::maan::MaanTerrein terrain = mirt::core::maan::demo_moon_terrain();
    ruimte::MoonScene scene = ruimte::MoonScene::build(rd, terrain);
    EXPECT_FALSE(scene.rocks.empty());
    ASSERT_EQ(scene.rock_slots.size(), 4u);
    EXPECT_EQ(scene.dirs.size(), 99846u);
    EXPECT_EQ(rd.slots.meshes[scene.moon_slot].label, "maan");
    EXPECT_FALSE(rd.slots.meshes[scene.moon_slot].visible);
    EXPECT_TRUE(rd.slots.meshes[scene.moon_slot].moon_surface);
    EXPECT_NE(wgpuBufferGetUsage(rd.slots.meshes[scene.moon_slot].vertex_buffer.get()) & WGPUBufferUsage_CopyDst, 0u);
    for (const std::uint64_t s : scene.rock_slots) {
        EXPECT_EQ(rd.slots.meshes[s].label, "maan-rots");
        EXPECT_FALSE(rd.slots.meshes[s].visible);
        EXPECT_TRUE(rd.slots.meshes[s].moon_surface);
    }

    // A building graded on face 4: its ground moves to the site's level, the bounds are dropped.
    const std::size_t at = 4 * 16641 + 84 * 129 + 64;
    const glm::dvec3 d = scene.dirs[at];
    const mirt::core::maan::Gebouw habitat{1, mirt::core::maan::MaanGebouwSoort::Habitat, {d.x, d.y, d.z}, 0.0, 5.0, 1.0, 0.0};
    mirt::core::maan::regrade(terrain, {habitat});
    const auto before = scene.surface.vertices[at].pos;
    scene.refresh_graded_area(rd, terrain, terrain.sites.sites);
    const auto& p = scene.surface.vertices[at].pos;
    EXPECT_NE(p, before);
    EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), terrain.sites.sites[0].level, 1e-3);
    EXPECT_FALSE(rd.slots.meshes[scene.moon_slot].local_bounds.has_value());
}

// The Moon drawn with its own material: 300 m ahead with the sun from the
// right, its lit half bright and its night half dark against the sky; with
// a see-through amount it is drawn after the water, between sky and rock.
TEST(MoonScene, DrawsWithTheMoonMaterial) {
    r::RendererState& rd = renderer();
    const mirt::core::maan::MaanTerrein terrain = mirt::core::maan::demo_moon_terrain();
    const ruimte::MoonScene scene = ruimte::MoonScene::build(rd, terrain);
    const glm::vec3 centre(0.0f, 0.0f, -4000.0f);
    r::MeshSlot& moon = rd.slots.meshes[scene.moon_slot];
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), centre);
    std::memcpy(moon.transform.data(), &at[0][0], sizeof(float) * 16);
    moon.visible = true;

    r::FrameInput f;
    f.planet_radius = 1000.0f;
    f.camera_position = centre + glm::vec3(0.0f, 0.0f, 300.0f);
    f.view = glm::lookAtRH(f.camera_position, centre, glm::vec3(0.0f, 1.0f, 0.0f));
    f.projection = glm::perspectiveRH_ZO(0.9f, 1.6f, 0.5f, 10000.0f);
    f.view_proj = f.projection * f.view;
    f.sun_dir = glm::normalize(glm::vec3(1.0f, 0.2f, 0.25f));
    f.focus = f.camera_position;
    built().renderer->update_instance_culling(f);

    const auto luma = [](const std::vector<std::uint8_t>& px, std::uint32_t x, std::uint32_t y) {
        const mirt::test::Rgba q = mirt::test::pixel_at(px, 160, x, y);
        return 0.2126 * q.r + 0.7152 * q.g + 0.0722 * q.b;
    };
    const std::vector<std::uint8_t> solid = mirt::test::render_settled(built(), f, "maan.png");
    const double lit = luma(solid, 100, 50), night = luma(solid, 60, 50), sky = luma(solid, 2, 2);
    EXPECT_GT(lit, night + 40.0) << "lit " << lit << ", night " << night;
    EXPECT_GT(lit, sky + 40.0) << "lit " << lit << ", sky " << sky;

    moon.fx[3] = 0.5f;
    const std::vector<std::uint8_t> faint = mirt::test::render_settled(built(), f, "maan-hemel.png");
    const double half = luma(faint, 100, 50);
    EXPECT_LT(half, lit - 10.0) << "see-through " << half << ", solid " << lit;
    EXPECT_GT(half, luma(faint, 2, 2) + 10.0) << "see-through " << half;
    moon.fx[3] = 0.0f;
    moon.visible = false;
}

}  // namespace
