// The GLB model loader on files the tests write: baking, the refusals of
// broken files, skins and clips, node markers, filters and node queries.

#include "app/gltf_load.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/renderer/capture.h"
#include "app/tests/support/fixtures.h"
#include "app/tests/support/glb_writer.h"

using mirt::app::EmitterKind;
using mirt::app::GltfModel;
using mirt::app::load_gltf_model;
using mirt::test::GlbWriter;
using json = nlohmann::json;

namespace {

void expect_vec(const std::array<float, 3>& got, const std::array<float, 3>& want, float tol = 1e-5f) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

GltfModel load(const GlbWriter& w, const mirt::app::NodeFilter& keep = {}) {
    mirt::core::Result<GltfModel> m = load_gltf_model(w.bytes(), keep);
    EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.error());
    return m.ok() ? std::move(*m) : GltfModel{};
}

// A 2 × 2 PNG of one colour, as file bytes.
std::vector<std::uint8_t> png_bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const mirt::test::TempDir dir("mirt-gltf-png");
    const std::vector<std::uint8_t> pixels = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    EXPECT_TRUE(mirt::app::renderer::write_rgba_png(dir.path() / "t.png", 2, 2, pixels).ok());
    return mirt::test::read_bytes(dir.path() / "t.png");
}

// [SECTION] Baking -------------------------------------------------------------------

TEST(GltfLoad, TriangleIsBakedWithItsNodeTransformAndFactor) {
    GlbWriter w;
    const int mat = w.material({{"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.25, 1.0, 0.3}}}}});
    const int mesh = mirt::test::triangle_mesh(w, mat);
    const int child = w.node({{"mesh", mesh}, {"translation", {1, 0, 0}}});
    w.node({{"children", {child}}, {"scale", {2, 2, 2}}});
    const GltfModel m = load(w);
    ASSERT_EQ(m.mesh.vertices.size(), 3u);
    EXPECT_EQ(m.mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    // The parent's scale applies to the child's translation too.
    expect_vec(m.mesh.vertices[1].pos, {4.0f, 0.0f, 0.0f});
    expect_vec(m.mesh.vertices[0].normal, {0.0f, 1.0f, 0.0f});  // no NORMAL
    expect_vec(m.mesh.vertices[0].color, {0.5f, 0.25f, 1.0f});
    EXPECT_TRUE(m.textured.empty());
    EXPECT_FALSE(m.skeleton);
    EXPECT_FALSE(m.skinned);
}

TEST(GltfLoad, ZeroScaleGivesZeroNormalsAndStripsAreSkipped) {
    GlbWriter w;
    const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int nrm = w.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int tri = w.mesh({{"POSITION", pos}, {"NORMAL", nrm}});  // no indices: 0, 1, 2
    const int strip = w.mesh({{"POSITION", pos}}, -1, -1, 5);
    w.node({{"mesh", tri}, {"scale", {0, 0, 0}}});
    w.node({{"mesh", strip}});
    const GltfModel m = load(w);
    ASSERT_EQ(m.mesh.vertices.size(), 3u);
    EXPECT_EQ(m.mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    for (const auto& v : m.mesh.vertices) expect_vec(v.normal, {0.0f, 0.0f, 0.0f});
}

TEST(GltfLoad, TexturedPartsShareTheirImageAndMaterialNamesSetUv) {
    GlbWriter w;
    const std::vector<std::uint8_t> png = png_bytes(255, 0, 0);
    w.image(png);
    const int tex = w.material({{"name", "MirtRodaSurface:bark"},
                                {"alphaMode", "MASK"},
                                {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    const int soft = w.material({{"name", "MirtRodaSoftLight"}});
    const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int uv = w.floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, "VEC2");
    const int a = w.mesh({{"POSITION", pos}, {"TEXCOORD_0", uv}}, -1, tex);
    const int b = w.mesh({{"POSITION", pos}, {"TEXCOORD_0", uv}}, -1, soft);
    w.node({{"mesh", a}});
    w.node({{"mesh", a}});
    w.node({{"mesh", b}});
    w.node({{"name", "MirtRodaIndustrial"}});
    const GltfModel m = load(w);
    ASSERT_EQ(m.textured.size(), 2u);
    EXPECT_EQ(m.textured[0].image.get(), m.textured[1].image.get());
    ASSERT_TRUE(m.textured[0].image);
    EXPECT_EQ(m.textured[0].image->width, 2u);
    EXPECT_TRUE(m.textured[0].alpha_test);
    EXPECT_FLOAT_EQ(m.textured[0].alpha_cutoff, 0.5f);
    EXPECT_TRUE(m.textured[0].has_surface);
    EXPECT_FLOAT_EQ(m.textured[0].surface[0], 0.035f);
    EXPECT_FLOAT_EQ(m.textured[0].industrial, 0.45f);
    EXPECT_FLOAT_EQ(m.textured[0].mesh.vertices[2].uv[1], 0.6f);
    ASSERT_EQ(m.mesh.vertices.size(), 3u);  // the untextured soft light
    EXPECT_FLOAT_EQ(m.mesh.vertices[0].uv[0], -3072.0f);
    EXPECT_FLOAT_EQ(m.mesh.vertices[0].uv[1], 0.8f);
}

TEST(GltfLoad, SparseAccessorsOverrideTheirElements) {
    GlbWriter w;
    const int ind = w.u16({1});
    const int val = w.floats({5, 5, 5}, "VEC3");
    const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    w.doc["accessors"][pos]["sparse"] = {
        {"count", 1},
        {"indices", {{"bufferView", w.doc["accessors"][ind]["bufferView"]}, {"componentType", 5123}}},
        {"values", {{"bufferView", w.doc["accessors"][val]["bufferView"]}}}};
    w.node({{"mesh", w.mesh({{"POSITION", pos}})}});
    const GltfModel m = load(w);
    ASSERT_EQ(m.mesh.vertices.size(), 3u);
    expect_vec(m.mesh.vertices[0].pos, {0, 0, 0});
    expect_vec(m.mesh.vertices[1].pos, {5, 5, 5});
}

// [SECTION] Refusals -------------------------------------------------------------------

TEST(GltfLoad, BrokenFilesAreRefusedWithTheirText) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string expected;  // whole text, or a prefix ending in ": "
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "glb: "});
    cases.push_back({"bad magic", std::vector<std::uint8_t>(24, 7), "glb: "});
    {
        GlbWriter w;
        w.node({{"mesh", mirt::test::triangle_mesh(w)}});
        std::vector<std::uint8_t> b = w.bytes();
        b[8] = 0xFF;  // a total length beyond the bytes
        b[9] = 0xFF;
        cases.push_back({"length beyond the bytes", b, "glb: "});
    }
    {
        GlbWriter w;
        w.node({{"name", "leeg"}});
        cases.push_back({"no binary chunk", w.bytes(false), "glb zonder binaire blob"});
    }
    {
        GlbWriter w;
        w.node({{"mesh", mirt::test::triangle_mesh(w)}});
        // The buffer list names a file next to the model.
        GlbWriter ext = w;
        ext.doc["buffers"] = json::array({{{"byteLength", 4}, {"uri", "data.bin"}}});
        nlohmann::json d = ext.doc;
        std::string text = d.dump();
        while (text.size() % 4 != 0) text.push_back(' ');
        std::vector<std::uint8_t> out = {0x67, 0x6C, 0x54, 0x46, 2, 0, 0, 0};
        const auto put32 = [&out](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + 4));
        put32(static_cast<std::uint32_t>(text.size()));
        put32(0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        put32(4);
        put32(0x004E4942);
        out.insert(out.end(), {0, 0, 0, 0});
        cases.push_back({"external buffer", out, "externe buffers niet ondersteund"});
    }
    {
        GlbWriter w;
        const int nrm = w.floats({0, 1, 0}, "VEC3");
        w.node({{"mesh", w.mesh({{"NORMAL", nrm}})}});
        cases.push_back({"no positions", w.bytes(), "primitive zonder posities"});
    }
    {
        GlbWriter w;
        const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
        w.doc["accessors"][pos]["count"] = 1000;
        w.node({{"mesh", w.mesh({{"POSITION", pos}})}});
        cases.push_back({"accessor beyond its buffer", w.bytes(), "glb: "});
    }
    {
        GlbWriter w;
        const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
        w.doc["bufferViews"][0]["byteStride"] = 0x4000000000000000ull;  // wraps the end when multiplied
        w.node({{"mesh", w.mesh({{"POSITION", pos}})}});
        cases.push_back({"a stride that wraps", w.bytes(), "glb: "});
    }
    {
        GlbWriter w;
        const int pos = w.floats({0, 0, 0}, "VEC3");
        w.doc["accessors"][pos].erase("bufferView");
        w.doc["accessors"][pos]["count"] = 1 << 30;
        w.node({{"mesh", w.mesh({{"POSITION", pos}})}});
        cases.push_back({"a huge accessor without data", w.bytes(), "glb: "});
    }
    {
        GlbWriter w;
        const int mesh = mirt::test::triangle_mesh(w);
        w.doc["accessors"][1]["count"] = 3;
        w.bin[w.doc["bufferViews"][1]["byteOffset"].get<std::size_t>() + 2] = 9;  // index 9 of 3
        w.node({{"mesh", mesh}});
        cases.push_back({"index beyond the vertices", w.bytes(), "glb: "});
    }
    {
        GlbWriter w;
        const int a = w.node({{"name", "a"}, {"children", {1}}});
        w.node({{"name", "b"}, {"children", {a}}});
        w.node({{"name", "root"}});
        cases.push_back({"a cycle of nodes", w.bytes(), "glb: "});
    }
    for (const bool times_bad : {true, false}) {
        GlbWriter w;
        const int node = w.node({{"name", "bot"}});
        const int t = w.floats({0.0f, 1.0f}, "SCALAR");
        const int v = w.floats({0, 0, 0, 1, 1, 1}, "VEC3");
        w.doc["animations"] = json::array({{{"channels", {{{"sampler", 0}, {"target", {{"node", node}, {"path", "translation"}}}}}},
                                            {"samplers", {{{"input", times_bad ? 99 : t}, {"output", times_bad ? v : 99}}}}}});
        cases.push_back({times_bad ? "clip without times" : "clip without values", w.bytes(),
                         times_bad ? "animatie zonder tijden" : "animatie zonder waarden"});
    }
    for (const Case& c : cases) {
        const mirt::core::Result<GltfModel> m = load_gltf_model(c.bytes);
        ASSERT_FALSE(m.ok()) << c.what;
        if (c.expected.ends_with(": ")) {
            EXPECT_TRUE(m.error().starts_with(c.expected)) << c.what << ": " << m.error();
            EXPECT_GT(m.error().size(), c.expected.size()) << c.what;
        } else {
            EXPECT_EQ(m.error(), c.expected) << c.what;
        }
    }
}

// Every byte of a valid file changed in turn, and runs of bytes cut off: the
// loader answers each with a model or a text, never a crash.
TEST(GltfLoad, DamagedFilesEndInAModelOrAText) {
    const GlbWriter w = [] {
        GlbWriter g;
        const int mesh = mirt::test::triangle_mesh(g);
        g.node({{"name", "anim_arm"}, {"mesh", mesh}, {"children", {1}}});
        g.node({{"name", "emit_smoke"}, {"translation", {0, 1, 0}}});
        return g;
    }();
    const std::vector<std::uint8_t> good = w.bytes();
    std::uint32_t seed = 12345;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> bad = good;
        seed = seed * 1664525u + 1013904223u;
        bad[i] = static_cast<std::uint8_t>(bad[i] ^ (1u + (seed >> 24) % 255u));
        refused += load_gltf_model(bad).ok() ? 0 : 1;
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(i));
        EXPECT_FALSE(load_gltf_model(cut).ok()) << i;
    }
    EXPECT_GT(refused, 0u);
}

// [SECTION] Skins and clips -----------------------------------------------------------

// A strip of two quads along +y bound to two bones, with one glowing part.
GlbWriter two_bone_strip(int inverse_binds) {
    GlbWriter w;
    const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 0, 1, 2, 0}, "VEC3");
    const int joints = w.u16({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    const int weights = w.floats({1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    const int ind = w.u16({0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4});
    const int glow = w.material({{"emissiveFactor", {0.0, 0.5, 0.0}}});
    const int body = w.mesh({{"POSITION", pos}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}, ind);
    const int lamp = w.mesh({{"POSITION", pos}}, ind, glow);
    std::vector<float> ib;
    for (int j = 0; j < inverse_binds; ++j) {
        ib.insert(ib.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, static_cast<float>(-j), 0, 1});
    }
    json skin = {{"joints", {1, 2}}};
    if (inverse_binds > 0) skin["inverseBindMatrices"] = w.floats(ib, "MAT4");
    w.doc["skins"] = json::array({skin});
    // Node order in the file: the skinned meshes first, then the bones.
    w.node({{"name", "body"}, {"mesh", body}, {"skin", 0}});            // 0
    w.node({{"name", "hip"}, {"children", {2}}});                       // 1
    w.node({{"name", "knee"}, {"translation", {0, 1, 0}}});             // 2
    w.node({{"name", "lamp"}, {"mesh", lamp}, {"skin", 0}});            // 3
    const int t = w.floats({0.0f, 0.5f, 2.0f}, "SCALAR");
    const int r = w.floats({0, 0, 0, 1, 0, 0, 0.7071f, 0.7071f, 0, 0, 1, 0}, "VEC4");
    w.doc["animations"] = json::array(
        {{{"name", "buig"},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}},
                        {{"sampler", 0}, {"target", {{"node", 2}, {"path", "weights"}}}}}},
          {"samplers", {{{"input", t}, {"output", r}}}}},
         {{"name", "leeg"}, {"channels", json::array()}, {"samplers", json::array()}}});
    return w;
}

TEST(GltfLoad, SkinnedStripGivesSkeletonSkinnedListsAndClips) {
    const GltfModel m = load(two_bone_strip(2));
    ASSERT_TRUE(m.skeleton);
    ASSERT_EQ(m.skeleton->bones.size(), 4u);
    // Traversal: body, hip, knee, lamp.
    EXPECT_EQ(m.skeleton->bones[2].name, "knee");
    EXPECT_EQ(m.skeleton->bones[2].parent, std::optional<std::uint32_t>(1));
    EXPECT_EQ(m.skeleton->joints, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(m.skeleton->mesh_bone, std::optional<std::uint32_t>(0));
    ASSERT_EQ(m.skeleton->inverse_bind.size(), 2u);
    EXPECT_FLOAT_EQ(m.skeleton->inverse_bind[1].at(3, 1), -1.0f);

    ASSERT_TRUE(m.skinned);
    EXPECT_EQ(m.skinned->vertices.size(), 6u);
    EXPECT_EQ(m.skinned->indices.size(), 12u);
    EXPECT_EQ(m.skinned->vertices[4].joint_ids[0], 1u);
    EXPECT_FLOAT_EQ(m.skinned->vertices[2].weights[1], 0.5f);
    ASSERT_TRUE(m.skinned_glow);
    EXPECT_EQ(m.skinned_glow->vertices.size(), 6u);
    // Without JOINTS_0/WEIGHTS_0: joint 0 with full weight.
    EXPECT_FLOAT_EQ(m.skinned_glow->vertices[3].weights[0], 1.0f);
    EXPECT_TRUE(m.mesh.vertices.empty());

    ASSERT_EQ(m.clips.size(), 2u);
    EXPECT_EQ(m.clips[0].name, "buig");
    ASSERT_EQ(m.clips[0].channels.size(), 1u);  // the weights channel is dropped
    EXPECT_EQ(m.clips[0].channels[0].target, 2u);
    EXPECT_EQ(m.clips[0].channels[0].path, mirt::app::ChannelPath::Rotation);
    EXPECT_EQ(m.clips[0].channels[0].keys.size(), 3u);
    EXPECT_FLOAT_EQ(m.clips[0].duration, 2.0f);
    EXPECT_TRUE(m.clips[1].channels.empty());
    EXPECT_EQ(m.clips[1].duration, 0.0f);
}

TEST(GltfLoad, InverseBindListOfTheWrongLengthGivesIdentities) {
    const GltfModel m = load(two_bone_strip(1));
    ASSERT_TRUE(m.skeleton);
    ASSERT_EQ(m.skeleton->inverse_bind.size(), 2u);
    for (const auto& ib : m.skeleton->inverse_bind) EXPECT_EQ(ib.m, mirt::core::Mat4{}.m);
}

TEST(GltfLoad, FilteredOutNodesLeaveAnEmptyModelButClipsStay) {
    const GltfModel m = load(two_bone_strip(2), [](std::string_view, std::span<const std::string>) { return false; });
    EXPECT_FALSE(m.skeleton);
    EXPECT_FALSE(m.skinned);
    EXPECT_TRUE(m.mesh.vertices.empty());
    EXPECT_EQ(m.clips.size(), 2u);
}

// [SECTION] Markers ------------------------------------------------------------------------

TEST(GltfLoad, LightMarkersAreClampedAndCapped) {
    GlbWriter w;
    const json good = {{"rodaLight", {{"color", {2, 0.5, -1}}, {"range", 50}, {"intensity", 20}}}};
    w.node({{"name", "MirtRodaLightSocket:"}, {"extras", good}, {"translation", {1, 2, 3}}});
    w.node({{"name", "MirtRodaLightSocket"}, {"extras", good}});  // no colon
    w.node({{"name", "MirtRodaLightSocket:zero"},
            {"extras", {{"rodaLight", {{"color", {1, 1, 1}}, {"range", 0}, {"intensity", 1}}}}}});
    w.node({{"name", "MirtRodaLightSocket:array"}, {"extras", json::array({json::array({{0.1, 0.2, 0.3}, 4, 2})})}});
    w.node({{"name", "MirtRodaLightSocket:two-colours"},
            {"extras", {{"rodaLight", {{"color", {1, 1}}, {"range", 1}, {"intensity", 1}}}}}});
    w.node({{"name", "MirtRodaLightSocket:dropped"}, {"extras", good}});
    for (int i = 0; i < 8; ++i) w.node({{"name", "MirtRodaLightSocket:more"}, {"extras", good}});
    const GltfModel m = load(w, [](std::string_view name, std::span<const std::string>) {
        return name != "MirtRodaLightSocket:dropped";
    });
    ASSERT_EQ(m.lights.size(), 8u);
    expect_vec({m.lights[0].position.x, m.lights[0].position.y, m.lights[0].position.z}, {1, 2, 3});
    expect_vec({m.lights[0].colour.x, m.lights[0].colour.y, m.lights[0].colour.z}, {1.0f, 0.5f, 0.0f});
    EXPECT_FLOAT_EQ(m.lights[0].range, 12.0f);
    EXPECT_FLOAT_EQ(m.lights[0].intensity, 8.0f);
    EXPECT_FLOAT_EQ(m.lights[1].range, 0.1f);
    EXPECT_FLOAT_EQ(m.lights[2].colour.z, 0.3f);
    EXPECT_FLOAT_EQ(m.lights[2].range, 4.0f);
}

TEST(GltfLoad, EmitterSocketsFromMeshlessMarkerNodes) {
    GlbWriter w;
    const float s = 0.70710678f;
    w.node({{"name", "EMIT_SMOKE.001"}, {"translation", {0, 5, 0}}});
    w.node({{"name", "emit_smokestack"}});
    w.node({{"name", "dock"}, {"rotation", {0, s, 0, s}}});  // Z turned onto +X
    w.node({{"name", "DOOR-2"}, {"scale", {20, 20, 20}}});
    w.node({{"name", "emit_steam"}, {"scale", {-2, 1, 1}}});
    w.node({{"name", "emit_glow"}, {"mesh", mirt::test::triangle_mesh(w)}});  // has a mesh
    const GltfModel m = load(w);
    ASSERT_EQ(m.sockets.size(), 4u);
    EXPECT_EQ(m.sockets[0].name, "EMIT_SMOKE.001");
    EXPECT_EQ(m.sockets[0].kind, EmitterKind::Smoke);
    expect_vec(m.sockets[0].pos, {0, 5, 0});
    expect_vec(m.sockets[0].dir, {0, 1, 0});
    EXPECT_EQ(m.sockets[1].kind, EmitterKind::Dock);
    expect_vec(m.sockets[1].dir, {-1, 0, 0});
    EXPECT_EQ(m.sockets[2].kind, EmitterKind::Door);
    EXPECT_FLOAT_EQ(m.sockets[2].strength, 8.0f);
    EXPECT_FLOAT_EQ(m.sockets[3].strength, 1.0f);  // mirrored
}

TEST(GltfLoad, ModelFlagsAndAnimParts) {
    GlbWriter w;
    const int mesh = mirt::test::triangle_mesh(w);
    const int inner = w.node({{"name", "anim_deur.mesh"}, {"mesh", mesh}, {"translation", {1, 0, 0}}});
    w.node({{"name", "anim_deur"}, {"children", {inner}}, {"translation", {0, 0, 5}}});
    w.node({{"name", "romp"}, {"mesh", mesh}});
    w.node({{"name", "MirtRodaAnimated"}});
    w.node({{"name", "MirtRodaInterior:vizidazoz-v1"}});
    const GltfModel m = load(w);
    EXPECT_TRUE(m.has_interior);
    ASSERT_EQ(m.parts.size(), 1u);
    EXPECT_EQ(m.parts[0].name, "anim_deur");
    EXPECT_FLOAT_EQ(m.parts[0].pivot.at(3, 2), 5.0f);
    // Vertices in the pivot's frame: only the inner node's own offset.
    expect_vec(m.parts[0].mesh.vertices[0].pos, {1, 0, 0});
    EXPECT_EQ(m.mesh.vertices.size(), 3u);  // "romp" has no pivot
}

// [SECTION] Filters and node queries ----------------------------------------------------

TEST(GltfLoad, StaticAndMovingFiltersSplitTheAnimSubtree) {
    GlbWriter w;
    const int mesh = mirt::test::triangle_mesh(w);
    const int leaf = w.node({{"name", "blad"}, {"mesh", mesh}});
    w.node({{"name", "anim_slagboom"}, {"children", {leaf}}});
    w.node({{"name", "paal"}, {"mesh", mesh}});
    w.node({{"name", "Deur"}, {"mesh", mesh}});
    EXPECT_EQ(load(w, mirt::app::static_filter()).mesh.vertices.size(), 6u);
    EXPECT_EQ(load(w, mirt::app::moving_filter()).mesh.vertices.size(), 3u);
    EXPECT_EQ(load(w, mirt::app::drop_prefixes({"Door", "Deur"})).mesh.vertices.size(), 6u);
    EXPECT_EQ(load(w).mesh.vertices.size(), 9u);
}

TEST(GltfNodeQueries, PositionNamesAndUnreadableFiles) {
    GlbWriter w;
    const float s = 0.70710678f;
    const int child = w.node({{"name", "mond"}, {"translation", {1, 0, 0}}});
    w.node({{"name", "toren"}, {"children", {child}}, {"translation", {0, 0, 5}}, {"rotation", {0, s, 0, s}}});
    w.node(json::object());
    w.node({{"name", "mond"}, {"translation", {9, 9, 9}}});
    const std::vector<std::uint8_t> bytes = w.bytes(false);  // no binary chunk needed
    const auto p = mirt::app::gltf_node_position(bytes, "mond");
    ASSERT_TRUE(p);
    expect_vec(*p, {0.0f, 0.0f, 4.0f});
    EXPECT_FALSE(mirt::app::gltf_node_position(bytes, "muzzle"));
    EXPECT_EQ(mirt::app::glb_node_names(bytes), (std::vector<std::string>{"mond", "toren", "mond"}));
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_FALSE(mirt::app::gltf_node_position(junk, "mond"));
    EXPECT_TRUE(mirt::app::glb_node_names(junk).empty());
}

TEST(EmitterKind, KeywordsAndTheirEndings) {
    struct Case {
        const char* name;
        std::optional<EmitterKind> kind;
    };
    const Case cases[] = {
        {"emit_smoke", EmitterKind::Smoke}, {"Emit_Sparks_2", EmitterKind::Sparks},
        {"anim_belt.003", EmitterKind::Belt}, {"dockyard", std::nullopt},
        {"emit_", std::nullopt},             {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(mirt::app::emitter_kind_of(c.name), c.kind) << c.name;
}

}  // namespace
