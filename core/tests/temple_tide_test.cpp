// Temple water: surface grids, calm water, bursts, breath bubbles, removal, vent columns
// and the sea plants.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/temple/run.h"
#include "core/temple/tide.h"
#include "core/temple/water_flora.h"

namespace {

using namespace mirt::core::temple;

TEST(TempleTide, SurfaceAndCalm) {
    const mirt::core::MeshData m = tide_surface_mesh(Box{Vec3{0, -3, 0}, Vec3{10.5, 0, 4}});
    EXPECT_EQ(m.vertices.size(), 12u * 5u);
    EXPECT_EQ(m.indices.size(), 88u * 3u);
    EXPECT_EQ(m.vertices.back().pos, (std::array<float, 3>{10.5f, 600.0f, -74.0f}));
    EXPECT_EQ(m.vertices[0].uv, (std::array<float, 2>{6.0f, 0.0f}));

    TempleLevel l;
    Boss mirror;
    mirror.data = ShadeArena{Box{Vec3{0, 0, 0}, Vec3{10, 5, 10}}, Vec3{0.0}, 0.0, 0.0, Vec3{0.0}};
    l.bosses.push_back(mirror);
    EXPECT_TRUE(calm_water(l, Box{Vec3{5, -2, 5}, Vec3{20, 1, 20}}));
    EXPECT_FALSE(calm_water(l, Box{Vec3{10, -2, 5}, Vec3{20, 1, 20}}));  // touching along a face
    EXPECT_FALSE(calm_water(TempleLevel{}, Box{Vec3{5, -2, 5}, Vec3{20, 1, 20}}));
}

TempleRun pool() {
    TempleLevel l;
    l.water_volumes.push_back(WaterVolume{Box{Vec3{-10, -5, -10}, Vec3{10, 2, 10}}, 0.0, 1.0, 2.0});
    l.bubble_vents.push_back(Box{Vec3{2, -5, 2}, Vec3{3, -4.8, 3}});
    return TempleRun(l);
}

TEST(TempleTide, BurstsAndBreath) {
    BubbleField field;
    field.bubbles.resize(398, Bubble{glm::vec3(0.0f, 599.0f, -78.0f), glm::vec3(0.0f), 0.0f, 0.03f});
    BubbleField fresh;
    bubble_burst(field, glm::vec3(0.0f, 598.0f, -78.0f), 4, 2.0f);
    bubble_burst(fresh, glm::vec3(0.0f, 598.0f, -78.0f), 4, 2.0f);
    EXPECT_EQ(field.bubbles.size(), 400u);
    EXPECT_EQ(field.rng, fresh.rng);  // sixteen draws either way

    TempleRun run = pool();
    run.head_under = true;
    run.body.pos = Vec3{0, -3, 0};
    BubbleField breath;
    step_bubbles(breath, run, 0.2f, 0.0f);
    EXPECT_EQ(breath.bubbles.size(), 1u);
    run.air = 5.0;
    BubbleField low;
    step_bubbles(low, run, 0.2f, 0.0f);
    EXPECT_EQ(low.bubbles.size(), 2u);
    step_bubbles(low, run, 0.2f, 0.0f);
    EXPECT_EQ(low.bubbles.size(), 5u);
    EXPECT_NEAR(low.owed, 0.6f, 1e-5f);

    // Out of the water a bubble goes at once; so does an old one.
    BubbleField gone;
    gone.bubbles.push_back(Bubble{glm::vec3(50.0f, 599.0f, -78.0f), glm::vec3(0.0f), 0.0f, 0.03f});
    gone.bubbles.push_back(Bubble{glm::vec3(0.0f, 599.0f, -78.0f), glm::vec3(0.0f), 7.99f, 0.03f});
    gone.bubbles.push_back(Bubble{glm::vec3(0.0f, 599.0f, -78.0f), glm::vec3(0.0f), 0.0f, 0.03f});
    run.head_under = false;
    step_bubbles(gone, run, 0.02f, 0.0f);
    ASSERT_EQ(gone.bubbles.size(), 1u);
    EXPECT_GT(gone.bubbles[0].velocity.y, 0.0f);
}

TEST(TempleTide, VentColumns) {
    const TempleRun run = pool();
    const BubbleField none;
    const auto columns = bubble_instances(none, run, 1.0f);
    ASSERT_EQ(columns.size(), 90u);
    for (const auto& b : columns) {
        EXPECT_GE(b.m3[1], 600.0f - 5.0f);
        EXPECT_LE(b.m3[1], 600.0f - 4.8f + 1e-4f);  // the water stands above the vent: its box's top caps the column
        EXPECT_FLOAT_EQ(b.tint[3], 0.55f);
    }
    EXPECT_TRUE(bubble_instances(none, TempleRun(TempleLevel{}), 1.0f).empty());
}

}  // namespace

namespace {

using namespace mirt::core::temple;

TEST(TempleFlora, Placement) {
    TempleLevel l;
    // A deep tidal pool over a floor, and a narrow non-tidal one over nothing.
    l.zudadi.push_back(SolidBox{Box{Vec3{-20, -12, -20}, Vec3{20, -10, 20}}, MATERIAL_FLOOR, 1});
    l.water_volumes.push_back(WaterVolume{Box{Vec3{-10, -10, -10}, Vec3{10, 2, 10}}, -2.0, 0.0, 1.5});
    l.water_volumes.push_back(WaterVolume{Box{Vec3{30, -10, 0}, Vec3{32, 2, 2}}, 1.0, 1.0, 1.0});
    const TempleRun run(l);
    const std::vector<FloraPlacement> plants = flora_placements(run);
    ASSERT_FALSE(plants.empty());
    for (const FloraPlacement& p : plants) {
        EXPECT_NE(p.kind, FLORA_LANTERN);  // tidal water grows no lantern plants
        EXPECT_FLOAT_EQ(p.matrix[3][1], 590.0f);  // on the floor's top
        EXPECT_LE(p.matrix[3][0], 10.0f - 0.3f);
        const float scale = p.matrix[1][1];
        if (p.kind == FLORA_KELP) {
            EXPECT_FLOAT_EQ(scale, std::clamp((8.0f - 1.0f) / 9.0f, 0.6f, 1.3f));  // 8 m deep at low tide
        }
    }
    // Deep water grows kelp, grass, corals and anemones in 70 % of the cells.
    EXPECT_GT(plants.size(), 5u * 5u / 2u);
    EXPECT_EQ(flora_tint(FLORA_CORAL, 1), (std::array<float, 4>{1.0f, 0.55f + 0.4f * 0.37f, 0.6f + 0.4f * 0.37f, 0.0f}));
    EXPECT_TRUE(flora_placements(TempleRun(TempleLevel{})).empty());
}

}  // namespace
