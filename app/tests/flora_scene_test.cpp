// Flora scene: build from placements and prototypes, level refresh and upload.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include <glm/geometric.hpp>

#include "app/asset.h"
#include "app/gltf_load.h"
#include "app/nature/flora_scene.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"
#include "core/sim/obstacles/obstacles.h"

namespace {

using namespace mirt;
using namespace mirt::app::nature;

struct FakeFloraSlots final : FloraSlots {
    struct Slot {
        std::string label;
        float alpha = 0.0f;
        bool no_shadow = false;
        std::size_t instances = 0;
        std::vector<core::InstanceData> last;
        int uploads = 0;
    };
    std::vector<Slot> table;
    std::uint64_t add_main(const core::MeshData&, std::string_view label, float alpha, bool no_shadow,
                           const glm::vec3&, float) override {
        table.push_back({std::string(label), alpha, no_shadow});
        return table.size() - 1;
    }
    std::uint64_t add_crown(const app::GltfModel&, std::size_t, std::string_view label, bool no_shadow,
                            const glm::vec3&, float) override {
        table.push_back({std::string(label), 0.0f, no_shadow});
        return table.size() - 1;
    }
    void set_instances(std::uint64_t slot, std::span<const core::InstanceData> instances) override {
        table.at(slot).instances = instances.size();
        table.at(slot).last.assign(instances.begin(), instances.end());
        ++table.at(slot).uploads;
    }
};

constexpr double R = 1000.0;

core::PlanetGround planet_ground() {
    const std::uint64_t n = 2;
    const std::size_t v = 6 * (n + 1) * (n + 1);
    core::PlanetGround g;
    g.radius = R;
    g.planet = std::make_shared<const core::Planet>(n, R, std::optional<double>{}, std::vector<float>(v, 0.0f),
                                                    std::vector<core::PlanetBiome>(v), std::vector<std::uint8_t>{});
    return g;
}

// A model of one triangle 10 m tall, optionally with a textured crown part.
app::GltfModel tree_model(bool with_mesh, bool crown) {
    app::GltfModel m;
    core::MeshData tri;
    tri.vertices.resize(3);
    tri.vertices[0].pos = {-1.0f, 0.0f, 0.0f};
    tri.vertices[1].pos = {1.0f, 0.0f, 0.0f};
    tri.vertices[2].pos = {0.0f, 10.0f, 0.0f};
    tri.indices = {0, 1, 2};
    if (with_mesh) m.mesh = tri;
    if (crown) {
        app::TexturedPart part;
        part.mesh = tri;
        part.image = std::make_shared<const app::RgbaImage>();
        m.textured.push_back(std::move(part));
    }
    return m;
}

FloraPlacement at(double a, std::uint8_t kind, std::uint8_t variant) {
    FloraPlacement p;
    p.dir = glm::normalize(glm::dvec3(std::sin(a), std::cos(a), 0.0));
    p.forward = {0.0, 0.0, 1.0};
    p.scale = 1.0;
    p.kind = kind;
    p.variant = variant;
    return p;
}

TEST(FloraScene, BuildMatchesPrototypesAndSetsSlotRules) {
    const core::PlanetGround ground = planet_ground();
    const app::GltfModel full = tree_model(true, true);
    const app::GltfModel crown_only = tree_model(false, true);
    std::vector<FloraProtoView> protos(3);
    protos[0].name = "proto.schermboom-a";
    protos[0].levels = {&full, &full, nullptr};
    protos[1].name = "proto.droogstruik-a";  // a shrub: only level 2, a crown without a static mesh
    protos[1].levels = {nullptr, nullptr, &crown_only};
    protos[2].name = "proto.mosplak-a";
    protos[2].levels = {&full, nullptr, nullptr};
    const std::vector<FloraPlacement> placements = {at(0.0, 0, 1), at(0.01, 3, 0), at(0.02, 8, 0),
                                                    at(0.03, 9, 0)};  // no helmpol prototype
    FakeFloraSlots slots;
    const auto scene = FloraScene::build(ground, placements, protos, slots);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->instances.size(), 3u);  // variant b fell back to a; helmpol skipped
    EXPECT_TRUE(scene->instances[0].has_trunk);
    EXPECT_NEAR(scene->instances[0].trunk_radius, 0.4, 1e-6);
    EXPECT_FALSE(scene->instances[1].has_trunk);
    // Height: the sphere radius over the slack plus the centre height (5 + sqrt(26)).
    EXPECT_NEAR(scene->instances[0].top_radius, R - 0.12 + 5.0 + std::sqrt(26.0), 1e-3);
    // Labels, sway alpha and shadows.
    std::map<std::string, FakeFloraSlots::Slot> by_label;
    for (const auto& s : slots.table) by_label[s.label] = s;
    EXPECT_TRUE(by_label.contains("proto.schermboom-a-lod0"));
    EXPECT_TRUE(by_label.contains("proto.schermboom-a-lod1-kroon"));
    EXPECT_FALSE(by_label.contains("proto.droogstruik-a-lod2"));
    EXPECT_TRUE(by_label.at("proto.droogstruik-a-lod2-kroon").no_shadow);
    EXPECT_FALSE(by_label.at("proto.schermboom-a-lod1").no_shadow);
    EXPECT_EQ(by_label.at("proto.schermboom-a-lod0").alpha, 1.0f);
    EXPECT_EQ(by_label.at("proto.mosplak-a-lod0").alpha, 0.0f);
    EXPECT_TRUE(by_label.at("proto.mosplak-a-lod0").no_shadow);
    EXPECT_EQ(scene->slot_lists.size(), slots.table.size());
    // Without a planet, or without prototypes, no scene.
    EXPECT_FALSE(FloraScene::build(core::PlanetGround{}, placements, protos, slots));
    EXPECT_FALSE(FloraScene::build(ground, placements, {}, slots));
}

TEST(FloraScene, UpdateRefreshesAfterThreeMetresAndFallsBackToPresentLevels) {
    const core::PlanetGround ground = planet_ground();
    const app::GltfModel full = tree_model(true, false);
    std::vector<FloraProtoView> protos(1);
    protos[0].name = "proto.schermboom-a";
    protos[0].levels = {&full, nullptr, nullptr};  // level 0 only
    FakeFloraSlots slots;
    auto scene = FloraScene::build(ground, std::vector<FloraPlacement>{at(0.0, 0, 0)}, protos, slots);
    ASSERT_TRUE(scene);
    ASSERT_EQ(slots.table.size(), 1u);
    // 45 m away: a cross-fade pair, both entries drawn by the level-0 model.
    const glm::vec3 cam = glm::vec3(0.0f, static_cast<float>(R) + 5.0f, 0.0f) + glm::vec3(45.0f, 0.0f, 0.0f);
    scene->update(cam, slots);
    ASSERT_EQ(slots.table[0].instances, 2u);
    EXPECT_LT(slots.table[0].last[0].tint[3], 0.0f);
    EXPECT_LT(slots.table[0].last[1].tint[3], -1.0f);
    EXPECT_EQ(scene->level_counts[0], 2u);
    // 2.9 m further: nothing changes; 3.0 m: refreshed.
    scene->update(cam + glm::vec3(0.0f, 0.0f, 2.9f), slots);
    EXPECT_EQ(slots.table[0].uploads, 1);
    scene->update(cam + glm::vec3(0.0f, 0.0f, 3.0f), slots);
    EXPECT_EQ(slots.table[0].uploads, 2);
    // Hidden plants are not drawn; an empty slot is uploaded once, then skipped.
    scene->instances[0].hidden = true;
    scene->has_last = false;
    scene->update(cam, slots);
    EXPECT_EQ(slots.table[0].instances, 0u);
    scene->has_last = false;
    scene->update(cam, slots);
    EXPECT_EQ(slots.table[0].uploads, 3);
}

// Trunked plants that are not hidden become obstacles of their trunk radius;
// shrubs and hidden trees do not.
TEST(FloraScene, TrunksBecomeObstacles) {
    const core::PlanetGround ground = planet_ground();
    const app::GltfModel full = tree_model(true, false);
    std::vector<FloraProtoView> protos(3);
    protos[0].name = "proto.schermboom-a";
    protos[0].levels = {&full, nullptr, nullptr};
    protos[1].name = "proto.droogstruik-a";
    protos[1].levels = {&full, nullptr, nullptr};
    protos[2].name = "proto.naaldboom-klein-a";
    protos[2].levels = {&full, nullptr, nullptr};
    std::vector<FloraPlacement> placements = {at(0.0, 0, 0), at(0.01, 3, 0), at(0.02, 5, 0), at(0.03, 0, 0)};
    placements[2].scale = 2.0;  // 2 x 0.25 m
    FakeFloraSlots slots;
    auto scene = FloraScene::build(ground, placements, protos, slots);
    ASSERT_TRUE(scene);
    scene->instances[3].hidden = true;
    core::sim::Obstacles obstacles(R);
    add_trunk_obstacles(*scene, obstacles);
    EXPECT_EQ(obstacles.circle_count, 2u);
    const auto beside = [&](double a, double metres) {
        return glm::normalize(glm::dvec3(std::sin(a), std::cos(a), 0.0) + glm::dvec3(0.0, 0.0, metres / R));
    };
    struct Case {
        const char* name;
        glm::dvec3 p;
        bool blocked;
    };
    const Case cases[] = {
        {"0.3 m from the umbrella tree (trunk 0.4 m)", beside(0.0, 0.3), true},
        {"0.5 m from the umbrella tree", beside(0.0, 0.5), false},
        {"at the dry shrub", beside(0.01, 0.0), false},
        {"0.45 m from the small conifer (trunk 0.5 m)", beside(0.02, 0.45), true},
        {"at the hidden tree", beside(0.03, 0.0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(obstacles.is_blocked(c.p, 0.0), c.blocked) << c.name;
}

// Built from the layout, the scene holds the layout's plants where the spot
// test lets them stand, and nothing where it refuses.
TEST(FloraScene, BuildsFromTheLayoutWhereTheSpotTestAllows) {
    core::PlanetGround ground;
    ground.radius = 200.0;
    const std::uint64_t n = 8;
    const std::size_t v = 6 * (n + 1) * (n + 1);
    ground.planet = std::make_shared<const core::Planet>(n, 200.0, 0.0, std::vector<float>(v, 20.0f),
                                                         std::vector<core::PlanetBiome>(v, {255, 0, 0, 0}),
                                                         std::vector<std::uint8_t>{});
    const app::GltfModel full = tree_model(true, false);
    std::vector<std::string> names;
    for (std::uint8_t k = 0; k < FLORA_KIND_COUNT; ++k) names.push_back("proto." + std::string(flora_kind(k).name) + "-a");
    std::vector<FloraProtoView> protos(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        protos[i].name = names[i];
        protos[i].levels = {&full, nullptr, nullptr};
    }
    const auto all = [](const glm::dvec3&, double) { return true; };
    const auto south_only = [](const glm::dvec3& d, double) { return d.y < 0.0; };
    FakeFloraSlots slots;
    const auto everywhere = FloraScene::build(ground, all, protos, slots);
    const auto south = FloraScene::build(ground, south_only, protos, slots);
    ASSERT_TRUE(everywhere && south);
    EXPECT_EQ(everywhere->instances.size(), core::place_biome_flora(ground, all).size());
    EXPECT_LT(south->instances.size(), everywhere->instances.size());
    for (const FloraInstance& in : south->instances) EXPECT_LT(in.dir.y, 0.0);
}

TEST(FloraScene, CrownTintBlendsBaseAndGradient) {
    CrownColourSpec spec;
    FloraPlacement p;
    EXPECT_EQ(flora_crown_tint(spec, p), (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
    spec.enabled = true;
    spec.a = {0.0f, 0.0f, 0.0f};
    spec.b = {1.0f, 1.0f, 1.0f};
    p.random = 0.0;
    p.habitat.frost = 1.0;  // e = 1 without gradient: g = 0.35 + 0.2
    EXPECT_NEAR(flora_crown_tint(spec, p)[0], 0.55f, 1e-6f);
    spec.gradient = {{0.0f, {1.0f, 0.0f, 0.0f}}, {1.0f, {0.0f, 1.0f, 0.0f}}};
    p.habitat.sand = 0.5;  // e = 0.5: g = 0.375; gradient halfway
    const auto t = flora_crown_tint(spec, p);
    EXPECT_NEAR(t[0], 0.375f * 0.5f, 1e-6f);
    EXPECT_NEAR(t[1], 0.375f * 0.5f, 1e-6f);
    EXPECT_EQ(t[2], 0.0f);
}

}  // namespace
