// Cinematic playback as the player sees it: the camera kept clear of the
// ground and out of obstacles, the subtitle and fade of the overlay over a
// cinematic's clock, the held line's key names at the end, and the posed
// actor's frame.
#include "app/cinematics/story_beats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include <glm/geometric.hpp>

#include "app/app.h"
#include "app/app_catalogs.h"
#include "app/cinematics/cinematic_run.h"
#include "app/colony_scene/colony_scene.h"
#include "app/hud/cinematic_overlay.h"
#include "app/play/dezo_line.h"
#include "app/play/play_core.h"
#include "core/planet/planet_ground.h"
#include "core/sim/obstacles/obstacles.h"

namespace {

namespace app = mirt::app;
namespace cn = mirt::core::cinematics;
namespace cin = mirt::app::cinematics;
namespace hud = mirt::app::hud;

constexpr double RADIUS = 1000.0;

std::unique_ptr<app::App> app_with_catalog() {
    auto a = std::make_unique<app::App>(mirt::core::Err("no data folder"));
    a->play = std::make_unique<app::play::PlayCore>(app::play::play_core_defaults());
    a->story_beats = std::make_unique<cin::StoryBeats>(cin::StoryBeats::make(app::CinematicCatalog::load()));
    return a;
}

// The direction `metres` along the surface from the north pole towards +x.
glm::dvec3 from_pole(double metres) { return {std::sin(metres / RADIUS), std::cos(metres / RADIUS), 0.0}; }

}  // namespace

TEST(CinematicCamera, TheEyeSlidesOutOfObstaclesAndStaysAboveTheGround) {
    mirt::core::PlanetGround ground;
    ground.radius = RADIUS;
    auto obstacles = std::make_shared<mirt::core::sim::Obstacles>(RADIUS);
    obstacles->add_circle(from_pole(0.0), 2.0);  // a 2 m post at the pole
    obstacles->rebuild_index();
    struct Case {
        const char* name;
        glm::dvec3 eye;
        bool with_obstacles;
        double want_height;  // above the planet centre
        double want_from_post_min;  // surface metres from the post, at least
        double want_from_post_max;
    };
    const Case cases[] = {
        {"high above the post: untouched", from_pole(0.5) * (RADIUS + 20.0), true, RADIUS + 20.0, 0.49, 0.51},
        {"low in the post: slid out to its rim", from_pole(0.5) * (RADIUS + 1.5), true, RADIUS + 1.5, 2.5, 2.6},
        {"low in the post without a map: stays", from_pole(0.5) * (RADIUS + 1.5), false, RADIUS + 1.5, 0.49, 0.51},
        {"under the ground: lifted 0.65 m", from_pole(10.0) * (RADIUS - 3.0), true, RADIUS + 0.65, 9.99, 10.01},
        {"just over the ground: lifted", from_pole(10.0) * (RADIUS + 0.2), true, RADIUS + 0.65, 9.99, 10.01},
    };
    for (const Case& c : cases) {
        ground.obstacles = c.with_obstacles ? obstacles : nullptr;
        const glm::dvec3 eye = cin::clear_of_ground(ground, c.eye);
        EXPECT_NEAR(glm::length(eye), c.want_height, 1e-6) << c.name;
        const double from_post = cn::surface_distance(glm::normalize(eye), from_pole(0.0), RADIUS);
        EXPECT_GE(from_post, c.want_from_post_min) << c.name;
        EXPECT_LE(from_post, c.want_from_post_max) << c.name;
    }
}

TEST(CinematicOverlay, SubtitlesSitAboveTheBottomBar) {
    // Two lines at 21 px on a 1000 × 720 HUD: the bar is 68.4 px, the text
    // block starts at 571.6 and the box spans 541.6 to 645.6.
    EXPECT_EQ(hud::subtitle_size(1000.0f), 21.0f);
    EXPECT_EQ(hud::subtitle_wrap(1000.0f), 820.0f);
    const hud::SubtitleLayout wide = hud::layout_subtitle(2, 1000.0f, 720.0f);
    EXPECT_NEAR(hud::letterbox_bar(720.0f), 68.4f, 1e-4f);
    EXPECT_NEAR(wide.top, 571.6f, 1e-3f);
    EXPECT_NEAR(wide.box_y, 541.6f, 1e-3f);
    EXPECT_NEAR(wide.box_y + wide.box_h, 645.6f, 1e-3f);
    EXPECT_NEAR(wide.box_x, 74.0f, 1e-3f);
    EXPECT_NEAR(wide.box_w, 852.0f, 1e-3f) << "the box keeps the full wrap width";
    // A 500 px wide HUD: 17 px text wrapped at 436 px; a low one keeps the
    // 38 px bar.
    EXPECT_EQ(hud::subtitle_size(500.0f), 17.0f);
    EXPECT_EQ(hud::subtitle_wrap(500.0f), 436.0f);
    const hud::SubtitleLayout narrow = hud::layout_subtitle(1, 500.0f, 300.0f);
    EXPECT_EQ(narrow.line, 24.0f);
    EXPECT_NEAR(narrow.top, 300.0f - 38.0f - 24.0f - 24.0f, 1e-4f);

    EXPECT_EQ(hud::speaker_label("Dezo"), "ZODU");
    EXPECT_EQ(hud::speaker_label("Navigator"), "NAVIGATOR");
}

TEST(CinematicOverlay, OpeningFlashesAtTheImpactAndTheStop) {
    struct Case {
        double t;
        double alpha;
    };
    const double impact_peak = 0.18 * (1.0 - 4.0 * 0.03) * (1.0 - 4.0 * 0.03);
    const double stop_peak = 0.92 * (1.0 - 0.03 / 0.7) * (1.0 - 0.03 / 0.7);
    const Case cases[] = {
        {18.19, 0.0}, {18.2, 0.0}, {18.23, impact_peak}, {18.45, 0.0}, {20.6, 0.0},
        {20.63, stop_peak}, {20.95, 0.92 * 0.5 * 0.5}, {21.3, 0.0}, {25.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(hud::opening_flash(c.t), c.alpha, 1e-9) << c.t;
    EXPECT_NEAR(stop_peak, 0.84, 0.01);
}

TEST(CinematicOverlay, LineAndFadeFollowTheCinematicClock) {
    auto a = app_with_catalog();
    EXPECT_FALSE(cin::cinematic_overlay_view(*a).running);
    // "poort-waarschuwing": one 6 s shot with Duz's line, faded in over 0.35 s.
    ASSERT_TRUE(cin::start_cinematic(*a, "poort-waarschuwing"));
    hud::CinematicOverlayView v = cin::cinematic_overlay_view(*a);
    EXPECT_TRUE(v.running);
    EXPECT_FALSE(v.has_shot) << "black until the first sample";
    EXPECT_EQ(v.title, "They Are Listening");

    struct Case {
        double step;  // s, before the view is read
        double fade;
    };
    const Case cases[] = {{0.1, 1.0 - 0.1 / 0.35}, {0.2, 1.0 - 0.3 / 0.35}, {0.1, 0.0}, {2.0, 0.0}};
    double t = 0.0;
    for (const Case& c : cases) {
        cin::step_cinematic(*a, c.step);
        t += c.step;
        v = cin::cinematic_overlay_view(*a);
        EXPECT_TRUE(v.has_shot) << t;
        EXPECT_NEAR(v.time, t, 1e-9);
        EXPECT_NEAR(v.fade, c.fade, 1e-9) << t;
        ASSERT_TRUE(v.subtitle) << t;
        EXPECT_EQ(v.subtitle->speaker, "Duz");
        EXPECT_EQ(v.subtitle->text, "When that door opens, they will hear it beneath the crust. Be ready.");
    }
    a->cinematic_paused = true;
    EXPECT_TRUE(cin::cinematic_overlay_view(*a).paused);
}

TEST(CinematicEnd, TheHeldLineNamesTheKeys) {
    auto a = app_with_catalog();
    ASSERT_TRUE(cin::start_cinematic(*a, "poort-zoem"));
    app::play::dezo_say(*a, "Press {interact} to open it.", 5.0);
    ASSERT_FALSE(a->play->dezo_line) << "held while the cinematic runs";
    cin::step_cinematic(*a, 0.5);
    cin::release_input(*a);
    cin::step_cinematic(*a, 0.0);
    ASSERT_FALSE(a->cinematic);
    ASSERT_TRUE(a->play->dezo_line);
    EXPECT_EQ(a->play->dezo_line->text, "Press E to open it.");
    EXPECT_NEAR(a->play->dezo_line->expires_at, a->play->play_clock + 5.0, 1e-9);
    EXPECT_EQ(cin::expand_prompt_text("{nope} stays", false), "{nope} stays");
}

TEST(CinematicActors, ThePoseOfThePlayerLaysTheFigureDown) {
    auto a = app_with_catalog();
    EXPECT_EQ(cin::actor_pose(*a, "player"), nullptr);
    // "poort-zoem" raises the right arm for the whole shot.
    ASSERT_TRUE(cin::start_cinematic(*a, "poort-zoem"));
    cin::step_cinematic(*a, 1.0);
    const cn::PoseFrame* pose = cin::actor_pose(*a, "player");
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(cin::actor_pose(*a, "ode"), nullptr);
    const auto arm = std::find_if(pose->bones.begin(), pose->bones.end(),
                                  [](const auto& b) { return b.first == "upperArmR"; });
    ASSERT_NE(arm, pose->bones.end());
    EXPECT_EQ(arm->second, glm::dvec3(0.0, -70.0, 20.0));

    // The figure's frame of a posed actor: lifted, then turned.
    struct Case {
        glm::dvec3 offset;
        glm::dvec3 rotation;
        glm::dvec3 point;  // in the figure's frame
        glm::dvec3 moved;
    };
    const double c88 = std::cos(88.0 * std::numbers::pi / 180.0);
    const double s88 = std::sin(88.0 * std::numbers::pi / 180.0);
    const Case cases[] = {
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.3, 1.7, 0.2}, {0.3, 1.7, 0.2}},
        // Lying down: the head (1.7 m up) goes forward, 0.29 m over the ground.
        {{0.0, 0.29, 0.0}, {88.0, 0.0, 0.0}, {0.0, 1.7, 0.0}, {0.0, 0.29 + 1.7 * c88, 1.7 * s88}},
        {{0.0, 0.0, 0.0}, {0.0, 90.0, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}},
        // Rx · Ry: the yaw first, then the pitch.
        {{1.0, 0.0, 0.0}, {90.0, 90.0, 0.0}, {0.0, 0.0, 1.0}, {2.0, 0.0, 0.0}},
        {{0.0, 0.0, 0.0}, {90.0, 90.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}},
    };
    for (const Case& c : cases) {
        cn::PoseFrame p;
        p.offset = c.offset;
        p.rotation = c.rotation;
        const glm::dvec4 moved = cn::actor_local_transform(p) * glm::dvec4(c.point, 1.0);
        EXPECT_NEAR(glm::length(glm::dvec3(moved) - c.moved), 0.0, 1e-9)
            << c.rotation.x << " " << c.rotation.y << " " << c.rotation.z;
    }
}

TEST(CinematicStaging, SpotsNearBuildingsAreBlockedAndTheNearestTreeIsTheAnchor) {
    auto a = app_with_catalog();
    const double radius = a->play->ground.radius;
    const auto along = [&](double metres) {
        return glm::dvec3(std::sin(metres / radius), std::cos(metres / radius), 0.0);
    };
    EXPECT_FALSE(cin::cinematic_spot_blocked(*a, along(0.0), 2.0)) << "no colony, nothing blocks";
    EXPECT_FALSE(cin::nearest_tree(*a));

    a->colony = std::make_unique<app::colony_scene::ColonyScene>();
    mirt::core::sim::ColonyBuilding hut;
    hut.dir = along(100.0);
    a->colony->colony_buildings.push_back(hut);
    // A building without model bounds counts 5.6 m, plus the margin.
    struct Case {
        double at;
        double margin;
        bool blocked;
    };
    const Case cases[] = {{100.0, 0.0, true}, {107.5, 2.0, true}, {107.7, 2.0, false}, {92.5, 2.0, true},
                          {105.5, 0.0, true}, {105.7, 0.0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(cin::cinematic_spot_blocked(*a, along(c.at), c.margin), c.blocked) << c.at << " m, " << c.margin;
    }

    // Trees at 40 m, 20 m and again 20 m: the first of the nearest.
    const auto dir3 = [](const glm::dvec3& d) { return app::colony_scene::Dir3{d.x, d.y, d.z}; };
    a->colony->standing_trees = {{0, dir3(along(40.0))}, {1, dir3(along(20.0))}, {2, dir3(along(20.0))}};
    const std::optional<glm::dvec3> tree = cin::nearest_tree(*a);
    ASSERT_TRUE(tree);
    EXPECT_NEAR(glm::length(*tree - along(20.0)), 0.0, 1e-12);
}

TEST(CinematicStaging, TheDeveloperSwitchStandsThePlayerBesideTheTree) {
    auto a = app_with_catalog();
    const double radius = a->play->ground.radius;
    const auto along = [&](double metres) {
        return glm::dvec3(std::sin(metres / radius), std::cos(metres / radius), 0.0);
    };
    a->colony = std::make_unique<app::colony_scene::ColonyScene>();
    const glm::dvec3 tree = along(300.0);
    a->colony->standing_trees = {{0, {tree.x, tree.y, tree.z}}};
    struct Case {
        const char* name;
        bool hut_at_tree;  // a building whose 7.6 m blocks the first ring
        double distance;
    };
    const Case cases[] = {{"the first spot of the first ring", false, 6.0},
                          {"the first ring blocked: the second", true, 10.0}};
    for (const Case& c : cases) {
        a->colony->colony_buildings.clear();
        if (c.hut_at_tree) {
            mirt::core::sim::ColonyBuilding hut;
            hut.dir = tree;
            a->colony->colony_buildings.push_back(hut);
        }
        a->play->player.controller.up = glm::dvec3(0.0, 1.0, 0.0);
        cin::stage_for_developer(*a, "bomen");
        const glm::dvec3 at = a->play->player.controller.up;
        EXPECT_NEAR(cn::surface_distance(at, tree, radius), c.distance, 1e-6) << c.name;
        const glm::dvec3 to_tree = glm::normalize(tree - glm::dot(tree, at) * at);
        EXPECT_NEAR(glm::dot(a->play->player.controller.facing, to_tree), 1.0, 1e-9) << c.name;
    }
    // A scene whose subject this world lacks leaves the player where he is.
    const glm::dvec3 before = a->play->player.controller.up;
    cin::stage_for_developer(*a, "ode-rook");
    EXPECT_EQ(a->play->player.controller.up, before);

    // "bomen" plays by the tree nearest to the player.
    ASSERT_TRUE(cin::start_cinematic(*a, "bomen"));
    ASSERT_TRUE(a->story_beats->tree_anchor);
    EXPECT_NEAR(glm::length(*a->story_beats->tree_anchor - tree), 0.0, 1e-12);
    EXPECT_TRUE(cin::cinematic_anchors(*a).contains("tree"));
}

TEST(CinematicFurrow, TheRevealReplacesTheCrashSiteRecord) {
    auto a = app_with_catalog();
    const double inf = std::numeric_limits<double>::infinity();
    cin::set_furrow_reveal(*a, 5.0);
    EXPECT_FALSE(a->play->ground.crash_site) << "no crash site, nothing";

    auto site = std::make_shared<mirt::core::CrashSite>();
    site->furrow_front = inf;
    a->play->ground.crash_site = site;
    const std::shared_ptr<const mirt::core::CrashSite> held = a->play->ground.crash_site;
    cin::set_furrow_reveal(*a, inf);
    EXPECT_EQ(a->play->ground.crash_site, held) << "unchanged value, same record";
    cin::set_furrow_reveal(*a, -12.5);
    EXPECT_EQ(a->play->ground.crash_site->furrow_front, -12.5);
    EXPECT_EQ(held->furrow_front, inf) << "a reader of the old record keeps its value";
}
