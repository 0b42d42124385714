// Grass scene streaming against a recording slot table: chunk builds follow
// the viewer, leaving chunks fade and give their slots back for reuse.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <glm/geometric.hpp>

#include "app/nature/grass_scene.h"
#include "core/sim/park.h"
#include "core/sim/trail_set.h"

namespace {

using namespace mirt;
using app::nature::GrassScene;

struct FakeSlot {
    std::size_t instances = 0;
    float layer = 0.0f;
    double grow_in = 0.0;
    double fade_out = 0.0;
    bool visible = true;
};

struct FakeSlots final : app::nature::GrassSlots {
    std::vector<FakeSlot> table;
    std::size_t refills = 0;
    std::uint64_t add(const core::MeshData&, std::span<const core::InstanceData> instances, float layer,
                      std::string_view) override {
        table.push_back({instances.size(), layer});
        return table.size() - 1;
    }
    void set_instances(std::uint64_t slot, std::span<const core::InstanceData> instances) override {
        table.at(slot).instances = instances.size();
        ++refills;
    }
    void set_timing(std::uint64_t slot, double grow_in, double fade_out) override {
        table.at(slot).grow_in = grow_in;
        table.at(slot).fade_out = fade_out;
        table.at(slot).visible = true;
    }
    void hide(std::uint64_t slot) override { table.at(slot).visible = false; }
};

core::PlanetGround flat_ground() {
    core::PlanetGround g;
    g.radius = 600.0;
    return g;
}

TEST(GrassScene, StreamsFadesAndRecyclesAlongAPath) {
    const core::PlanetGround ground = flat_ground();
    GrassScene scene = GrassScene::create(ground.radius, 0, 2.0);
    FakeSlots slots;
    scene.warm_start = true;
    double time = 0.0;
    for (int step = 0; step < 240; ++step) {
        const double a = step * 0.0015;  // 0.9 m a frame
        const glm::dvec3 view = glm::normalize(glm::dvec3(std::cos(a), 0.3, std::sin(a)));
        time += 1.0 / 60.0;
        scene.update(ground, view, 1.0, 0.0, 1.0 / 60.0, time, slots);
        scene.warm_start = false;
        // Every built chunk is wanted or fading; fading ones are past the keep cone.
        std::set<std::uint64_t> carpet_slots;
        for (const auto& [id, c] : scene.chunks) {
            EXPECT_TRUE(scene.field.loaded.contains(id) || c.carpet_fading) << step;
            if (c.carpet_fading) {
                EXPECT_FALSE(scene.field.loaded.contains(id));
                EXPECT_LT(time - c.carpet_fade_start, app::nature::GRASS_FADE_SECONDS);
                EXPECT_EQ(slots.table[c.carpet_slot].fade_out, c.carpet_fade_start);
            } else {
                EXPECT_EQ(slots.table[c.carpet_slot].fade_out, 0.0);
            }
            EXPECT_TRUE(slots.table[c.carpet_slot].visible);
            EXPECT_EQ(slots.table[c.carpet_slot].instances, c.carpet_count);
            EXPECT_TRUE(carpet_slots.insert(c.carpet_slot).second) << "two chunks share a slot";
            if (c.detail_slot) {
                EXPECT_EQ(slots.table[*c.detail_slot].layer, 1.0f);
            }
        }
        // Free slots are hidden and not in use.
        for (std::uint64_t s : scene.free_carpet_slots) {
            EXPECT_FALSE(slots.table[s].visible);
            EXPECT_FALSE(carpet_slots.contains(s));
        }
        // Nothing queued that is built, nothing queued outside the live set.
        for (std::uint64_t id : scene.build_queue) {
            EXPECT_FALSE(scene.chunks.contains(id));
            EXPECT_TRUE(scene.field.loaded.contains(id));
        }
        EXPECT_LE(scene.builds_allowed, step == 0 ? 12u : 6u);
        // Every slot is either in use by one layer or free, never lost.
        std::size_t detail_used = 0;
        for (const auto& [id, c] : scene.chunks) detail_used += c.detail_slot ? 1 : 0;
        EXPECT_EQ(slots.table.size(), carpet_slots.size() + detail_used + scene.free_carpet_slots.size() +
                                          scene.free_detail_slots.size());
    }
    // Faded slots were refilled rather than new ones registered.
    EXPECT_FALSE(scene.chunks.empty());
    EXPECT_GT(slots.refills, 20u);
    // Once the queue drains, every live chunk is built.
    for (int i = 0; i < 400 && !scene.build_queue.empty(); ++i) {
        time += 1.0 / 60.0;
        scene.update(ground, glm::normalize(glm::dvec3(std::cos(0.36), 0.3, std::sin(0.36))), 1.0, 0.0, 1.0 / 60.0,
                     time, slots);
    }
    for (std::uint64_t id : scene.field.loaded) EXPECT_TRUE(scene.chunks.contains(id));
}

TEST(GrassScene, ExclusionCapsAndHookRemoveTufts) {
    const core::PlanetGround ground = flat_ground();
    GrassScene scene = GrassScene::create(ground.radius, 0, 4.0);
    const std::uint64_t id = 4 * scene.chunks_per_edge * scene.chunks_per_edge + 10;
    const auto open = scene.chunk_tufts(ground, id);
    ASSERT_FALSE(open.carpet.empty());
    scene.exclusion_caps.push_back({core::grass::grass_chunk_centre(id, scene.chunks_per_edge), 30.0});
    const auto capped = scene.chunk_tufts(ground, id);
    EXPECT_TRUE(capped.carpet.empty());
    EXPECT_TRUE(capped.detail.empty());
    scene.exclusion_caps.clear();
    scene.instance_hook = [](const core::grass::GrassInstance& g) -> std::optional<core::grass::GrassInstance> {
        if (g.yaw < 3.0) return std::nullopt;
        core::grass::GrassInstance h = g;
        h.scale = 2.0;
        return h;
    };
    const auto hooked = scene.chunk_tufts(ground, id);
    ASSERT_FALSE(hooked.carpet.empty());
    for (const auto& g : hooked.carpet) {
        EXPECT_GE(g.yaw, 3.0);
        EXPECT_EQ(g.scale, 2.0);
    }
}

// A forest trail across the chunk keeps its tufts off the trail.
TEST(GrassScene, ForestTrailsKeepTuftsOff) {
    const core::PlanetGround ground = flat_ground();
    GrassScene scene = GrassScene::create(ground.radius, 0, 4.0);
    const std::uint64_t id = 4 * scene.chunks_per_edge * scene.chunks_per_edge + 10;
    const glm::dvec3 c = core::grass::grass_chunk_centre(id, scene.chunks_per_edge);
    const glm::dvec3 east = glm::normalize(glm::cross(glm::dvec3(0, 1, 0), c));
    auto trails = std::make_shared<core::sim::TrailSet>();
    trails->radius = ground.radius;
    trails->cap_centre = c;
    trails->cap_cos = std::cos(20.0 / ground.radius);
    trails->trails.push_back({{glm::normalize(c - east * (10.0 / ground.radius)), 1.0},
                              {glm::normalize(c + east * (10.0 / ground.radius)), 1.0}});
    const auto open = scene.chunk_tufts(ground, id);
    scene.trails = trails;
    const auto trodden = scene.chunk_tufts(ground, id);
    std::size_t on_trail = 0;
    for (const auto& g : open.carpet) on_trail += trails->contains(g.dir) ? 1 : 0;
    ASSERT_GT(on_trail, 0u);
    EXPECT_LT(trodden.carpet.size() + trodden.detail.size(), open.carpet.size() + open.detail.size());
    for (const auto* list : {&trodden.carpet, &trodden.detail}) {
        for (const auto& g : *list) EXPECT_FALSE(trails->contains(g.dir));
    }
}

// A round 14 m park beside the chunk's centre plants a second layer there and
// makes the tufts inside it taller and greener; without parks park grass
// is blocked everywhere.
TEST(GrassScene, ParksPlantExtraLusherGrass) {
    core::PlanetGround ground = flat_ground();
    GrassScene scene = GrassScene::create(ground.radius, 0, 4.0);
    const std::uint64_t id = 4 * scene.chunks_per_edge * scene.chunks_per_edge + 10;
    const glm::dvec3 centre = core::grass::grass_chunk_centre(id, scene.chunks_per_edge);
    EXPECT_TRUE(app::nature::grass_park_blocked(scene, ground, {}, centre));
    const auto wild = scene.chunk_tufts(ground, id);

    core::sim::PlanetPark park;
    park.park.outline.scale = 14.0;
    park.park.outline.min = 0.7;
    // Its centre 12 m off the chunk's, so the chunk lies partly outside.
    const glm::dvec3 site = core::sim::ParkFrame::at(centre, ground.radius).direction({12.0, 0.0});
    park.frame = core::sim::ParkFrame::at(site, ground.radius);
    ground.parks = std::make_shared<const std::vector<core::sim::PlanetPark>>(std::vector{park});
    ASSERT_GT(ground.park_planting_weight(site), 0.9);
    EXPECT_FALSE(app::nature::grass_park_blocked(scene, ground, {}, site));
    const glm::dvec3 outside = park.frame.direction({30.0, 0.0});
    EXPECT_TRUE(app::nature::grass_park_blocked(scene, ground, {}, outside));

    const auto planted = scene.chunk_tufts(ground, id);
    EXPECT_GT(planted.carpet.size(), wild.carpet.size()) << "the park layer joins the wild one";
    std::size_t lush = 0;
    for (const auto& g : planted.carpet) {
        const double w = ground.park_planting_weight(glm::normalize(g.dir));
        if (w > 0.99) {
            ++lush;
            EXPECT_NEAR(g.colour.y, 0.42, 0.4) << "pulled towards the park green";
        }
    }
    EXPECT_GT(lush, 0u);
    // The same wild tufts outside the park keep their size and colour.
    std::size_t same = 0;
    for (const auto& g : planted.carpet) {
        for (const auto& h : wild.carpet) {
            if (g.dir == h.dir && ground.park_planting_weight(glm::normalize(g.dir)) == 0.0) {
                EXPECT_EQ(g.scale, h.scale);
                ++same;
            }
        }
    }
    EXPECT_GT(same, 0u);
}

TEST(GrassScene, InstancesStandOnTheGroundInAnOrthonormalFrame) {
    std::vector<core::grass::GrassInstance> tufts(3);
    tufts[0].dir = {0.0, 1.0, 0.0};  // pole: the x reference
    tufts[0].level = 500.0;
    tufts[1].dir = glm::normalize(glm::dvec3(1.0, 0.2, -0.4));
    tufts[1].level = 510.0;
    tufts[1].yaw = 1.1;
    tufts[1].tilt = 0.3;
    tufts[1].scale = 1.5;
    tufts[1].colour = {0.1, 0.2, 0.3};
    tufts[2].dir = {0.0, 0.0, 0.0};
    std::vector<core::InstanceData> out;
    app::nature::grass_instances_to_gpu(tufts, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0].m3[1], 499.98f, 1e-3f);
    const glm::dvec3 up = tufts[1].dir;
    EXPECT_NEAR(glm::length(glm::dvec3(out[1].m3[0], out[1].m3[1], out[1].m3[2])), 509.98, 1e-3);
    const glm::dvec3 cx(out[1].m0[0], out[1].m0[1], out[1].m0[2]);
    const glm::dvec3 cy(out[1].m1[0], out[1].m1[1], out[1].m1[2]);
    const glm::dvec3 cz(out[1].m2[0], out[1].m2[1], out[1].m2[2]);
    EXPECT_NEAR(glm::length(cx), 1.5, 1e-5);
    EXPECT_NEAR(glm::dot(cx, cy), 0.0, 1e-5);
    EXPECT_NEAR(glm::dot(cy, cz), 0.0, 1e-5);
    EXPECT_NEAR(glm::dot(glm::normalize(cy), up), std::cos(0.3), 1e-5);
    EXPECT_FLOAT_EQ(out[1].tint[2], 0.3f);
    EXPECT_EQ(out[1].tint[3], 0.0f);
    app::nature::grass_instances_to_gpu({}, out);
    EXPECT_TRUE(out.empty());
}

TEST(GrassScene, TuftMeshesShareTheFirstPlacement) {
    const auto carpet = app::nature::grass_tuft_cluster_mesh(1, 0.3f, 21, 0x697f47, 0x6ba84f, 5, 2, 0.07f);
    const auto detail = app::nature::grass_tuft_cluster_mesh(3, 0.4f, 21, 0x697f47, 0x6ba84f, 11, 4, 0.07f);
    ASSERT_FALSE(carpet.vertices.empty());
    EXPECT_GT(detail.vertices.size(), 3 * carpet.vertices.size());
    for (const auto& v : carpet.vertices) EXPECT_GE(v.pos[1], -1e-6f);
}

}  // namespace
