// The mesh-slot table and the frame's CPU rules without a GPU: slot reuse
// and generations, deferred removal for the film tape, bounds, draw
// statistics, culling decisions, weather counts, the preview rectangle and
// screen positions of planet points.

#include "app/renderer/mesh_slots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "app/renderer/frame.h"
#include "app/renderer/grass_cull.h"
#include "app/renderer/instance_cull.h"
#include "app/renderer/prepare.h"
#include "app/renderer/shadow_chunks.h"
#include "app/renderer/skin_cull.h"
#include "core/base/panic.h"
#include "core/planet/planet_ground.h"

namespace r = mirt::app::renderer;
using mirt::core::InstanceData;
using mirt::core::MeshVertex;

namespace {

// [SECTION] Fixtures ---------------------------------------------------------------

// Counts the model bindings made (new slots only); no GPU objects.
struct Table {
    r::MeshSlots slots;
    int bindings_made = 0;

    r::MeshHandle insert(r::MeshKind kind = r::MeshKind::plain(), std::uint32_t index_count = 3,
                         std::string_view label = "mesh") {
        return r::insert_slot(slots, {}, {}, index_count, std::move(kind), label,
                              [this](std::string_view) {
                                  ++bindings_made;
                                  return r::ModelBinding{};
                              });
    }
};

r::MeshKind instanced(r::MeshKindTag tag, std::uint32_t count) {
    return r::MeshKind::with_instances(tag, r::InstancePayload{count, std::max<std::uint64_t>(count, 1), {}});
}

InstanceData at(float x, float y, float z, float scale = 1.0f) {
    InstanceData i = r::placeholder_instance();
    i.m0[0] = scale;
    i.m1[1] = scale;
    i.m2[2] = scale;
    i.m3 = {x, y, z, 1.0f};
    return i;
}

MeshVertex vertex(float x, float y, float z) {
    MeshVertex v;
    v.pos = {x, y, z};
    return v;
}

const auto T0 = r::SlotClock::time_point{} + std::chrono::hours(1);

}  // namespace

// [SECTION] Slot table -------------------------------------------------------------

TEST(MeshSlots, ReuseRaisesGenerationAndResetsFields) {
    Table t;
    const r::MeshHandle a = t.insert(instanced(r::MeshKindTag::Instanced, 4), 6, "kloon-emmer");
    r::MeshSlot& sa = t.slots.meshes[a];
    EXPECT_TRUE(sa.no_shadow);
    sa.tint = {0.2f, 0.3f, 0.4f, 5.0f};
    sa.fx = {1.0f, 2.0f, 3.0f, 4.0f};
    sa.layer = 3;
    sa.emissive = true;
    sa.fx_kind = r::FxKind::Ghost;
    sa.local_bounds = r::BoundingSphere{{1.0f, 2.0f, 3.0f}, 4.0f};
    sa.cull_bounds = sa.local_bounds;
    sa.max_instance_radius = 4.0f;
    EXPECT_EQ(t.slots.slot_generations.size(), 0u) << "a first registration leaves generations alone";

    t.slots.tape.reset();
    r::remove_slot(t.slots, a, T0);
    EXPECT_FALSE(t.slots.meshes[a].visible);
    EXPECT_EQ(t.slots.meshes[a].kind.tag, r::MeshKindTag::Plain) << "payload released";
    EXPECT_EQ(r::slot_generation(t.slots, a), 1u);

    const r::MeshHandle b = t.insert(r::MeshKind::plain(), 3, "boom");
    EXPECT_EQ(b, a);
    EXPECT_EQ(r::slot_generation(t.slots, b), 2u);
    EXPECT_EQ(t.bindings_made, 1) << "a reused slot keeps its model binding";
    const r::MeshSlot& sb = t.slots.meshes[b];
    EXPECT_EQ(sb.label, "boom");
    EXPECT_EQ(sb.tint, (r::GpuVec4{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(sb.fx, (r::GpuVec4{}));
    EXPECT_EQ(sb.layer, 0);
    EXPECT_FALSE(sb.emissive);
    EXPECT_FALSE(sb.no_shadow);
    EXPECT_EQ(sb.fx_kind, r::FxKind::None);
    EXPECT_TRUE(sb.visible);
    EXPECT_FALSE(sb.local_bounds);
    EXPECT_FALSE(sb.cull_bounds);
    EXPECT_EQ(sb.max_instance_radius, 0.0f);
    EXPECT_EQ(sb.transform, r::IDENTITY_MAT4);

    // Another registration appends: the free list is empty again.
    EXPECT_EQ(t.insert(), 1u);
    EXPECT_EQ(r::slot_generation(t.slots, 1), 0u);
    EXPECT_EQ(r::slot_generation(t.slots, 99), 0u) << "beyond the generation list";
}

TEST(MeshSlots, StaleHandleIsDetectedByItsGeneration) {
    // A film tape keeps (slot, generation) and compares on replay.
    Table t;
    const r::MeshHandle a = t.insert();
    const std::uint32_t kept = r::slot_generation(t.slots, a);
    r::free_slot(t.slots, a);
    const r::MeshHandle b = t.insert();
    ASSERT_EQ(a, b);
    EXPECT_NE(r::slot_generation(t.slots, a), kept);
}

TEST(MeshSlots, LastFreedIsReusedFirstAndDoubleReleaseIsHarmless) {
    Table t;
    const r::MeshHandle a = t.insert();
    const r::MeshHandle b = t.insert();
    r::free_slot(t.slots, a);
    r::free_slot(t.slots, b);
    r::free_slot(t.slots, b);  // a second release must not hand b out twice
    r::free_slot(t.slots, 42);  // out of range: nothing
    EXPECT_EQ(t.slots.free_slots, (std::vector<std::uint64_t>{a, b}));
    EXPECT_EQ(r::slot_generation(t.slots, b), 1u);
    EXPECT_EQ(t.insert(), b);
    EXPECT_EQ(t.insert(), a);
    EXPECT_EQ(t.insert(), 2u);
}

TEST(MeshSlots, RemovalIsDeferredWhileTheTapeRecords) {
    Table t;
    t.slots.tape.emplace();
    const r::MeshHandle a = t.insert();
    r::remove_slot(t.slots, a, T0);
    r::remove_slot(t.slots, a, T0 + std::chrono::seconds(5));  // queued once
    EXPECT_FALSE(t.slots.meshes[a].visible) << "hidden at once";
    EXPECT_EQ(t.slots.pending_releases.size(), 1u);
    EXPECT_TRUE(t.slots.free_slots.empty());
    EXPECT_NE(t.insert(), a) << "not handed out while pending";

    // Exactly 60 s is not enough; a tape frame taken after more than 60 s frees it.
    r::take_tape_frame(t.slots, T0 + std::chrono::seconds(60));
    EXPECT_TRUE(t.slots.free_slots.empty());
    r::take_tape_frame(t.slots, T0 + std::chrono::milliseconds(60001));
    EXPECT_EQ(t.slots.free_slots, (std::vector<std::uint64_t>{a}));
    EXPECT_TRUE(t.slots.pending_releases.empty());
    EXPECT_EQ(t.insert(), a);
}

TEST(MeshSlots, TakeTapeFrameHandsOverTheRecords) {
    Table t;
    EXPECT_TRUE(r::take_tape_frame(t.slots, T0).empty()) << "no tape";
    t.slots.tape.emplace();
    t.slots.tape->push_back(r::TapeRecord{});
    EXPECT_EQ(r::take_tape_frame(t.slots, T0).size(), 1u);
    ASSERT_TRUE(t.slots.tape);
    EXPECT_TRUE(t.slots.tape->empty());
}

TEST(MeshSlots, OutOfRangeSlotStopsFieldWrites) {
    Table t;
    t.insert();
    try {
        r::slot_at(t.slots, 3);
        FAIL() << "no bounds failure";
    } catch (const mirt::PanicUnwind&) {
    }
}

TEST(MeshSlots, NoShadowLabels) {
    struct Case {
        const char* label;
        bool no_shadow;
    };
    const Case cases[] = {
        {"infanterie-rifle", true}, {"houtsplinter", true},  {"rifle-mondingsflits", true},
        {"infanterie-rifle-2", false}, {"Infanterie-rifle", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(r::no_shadow_label(c.label), c.no_shadow) << c.label;
}

// [SECTION] Bounds -----------------------------------------------------------------

TEST(MeshSlots, InstanceBoundsCountVisibleInstancesOnly) {
    r::MeshSlot s;
    s.kind.tag = r::MeshKindTag::Instanced;
    const std::vector<MeshVertex> verts{vertex(-1, 0, 0), vertex(1, 0, 0), vertex(0, 2, 0)};
    r::set_slot_bounds(s, verts, {});
    ASSERT_TRUE(s.local_bounds);
    EXPECT_EQ(s.local_bounds->centre, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(s.local_bounds->radius, std::sqrt(2.0f));
    // No instance: radius 0 at the local centre.
    ASSERT_TRUE(s.cull_bounds);
    EXPECT_EQ(s.cull_bounds->radius, 0.0f);
    EXPECT_EQ(s.max_instance_radius, 0.0f);

    InstanceData hidden = at(100, 0, 0);
    hidden.m3[3] = 0.0f;
    const std::vector<InstanceData> list{at(10, 0, 0), at(-10, 0, 0, 3.0f), hidden};
    r::fit_instance_bounds(s, list);
    ASSERT_TRUE(s.cull_bounds);
    EXPECT_FLOAT_EQ(s.cull_bounds->centre[0], 0.0f) << "the hidden instance does not count";
    EXPECT_FLOAT_EQ(s.cull_bounds->centre[1], 2.0f);
    // The scaled instance's sphere sits at (-10, 3, 0), sqrt 101 from the
    // centre, and reaches 3 × sqrt 2 beyond.
    EXPECT_FLOAT_EQ(s.cull_bounds->radius, std::sqrt(101.0f) + 3.0f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(s.max_instance_radius, 3.0f * std::sqrt(2.0f));
}

TEST(MeshSlots, GrassBoundsNeedInstances) {
    EXPECT_FALSE(r::grass_bounds({}));
    const std::vector<InstanceData> list{at(0, 0, 0), at(8, 0, 0)};
    const std::optional<r::BoundingSphere> b = r::grass_bounds(list);
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->centre[0], 4.0f);
    EXPECT_FLOAT_EQ(b->radius, 7.0f);
}

// [SECTION] Draw statistics ----------------------------------------------------------

TEST(MeshSlots, DrawStatisticsCountInstancedTrianglesPerInstance) {
    struct Case {
        const char* what;
        r::MeshKind kind;
        std::uint32_t index_count;
        std::uint8_t layer;
        bool visible;
        std::uint64_t triangles;
        std::uint64_t draws;
    };
    std::vector<Case> cases;
    cases.push_back({"plain", r::MeshKind::plain(), 30, 0, true, 10, 1});
    cases.push_back({"terrain", r::MeshKind::of(r::MeshKindTag::Terrain), 300, 0, true, 100, 1});
    cases.push_back({"instanced × 10,000", instanced(r::MeshKindTag::Instanced, 10000), 36, 0, true,
                     120000, 1});
    cases.push_back({"grass × 7", instanced(r::MeshKindTag::Grass, 7), 6, 0, true, 14, 1});
    cases.push_back({"halo × 2", instanced(r::MeshKindTag::Halo, 2), 3, 0, true, 2, 1});
    cases.push_back({"instanced, none", instanced(r::MeshKindTag::Instanced, 0), 36, 0, true, 0, 0});
    cases.push_back({"hidden", r::MeshKind::plain(), 30, 0, false, 0, 0});
    cases.push_back({"other layer", r::MeshKind::plain(), 30, 1, true, 0, 0});
    cases.push_back({"layer 2 always", r::MeshKind::plain(), 30, 2, true, 10, 1});
    cases.push_back({"no indices", r::MeshKind::plain(), 0, 0, true, 0, 0});
    cases.push_back({"partial triangle", r::MeshKind::plain(), 5, 0, true, 1, 1});

    Table all;
    r::DrawStats expected;
    for (Case& c : cases) {
        Table one;
        const r::MeshHandle s = one.insert(std::move(c.kind), c.index_count);
        one.slots.meshes[s].layer = c.layer;
        one.slots.meshes[s].visible = c.visible;
        const r::DrawStats got = r::scene_draw_stats(one.slots, 0);
        EXPECT_EQ(got.triangles, c.triangles) << c.what;
        EXPECT_EQ(got.draws, c.draws) << c.what;
        expected.triangles += c.triangles;
        expected.draws += c.draws;
        all.slots.meshes.push_back(std::move(one.slots.meshes[s]));
    }
    const r::DrawStats sum = r::scene_draw_stats(all.slots, 0);
    EXPECT_EQ(sum.triangles, expected.triangles);
    EXPECT_EQ(sum.draws, expected.draws);
    // Visible with indices, any layer: everything but "hidden" and "no indices".
    EXPECT_EQ(r::visible_mesh_count(all.slots), cases.size() - 2);
}

// [SECTION] Culling ------------------------------------------------------------------

TEST(InstanceCull, MarginAndScaleDecideVisibility) {
    // An orthographic box x in [-10, 10]: the right plane is x = 10.
    const r::Frustum f = r::frustum_planes(glm::orthoRH_ZO(-10.0f, 10.0f, -10.0f, 10.0f, 0.1f, 100.0f));
    const std::vector<r::Frustum> list{f};
    const glm::vec3 centre(0.0f);
    struct Case {
        InstanceData instance;
        float radius;
        bool visible;
    };
    InstanceData stretched = at(15.9f, 0, -50);
    stretched.m1[1] = 3.0f;  // scaled along one axis only: 3 × radius counts
    InstanceData hidden = at(0, 0, -50);
    hidden.m3[3] = 0.0f;
    const Case cases[] = {
        {at(13.0f, 0, -50), 1.0f, true},   // exactly 2 m + radius outside passes
        {at(13.1f, 0, -50), 1.0f, false},  // a little farther is dropped
        {stretched, 1.3f, true},
        {at(15.9f, 0, -50), 1.3f, false},
        {hidden, 100.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r::instance_visible(c.instance, centre, c.radius, list), c.visible)
            << c.instance.m3[0] << " r " << c.radius;
    }
    std::vector<InstanceData> out;
    const std::vector<InstanceData> all{at(13.1f, 0, -50), at(1, 0, -50), at(-1, 0, -50)};
    r::cull_instances(all, centre, 1.0f, list, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].m3[0], 1.0f) << "order kept";
    EXPECT_TRUE(r::same_instances(out, std::vector<InstanceData>{all[1], all[2]}));
    EXPECT_FALSE(r::same_instances(out, std::vector<InstanceData>{all[2], all[1]}));
}

TEST(SkinCull, BoundsFollowThePose) {
    mirt::core::SkinnedVertex v;
    v.pos = {0.0f, 2.0f, 0.0f};
    v.joint_ids = {40, 0, 0, 0};
    v.weights = {0.5f, 0.5f, 0.0f, 0.0f};
    const r::SkinCullRecord rec = r::skin_cull_record(std::vector{v});
    EXPECT_EQ(rec.max_joint, 40u);
    EXPECT_FLOAT_EQ(rec.mesh_radius, 2.0f);
    EXPECT_FLOAT_EQ(rec.weight_sum, 1.0f);

    // No pose: the origin with scale 1.
    const r::SkinBounds fresh = r::skin_bounds(rec, {});
    EXPECT_EQ(fresh.centre, (std::array<float, 3>{}));
    EXPECT_FLOAT_EQ(fresh.radius, 2.05f);

    // Ten matrices for a mesh using joint 40: the origin joins the points.
    std::vector<r::GpuMat4> pose(10, r::IDENTITY_MAT4);
    for (r::GpuMat4& m : pose) m[12] = 11.0f;
    const r::SkinBounds posed = r::skin_bounds(rec, pose);
    EXPECT_FLOAT_EQ(posed.centre[0], 10.0f);
    EXPECT_FLOAT_EQ(posed.radius, 10.0f + 2.0f + 0.05f);
}

TEST(SkinCull, FlagsAndPoseIntervals) {
    Table t;
    r::SkinCull cull;
    mirt::core::SkinnedVertex v;
    v.pos = {0.0f, 1.0f, 0.0f};
    v.weights = {1.0f, 0.0f, 0.0f, 0.0f};
    const r::SkinCullRecord rec = r::skin_cull_record(std::vector{v});
    const auto figure = [&](float x, float z) {
        const r::MeshHandle s = t.insert(r::MeshKind::of(r::MeshKindTag::Skinned));
        t.slots.meshes[s].transform[12] = x;
        t.slots.meshes[s].transform[14] = z;
        cull.register_slot(s, rec);
        return s;
    };
    // Camera at the origin looking down -z.
    const glm::mat4 vp = glm::perspectiveRH_ZO(1.0f, 1.0f, 0.1f, 500.0f);
    const r::Frustum camera = r::frustum_planes(vp);
    // Cascade 0 covers a box around the camera, behind it included.
    const r::Frustum cascade = r::frustum_planes(
        glm::orthoRH_ZO(-30.0f, 30.0f, -30.0f, 30.0f, -30.0f, 30.0f));
    const r::MeshHandle far_seen = figure(0.0f, -60.0f);
    const r::MeshHandle behind_near = figure(0.0f, 20.0f);
    const r::MeshHandle nowhere = figure(0.0f, 100.0f);
    const r::MeshHandle plain = t.insert();
    r::skin_cull_frame(cull, t.slots, camera, glm::vec3(0.0f), std::vector{cascade});

    EXPECT_EQ(cull.flag(far_seen), 1);
    EXPECT_EQ(r::pose_update_interval(cull, far_seen), 1u);
    EXPECT_EQ(cull.flag(behind_near), 2);
    EXPECT_EQ(r::pose_update_interval(cull, behind_near), 0u);
    EXPECT_EQ(cull.flag(nowhere), 0);
    EXPECT_EQ(r::pose_update_interval(cull, nowhere), 3u);
    EXPECT_EQ(cull.flag(plain), r::SKIN_NOT_CULLED);
    EXPECT_EQ(r::pose_update_interval(cull, plain), 0u);
    EXPECT_EQ(cull.frame_counter, 1u);
}

TEST(GrassCull, CodesFromSphereAndBands) {
    Table t;
    r::Globals g{};
    g.mist2[2] = 40.0f;  // tall grass fades out by 40 m
    const auto chunk = [&](float height_class, float z, float radius) {
        const r::MeshHandle s = t.insert(instanced(r::MeshKindTag::Grass, 1));
        t.slots.meshes[s].tint[3] = height_class;
        t.slots.meshes[s].grass_bounds = r::BoundingSphere{{0.0f, 0.0f, z}, radius};
        return s;
    };
    const r::MeshHandle far_layer_close = chunk(3.0f, -8.0f, 3.0f);
    const r::MeshHandle far_layer_20 = chunk(3.0f, -20.0f, 3.0f);
    const r::MeshHandle near_layer_far = chunk(2.0f, -21.0f, 3.0f);  // nearest point 18 m
    const r::MeshHandle behind = chunk(2.0f, 20.0f, 3.0f);
    const r::MeshHandle no_bounds = t.insert(instanced(r::MeshKindTag::Grass, 0));
    const r::Frustum camera = r::frustum_planes(glm::perspectiveRH_ZO(1.0f, 1.0f, 0.1f, 500.0f));
    std::vector<std::uint8_t> codes;
    r::grass_codes(codes, t.slots, camera, glm::vec3(0.0f), g);
    EXPECT_EQ(codes[far_layer_close], r::GRASS_SKIP);
    EXPECT_EQ(codes[far_layer_20], r::GRASS_DITHER);
    EXPECT_EQ(codes[near_layer_far], r::GRASS_SKIP);
    EXPECT_EQ(codes[behind], r::GRASS_SKIP);
    EXPECT_EQ(codes[no_bounds], r::GRASS_DITHER);
}

TEST(ShadowChunks, CellKeys) {
    struct Case {
        std::array<float, 3> d;
        std::uint32_t key;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 256},            // on the centre: face -x, cell 0
        {{1.0f, 1.0f, 0.0f}, 0 * 256 + 8 * 16 + 15},  // diagonal x/y goes to +x
        {{0.0f, 1.0f, 1.0f}, 2 * 256 + 15 * 16 + 8},  // diagonal y/z goes to +y
        {{0.0f, -1.0f, -0.0f}, 3 * 256 + 8 * 16 + 8},
        {{-1.0f, 0.0f, 2.0f}, 4 * 256 + 8 * 16 + 4},  // u = -0.5: column 4
        {{0.0f, 0.0f, -3.0f}, 5 * 256 + 8 * 16 + 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r::chunk_key(c.d), c.key) << c.d[0] << " " << c.d[1] << " " << c.d[2];
    }
}

TEST(ShadowChunks, TrianglesRegroupedByCellInOrder) {
    // Two triangles right of the centre, one left, one past the positions.
    const std::vector<std::array<float, 3>> p{{10, 0, 0}, {10, 1, 0}, {10, 0, 1},
                                              {-10, 0, 0}, {-10, 1, 0}, {-10, 0, 1}};
    const std::vector<std::uint32_t> idx{0, 1, 2, 3, 4, 5, 2, 1, 0, 9, 9, 9, 7};
    const r::ChunkedIndices out = r::build_shadow_chunks(p, {0, 0, 0}, idx);
    ASSERT_EQ(out.indices.size(), 12u) << "the trailing partial triangle is ignored";
    // Keys: +x cell 136 (two triangles), the centre's 256, the -x cell 392.
    EXPECT_EQ(out.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0, 9, 9, 9, 3, 4, 5}));
    ASSERT_EQ(out.chunks.size(), 3u);
    EXPECT_EQ(out.chunks[0].first, 0u);
    EXPECT_EQ(out.chunks[0].count, 6u);
    EXPECT_EQ(out.chunks[1].first, 6u);
    EXPECT_EQ(out.chunks[2].first, 9u);
    EXPECT_EQ(out.chunks[2].count, 3u);
    EXPECT_EQ(out.chunks[0].centre, (std::array<float, 3>{10.0f, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(out.chunks[0].radius, std::sqrt(2.0f) / 2.0f);
    EXPECT_TRUE(r::build_shadow_chunks(p, {0, 0, 0}, {}).chunks.empty());
}

// [SECTION] Frame preparation --------------------------------------------------------

TEST(Prepare, WeatherCounts) {
    struct Case {
        float rain;
        float snow;
        std::uint32_t lattice;
        std::uint32_t streaks;
        std::uint32_t splashes;
        std::uint8_t mode;
        std::uint32_t flakes;
    };
    const Case cases[] = {
        {0.003f, 0.0f, 10, 1000, 75, 0, 0},
        {0.002f, 0.0f, 10, 0, 0, 0, 0},
        {0.5f, 0.0f, 0, 1, 0, 1, 0},                   // lattice 0 counts as 1
        {0.5f, 0.01f, 30, 24 * 24 * 24 + 1728, 3732, 2, 24 * 24 * 24},  // 30 counts as 24; mode sees 30
        {0.5f, 0.0f, 19, 19 * 19 * 19, 1851, 1, 0},
    };
    for (const Case& c : cases) {
        r::FrameInput f;
        f.rain = c.rain;
        f.snow = c.snow;
        f.rain_lattice = c.lattice;
        const r::WeatherCounts w = r::weather_counts(f);
        EXPECT_EQ(w.rain_streaks, c.streaks) << c.rain << " " << c.lattice;
        EXPECT_EQ(w.rain_splashes, c.splashes) << c.rain << " " << c.lattice;
        EXPECT_EQ(w.rain_mode, c.mode) << c.rain << " " << c.lattice;
        EXPECT_EQ(w.snow_flakes, c.flakes) << c.rain << " " << c.lattice;
    }
    r::FrameInput f;
    f.puddles[0].w = 2.0f;
    f.puddles[1].w = 1.0f;
    f.puddles[3].w = 1.0f;  // after a gap: not counted
    EXPECT_EQ(r::weather_counts(f).puddles, 2u);
}

TEST(Prepare, GlobalsFromFrameAndLook) {
    r::FrameInput f;
    f.planet_radius = 1000.0f;
    f.camera_position = {0.0f, 1010.0f, 0.0f};
    f.sun_dir = {0.0f, 2.0f, 0.0f};
    f.time = 12.5f;
    f.rain_lattice = 0;
    f.pushers.resize(20, r::Pusher{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, 0.5f});
    const r::LookParams look;
    r::TempleLighting temple;
    const mirt::app::GfxSettings gfx;
    r::PrepareScene scene{&look, &temple, nullptr, &gfx, 0.0f, false};
    r::PreparedFrame out;
    r::prepare_globals(f, scene, out);
    const r::Globals& g = out.globals;
    EXPECT_EQ(g.sun_dir, (r::GpuVec4{0.0f, 1.0f, 0.0f, 12.5f}));
    EXPECT_EQ(g.cam_pos, (r::GpuVec4{0.0f, 1010.0f, 0.0f, 1000.0f}));
    EXPECT_EQ(g.cloud, (r::GpuVec4{1070.0f, 36.0f, 0.8f, 850.0f}));
    EXPECT_EQ(g.mist[1], 8.0f);
    EXPECT_EQ(g.mist2[0], 38.0f);
    EXPECT_EQ(g.rain_drift[3], 1.0f);
    EXPECT_EQ(g.pushers[15][3], 0.5f);
    EXPECT_EQ(g.desert_air, (r::GpuVec4{0.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(g.scan2[2], 1.0f) << "clouds on";
    // A full-day sun outside temples: no low-sun tint.
    EXPECT_EQ(g.sun_col, (r::GpuVec4{1.0f, 1.0f, 1.0f, 0.85f}));

    // In a temple the sky and sun come from the temple state; bolts are off.
    temple.active = true;
    temple.sky = {0.1f, 0.2f, 0.3f};
    temple.sun = {0.4f, 0.5f, 0.6f};
    f.bolt = {1.0f, 1.0f, 1.0f, 1.0f};
    r::prepare_globals(f, scene, out);
    EXPECT_EQ(out.globals.sky, (r::GpuVec4{0.1f, 0.2f, 0.3f, 0.0f}));
    EXPECT_EQ(out.globals.sun_col, (r::GpuVec4{0.4f, 0.5f, 0.6f, 0.0f}));
    EXPECT_EQ(out.globals.bolt, (r::GpuVec4{}));
    EXPECT_EQ(out.globals.desert_air, (r::GpuVec4{}));
    EXPECT_EQ(r::active_layer(f, temple), 1u);
}

TEST(Prepare, SunBehindTheViewSwitchesGodRaysOff) {
    r::FrameInput f;
    f.planet_radius = 1000.0f;
    f.view_proj = glm::perspectiveRH_ZO(1.0f, 1.6f, 0.1f, 10000.0f);  // looks down -z
    const r::LookParams look;
    const r::TempleLighting temple;
    const mirt::app::GfxSettings gfx;
    const r::PrepareScene scene{&look, &temple, nullptr, &gfx, 0.0f, false};
    r::PreparedFrame out;
    f.sun_dir = {0.0f, 0.0f, -1.0f};
    r::prepare_globals(f, scene, out);
    EXPECT_GT(out.globals.sun_screen[2], 0.001f);
    EXPECT_TRUE(out.flags.god_ray_pass);
    f.sun_dir = {0.0f, 0.0f, 1.0f};
    r::prepare_globals(f, scene, out);
    EXPECT_EQ(out.globals.sun_screen, (r::GpuVec4{}));
    EXPECT_FALSE(out.flags.god_ray_pass);
}

// [SECTION] Frame services -----------------------------------------------------------

TEST(Frame, PreviewRectangle) {
    struct Case {
        std::array<float, 4> rect;
        std::optional<std::array<float, 4>> expected;  // x, y, w, h
    };
    const Case cases[] = {
        {{10, 10, 8, 8}, std::array<float, 4>{10, 10, 8, 8}},
        {{10, 10, 7, 100}, std::nullopt},
        {{600, 300, 100, 200}, std::array<float, 4>{600, 300, 40, 100}},  // cut at the edges
        {{-20, 5, 50.7f, 50}, std::array<float, 4>{0, 5, 50, 50}},
    };
    for (const Case& c : cases) {
        const std::optional<r::PreviewRect> got = r::preview_rect(c.rect, 640, 400);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.rect[0];
        if (!got) continue;
        EXPECT_EQ(got->x, (*c.expected)[0]);
        EXPECT_EQ(got->y, (*c.expected)[1]);
        EXPECT_EQ(got->width, static_cast<std::uint32_t>((*c.expected)[2]));
        EXPECT_EQ(got->height, static_cast<std::uint32_t>((*c.expected)[3]));
    }
}

TEST(Frame, WorldToScreenHidesPointsBeyondTheHorizon) {
    mirt::core::PlanetGround ground;
    ground.radius = 1000.0;
    const double surface = ground.surface_height_at(glm::dvec3(0.0, 0.0, 1.0));
    ASSERT_NEAR(surface, 1000.0, 1e-9);

    // 50 m above the north pole (+z), looking at the planet's centre.
    const glm::dvec3 camera(0.0, 0.0, 1050.0);
    const glm::mat4 toward = glm::perspectiveRH_ZO(1.0f, 1.6f, 0.1f, 5000.0f) *
                             glm::lookAtRH(glm::vec3(camera), glm::vec3(0.0f), glm::vec3(0, 1, 0));
    const glm::mat4 away = glm::perspectiveRH_ZO(1.0f, 1.6f, 0.1f, 5000.0f) *
                           glm::lookAtRH(glm::vec3(camera), glm::vec3(0, 0, 2000), glm::vec3(0, 1, 0));
    const glm::mat4 short_far = glm::perspectiveRH_ZO(1.0f, 1.6f, 0.1f, 10.0f) *
                                glm::lookAtRH(glm::vec3(camera), glm::vec3(0.0f), glm::vec3(0, 1, 0));
    struct Case {
        const char* what;
        glm::mat4 view_proj;
        glm::dvec3 dir;
        std::optional<std::array<int, 2>> window;
        bool visible;
    };
    const Case cases[] = {
        {"below the camera", toward, {0, 0, 1}, std::nullopt, true},
        {"far side, projecting inside the window", toward, {0, 0, -1}, std::nullopt, false},
        {"just past the horizon", toward, {std::sin(0.5), 0.0, std::cos(0.5)}, std::nullopt, false},
        {"behind the camera", away, {0, 0, 1}, std::nullopt, false},
        {"beyond the far plane", short_far, {0, 0, 1}, std::nullopt, false},
        {"in a window", toward, {0, 0, 1}, std::array<int, 2>{800, 0}, true},
    };
    for (const Case& c : cases) {
        r::ScreenView app;
        app.camera_position = camera;
        app.ground = &ground;
        app.window_size = c.window;
        const std::optional<glm::dvec2> p = r::world_to_screen(app, c.view_proj, c.dir);
        EXPECT_EQ(p.has_value(), c.visible) << c.what;
        if (!p) continue;
        if (c.window) {
            EXPECT_NEAR(p->x, 400.0, 1e-3) << c.what;
            EXPECT_NEAR(p->y, 0.5, 1e-3) << "a zero side counts as 1";
        } else {
            EXPECT_NEAR(p->x, 720.0, 1e-3) << "1440 × 900 without window and renderer";
            EXPECT_NEAR(p->y, 450.0, 1e-3);
        }
    }
}
