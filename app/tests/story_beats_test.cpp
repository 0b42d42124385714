// The story beats in the application: the embedded catalog read into
// playable scenes, the beats restored from a save document (the older
// flags migrated) and written back by the save command, and what the beat
// rule sees of the world.
#include "app/cinematics/story_beats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/geometric.hpp>

#include "app/app.h"
#include "app/app_catalogs.h"
#include "app/cinematics/cinematic_run.h"
#include "app/colony_scene/colony_scene.h"
#include "app/play/play_core.h"
#include "app/save_game.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace {

namespace app = mirt::app;
namespace cn = mirt::core::cinematics;
namespace cin = mirt::app::cinematics;
namespace json = mirt::save::json;

// A world without a window whose document is `save_text`.
std::unique_ptr<app::App> app_with_save(std::string_view save_text) {
    auto a = std::make_unique<app::App>(mirt::core::Err("no data folder"));
    a->play = std::make_unique<app::play::PlayCore>(app::play::play_core_defaults());
    a->story_beats = std::make_unique<cin::StoryBeats>();
    a->save_doc = std::make_unique<mirt::save::Save>(mirt::save::Save::read(save_text).expect("fixture"));
    return a;
}

}  // namespace

TEST(StoryCatalog, EveryEmbeddedSceneIsPlayable) {
    const cin::StoryBeats sb = cin::StoryBeats::make(app::CinematicCatalog::load());
    ASSERT_EQ(sb.catalog.size(), cn::BEAT_IDS.size());
    for (const std::string_view id : cn::BEAT_IDS) {
        const cn::Scene* scene = sb.find(id);
        ASSERT_NE(scene, nullptr) << id;
        EXPECT_EQ(cn::validate_cinematic_scene(*scene), std::nullopt) << id;
    }
    const cn::Scene& wake = *sb.find("wake");
    EXPECT_EQ(wake.shots.size(), 14u);
    EXPECT_NEAR(cn::scene_length(wake), 39.7, 1e-9);
    EXPECT_EQ(cn::cinematic_required_anchors(wake),
              (std::set<std::string, std::less<>>{"clearing", "crash", "deer_head", "player", "rocket"}));
    // Shot 9: Dezo's wake-up call with its voice, the player lying down.
    const cn::Shot& call = wake.shots[9];
    ASSERT_TRUE(call.line && call.line->voice);
    EXPECT_EQ(call.line->text, "Wake up. Wake up!");
    EXPECT_EQ(*call.line->voice, "cinematics/opening-wake.mp3");
    ASSERT_EQ(call.poses.size(), 1u);
    EXPECT_EQ(call.poses[0].from.rotation, glm::dvec3(88.0, 0.0, 0.0));
    // A line without a voice has none; actions keep their names.
    const cn::Scene& faro = *sb.find("ode-faro-herkent");
    EXPECT_FALSE(faro.shots[2].line->voice);
    EXPECT_EQ(std::get<cn::ActionCue>(faro.shots[0].cues[0].cue).name, "faro_approach");
    EXPECT_TRUE(wake.shots[0].depth_of_field.enabled);
    EXPECT_EQ(wake.shots[0].depth_of_field.f_stop, 2.0);
}

TEST(StoryBeatsSave, OlderSavesMigrateAndTheBeatsRoundTrip) {
    struct Case {
        const char* name;
        const char* extras;  // kept members of the document
        cn::PlayedBeats restored;
    };
    const Case cases[] = {
        {"no beats saved", "", {}},
        {"strings only", R"(,"storyBeats":["ode-rook",7,"x"])", {"ode-rook", "x"}},
        {"not an array", R"(,"storyBeats":"wake")", {}},
        {"an integer task", R"(,"odeKlus":2)", {"ode-faro-herkent", "ode-hut-aankomst", "ode-rook", "sat-signaal"}},
        {"a float task does not count", R"(,"odeKlus":2.0)", {}},
        {"no task", R"(,"odeKlus":0,"odeKnown":1)", {}},
        {"the shard", R"(,"scherf":true)", {"ode-faro-herkent", "ode-hut-aankomst", "ode-rook", "sat-signaal"}},
        {"repaired", R"(,"satRepaired":true)", {"sat-kapot"}},
        {"the gate", R"(,"poortOpen":true,"storyBeats":["wake"])", {"poort-heuvel", "poort-onthuld", "poort-zoem", "wake"}},
    };
    for (const Case& c : cases) {
        auto a = app_with_save(std::string(R"({"cfg":{},"runtime":{})") + c.extras + "}");
        cin::run_story_beats(*a, 0.016);
        EXPECT_TRUE(a->story_beats->restored) << c.name;
        // Without a colony the world is not fresh: "wake" and "bomen" count as played.
        cn::PlayedBeats expected = c.restored;
        expected.insert({"wake", "bomen"});
        EXPECT_EQ(a->story_beats->played, expected) << c.name;

        ASSERT_TRUE(app::write_game_state(*a)) << c.name;
        json::Array ids;
        for (const std::string& id : expected) ids.push_back(json::Value(id));
        EXPECT_EQ(a->save_doc->extras.at("storyBeats"), json::Value(std::move(ids))) << c.name;
        // What was written restores to the same set.
        auto again = app_with_save(a->save_doc->write_json());
        cin::run_story_beats(*again, 0.016);
        EXPECT_EQ(again->story_beats->played, a->story_beats->played) << c.name;
    }
}

TEST(StoryBeatsSave, WithoutADocumentNothingIsRestored) {
    auto a = std::make_unique<app::App>(mirt::core::Err("no data folder"));
    a->play = std::make_unique<app::play::PlayCore>(app::play::play_core_defaults());
    a->story_beats = std::make_unique<cin::StoryBeats>();
    a->story_beats->played.insert("sat-kapot");
    cin::run_story_beats(*a, 0.016);
    EXPECT_TRUE(a->story_beats->restored);
    EXPECT_EQ(a->story_beats->played, (cn::PlayedBeats{"sat-kapot"}));
    EXPECT_FALSE(a->cinematic) << "no beat is due in a world without a colony";
}

TEST(CinematicKeys, PauseFreezesSkipEndsAndMarks) {
    auto a = std::make_unique<app::App>(mirt::core::Err("no data folder"));
    a->play = std::make_unique<app::play::PlayCore>(app::play::play_core_defaults());
    a->story_beats = std::make_unique<cin::StoryBeats>(cin::StoryBeats::make(app::CinematicCatalog::load()));
    EXPECT_FALSE(cin::cinematic_key(*a, "Space", true, false)) << "no cinematic, no claim";

    // "poort-zoem" needs only the player's anchor.
    ASSERT_TRUE(cin::start_cinematic(*a, "poort-zoem"));
    cin::step_cinematic(*a, 1.0);
    ASSERT_TRUE(a->cinematic->line_state);
    const glm::dvec3 eye = a->play->camera.camera.eye_pos;
    EXPECT_NEAR(glm::length(eye - a->cinematic->line_state->eye), 0.0, 1e-9) << "the shot drives the camera";

    EXPECT_TRUE(cin::cinematic_key(*a, "KeyP", true, false));
    EXPECT_TRUE(a->cinematic_paused);
    cin::step_cinematic(*a, 1.0);
    EXPECT_DOUBLE_EQ(a->cinematic->player.scene_time, 1.0) << "paused, the clock stands";
    EXPECT_TRUE(cin::cinematic_key(*a, "KeyP", true, true)) << "a repeat is swallowed";
    EXPECT_TRUE(a->cinematic_paused);
    cin::cinematic_focus(*a, true);
    EXPECT_FALSE(a->cinematic_paused);
    cin::cinematic_focus(*a, false);
    EXPECT_TRUE(a->cinematic_paused);

    // Skipping while paused still ends it on the next step.
    EXPECT_FALSE(cin::cinematic_key(*a, "KeyW", true, false));
    EXPECT_TRUE(cin::cinematic_key(*a, "Enter", true, false));
    cin::step_cinematic(*a, 0.0);
    EXPECT_FALSE(a->cinematic);
    EXPECT_FALSE(a->cinematic_paused);
    EXPECT_TRUE(a->story_beats->played.contains("poort-zoem"));
    EXPECT_DOUBLE_EQ(a->story_beats->retry_cooldown, cin::FINISHED_COOLDOWN);
}

TEST(CinematicStart, WakeWithoutItsOpeningNeverMovesThePlayer) {
    auto a = std::make_unique<app::App>(mirt::core::Err("no data folder"));
    a->play = std::make_unique<app::play::PlayCore>(app::play::play_core_defaults());
    a->story_beats = std::make_unique<cin::StoryBeats>(cin::StoryBeats::make(app::CinematicCatalog::load()));
    a->colony = std::make_unique<app::colony_scene::ColonyScene>();
    a->play->wreck.position = std::array<double, 3>{0.0, 0.999, 0.0447};
    const glm::dvec3 start = a->play->player.controller.up;
    for (int i = 0; i < 30; ++i) cin::run_story_beats(*a, 0.1);
    EXPECT_EQ(cin::next_story_beat(*a), "wake") << "due, but its actors are missing";
    EXPECT_FALSE(a->cinematic);
    EXPECT_EQ(a->play->player.controller.up, start);
    EXPECT_GT(a->story_beats->retry_cooldown, 0.0) << "the next try waits 0.5 s";
}
