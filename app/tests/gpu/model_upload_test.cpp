// A loaded model's static meshes registered with a renderer on the CPU
// Vulkan driver: the root mesh as an instanced mesh, then every textured part
// that has indices.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/boot/boot.h"
#include "app/gltf_load.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/support/fixtures.h"
#include "app/tests/support/log_setup.h"

namespace boot = mirt::app::boot;
namespace r = mirt::app::renderer;

namespace {

mirt::app::TexturedPart part(std::size_t triangles) {
    mirt::app::TexturedPart p;
    p.image = std::make_shared<const mirt::app::RgbaImage>(mirt::app::RgbaImage{{255, 0, 0, 255}, 1, 1});
    for (std::size_t i = 0; i < 3 * triangles; ++i) {
        p.mesh.vertices.push_back({{static_cast<float>(i), 0.0f, static_cast<float>(i % 2)}, {0, 1, 0}, {1, 1, 1}, {0, 0}});
        p.mesh.indices.push_back(static_cast<std::uint32_t>(i));
    }
    return p;
}

TEST(ModelUpload, RootMeshThenTexturedPartsWithIndices) {
    mirt::test::ensure_logger();
    const mirt::test::TempDir dir("mirt-model-upload");
    const mirt::test::EnvScope env({{"MIRT_ASSETS", dir.path().c_str()}, {"MIRT_CAPTURE_SIZE", nullptr}});
    boot::RendererResult made = boot::block_on_renderer(boot::start_renderer(nullptr));
    ASSERT_TRUE(made.ok()) << made.error();
    r::RendererState& rd = r::state_of(**made);

    mirt::app::GltfModel model;
    model.textured.push_back(part(1));
    model.textured.push_back(part(0));  // no indices: skipped
    model.textured.push_back(part(2));
    const std::vector<mirt::core::InstanceData> none;
    const std::vector<std::uint64_t> textured_only = mirt::app::upload_model_meshes(**made, model, none, "proto.test");
    ASSERT_EQ(textured_only.size(), 2u);
    for (std::uint64_t h : textured_only) {
        EXPECT_EQ(rd.slots.meshes[h].kind.tag, r::MeshKindTag::Textured);
        EXPECT_EQ(rd.slots.meshes[h].label, "proto.test");
    }

    model.mesh = part(1).mesh;
    const std::vector<std::uint64_t> all = mirt::app::upload_model_meshes(**made, model, none, "proto.test");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(rd.slots.meshes[all[0]].kind.tag, r::MeshKindTag::Instanced);
    made = mirt::core::Err("released");
}

}  // namespace
