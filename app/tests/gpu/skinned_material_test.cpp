// The skinned figure material on the CPU Vulkan driver: a skinned square in
// front of the camera shows its clothing key colour, is recoloured by the
// slot's clothing value, loses its baked hair when the figure hides it, and
// moves with its joint matrix.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "core/anim/player_figure.h"

namespace r = mirt::app::renderer;

namespace {

constexpr float RADIUS = 320.0f;
constexpr std::uint32_t WIDTH = 160;
constexpr std::uint32_t HEIGHT = 100;

// A 2 m square facing +z, bound to joint 0, in one key colour.
mirt::core::SkinnedMeshData square(mirt::core::Rgb colour) {
    mirt::core::SkinnedMeshData m;
    for (const auto& p : {std::array<float, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        mirt::core::SkinnedVertex v;
        v.pos = {p[0], p[1], 0.0f};
        v.normal = {0.0f, 0.0f, 1.0f};
        v.color = colour;
        v.weights = {1.0f, 0.0f, 0.0f, 0.0f};
        m.vertices.push_back(v);
    }
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

struct Bench {
    mirt::test::HeadlessRenderer headless{"skinned-material", "160x100", mirt::test::flat_cloud_init(0, 0)};
    r::RendererState& rd = r::state_of(*headless.renderer);

    // 6 m ahead of a camera 2 m above the north pole.
    r::MeshHandle add(mirt::core::Rgb colour) {
        const r::MeshHandle slot = headless.renderer->add_skinned_mesh(square(colour), "kloon");
        r::MeshSlot& s = rd.slots.meshes[slot];
        s.transform[12] = 0.0f;
        s.transform[13] = RADIUS + 2.0f;
        s.transform[14] = -6.0f;
        return slot;
    }

    mirt::test::Rgba centre(const std::string& name) {
        r::FrameInput f = mirt::test::north_pole_frame(RADIUS, static_cast<float>(WIDTH) / HEIGHT);
        f.view = glm::lookAtRH(f.camera_position, glm::vec3(0.0f, RADIUS + 2.0f, -50.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        f.view_proj = f.projection * f.view;
        f.sun_dir = {0.2f, 0.6f, 0.8f};
        f.daylight = 1.0f;
        f.sun_up = 0.6f;
        const auto pixels = mirt::test::render_settled(headless, f, name);
        return mirt::test::pixel_at(pixels, WIDTH, WIDTH / 2, HEIGHT / 2);
    }
};

TEST(SkinnedMaterial, RecoloursClothingHidesHairAndFollowsItsJoint) {
    Bench b;
    const r::MeshHandle cloth = b.add(mirt::core::anim::CLOTH_KEY);
    const mirt::test::Rgba plain = b.centre("skinned-cloth.png");
    EXPECT_GT(plain.b, plain.r) << "the suit's blue key colour";

    b.rd.slots.meshes[cloth].cloth = {0.8f, 0.05f, 0.02f, 1.0f};
    const mirt::test::Rgba red = b.centre("skinned-cloth-red.png");
    EXPECT_GT(red.r, red.b + 30) << "the figure's clothing colour";

    // Moved 100 m aside by its joint: nothing left at the centre.
    b.rd.slots.meshes[cloth].visible = false;
    const mirt::test::Rgba empty = b.centre("skinned-empty.png");
    b.rd.slots.meshes[cloth].visible = true;
    mirt::app::renderer::GpuMat4 moved = r::IDENTITY_MAT4;
    moved[12] = 100.0f;
    b.headless.renderer->set_skin_pose(cloth, std::vector{moved});
    const mirt::test::Rgba away = b.centre("skinned-moved.png");
    EXPECT_EQ(away.r, empty.r);
    EXPECT_EQ(away.b, empty.b);
    b.rd.slots.meshes[cloth].visible = false;

    const r::MeshHandle hair = b.add(mirt::core::anim::HAIR_KEY);
    const mirt::test::Rgba baked = b.centre("skinned-hair.png");
    EXPECT_LT(static_cast<int>(baked.r) + baked.g + baked.b, static_cast<int>(empty.r) + empty.g + empty.b)
        << "dark hair in front of the sky";
    b.rd.slots.meshes[hair].hair = {0.5f, 0.3f, 0.1f, 2.0f};
    const mirt::test::Rgba hidden = b.centre("skinned-hair-hidden.png");
    EXPECT_EQ(hidden.r, empty.r);
    EXPECT_EQ(hidden.b, empty.b);
}

}  // namespace
