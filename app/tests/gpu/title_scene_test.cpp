// The title scene on the CPU Vulkan driver: built over the noise planet
// with trees and a small skinned Mirt, one frame's pose, body and jet-flame
// lights, and the teardown that gives the renderer back as it was.
#include "app/title/title_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/gltf_load.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "save/face_specs.h"
#include "save/json.h"
#include "save/placements.h"

namespace {

namespace r = mirt::app::renderer;
namespace title = mirt::app::title;
using mirt::core::Bone;

// Mirt in small: a root, neck, head and the two flame sockets, a skinned
// strip up to 1.7 m (and one vertex that is not a number), a static part.
mirt::app::GltfModel small_mirt() {
    mirt::app::GltfModel m;
    mirt::core::Skeleton s;
    s.bones = {Bone{"root", std::nullopt, {0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1}},
               Bone{"neck", 0u, {0, 0, 0, 1}, {0, 1.4f, 0}, {1, 1, 1}},
               Bone{"head", 1u, {0, 0, 0, 1}, {0, 0.15f, 0}, {1, 1, 1}},
               Bone{"jetFlame0", 0u, {0, 0, 0, 1}, {-0.2f, 1.0f, -0.2f}, {1, 1, 1}},
               Bone{"jetFlame1", 0u, {0, 0, 0, 1}, {0.2f, 1.0f, -0.2f}, {1, 1, 1}}};
    s.joints = {0, 1, 2};
    s.inverse_bind = {mirt::core::Mat4{}, mirt::core::Mat4{}, mirt::core::Mat4{}};
    m.skeleton = s;
    mirt::core::SkinnedMeshData skin;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const std::array<float, 3> p : {std::array{0.0f, 0.0f, 0.0f}, std::array{0.3f, 0.0f, 0.0f},
                                         std::array{0.0f, 1.7f, 0.0f}, std::array{0.0f, nan, 0.0f}}) {
        mirt::core::SkinnedVertex v;
        v.pos = p;
        v.normal = {0.0f, 0.0f, 1.0f};
        v.weights = {1.0f, 0.0f, 0.0f, 0.0f};
        skin.vertices.push_back(v);
    }
    skin.indices = {0, 1, 2};
    m.skinned = skin;
    mirt::core::MeshVertex a, b, c;
    a.pos = {0, 1, 0};
    b.pos = {0.2f, 1, 0};
    c.pos = {0, 1.2f, 0};
    m.mesh.vertices = {a, b, c};
    m.mesh.indices = {0, 1, 2};
    return m;
}

TEST(TitleScene, BuildsFramesAndGivesTheRendererBack) {
    mirt::test::HeadlessRenderer built("title-scene", "320x200", mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(built.renderer);
    r::RendererState& rs = built.state();
    const float haze = rs.look.haze_strength;
    const std::size_t slots_before = rs.slots.meshes.size();

    auto placements = mirt::save::PlacementsFileJson::deserialize(
        R"({"radius":320,"treeProtos":[],"instancedProtos":[],"protos":["proto.wrak","proto.boom"],)"
        R"("items":[[1,0,0,1,0],[1.9,1,0,0,45],[0,0,1,0,0]]})");
    ASSERT_TRUE(placements) << placements.error();
    const mirt::app::GltfModel model = small_mirt();
    const auto face = mirt::save::parse_face_specs(mirt::save::json::read(
        R"({"marks":[{"id":"oogR"}],"expressions":{"knipper":{"oogR":{"r":0.01}}}})").value());
    ASSERT_TRUE(face);
    title::BuiltTitleScene scene = title::build_title_scene(nullptr, &model, face, &*placements, *built.renderer);
    ASSERT_TRUE(scene.scene && scene.scene->mirt);
    title::TitleScene& t = *scene.scene;
    EXPECT_FLOAT_EQ(t.height, 1.7f);
    EXPECT_EQ(rs.look.haze_strength, 0.0f);
    EXPECT_TRUE(rs.orbit_view);
    // Planet, the tree's parts, Mirt's skinned and static slots.
    ASSERT_GE(t.meshes.size(), 4u);
    EXPECT_EQ(t.meshes.front(), slots_before);
    EXPECT_EQ(rs.slots.meshes[t.meshes[1]].label, "proto.boom");
    EXPECT_EQ(rs.slots.meshes[t.mirt->skinned].label, "titel-mirt");
    ASSERT_TRUE(t.mirt->fixed);
    EXPECT_EQ(rs.slots.meshes[*t.mirt->fixed].label, "titel-mirt-vast");
    EXPECT_EQ(t.meshes.back(), t.mirt->flame.slot);
    EXPECT_EQ(rs.slots.meshes[t.mirt->flame.slot].label, "jetpack-gasstralen");

    r::FrameInput frame;
    title::title_scene_step(t, 0.0, 0.1f, 0.0f, *built.renderer, frame);
    EXPECT_TRUE(t.blink) << "fmod(0, 4.3) < 0.13";
    ASSERT_EQ(frame.lights.size(), 2u);
    EXPECT_NEAR(frame.lights[0].range, 1.9f, 1e-5f);
    EXPECT_EQ(frame.lights[0].colour, glm::vec3(0.45f, 0.7f, 1.0f));
    // At t = 0 and S = 0 Mirt hangs at the anchor.
    const auto& m = rs.slots.meshes[t.mirt->skinned].transform;
    EXPECT_NEAR(m[12], t.anchor.x, 1e-3f);
    EXPECT_NEAR(m[13], t.anchor.y, 1e-3f);
    EXPECT_NEAR(m[14], t.anchor.z, 1e-3f);
    EXPECT_EQ(rs.slots.meshes[*t.mirt->fixed].transform, m);
    title::title_scene_step(t, 1.0, 0.1f, 0.0f, *built.renderer, frame);
    EXPECT_FALSE(t.blink);
    EXPECT_TRUE(t.mirt->face);
    // Both jets burn, their intensity rising toward 1.
    EXPECT_GT(t.mirt->flame.intensity[0], 0.5f);
    EXPECT_EQ(t.mirt->flame.intensity[0], t.mirt->flame.intensity[1]);

    const std::vector<r::MeshHandle> slots = t.meshes;
    title::teardown_title_scene(t, *built.renderer, 0.1f);
    EXPECT_EQ(rs.look.haze_strength, haze);
    EXPECT_FALSE(rs.orbit_view);
    EXPECT_FLOAT_EQ(rs.render_scale, 0.25f);
    EXPECT_TRUE(t.meshes.empty());
    for (const r::MeshHandle slot : slots) EXPECT_FALSE(rs.slots.meshes[slot].visible) << slot;
}

}  // namespace
