// Temple scene update rules: the held stick's flame, burnables melting and
// burning, the crystals around the sword stone and the sword's hit window.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/ext/matrix_transform.hpp>

#include "app/temple/temple_scene.h"
#include "core/temple/run.h"

namespace {

namespace ct = mirt::core::temple;
namespace at = mirt::app::temple;

TEST(TempleUpdate, HeldStick) {
    // A stick lying along +x at (1, 600, 0): its burning end 1.02 m along its own +y.
    const glm::mat4 hand = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 600.0f, 0.0f)),
                                       -1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f));
    const at::HeldStick cold = at::held_stick(hand, 0.0, 0.0f);
    EXPECT_NEAR(cold.light.x, 2.02f, 1e-5f);
    EXPECT_TRUE(cold.flames.empty() && cold.sparks.empty());  // no burn time left: no flame

    const at::HeldStick burning = at::held_stick(hand, 4.0, 0.0f);
    ASSERT_EQ(burning.flames.size(), 1u);
    ASSERT_EQ(burning.sparks.size(), 1u);
    // The flame leans mostly up: d = normalise(0.4 x + 0.6 y).
    const glm::vec3 d = glm::normalize(glm::vec3(0.4f, 0.6f, 0.0f));
    const auto& f = burning.flames[0];
    const float H = 0.5f * (1.0f + 0.07f * std::sin(1.3f) + 0.04f * std::sin(2.99f));
    EXPECT_NEAR(f.m1[0], H * d.x, 1e-5f);
    EXPECT_NEAR(f.m1[1], H * d.y, 1e-5f);
    EXPECT_NEAR(std::hypot(f.m0[0], f.m0[1], f.m0[2]), 0.26f, 1e-5f);
    EXPECT_NEAR(f.m3[1], 600.0f + (0.5f * H - 0.05f) * d.y, 1e-4f);
    EXPECT_EQ(f.tint, (std::array<float, 4>{0.0f, 1.3f, 1.0f, 0.95f}));
    // A short burn left shrinks the flame to 30 %.
    const auto& small = at::held_stick(hand, 0.2, 0.0f).flames.at(0).m0;
    EXPECT_NEAR(std::hypot(small[0], small[1], small[2]), 0.26f * 0.3f, 1e-5f);
}

ct::TempleRun burnable_run() {
    ct::TempleLevel l;
    ct::Barricade ice;
    ice.ice = 1;
    ice.box = ct::Box{ct::Vec3{0, 0, 0}, ct::Vec3{2, 1, 2}};
    ct::Barricade web;
    web.box = ct::Box{ct::Vec3{4, 0, 0}, ct::Vec3{8, 0.2, 2}};
    l.barricades = {ice, web};
    return ct::TempleRun(l);
}

TEST(TempleUpdate, Burnables) {
    ct::TempleRun run = burnable_run();
    const at::BurnableLook standing = at::burnable_look(run, 0);
    EXPECT_TRUE(standing.visible);
    EXPECT_FLOAT_EQ(standing.matrix[1][1], 1.0f);
    EXPECT_FLOAT_EQ(standing.matrix[3][1], 600.5f);
    EXPECT_EQ(at::burnable_look(run, 1).tint, (std::array<float, 4>{1, 1, 1, 1}));

    struct Case {
        const char* name;
        std::size_t index;
        std::uint32_t state;
        double timer;
        bool visible;
        float scale_x, scale_y, y;
        float red;
    };
    const float melt_half = 1.0f - 0.85f * 0.5f;
    const Case cases[] = {
        {"ice half melted", 0, ct::BARRICADE_RELEASED, 0.6, true, std::sqrt(melt_half), melt_half,
         600.0f + 0.5f * melt_half, 1.5f},
        {"ice never below 5 %", 0, ct::BARRICADE_RELEASED, 12.0, true, std::sqrt(0.05f), 0.05f, 600.025f, 11.0f},
        {"web at 1.2 s", 1, ct::BARRICADE_RELEASED, 1.2, true, 0.2f, 1.0f, 600.16f, 1.0f},
        {"web gone", 1, ct::BARRICADE_GONE, 0.0, false, 0.2f, 1.0f, 600.16f, 1.0f},
    };
    for (const Case& c : cases) {
        run.barricade_states[c.index].state = c.state;
        run.barricade_states[c.index].timer = c.timer;
        const at::BurnableLook look = at::burnable_look(run, c.index);
        EXPECT_EQ(look.visible, c.visible) << c.name;
        EXPECT_NEAR(look.matrix[0][0], c.scale_x, 1e-5f) << c.name;
        EXPECT_NEAR(look.matrix[1][1], c.scale_y, 1e-5f) << c.name;
        EXPECT_NEAR(look.matrix[3][1], c.y, 1e-4f) << c.name;
        EXPECT_NEAR(look.tint[0], c.red, 1e-5f) << c.name;
    }

    // A burning web: nine flames over it, none for a gone one or for ice.
    run.barricade_states[1].state = ct::BARRICADE_RELEASED;
    run.barricade_states[1].timer = 0.0;
    std::vector<mirt::core::InstanceData> flames;
    at::web_flames(run, flames);
    ASSERT_EQ(flames.size(), 9u);
    EXPECT_NEAR(flames[0].m1[1], 0.9f, 1e-6f);
    EXPECT_NEAR(flames[0].m3[0], 6.0f + 0.4f * 0.5f, 1e-5f);
    run.barricade_states[1].state = ct::BARRICADE_GONE;
    flames.clear();
    at::web_flames(run, flames);
    EXPECT_TRUE(flames.empty());
}

TEST(TempleUpdate, SwordCrystalsAndHitWindow) {
    ct::TempleLevel l;
    ct::TempleRun none(l);
    EXPECT_TRUE(at::sword_crystals(none, 1.0f).empty());
    l.sword_spot = ct::Vec3{0, 0, 10};
    ct::TempleRun run(l);
    const auto crystals = at::sword_crystals(run, 0.0f);
    ASSERT_EQ(crystals.size(), 6u);
    EXPECT_NEAR(crystals[0].m3[0], 2.3f, 1e-5f);
    EXPECT_NEAR(crystals[0].m3[1], 601.2f, 1e-4f);
    EXPECT_NEAR(crystals[0].m3[2], -68.0f, 1e-4f);
    run.sword_taken = 1;
    EXPECT_TRUE(at::sword_crystals(run, 0.0f).empty());

    struct Case {
        std::uint8_t weapon, phase, step;
        double time;
        bool hits;
    };
    const Case cases[] = {
        {2, ct::MELEE_HEAVY, 0, 0.34, true}, {2, ct::MELEE_HEAVY, 0, 0.4, false},
        {2, ct::MELEE_LIGHT, 2, 0.13, true}, {2, ct::MELEE_LIGHT, 1, 0.12, false},
        {2, ct::MELEE_LIGHT, 1, 0.07, true}, {2, ct::MELEE_LIGHT, 0, 0.1, true},
        {2, ct::MELEE_REST, 0, 0.1, false},  {1, ct::MELEE_LIGHT, 0, 0.1, false},
    };
    for (const Case& c : cases) {
        run.held_weapon = c.weapon;
        run.player_defence.phase = c.phase;
        run.player_defence.combo_step = c.step;
        run.player_defence.swing_timer = c.time;
        EXPECT_EQ(at::sword_hit_window(run), c.hits)
            << int(c.weapon) << " " << int(c.phase) << " " << int(c.step) << " " << c.time;
    }
}

}  // namespace
