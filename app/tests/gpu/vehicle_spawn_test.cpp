// A built rover spawned into the lit scene on the CPU Vulkan driver: its
// mesh is registered as "voertuig" at the body's pose, and a picture of the
// template ground with the rover standing on it differs from the empty
// ground in the middle of the view, where the rover stands. The pictures are written to the test's
// temporary folder (MIRT_SCENE_PNG_DIR keeps them).

#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include <glm/ext/matrix_transform.hpp>

#include "app/renderer/mesh_slots.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "app/tests/gpu/support/template_scene.h"
#include "app/vehicles/built_vehicle.h"
#include "core/planet/planet_ground.h"
#include "core/tests/support/rover_fixture.h"
#include "save/placed.h"

namespace r = mirt::app::renderer;
using namespace mirt::core::sim;

namespace {

constexpr std::uint32_t WIDTH = 480;
constexpr std::uint32_t HEIGHT = 300;

// Looking at the foot from 8 m back and 3 m up, in the morning sun.
r::FrameInput looking_at_foot(const mirt::test::TemplateScene& w) {
    r::FrameInput f = mirt::test::frame_at_hour(w, 10.0f, static_cast<float>(WIDTH) / HEIGHT);
    f.camera_position = w.foot - 8.0f * w.ahead + 3.0f * w.up + 2.0f * w.right;
    f.view = glm::lookAtRH(f.camera_position, w.foot + 0.8f * w.up, w.up);
    f.view_proj = f.projection * f.view;
    return f;
}

TEST(VehicleSpawn, RoverStandsOnTheGround) {
    std::optional<mirt::test::TemplateScene> world = mirt::test::load_template_scene(5);
    ASSERT_TRUE(world) << "the template planet cannot be read from " << MIRT_TEMPLATE_DIR;
    mirt::test::HeadlessRenderer headless("vehicle-spawn", "480x300", mirt::test::cloud_noise_init());
    ASSERT_TRUE(headless.renderer);
    r::Renderer& renderer = *headless.renderer;
    renderer.add_terrain_mesh(world->ground, "terrein");
    const r::FrameInput frame = looking_at_foot(*world);
    const std::vector<std::uint8_t> empty = mirt::test::render_settled(headless, frame, "ground.png");

    // Even ground at the foot's radius: the rover's wheels stand on the
    // ground mesh's vertex under it.
    mirt::core::PlanetGround ground;
    ground.radius = glm::length(glm::dvec3(world->foot));
    mirt::save::PlacedBlueprint placed;
    placed.id = "pb-rover";
    placed.bp = mirt::core::sim::testing::kit_rover();
    placed.dir = {world->up.x, world->up.y, world->up.z};
    placed.yaw = 30.0;
    const PartCatalog catalog = PartCatalog::index_by_id(PartCatalog::build());
    const PrintRates rates{"energy", "material", 3.0, 0.0, 1.0};
    const auto rover = mirt::app::vehicles::Vehicles::spawn_built(ground, placed, catalog.lookup(), rates, renderer);
    ASSERT_TRUE(rover);

    r::RendererState& rd = headless.state();
    const r::MeshSlot& slot = rd.slots.meshes[rover->mesh_slot];
    EXPECT_EQ(slot.label, "voertuig");
    EXPECT_GT(slot.index_count, 1000u);
    EXPECT_TRUE(slot.local_bounds);
    const std::array<float, 16> model = mirt::app::vehicles::vehicle_model_matrix(rover->body);
    EXPECT_EQ(std::memcmp(slot.transform.data(), model.data(), sizeof(model)), 0);
    // The body stands 0.4 m above the ground.
    EXPECT_NEAR(glm::length(glm::dvec3(rover->body.position[0], rover->body.position[1], rover->body.position[2])),
                ground.radius + 0.4, 1e-6);

    const std::vector<std::uint8_t> with = mirt::test::render_settled(headless, frame, "rover.png");
    ASSERT_EQ(with.size(), empty.size());
    // The middle of the picture, where the rover stands, changes.
    std::size_t changed_middle = 0;
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * WIDTH + x) * 4;
            int diff = 0;
            for (int c = 0; c < 3; ++c) diff += std::abs(int(with[i + c]) - int(empty[i + c]));
            if (diff < 24) continue;
            if (x > WIDTH / 3 && x < 2 * WIDTH / 3 && y > HEIGHT / 3 && y < 5 * HEIGHT / 6) ++changed_middle;
        }
    }
    EXPECT_GT(changed_middle, static_cast<std::size_t>(WIDTH * HEIGHT / 30));
}

}  // namespace
