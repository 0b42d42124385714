// The story's cinematics over frames on the CPU Vulkan driver: the due
// "wake" waits until the player is free, places the player by the crash,
// holds the controls and Dezo's lines while the opening plays its ship,
// and at its end marks the beat, gives the motion back and shows the held
// line; the player's figure lies down and gets up with the shots' poses;
// a skipped cinematic ends on the next step.
#include "app/cinematics/story_beats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include <glm/geometric.hpp>

#include "app/app.h"
#include "app/app_catalogs.h"
#include "app/cinematics/cinematic_run.h"
#include "app/colony_scene/colony_scene.h"
#include "app/gltf_load.h"
#include "app/opening_scene/opening_scene.h"
#include "app/play/dezo_line.h"
#include "app/play/play_core.h"
#include "app/play/play_step.h"
#include "app/renderer/mesh_slots.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/support/deer_glb.h"
#include "core/mesh_data.h"

namespace {

namespace app = mirt::app;
namespace cin = mirt::app::cinematics;
namespace cn = mirt::core::cinematics;

constexpr double STEP = 0.1;  // s, the largest story step

// The direction `metres` from the player's start at the north pole.
glm::dvec3 from_pole(double metres, double radius) {
    return {std::sin(metres / radius), std::cos(metres / radius), 0.0};
}

}  // namespace

TEST(CinematicFrames, TheDueBeatWaitsForTheFreePlayerAndHandsControlBack) {
    ::unsetenv("MIRT_CUTSCENE");
    ::unsetenv("MIRT_DEMO");
    mirt::test::HeadlessRenderer built("cinematics", "320x200", mirt::test::flat_cloud_init(128, 255));
    ASSERT_TRUE(built.renderer);

    app::App a(mirt::core::Err("no data folder"));
    a.play = std::make_unique<app::play::PlayCore>(app::play::play_core_defaults());
    a.renderer = std::move(built.renderer);
    a.story_beats = std::make_unique<cin::StoryBeats>(cin::StoryBeats::make(app::CinematicCatalog::load()));
    a.colony = std::make_unique<app::colony_scene::ColonyScene>();  // an untouched colony
    const app::GltfModel deer = app::load_gltf_model(mirt::test::deer_glb()).expect("the deer");
    a.story_beats->opening = app::opening_scene::OpeningScene::make(deer, *a.renderer, false);
    ASSERT_TRUE(a.story_beats->opening);
    EXPECT_FALSE(app::opening_scene::OpeningScene::make(app::GltfModel{}, *a.renderer)) << "no deer, no opening";
    app::play::PlayCore& play = *a.play;
    const double radius = play.ground.radius;
    const glm::dvec3 crash = from_pole(40.0, radius);
    play.wreck.position = std::array<double, 3>{crash.x, crash.y, crash.z};
    play.wreck.has_heading = true;
    play.wreck.heading = {0.0, 0.0, 1.0};

    // Hovering, the player is not free: "wake" is due but waits.
    play.player.controller.altitude = 0.4;
    for (int i = 0; i < 10; ++i) cin::update_story_beats(a, STEP);
    EXPECT_FALSE(a.cinematic);
    EXPECT_EQ(cin::next_story_beat(a), "wake");
    EXPECT_TRUE(a.story_beats->wake_pending);
    ASSERT_TRUE(a.story_beats->opening);

    // On the ground it starts: the player wakes 10 to 35 m from the crash,
    // facing it, his motion held.
    play.player.controller.altitude = 0.0;
    const glm::dvec3 moving{0.5, 0.0, -0.25};
    play.player.controller.velocity = moving;
    cin::update_story_beats(a, STEP);
    ASSERT_TRUE(a.cinematic);
    EXPECT_EQ(a.cinematic->player.scene.id, "wake");
    const glm::dvec3 up = play.player.controller.up;
    const double distance = cn::surface_distance(up, crash, radius);
    EXPECT_GE(distance, 9.99);
    EXPECT_LE(distance, 35.01);
    EXPECT_GT(glm::dot(play.player.controller.facing, crash - up), 0.0);
    EXPECT_EQ(play.player.controller.velocity, glm::dvec3(0.0));

    // Dezo's lines wait for the end.
    app::play::dezo_say(a, "Held for later.", 4.0);
    EXPECT_FALSE(play.dezo_line);

    // The ship flies from 9 s and is gone at the end; the camera follows
    // the shots.
    const auto& slots = mirt::app::renderer::state_of(*a.renderer).slots.meshes;
    const auto body = a.story_beats->opening->rocket->body;
    const auto deer_slot = a.story_beats->opening->deer;
    play.placeholder_slot = a.renderer->add_mesh(mirt::core::box_mesh(0.3f, 0.9f, 0.2f, {1.0f, 1.0f, 1.0f}), "figuur");
    const auto figure_up = [&] {
        const auto& t = slots[*play.placeholder_slot].transform;
        return glm::normalize(glm::dvec3(t[4], t[5], t[6]));
    };
    bool ship_seen = false;
    bool deer_seen = false;
    double lying = 0.0;    // the figure's up against the player's up in shot 9
    double standing = 0.0;  // and in shot 13
    int frames = 0;
    glm::dvec3 eye_at_crash{0.0};
    while (a.cinematic && frames < 1000) {
        cin::update_story_beats(a, STEP);
        ++frames;
        if (a.cinematic && a.cinematic->player.scene_time > 15.0 && a.cinematic->player.scene_time < 15.1) {
            ship_seen = slots[body].visible;
        }
        if (a.cinematic && std::fabs(a.cinematic->player.scene_time - 8.0) < 0.05) {
            deer_seen = slots[deer_slot].visible;
            // The deer's head anchor rises above the clearing's ground.
            const auto anchors = cin::cinematic_anchors(a);
            EXPECT_GT(glm::length(anchors.at("deer_head").origin) - glm::length(anchors.at("clearing").origin), 1.0);
        }
        if (a.cinematic && std::fabs(a.cinematic->player.scene_time - 29.0) < 0.05) {
            app::play::place_player_figure(a);
            lying = glm::dot(figure_up(), glm::normalize(play.player.controller.up));
        }
        if (a.cinematic && std::fabs(a.cinematic->player.scene_time - 38.0) < 0.05) {
            app::play::place_player_figure(a);
            standing = glm::dot(figure_up(), glm::normalize(play.player.controller.up));
        }
        if (a.cinematic && std::fabs(a.cinematic->player.scene_time - 19.0) < 0.05) {
            eye_at_crash = play.camera.camera.eye_pos;
        }
    }
    EXPECT_NEAR(frames, 397, 2) << "39.7 s in steps of 0.1 s";
    EXPECT_TRUE(ship_seen);
    EXPECT_TRUE(deer_seen);
    EXPECT_NEAR(lying, std::cos(88.0 * std::numbers::pi / 180.0), 1e-4) << "the player lies on the ground";
    EXPECT_NEAR(standing, 1.0, 1e-6) << "and stands at the end";
    EXPECT_LT(glm::length(eye_at_crash - crash * radius), 60.0) << "the camera watches the crash";
    EXPECT_FALSE(slots[body].visible) << "the opening is hidden after its end";

    // Control is back: the beat is played, the motion returned, the held
    // line shown, and "wake" is no longer due.
    EXPECT_FALSE(a.cinematic);
    EXPECT_TRUE(a.story_beats->played.contains("wake"));
    EXPECT_EQ(play.player.controller.velocity, moving);
    ASSERT_TRUE(play.dezo_line);
    EXPECT_EQ(play.dezo_line->text, "Held for later.");
    EXPECT_NE(cin::next_story_beat(a), "wake");
    EXPECT_NEAR(a.story_beats->retry_cooldown, cin::FINISHED_COOLDOWN, 1e-9);

    // A skip ends a running cinematic on its next step and marks it too.
    ASSERT_TRUE(cin::start_cinematic(a, "poort-zoem"));
    EXPECT_FALSE(cin::start_cinematic(a, "poort-heuvel")) << "never two at once";
    cin::step_cinematic(a, 1.0);
    cin::release_input(a);
    EXPECT_TRUE(a.cinematic);
    cin::step_cinematic(a, 0.0);
    EXPECT_FALSE(a.cinematic);
    EXPECT_TRUE(a.story_beats->played.contains("poort-zoem"));
    // A cinematic whose anchors are missing does not start.
    EXPECT_FALSE(cin::start_cinematic(a, "ode-rook"));
    EXPECT_FALSE(cin::start_cinematic(a, "no-such-scene"));
    a.story_beats.reset();
}
