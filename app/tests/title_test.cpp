// The title menu without a window: the screenshot switch's value, the
// column's layout and scroll extent, the prompt's rules and the wheel.
#include "app/title/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <glm/geometric.hpp>

#include "app/hud/hud.h"
#include "app/renderer/prepare.h"
#include "app/title/title_frame.h"
#include "app/title/title_menu.h"
#include "app/title/title_scene.h"
#include "core/mesh_data.h"
#include "core/planet/planet_ground.h"

namespace {

namespace title = mirt::app::title;
using mirt::app::hud::HitArea;
using mirt::app::hud::Hud;
using mirt::app::hud::HudAction;

TEST(TitleShot, ValueSplitsAtTheFirstColon) {
    struct Case {
        std::optional<std::string> value;
        std::optional<std::string> path;  // none: the switch is off
        double seconds;
    };
    const Case cases[] = {
        {"shots/title.png:3", "shots/title.png", 3.0},
        {"title.png:abc", "title.png", 1.0},
        {"title.png", std::nullopt, 0.0},
        {"c:/tmp/t.png:2", "c", 1.0},
        {"title.png:-1", "title.png", -1.0},
        {"title.png:+2.5", "title.png", 2.5},
        {"title.png: 2", "title.png", 1.0},
        {":4", "", 4.0},
        {std::nullopt, std::nullopt, 0.0},
    };
    for (const Case& c : cases) {
        const auto shot = title::parse_title_shot(c.value);
        ASSERT_EQ(shot.has_value(), c.path.has_value()) << c.value.value_or("(unset)");
        if (!shot) continue;
        EXPECT_EQ(shot->path, *c.path);
        EXPECT_EQ(shot->seconds, c.seconds) << *c.value;
    }
    // NaN parses; a clock never reaches it.
    const auto nan = title::parse_title_shot(std::string("t.png:NaN"));
    ASSERT_TRUE(nan);
    EXPECT_FALSE(10.0 >= nan->seconds);
}

const HitArea* area_of(const Hud& hud, const HudAction& key) {
    const auto& areas = hud.hit_areas();
    const auto it = std::find_if(areas.begin(), areas.end(), [&](const HitArea& a) { return a.action == key; });
    return it == areas.end() ? nullptr : &*it;
}

// One drawn frame of the menu on a 1280 × 720 HUD without a scene.
void draw(title::TitleState& state, Hud& hud, double clock = 5.0) {
    hud.begin_frame(1280, 720, 1.0f, static_cast<float>(clock), std::nullopt);
    title::draw_title_menu(state, hud, {clock, false, false, 1.0f});
}

TEST(TitleMenu, ColumnLayoutWithoutSaves) {
    Hud hud = Hud::without_gpu();
    title::TitleState state;
    state.press_any_button = false;
    draw(state, hud);

    const HitArea* new_game = area_of(hud, {title::TITLE_NEW_GAME, 0, 0});
    ASSERT_NE(new_game, nullptr);
    EXPECT_FLOAT_EQ(new_game->x0, 640.0f - 230.0f);
    EXPECT_FLOAT_EQ(new_game->x1, 640.0f + 230.0f);
    // Without saves the temple row follows the caption directly.
    const HitArea* desert = area_of(hud, {title::TITLE_TEMPLE, 0, 0});
    ASSERT_NE(desert, nullptr);
    EXPECT_FLOAT_EQ(desert->y0, new_game->y0 + 102.0f);
    const HitArea* rimeling = area_of(hud, {title::TITLE_RIMELING, 0, 0});
    ASSERT_NE(rimeling, nullptr);
    EXPECT_FLOAT_EQ(rimeling->y0, desert->y0 + 480.0f);
    // The content ends 528 below the row, plus a 48 px margin.
    EXPECT_FLOAT_EQ(state.scroll_max, desert->y0 + 528.0f + 48.0f - 720.0f);
    EXPECT_EQ(hud.hit_areas().size(), 14u);
}

TEST(TitleMenu, SlotCardsPushTheTemplesDown) {
    Hud hud = Hud::without_gpu();
    title::TitleState state;
    state.press_any_button = false;
    state.slots = {{"game-1", "   ", 20}, {"game-2", "Second", 10}};
    draw(state, hud);
    const HitArea* new_game = area_of(hud, {title::TITLE_NEW_GAME, 0, 0});
    const HitArea* second = area_of(hud, {title::TITLE_LOAD, 0, 1});
    const HitArea* desert = area_of(hud, {title::TITLE_TEMPLE, 0, 0});
    ASSERT_TRUE(new_game && second && desert);
    EXPECT_FLOAT_EQ(second->y0, new_game->y0 + 102.0f + 24.0f + 62.0f);
    EXPECT_FLOAT_EQ(desert->y0, new_game->y0 + 102.0f + 24.0f + 2 * 62.0f + 10.0f);
}

TEST(TitleMenu, PromptBlocksScrollAndClicks) {
    Hud hud = Hud::without_gpu();
    title::TitleState state;
    draw(state, hud);
    EXPECT_EQ(state.scroll_max, 0.0f);
    EXPECT_TRUE(hud.hit_areas().empty());

    title::title_wheel(state, -3.0f);
    EXPECT_EQ(state.scroll, 0.0f);
    // The first click only dismisses the prompt, even over an entry.
    const HitArea fake{{title::TITLE_NEW_GAME, 0, 0}, 0.0f, 0.0f, 100.0f, 100.0f};
    EXPECT_EQ(title::title_click(state, {&fake, 1}, std::array<float, 2>{50.0f, 50.0f}), std::nullopt);
    EXPECT_FALSE(state.press_any_button);
    EXPECT_EQ(title::title_click(state, {&fake, 1}, std::array<float, 2>{50.0f, 50.0f}),
              (HudAction{title::TITLE_NEW_GAME, 0, 0}));
    // Without a known pointer nothing is chosen.
    EXPECT_EQ(title::title_click(state, {&fake, 1}, std::nullopt), std::nullopt);
}

TEST(TitleMenu, ScrollEasesAndSnapsToItsTarget) {
    title::TitleState state;
    state.scroll_max = 500.0f;
    state.scroll = 900.0f;
    title::ease_scroll(state, 0.016f);
    EXPECT_EQ(state.scroll, 500.0f);
    EXPECT_GT(state.scroll_shown, 0.0f);
    EXPECT_LT(state.scroll_shown, 500.0f);
    for (int i = 0; i < 200; ++i) title::ease_scroll(state, 0.016f);
    EXPECT_EQ(state.scroll_shown, 500.0f);
    // A long frame eases at most 0.1 s worth.
    state.scroll = 0.0f;
    title::ease_scroll(state, 2.0f);
    EXPECT_NEAR(state.scroll_shown, 500.0f * std::exp(-1.4f), 0.01f);
}

}  // namespace

namespace {

mirt::app::renderer::FrameInput frame_for(float scroll, std::uint32_t w, std::uint32_t h) {
    title::TitleScene scene;
    scene.up = {0.0f, 1.0f, 0.0f};
    scene.forward = {0.0f, 0.0f, 1.0f};
    scene.right = {1.0f, 0.0f, 0.0f};
    scene.anchor = {0.0f, 510.0f, 0.0f};
    scene.planet_radius = 320.0f;
    mirt::app::renderer::FrameInput f;
    title::title_frame_input(scene, 0.0, scroll, w, h, f);
    return f;
}

TEST(TitleScene, CameraRisesWithTheScrollAndWideScreensShift) {
    // t = 0: no sway; the eye is 2.35 m from the focus at 50° (S = 0) or 80°
    // (S = 1) above the horizontal, and S = 1 lowers everything by 52 m.
    const auto low = frame_for(0.0f, 1000, 1000);
    const glm::vec3 focus0{0.45f, 510.0f + 0.82f, 0.0f};
    const glm::vec3 d0 = low.camera_position - focus0;
    EXPECT_NEAR(std::atan2(d0.y, d0.z), 50.0f * std::numbers::pi_v<float> / 180.0f, 1e-3f);

    const auto high = frame_for(1.0f, 1000, 1000);
    const glm::vec3 focus1{0.45f, 510.0f - 52.0f + 0.82f, 0.0f};
    const glm::vec3 d1 = high.camera_position - focus1;
    EXPECT_NEAR(std::atan2(d1.y, d1.z), 80.0f * std::numbers::pi_v<float> / 180.0f, 1e-3f);
    EXPECT_NEAR(glm::length(glm::vec3(0.0f, d1.y, d1.z)), 2.35f, 1e-3f);

    EXPECT_NEAR(low.projection[1][1], 2.4750869f, 1e-5f);
    EXPECT_NEAR(low.projection[2][2], -1.00004f, 1e-5f);
    EXPECT_NEAR(low.projection[3][2], -0.100004f, 1e-6f);
    EXPECT_EQ(frame_for(0.0f, 1250, 1000).projection[2][0], 0.0f);
    EXPECT_EQ(frame_for(0.0f, 1260, 1000).projection[2][0], -0.34f);
}

TEST(TitleScene, DirectionTurnsTowardTheNorthAxis) {
    const glm::dvec3 d = title::scene_direction({0.0, 0.0, 1.0});
    EXPECT_NEAR(glm::length(d), 1.0, 1e-12);
    EXPECT_NEAR(std::acos(d.z) * 180.0 / std::numbers::pi, 51.709, 1e-3);
    EXPECT_GT(d.y, 0.0);
}

TEST(TitleTrees, PastelRampEnds) {
    const glm::vec3 last = title::pastel_ramp_colour(1.0f, 0.5f);
    EXPECT_NEAR(last.x, 0.7156935f * 0.92f, 1e-5f);
    EXPECT_NEAR(last.y, 0.5271151f * 0.92f, 1e-5f);
    EXPECT_NEAR(last.z, 0.7454042f * 0.92f, 1e-5f);
    const glm::vec3 first = title::pastel_ramp_colour(0.0f, 0.0f);
    EXPECT_NEAR(first.x, 0.8148466f * 0.84f, 1e-5f);
    EXPECT_NEAR(first.z, 0.6444797f * 0.84f, 1e-5f);
}

// A tree stands on the noise ground at its direction, upright, turned by its
// yaw about the up axis; near a pole the reference axis is x.
TEST(TitleTrees, InstancesStandUprightWithTheirYaw) {
    mirt::core::PlanetGround ground;
    ground.radius = title::FALLBACK_RADIUS;
    ground.amplitude = title::FALLBACK_AMPLITUDE;
    ground.seed = title::FALLBACK_SEED;
    struct Case {
        std::array<double, 5> item;
        glm::vec3 z;  // the tree's third axis
    };
    const double s = std::sqrt(1.0 - 0.995 * 0.995);
    const Case cases[] = {
        {{0.0, 0.0, 0.0, 2.0, 0.0}, {1.0f, 0.0f, 0.0f}},    // +z: e = y × z = x
        {{0.0, 0.0, 0.0, 1.0, 90.0}, {0.0f, 1.0f, 0.0f}},   // turned a quarter about z
        {{0.0, 0.0, 0.995, s, 0.0}, {0.0f, static_cast<float>(-s), 0.995f}},  // x × p, unit
    };
    for (const Case& c : cases) {
        const auto [tinted, plain] = title::tree_instances(ground, nullptr, c.item, {1.0f, 1.0f, 1.0f});
        const glm::dvec3 p = glm::normalize(glm::dvec3(c.item[1], c.item[2], c.item[3]));
        const double h = ground.surface_height_at(p);
        EXPECT_NEAR(tinted.m3[0], p.x * h, 1e-3);
        EXPECT_NEAR(tinted.m3[2], p.z * h, 1e-3);
        EXPECT_NEAR(tinted.m1[1], p.y, 1e-6);
        EXPECT_NEAR(tinted.m2[0], c.z.x, 1e-5) << c.item[4];
        EXPECT_NEAR(tinted.m2[1], c.z.y, 1e-5) << c.item[4];
        EXPECT_NEAR(tinted.m2[2], c.z.z, 1e-5) << c.item[4];
        EXPECT_EQ(tinted.extra, 0.0f) << "no planet, no snow";
        EXPECT_EQ(plain.tint, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.0f}));
        EXPECT_EQ(plain.m2, tinted.m2);
        EXPECT_GT(tinted.tint[1], 0.2f);
        EXPECT_EQ(tinted.tint[3], 0.0f);
    }
}

}  // namespace
