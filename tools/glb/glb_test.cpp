// GLB files from the writer, read back with a glTF loader: layout,
// attributes, indices, materials, images and the byte chunks.
#include "tools/glb/glb.h"

#include <gtest/gtest.h>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "core/procmesh/rover_mesh.h"
#include "core/procmesh/shapes.h"
#include "tools/mirtgen/player_model.h"

namespace {

using namespace mirt;
namespace glb = mirt::tools::glb;

tinygltf::Model load(const std::vector<std::uint8_t>& bytes) {
    tinygltf::TinyGLTF loader;
    // Images stay encoded: the test only checks their bytes.
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                             int, void*) { return true; },
                          nullptr);
    tinygltf::Model model;
    std::string err, warn;
    const bool ok = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_TRUE(ok) << err;
    EXPECT_TRUE(err.empty()) << err;
    return model;
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Copies `count` values of T read through an accessor.
template <class T, std::size_t N>
std::vector<std::array<T, N>> read_accessor(const tinygltf::Model& m, int index) {
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    const std::size_t stride = v.byteStride != 0 ? v.byteStride : sizeof(T) * N;
    std::vector<std::array<T, N>> out(a.count);
    for (std::size_t i = 0; i < a.count; ++i) std::memcpy(out[i].data(), data.data() + v.byteOffset + a.byteOffset + i * stride, sizeof(T) * N);
    return out;
}

TEST(Glb, SingleMeshRoundTrips) {
    const core::MeshData mesh = core::procmesh::rounded_box_mesh({1.0f, 0.5f, 0.25f}, 0.1f, 0x336699);
    const std::vector<std::uint8_t> bytes = glb::write_glb(glb::single_mesh_document("box", mesh));

    // Header, a JSON chunk padded to 4 bytes, one BIN chunk.
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(u32_at(bytes, 0), 0x46546C67u);
    EXPECT_EQ(u32_at(bytes, 4), 2u);
    EXPECT_EQ(u32_at(bytes, 8), bytes.size());
    const std::uint32_t json_len = u32_at(bytes, 12);
    EXPECT_EQ(json_len % 4, 0u);
    EXPECT_EQ(u32_at(bytes, 16), 0x4E4F534Au);
    EXPECT_EQ(u32_at(bytes, 24 + json_len), 0x004E4942u);

    const tinygltf::Model m = load(bytes);
    ASSERT_EQ(m.meshes.size(), 1u);
    ASSERT_EQ(m.nodes.size(), 1u);
    EXPECT_EQ(m.nodes[0].name, "box");
    const tinygltf::Primitive& p = m.meshes[0].primitives[0];
    EXPECT_EQ(p.mode, TINYGLTF_MODE_TRIANGLES);
    const auto pos = read_accessor<float, 3>(m, p.attributes.at("POSITION"));
    const auto nrm = read_accessor<float, 3>(m, p.attributes.at("NORMAL"));
    const auto col = read_accessor<float, 3>(m, p.attributes.at("COLOR_0"));
    const auto uv = read_accessor<float, 2>(m, p.attributes.at("TEXCOORD_0"));
    const auto idx = read_accessor<std::uint32_t, 1>(m, p.indices);
    ASSERT_EQ(pos.size(), mesh.vertices.size());
    ASSERT_EQ(idx.size(), mesh.indices.size());
    for (std::size_t i = 0; i < pos.size(); ++i) {
        EXPECT_EQ(pos[i], mesh.vertices[i].pos);
        EXPECT_EQ(nrm[i], mesh.vertices[i].normal);
        EXPECT_EQ(col[i], mesh.vertices[i].color);
        EXPECT_EQ(uv[i], mesh.vertices[i].uv);
    }
    for (std::size_t i = 0; i < idx.size(); ++i) EXPECT_EQ(idx[i][0], mesh.indices[i]);
    const tinygltf::Accessor& pa = m.accessors[static_cast<std::size_t>(p.attributes.at("POSITION"))];
    EXPECT_EQ(pa.minValues, (std::vector<double>{-1.0, -0.5, -0.25}));
    EXPECT_EQ(pa.maxValues, (std::vector<double>{1.0, 0.5, 0.25}));
}

TEST(Glb, SceneWithMaterialsImagesAndEmptyMeshes) {
    glb::Document doc;
    doc.scene_name = "trial";
    doc.images.push_back({"leaf", {0x89, 'P', 'N', 'G', 1, 2, 3}});
    doc.materials.push_back({.name = "bark"});
    doc.materials.push_back({.name = "leaves", .image = 0, .alpha_cutoff = 0.45f, .double_sided = true, .emissive = {0.5f, 0.0f, 0.0f}});
    doc.meshes.push_back({"empty", {{core::MeshData{}, 0}}});
    doc.meshes.push_back({"lamp", {{*core::procmesh::rover_part_mesh("lamp"), 0}, {core::procmesh::cone_mesh(1, 1, 5, {1, 0, 0}), 1}}});
    doc.nodes.push_back({.name = "parent", .mesh = 0, .children = {1}});
    doc.nodes.push_back({.name = "child", .mesh = 1, .translation = {1.0f, 2.0f, 3.0f}, .rotation = {0.0f, 1.0f, 0.0f, 0.0f}});
    doc.roots = {0};

    const tinygltf::Model m = load(glb::write_glb(doc));
    ASSERT_EQ(m.scenes.size(), 1u);
    EXPECT_EQ(m.scenes[0].name, "trial");
    // The empty mesh is left out and its node keeps no mesh.
    ASSERT_EQ(m.meshes.size(), 1u);
    EXPECT_EQ(m.meshes[0].name, "lamp");
    EXPECT_EQ(m.meshes[0].primitives.size(), 2u);
    EXPECT_EQ(m.nodes[0].mesh, -1);
    EXPECT_EQ(m.nodes[0].children, (std::vector<int>{1}));
    EXPECT_EQ(m.nodes[1].mesh, 0);
    EXPECT_EQ(m.nodes[1].translation, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(m.nodes[1].rotation, (std::vector<double>{0.0, 1.0, 0.0, 0.0}));

    ASSERT_EQ(m.materials.size(), 2u);
    const tinygltf::Material& leaves = m.materials[1];
    EXPECT_EQ(leaves.name, "leaves");
    EXPECT_EQ(leaves.alphaMode, "MASK");
    EXPECT_FLOAT_EQ(static_cast<float>(leaves.alphaCutoff), 0.45f);
    EXPECT_TRUE(leaves.doubleSided);
    EXPECT_EQ(leaves.pbrMetallicRoughness.baseColorTexture.index, 0);
    EXPECT_EQ(leaves.emissiveFactor, (std::vector<double>{0.5, 0.0, 0.0}));
    EXPECT_EQ(m.materials[0].alphaMode, "OPAQUE");

    ASSERT_EQ(m.images.size(), 1u);
    const tinygltf::BufferView& view = m.bufferViews[static_cast<std::size_t>(m.images[0].bufferView)];
    EXPECT_EQ(m.images[0].mimeType, "image/png");
    EXPECT_EQ(view.byteLength, 7u);
    EXPECT_EQ(std::memcmp(m.buffers[0].data.data() + view.byteOffset, "\x89PNG\x01\x02\x03", 7), 0);
}

TEST(Glb, DocumentWithoutDataHasNoBinaryChunk) {
    glb::Document doc;
    doc.nodes.push_back({.name = "marker", .translation = {0.0f, 1.0f, 0.0f}});
    doc.roots = {0};
    const std::vector<std::uint8_t> bytes = glb::write_glb(doc);
    EXPECT_EQ(u32_at(bytes, 8), bytes.size());
    EXPECT_EQ(bytes.size(), 20u + u32_at(bytes, 12));
    const tinygltf::Model m = load(bytes);
    ASSERT_EQ(m.nodes.size(), 1u);
    EXPECT_EQ(m.nodes[0].name, "marker");
    EXPECT_TRUE(m.buffers.empty());
}

}  // namespace

TEST(Glb, PlayerModelCarriesItsRigSkinAndClips) {
    const tinygltf::Model m = load(glb::write_glb(mirt::tools::mirtgen::player_model_document()));
    ASSERT_EQ(m.scenes.size(), 1u);
    EXPECT_EQ(m.scenes[0].name, "AuxScene");
    EXPECT_EQ(m.nodes[static_cast<std::size_t>(m.scenes[0].nodes[0])].name, "speler");
    ASSERT_EQ(m.skins.size(), 1u);
    EXPECT_EQ(m.skins[0].joints.size(), 28u);
    std::set<std::string> names;
    for (const tinygltf::Node& n : m.nodes) names.insert(n.name);
    for (const char* bone : {"hips", "spine", "neck", "head", "shoulderL", "upperArmR", "forearmL", "handR", "thumbL",
                             "f1R", "f2L", "f3R", "jetFlame0", "jetFlame1", "upperLegL", "lowerLegR", "footL"}) {
        EXPECT_TRUE(names.count(bone)) << bone;
    }
    const tinygltf::Node& body = m.nodes.back();
    EXPECT_EQ(body.name, "mirt");
    EXPECT_EQ(body.skin, 0);
    const tinygltf::Primitive& p = m.meshes[static_cast<std::size_t>(body.mesh)].primitives[0];
    const auto joints = read_accessor<std::uint16_t, 4>(m, p.attributes.at("JOINTS_0"));
    const auto weights = read_accessor<float, 4>(m, p.attributes.at("WEIGHTS_0"));
    ASSERT_EQ(joints.size(), weights.size());
    for (std::size_t i = 0; i < joints.size(); ++i) {
        EXPECT_NEAR(weights[i][0] + weights[i][1] + weights[i][2] + weights[i][3], 1.0f, 1e-5f) << i;
        for (std::uint16_t j : joints[i]) EXPECT_LT(j, 28u);
    }
    // Clip lengths from the last key time.
    const std::map<std::string, float> lengths{{"idle", 3.2f}, {"walk", 1.04f}, {"jog", 0.74f}, {"run", 0.58f},
                                               {"jump", 0.71f}, {"fly", 2.4f}, {"land", 0.47f}};
    ASSERT_EQ(m.animations.size(), lengths.size());
    for (const tinygltf::Animation& a : m.animations) {
        float last = 0.0f;
        for (const tinygltf::AnimationSampler& s : a.samplers) {
            last = std::max(last, static_cast<float>(m.accessors[static_cast<std::size_t>(s.input)].maxValues[0]));
        }
        EXPECT_NEAR(last, lengths.at(a.name), 1e-6f) << a.name;
    }
}
