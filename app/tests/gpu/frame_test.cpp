// The frame on the CPU Vulkan driver: a headless renderer with a terrain
// mesh prepares and renders a frame; registrations of every kind create
// their GPU payloads; the pass sequence records and validates on an
// offscreen target; an empty vertex buffer stops a draw; dynamic geometry,
// temple edges, footprints and texture arrays.

#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "app/renderer/capture.h"
#include "app/renderer/gpu_timer.h"
#include "app/renderer/plant_model.h"
#include "app/renderer/post.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_mesh.h"
#include "core/base/panic.h"

namespace r = mirt::app::renderer;
using mirt::core::InstanceData;
using mirt::core::MeshData;

namespace {

// [SECTION] Fixtures ---------------------------------------------------------------

constexpr float PLANET_RADIUS = 1000.0f;

// One headless renderer per test process (CTest runs each test apart),
// MSAA from its default.
mirt::test::HeadlessRenderer& built() {
    static const int msaa_default = ::unsetenv("MIRT_GFX_MSAA");
    static mirt::test::HeadlessRenderer b("frame-test", "320x200",
                                          mirt::test::flat_cloud_init(128, 255));
    (void)msaa_default;
    return b;
}

r::RendererState& renderer() { return r::state_of(*built().renderer); }

// A small latitude-longitude sphere: the stand-in for the planet's ground mesh.
MeshData sphere_mesh(float radius, std::uint32_t rings, std::uint32_t segments) {
    MeshData m;
    for (std::uint32_t i = 0; i <= rings; ++i) {
        const float lat = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(rings);
        for (std::uint32_t j = 0; j <= segments; ++j) {
            const float lon = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) /
                              static_cast<float>(segments);
            mirt::core::MeshVertex v;
            v.normal = {std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
            v.pos = {v.normal[0] * radius, v.normal[1] * radius, v.normal[2] * radius};
            v.color = {0.3f, 0.5f, 0.2f};
            m.vertices.push_back(v);
        }
    }
    for (std::uint32_t i = 0; i < rings; ++i) {
        for (std::uint32_t j = 0; j < segments; ++j) {
            const std::uint32_t a = i * (segments + 1) + j;
            const std::uint32_t b = a + segments + 1;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return m;
}

MeshData quad_mesh() {
    MeshData m;
    for (const auto& p : {std::array<float, 3>{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}) {
        mirt::core::MeshVertex v;
        v.pos = p;
        v.normal = {0.0f, 1.0f, 0.0f};
        v.uv = {p[0] * 0.5f + 0.5f, p[2] * 0.5f + 0.5f};
        m.vertices.push_back(v);
    }
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

InstanceData at(float x, float y, float z) {
    InstanceData i = r::placeholder_instance();
    i.m3 = {x, y, z, 1.0f};
    return i;
}

// Standing 2 m above the north pole, looking along the ground.
r::FrameInput frame_input() {
    r::FrameInput f = mirt::test::north_pole_frame(PLANET_RADIUS, 1.6f);
    f.sun_dir = {0.3f, 1.0f, 0.2f};
    f.time = 10.0f;
    return f;
}

}  // namespace

// [SECTION] Frame ------------------------------------------------------------------

TEST(RenderFrame, HeadlessRenderFrameIsOkAfterPrepare) {
    r::RendererState& rd = renderer();
    mirt::core::PlanetGround ground;
    ground.radius = PLANET_RADIUS;
    const MeshData planet = mirt::core::planet_ground_mesh(ground, 3);
    ASSERT_FALSE(planet.indices.empty());
    const r::MeshHandle terrain = rd.add_terrain_mesh(planet, "terrein");
    const r::FrameInput f = frame_input();

    rd.prepare_frame(f);
    EXPECT_EQ(rd.globals.cam_pos, (r::GpuVec4{0.0f, PLANET_RADIUS + 2.0f, 0.0f, PLANET_RADIUS}));
    EXPECT_EQ(rd.render_frame(f), r::FrameStatus::Ok);
    EXPECT_EQ(rd.camera_position, f.camera_position);
    EXPECT_EQ(rd.shadow_frame_counter, 2u) << "headless frames still prepare";

    EXPECT_EQ(rd.visible_mesh_count(), 1u);
    const r::DrawStats stats = rd.scene_draw_stats();
    EXPECT_EQ(stats.triangles, planet.indices.size() / 3);
    EXPECT_EQ(stats.draws, 1u);
    const r::MeshSlot& s = rd.slots.meshes[terrain];
    ASSERT_TRUE(s.local_bounds);
    EXPECT_NEAR(s.local_bounds->radius, PLANET_RADIUS, 0.05f * PLANET_RADIUS);
}

TEST(RenderFrame, RegistrationByKindCreatesPayloads) {
    r::RendererState& rd = renderer();
    const MeshData quad = quad_mesh();
    const std::vector<InstanceData> five{at(0, 0, 0), at(4, 0, 0), at(8, 0, 0), at(0, 0, 4),
                                         at(0, 0, 8)};

    const r::MeshHandle inst = rd.add_instanced_mesh(quad, five, "kratten");
    const r::MeshHandle grass = rd.add_grass_instances(quad, {}, 2.0f, "hooggras");
    const r::MeshHandle fern = rd.add_foliage_instances(quad, five, {1, 2, 3, 4}, "varens");
    const r::MeshHandle glow = rd.add_particle_instances(quad, five, "vonken");
    const r::MeshHandle fire = rd.add_fire_instances(quad, five, "vuur");
    const r::MeshHandle blobs = rd.add_ground_blob_instances(quad, five, 0.4f, "schaduwvlekken");
    const r::MeshHandle halo = rd.add_halo_mesh(quad, five, "halo");
    mirt::core::SkinnedMeshData figure;
    figure.vertices.resize(3);
    figure.indices = {0, 1, 2};
    const r::MeshHandle skinned = rd.add_skinned_mesh(figure, "kloon");
    const r::MeshHandle empty_skin = rd.add_skinned_mesh({}, "leeg");

    const struct {
        r::MeshHandle slot;
        r::MeshKindTag tag;
        r::GpuVec4 tint;
    } kinds[] = {
        {inst, r::MeshKindTag::Instanced, {1, 1, 1, 0}},
        {grass, r::MeshKindTag::Grass, {1, 1, 1, 2}},
        {fern, r::MeshKindTag::Foliage, {1, 2, 3, 4}},
        {glow, r::MeshKindTag::GlowParticles, {1, 1, 1, 1}},
        {fire, r::MeshKindTag::FireVolumes, {1, 1, 1, 1}},
        {blobs, r::MeshKindTag::GroundBlobs, {0, 0, 0, 0.4f}},
        {halo, r::MeshKindTag::Halo, {1, 1, 1, 1}},
        {skinned, r::MeshKindTag::Skinned, {1, 1, 1, 0}},
    };
    for (const auto& k : kinds) {
        const r::MeshSlot& s = rd.slots.meshes[k.slot];
        EXPECT_EQ(s.kind.tag, k.tag) << s.label;
        EXPECT_EQ(s.tint, k.tint) << s.label;
        EXPECT_TRUE(s.model_bind_group) << s.label;
        if (r::carries_instances(k.tag)) {
            EXPECT_TRUE(s.kind.instances.buffer) << s.label;
        }
    }
    EXPECT_FALSE(rd.slots.meshes[grass].grass_bounds) << "no instances, no grass bounds";
    EXPECT_EQ(rd.slots.meshes[grass].kind.instances.count, 0u);
    EXPECT_EQ(rd.slots.meshes[grass].kind.instances.capacity, 1u);
    EXPECT_TRUE(rd.slots.meshes[skinned].kind.skinned.joints_bind_group);
    EXPECT_EQ(rd.slots.meshes[empty_skin].index_count, 0u);

    // Instance writes: growth to the next power of two, then in place.
    rd.set_instances(grass, five);
    EXPECT_EQ(rd.slots.meshes[grass].kind.instances.capacity, 8u);
    EXPECT_EQ(rd.slots.meshes[grass].kind.instances.count, 5u);
    EXPECT_TRUE(rd.slots.meshes[grass].grass_bounds);
    const WGPUBuffer grown = rd.slots.meshes[grass].kind.instances.buffer.get();
    rd.set_instances(grass, std::span(five).first(3));
    EXPECT_EQ(rd.slots.meshes[grass].kind.instances.buffer.get(), grown);
    EXPECT_EQ(rd.slots.meshes[grass].kind.instances.count, 3u);
    rd.set_instances(inst, {});
    EXPECT_EQ(rd.slots.meshes[inst].kind.instances.count, 0u);
    ASSERT_TRUE(rd.slots.meshes[inst].cull_bounds);
    EXPECT_EQ(rd.slots.meshes[inst].cull_bounds->radius, 0.0f);

    // Textures: the bark cutoff shares one cached texture; other cutoffs do not.
    mirt::app::RgbaImage image{{200, 100, 50, 255, 10, 20, 30, 255, 0, 0, 0, 0, 255, 255, 255, 255}, 2, 2};
    auto shared_image = std::make_shared<const mirt::app::RgbaImage>(image);
    r::TexturedMeshDesc bark{quad, r::BARK_CUTOFF, shared_image, std::nullopt, 0.0f};
    const r::MeshHandle bark_a = rd.add_textured_mesh(bark, five, "schors");
    const r::MeshHandle bark_b = rd.add_textured_mesh(bark, five, "schors");
    EXPECT_EQ(rd.texture_cache.size(), 1u);
    EXPECT_EQ(rd.slots.meshes[bark_a].kind.texture, rd.slots.meshes[bark_b].kind.texture);
    EXPECT_TRUE(rd.slots.meshes[bark_a].bark);
    r::TexturedMeshDesc leaf{quad, 0.5f, shared_image, std::nullopt, 0.0f};
    const r::MeshHandle leaf_a = rd.add_textured_mesh(leaf, five, "blad");
    const r::MeshHandle leaf_b = rd.add_textured_mesh(leaf, five, "blad");
    EXPECT_EQ(rd.texture_cache.size(), 1u);
    EXPECT_NE(rd.slots.meshes[leaf_a].kind.texture, rd.slots.meshes[leaf_b].kind.texture);
    r::TexturedMeshDesc city{quad, std::nullopt, shared_image, std::pair{0.02f, 0.5f}, 0.8f};
    const r::MeshHandle street = rd.add_textured_mesh(city, five, "straat");
    EXPECT_TRUE(rd.slots.meshes[street].roda_surface);
    EXPECT_EQ(rd.slots.meshes[street].fx, (r::GpuVec4{0.0f, 0.02f, 0.49f, 0.5f}));

    const r::MeshHandle card = rd.add_impostor_card(image, {1.0f, 2.0f, 3.0f}, 4.0f, "kaart");
    EXPECT_EQ(rd.slots.meshes[card].kind.tag, r::MeshKindTag::ImpostorCard);
    EXPECT_EQ(rd.slots.meshes[card].fx, (r::GpuVec4{1.0f, 2.0f, 3.0f, 4.0f}));
    ASSERT_TRUE(rd.slots.meshes[card].cull_bounds);
    EXPECT_EQ(rd.slots.meshes[card].cull_bounds->radius, 0.0f);
    EXPECT_EQ(rd.slots.meshes[card].local_bounds->radius, 0.0f);

    // Terrain shadow chunks from 90000 indices on.
    MeshData big = sphere_mesh(PLANET_RADIUS, 10, 20);
    big.indices.resize(90000, 0);
    const r::MeshHandle chunked = rd.add_terrain_mesh(big, "terrein");
    big.indices.resize(89997);
    const r::MeshHandle whole = rd.add_terrain_mesh(big, "terrein");
    ASSERT_TRUE(rd.slots.meshes[chunked].shadow_chunks);
    EXPECT_FALSE(rd.slots.meshes[whole].shadow_chunks);
    EXPECT_FALSE(rd.slots.meshes[chunked].shadow_chunks->chunks.empty());
    const std::vector<std::uint32_t> fewer{0, 1, 2};
    rd.create_terrain_detail_buffers(chunked, fewer);
    EXPECT_EQ(rd.slots.meshes[chunked].index_count, 3u);
    EXPECT_EQ(rd.slots.meshes[chunked].shadow_chunks->chunks.size(), 1u);

    // A reused slot keeps its model binding.
    const WGPUBindGroup binding = rd.slots.meshes[fire].model_bind_group.get();
    rd.remove_mesh(fire);
    EXPECT_EQ(rd.add_mesh(quad, "nieuw"), fire);
    EXPECT_EQ(rd.slots.meshes[fire].model_bind_group.get(), binding);
    EXPECT_EQ(rd.mesh_generation(fire), 2u);

    // Poses and the frame's culling run over all of it.
    std::vector<r::GpuMat4> pose(200, r::IDENTITY_MAT4);
    rd.set_skin_pose(skinned, pose);
    rd.set_cullable_instances(inst, five, {0.0f, 0.0f, 0.0f}, 1.5f);
    const r::FrameInput f = frame_input();
    rd.update_instance_culling(f);
    EXPECT_TRUE(rd.slots.meshes[inst].cullable->last_visible);
    EXPECT_EQ(rd.render_frame(f), r::FrameStatus::Ok);
    rd.destroy_mesh(leaf_b);
    EXPECT_EQ(rd.slots.meshes[leaf_b].index_count, 0u);
}

TEST(RenderFrame, PassSequenceRecordsOnAnOffscreenTarget) {
    r::RendererState& rd = renderer();
    rd.add_terrain_mesh(sphere_mesh(PLANET_RADIUS, 12, 24), "terrein");
    // A lake blocks the rain: the rain map draws it with "shadow-static".
    const r::MeshHandle lake = rd.upload_water_mesh(quad_mesh(), {}, r::WaterParams{}, "meer");
    rd.slots.meshes[lake].transform[13] = PLANET_RADIUS;
    const std::vector<InstanceData> crate{at(0, PLANET_RADIUS, -5)};
    rd.add_instanced_mesh(quad_mesh(), crate, "krat");
    // Leaf cards and bark: the textured materials with their group 2.
    auto image = std::make_shared<const mirt::app::RgbaImage>(
        mirt::app::RgbaImage{std::vector<std::uint8_t>(4 * 4 * 4, 200), 4, 4});
    rd.add_textured_mesh({quad_mesh(), 0.5f, image, std::nullopt, 0.0f}, crate, "blad");
    rd.add_textured_mesh({quad_mesh(), r::BARK_CUTOFF, image, std::nullopt, 0.0f}, crate, "schors");
    rd.add_mesh(quad_mesh(), "plaat");

    r::FrameInput f = frame_input();
    f.rain = 0.5f;
    f.rain_lattice = 8;
    f.frosted = true;
    rd.prepare_frame(f);
    ASSERT_TRUE(rd.pass_flags.rain_occlusion_needed);

    r::Shot shot(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
    rd.record_passes(shot.encoder(), shot.view(), f);
    const auto pixels = shot.finish(rd.instance, rd.device.get(), rd.queue.get());
    ASSERT_TRUE(pixels.ok()) << pixels.error();
    // The frosted background covers the target: the top-left corner is sky.
    const mirt::test::Rgba corner = mirt::test::pixel_at(*pixels, rd.config.width, 0, 0);
    EXPECT_GT(corner.b, corner.r);
    EXPECT_EQ(corner.a, 255);
}

// The CPU driver offers timestamp queries: both timers exist, and after a
// few frames driven as the frame driver drives them (resolve, submit,
// request the read-back, poll) each holds a plausible mean.
TEST(RenderFrame, GpuTimersMeasureTheForwardPassAndTheCascades) {
    r::RendererState& rd = renderer();
    ASSERT_NE(rd.timer_forward, nullptr);
    ASSERT_NE(rd.timer_shadow, nullptr);
    const r::FrameInput f = frame_input();
    const auto measured = [&rd] {
        return rd.timer_forward->measured.average.has_value() && rd.timer_shadow->measured.average.has_value();
    };
    for (int i = 0; i < 30 && !measured(); ++i) {
        rd.prepare_frame(f);
        r::Shot shot(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
        rd.record_passes(shot.encoder(), shot.view(), f);
        rd.timer_forward->resolve(shot.encoder());
        if (std::exchange(rd.cascades_recorded, false)) rd.timer_shadow->resolve(shot.encoder());
        ASSERT_TRUE(shot.finish(rd.instance, rd.device.get(), rd.queue.get()).ok());
        rd.timer_shadow->after_submit();
        rd.timer_forward->after_submit();
        rd.instance.process_events();
    }
    ASSERT_TRUE(measured());
    EXPECT_GT(*rd.timer_forward->measured.average, 0.0f);
    EXPECT_LT(*rd.timer_forward->measured.average, 1000.0f);
    const r::RendererStatus st = rd.status();
    EXPECT_EQ(st.forward_ms, rd.timer_forward->measured.average);
    EXPECT_EQ(st.shadow_ms, rd.timer_shadow->measured.average);
}

TEST(RenderFrame, EmptyVertexBufferStopsTheDraw) {
    r::RendererState& rd = renderer();
    const r::MeshHandle lake = rd.upload_water_mesh(quad_mesh(), {}, r::WaterParams{}, "meer");
    rd.slots.meshes[lake].vertex_buffer =
        mirt::app::gpu::create_buffer(rd.device.get(), "leeg", 0, WGPUBufferUsage_Vertex);
    r::FrameInput f = frame_input();
    f.wetness = 1.0f;
    rd.prepare_frame(f);
    mirt::app::gpu::CommandEncoder encoder = mirt::app::gpu::create_encoder(rd.device.get(), "frame");
    r::Shot shot(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
    try {
        rd.record_passes(encoder.get(), shot.view(), f);
        FAIL() << "no failure";
    } catch (const mirt::PanicUnwind&) {
    }
}

TEST(RenderFrame, DynamicGeometryEdgesFootprintsAndCulledEmissive) {
    r::RendererState& rd = renderer();
    const r::MeshHandle snow = rd.add_mesh(quad_mesh(), "sneeuw");
    rd.replace_mesh_dynamic(snow, quad_mesh());
    const r::MeshSlot& s = rd.slots.meshes[snow];
    EXPECT_EQ(s.index_count, 6u);
    EXPECT_EQ(wgpuBufferGetSize(s.vertex_buffer.get()), 4u * sizeof(mirt::core::MeshVertex));
    EXPECT_NE(wgpuBufferGetUsage(s.vertex_buffer.get()) & WGPUBufferUsage_CopyDst, 0u)
        << "writable in place";
    rd.replace_mesh_dynamic(snow, MeshData{});
    EXPECT_EQ(rd.slots.meshes[snow].index_count, 0u);
    EXPECT_EQ(wgpuBufferGetUsage(rd.slots.meshes[snow].vertex_buffer.get()) & WGPUBufferUsage_CopyDst, 0u)
        << "the placeholder cannot be written";

    const r::MeshHandle stone = rd.add_mesh(quad_mesh(), "tempel");
    rd.set_temple_edges(stone, {}, 0.04f);
    EXPECT_TRUE(rd.slots.meshes[stone].has_edges);
    EXPECT_EQ(wgpuBufferGetSize(rd.slots.meshes[stone].edge_buffer.get()), 16u);
    EXPECT_EQ(rd.slots.meshes[stone].tint[3], -0.04f);

    rd.slots.tape.emplace();
    std::array<std::uint8_t, r::FOOTPRINTS_BYTES> block{};
    block[0] = 3;
    rd.set_sand_footprints(block);
    const std::vector<r::TapeRecord> taped = rd.take_tape_frame();
    ASSERT_EQ(taped.size(), 1u);
    EXPECT_EQ(taped[0].kind, r::TapeRecord::Kind::Footprints);
    EXPECT_EQ(taped[0].footprints.size(), r::FOOTPRINTS_BYTES);
    rd.slots.tape.reset();

    const r::MeshHandle lights = rd.add_culled_emissive_mesh(quad_mesh(), "verkeerslicht");
    const r::MeshSlot& l = rd.slots.meshes[lights];
    EXPECT_TRUE(l.emissive);
    EXPECT_TRUE(l.no_shadow);
    ASSERT_TRUE(l.cullable);
    EXPECT_EQ(l.cullable->centre, (std::array<float, 3>{0.0f, 3.0f, 0.0f}));
    EXPECT_EQ(l.cullable->radius, 7.0f);
}

TEST(RenderFrame, TextureArraysDropLevelsAndRefuseUnequalLayers) {
    r::RendererState& rd = renderer();
    const mirt::app::RgbaImage big{std::vector<std::uint8_t>(256 * 256 * 4, 90), 256, 256};
    const mirt::app::RgbaImage small{std::vector<std::uint8_t>(128 * 128 * 4, 90), 128, 128};
    const std::vector<mirt::app::RgbaImage> equal{big, big};
    const auto array = r::create_texture_array(rd.device.get(), rd.queue.get(), equal, true, 1, "lagen");
    ASSERT_TRUE(array);
    EXPECT_EQ(wgpuTextureGetWidth(array->texture.get()), 128u);
    EXPECT_EQ(wgpuTextureGetMipLevelCount(array->texture.get()), 8u);
    EXPECT_EQ(wgpuTextureGetDepthOrArrayLayers(array->texture.get()), 2u);
    const std::vector<mirt::app::RgbaImage> unequal{big, small};
    EXPECT_FALSE(r::create_texture_array(rd.device.get(), rd.queue.get(), unequal, true, 0, "lagen"));
    EXPECT_FALSE(r::create_texture_array(rd.device.get(), rd.queue.get(), {}, true, 0, "lagen"));
}

TEST(RenderFrame, CullableModelsRegisterOneSlotPerPart) {
    r::RendererState& rd = renderer();
    auto image = std::make_shared<const mirt::app::RgbaImage>(
        mirt::app::RgbaImage{std::vector<std::uint8_t>(4 * 4 * 4, 120), 4, 4});
    r::PlantModel tree;
    tree.base = quad_mesh();
    MeshData crown = quad_mesh();
    for (mirt::core::MeshVertex& v : crown.vertices) v.pos[1] = 3.0f;
    tree.textured.push_back({crown, image, 0.5f});
    tree.textured.push_back({quad_mesh(), image, r::BARK_CUTOFF});
    tree.textured.push_back({MeshData{}, image, std::nullopt});  // no indices: no slot
    const r::CullableModel made = rd.add_cullable_model(tree, "boom", false);
    ASSERT_EQ(made.slots.size(), 3u);
    EXPECT_FALSE(made.slots[0].foliage);
    EXPECT_TRUE(made.slots[1].foliage);
    EXPECT_FALSE(made.slots[2].foliage) << "bark is no foliage";
    EXPECT_EQ(made.height, 3.0f);
    for (const r::CullableModel::Slot& s : made.slots) {
        const r::MeshSlot& slot = rd.slots.meshes[s.handle];
        EXPECT_EQ(slot.layer, 3u);
        ASSERT_TRUE(slot.cullable);
        EXPECT_EQ(slot.cullable->centre, (std::array<float, 3>{0.0f, 1.5f, 0.0f}));
        EXPECT_NEAR(slot.cullable->radius, std::sqrt(2.0f + 2.25f) + 2.0f, 1e-5f);
        EXPECT_TRUE(slot.cullable->all.empty());
    }
    EXPECT_FALSE(rd.slots.meshes[made.slots[0].handle].rock_material);

    const r::CullableModel rock = rd.add_cullable_model(tree, "steen", true);
    ASSERT_EQ(rock.slots.size(), 3u);
    EXPECT_TRUE(rd.slots.meshes[rock.slots[0].handle].rock_material);
    EXPECT_FALSE(rock.slots[1].foliage) << "stone parts are never foliage";
}

TEST(RenderFrame, GraphicsSettingsReachThePostChain) {
    r::RendererState& rd = renderer();
    mirt::app::GfxSettings gfx = rd.gfx;
    gfx.bloom = false;
    gfx.dof = false;
    rd.apply_graphics_settings(gfx);
    EXPECT_FALSE(rd.post->bloom);
    EXPECT_FALSE(rd.post->depth_of_field);
    EXPECT_EQ(rd.sample_count, 4u) << "the sample count stays as built";
}
