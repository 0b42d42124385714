// Tests of the application state's construction: the road (title screen or
// straight into a world), the start switches and preference files, the
// built-in catalogs, the start-up slot, and the capture jobs' parameters.
//
// Every test sets the variables it relies on and clears the others; a test
// that opens a slot does so in a forked child (a process opens one slot).

#include "app/app.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_catalogs.h"
#include "app/headless.h"
#include "app/lib.h"
#include "app/preference_files.h"
#include "app/tests/support/fixtures.h"
#include "app/title/title.h"
#include "app/trailer/trailer.h"
#include "core/base/log.h"
#include "core/tests/support/child_process.h"
#include "desktop/data_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace mirt::app;

// [SECTION] Helpers

// Every variable that the construction reads, cleared for each test.
const char* const START_VARS[] = {
    "MIRT_DEMO",           "MIRT_SHOT",          "MIRT_DRUKTE",        "MIRT_POM",
    "MIRT_TEMPLE",         "MIRT_QUALITY",       "MIRT_RENDER_SCALE",  "MIRT_HEADLESS",
    "MIRT_SLOT",           "MIRT_METROPOOL",     "MIRT_RIDEROVIR",     "MIRT_BUITENPOST",
    "MIRT_COMPANION_DEMO", "MIRT_ORBITAL",       "MIRT_SANDBOUND_DEMO", "MIRT_RIMELING_DEMO",
    "MIRT_HANGAR_DEMO",    "MIRT_OPEN_SLOT",     "MIRT_SAVE_NAME",     "MIRT_ASSETS",
    "LOCALAPPDATA",        "XDG_DATA_HOME",      "CI",
};

using Vars = std::vector<mirt::test::EnvVar>;

// The application state as the run builds it, with the data folder resolved
// from the variables the test set.
std::unique_ptr<App> make_app() { return app_new(mirt::desktop::data_dir()); }

// A temporary folder used as HOME and (below "data") as MIRT_DATA_DIR, with
// the start variables cleared; `set` changes variables until the test ends.
class AppState : public ::testing::Test {
protected:
    AppState() : env_(START_VARS, {{"HOME", root_.c_str()}, {"MIRT_DATA_DIR", data().c_str()}}) {}

    void set(const char* name, const char* value) { env_.set(name, value); }
    void set(const Vars& vars) { env_.set(vars); }

    void write(const fs::path& path, std::string_view bytes) const {
        mirt::test::write_file(path, bytes);
    }
    // A listed slot: an old-form document is enough.
    void make_slot(std::string_view id) const {
        write(data() / "saves" / id / "save.json", R"({"cfg":{},"runtime":{}})");
    }

    fs::path data() const { return root_ / "data"; }

    const mirt::test::TempDir tmp_{"mirt-app"};
    const fs::path root_ = tmp_.path();
    mirt::test::EnvScope env_;
};

// [SECTION] The road

TEST_F(AppState, NoSwitchesAndNoSlotsGiveTheTitleScreenWithGameOne) {
    const auto app = make_app();
    ASSERT_NE(app->title, nullptr);
    EXPECT_TRUE(app->title->slots.empty());
    EXPECT_EQ(app->title->new_slot.name, "Game 1");
    EXPECT_EQ(app->title->new_slot.id, "game-1");
    EXPECT_EQ(app->title->pending_open, std::nullopt);
    // Nothing is opened or created for the title screen.
    EXPECT_FALSE(fs::exists(data() / "saves"));
}

TEST_F(AppState, NewGameTakesTheFirstFreeNumber) {
    make_slot("game-1");
    make_slot("game-3");
    set("MIRT_OPEN_SLOT", "game-3");
    const auto app = make_app();
    ASSERT_NE(app->title, nullptr);
    EXPECT_EQ(app->title->slots.size(), 2u);
    EXPECT_EQ(app->title->new_slot.name, "Game 2");
    EXPECT_EQ(app->title->new_slot.id, "game-2");
    EXPECT_EQ(app->title->pending_open, "game-3");
}

TEST_F(AppState, SwitchesThatSkipTheTitleScreen) {
    struct Case {
        Vars vars;
        bool title;
    };
    const Case cases[] = {
        {{{"MIRT_DEMO", "1"}}, false},
        {{{"MIRT_DEMO", "metropool"}}, true},
        {{{"MIRT_HEADLESS", "1"}}, false},
        {{{"MIRT_HEADLESS", "true"}}, true},
        {{{"MIRT_SLOT", ""}}, false},
        {{{"MIRT_RIDEROVIR", "0"}}, true},
        {{{"MIRT_RIDEROVIR", "1"}}, false},
        {{{"MIRT_RIDEROVIR", "yes"}}, false},
        {{{"MIRT_METROPOOL", ""}}, true},
        {{{"MIRT_METROPOOL", "00"}}, false},
        {{{"MIRT_HANGAR_DEMO", "1"}}, true},
        {{{"MIRT_OPEN_SLOT", ""}}, true},
    };
    for (const Case& c : cases) {
        for (const char* name : START_VARS) ::unsetenv(name);
        set(c.vars);
        EXPECT_EQ(make_app()->title != nullptr, c.title) << c.vars[0].first << "=" << c.vars[0].second;
    }
}

TEST_F(AppState, WithoutADataFolderTheRunGoesStraightIntoAWorld) {
    set({{"MIRT_DATA_DIR", nullptr}, {"HOME", nullptr}});
    EXPECT_EQ(make_app()->title, nullptr);
}

// [SECTION] Start switches and preference files

TEST_F(AppState, StartSwitchFields) {
    set({{"MIRT_SHOT", "C:\\shots\\a.png:120"}, {"MIRT_TEMPLE", "ijs"}, {"MIRT_POM", "0"}});
    auto app = make_app();
    EXPECT_FALSE(app->demo_mode);
    ASSERT_TRUE(app->shot_request.has_value());
    EXPECT_EQ(app->shot_request->path, "C:\\shots\\a.png");
    EXPECT_EQ(app->shot_request->frame, 120u);
    EXPECT_EQ(app->start_temple, 1);
    EXPECT_FALSE(pom_flags.edge_relief.load());
    EXPECT_FALSE(pom_flags.sandstone_parallax.load());
    EXPECT_EQ(app->frame_counter, 0u);
    EXPECT_FALSE(app->exit_requested);
    EXPECT_FALSE(app->renderer || app->window || app->save_doc);

    set({{"MIRT_DEMO", "1"}, {"MIRT_POM", "00"}, {"MIRT_TEMPLE", nullptr}});
    app = make_app();
    EXPECT_TRUE(app->demo_mode);
    EXPECT_EQ(app->start_temple, NO_TEMPLE);
    EXPECT_TRUE(pom_flags.edge_relief.load());
    EXPECT_TRUE(pom_flags.sandstone_parallax.load());
}

TEST_F(AppState, CrowdLevelFromTheSwitchThenTheFile) {
    struct Case {
        const char* drukte;             // MIRT_DRUKTE; null: unset
        std::optional<std::string> file;  // ".mirt-city-drukte"; none: absent
        int level;
    };
    const Case cases[] = {
        {nullptr, std::nullopt, 1},
        {"  HIGH \t", "laag", 2},
        {"very", "laag\n", 0},
        {"very", "heel druk", 1},
        {nullptr, " Hoog", 2},
        {"", std::nullopt, 1},
    };
    const fs::path file = root_ / std::string(CROWD_FILE);
    for (const Case& c : cases) {
        fs::remove(file);
        if (c.file) write(file, *c.file);
        set("MIRT_DRUKTE", c.drukte);
        EXPECT_EQ(make_app()->crowd_level, c.level) << (c.drukte ? c.drukte : "(unset)");
    }
}

TEST_F(AppState, CheatsFileLines) {
    write(root_ / std::string(CHEATS_FILE),
          "god=1\n"
          "noclip = 1\r\n"
          "energie=true\n"
          "vrij\n"
          "lucht=1\n"
          "lucht=0\n"
          "GROEI=1\n"
          "stamina=1=1\n"
          "unknown=1\n"
          "duzizoze_vuurstop=1");  // the last line needs no line feed
    const Cheats cheats = make_app()->cheats;
    Cheats expected;
    expected.god = true;
    expected.noclip = true;
    expected.duzizoze_vuurstop = true;
    EXPECT_EQ(cheats, expected);

    // Without a home folder no file is read.
    set("HOME", nullptr);
    EXPECT_EQ(make_app()->cheats, Cheats{});
}

TEST(AppWords, LevelWords) {
    struct Case {
        std::string_view text;
        std::optional<std::uint8_t> level;
    };
    const Case cases[] = {
        {"low", 0},   {" Laag ", 0}, {"medium", 1}, {"MIDDEL\n", 1}, {"HIGH", 2},
        {"hoog", 2},  {"", std::nullopt}, {"very", std::nullopt}, {"hi gh", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_level_word(c.text), c.level) << c.text;
}

TEST(AppWords, TempleChoice) {
    struct Case {
        std::optional<std::string> text;
        int index;
    };
    const Case cases[] = {
        {std::nullopt, NO_TEMPLE}, {"", NO_TEMPLE}, {"0", NO_TEMPLE}, {"1", 0},
        {"2", 1},  {"4", 3},   {"5", 0},   {"x", 0},  {"\xC3\xA9", 0},
        {"ice", 1}, {"ijs", 1}, {"ICE", 0}, {"water", 2}, {"getij", 2},
        {"training", 3}, {"construct", 3}, {"core", 4}, {"kern", 4}, {"cathedral", 4},
        {"10", 0}, {" ijs", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_temple_choice(c.text), c.index) << c.text.value_or("(unset)");
    }
}

// [SECTION] Built-in catalogs

TEST(AppCatalogs, EmbeddedCatalogsAreValid) {
    const CinematicCatalog catalog = CinematicCatalog::load();
    const CinematicScene* repair = catalog.find("sat-repair");
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->title, "S-01 \xE2\x80\x94 field repair");
    EXPECT_EQ(repair->fade_in, 0.25);
    EXPECT_EQ(repair->fade_out, 0.5);
    EXPECT_EQ(repair->shots.size(), 4u);
    EXPECT_EQ(catalog.find("nothing"), nullptr);
    VoiceBank::load();  // stops the program when invalid
}

TEST(AppCatalogs, ReaderTexts) {
    // Scenes: fades default to 0, unknown keys are ignored, required keys
    // are required.
    auto scenes = read_cinematic_catalog(
        R"([{"version":1,"id":"a","title":"A","shots":[],"extra":true}])");
    ASSERT_TRUE(scenes.ok()) << scenes.error();
    EXPECT_EQ((*scenes)[0].fade_in, 0.0);

    struct Case {
        std::string_view text;
        std::string_view error;  // start of the reader's text
    };
    const Case catalog_cases[] = {
        {R"([{"version":1,"title":"A","shots":[]}])", "missing field `id`"},
        {R"([{"version":1,"id":"a","id":"b","title":"A","shots":[]}])", "duplicate field `id`"},
        {R"({})", "invalid type: map, expected a sequence"},
        {"", "EOF while parsing a value"},
    };
    for (const Case& c : catalog_cases) {
        auto r = read_cinematic_catalog(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
    }

    auto bank = read_voice_bank(
        R"({"version":3,"voices":[{"id":"human-m0","gender":"male","lines":{"greet":[)"
        R"({"file":"roda-voices/v2/human-m0/greet-0.mp3","text":"Hi, Mirt!","duration":1.5}]}},)"
        R"({"id":"x","lines":{}}]})");
    ASSERT_TRUE(bank.ok()) << bank.error();
    ASSERT_EQ(bank->size(), 2u);
    EXPECT_EQ((*bank)[0].lines.at("greet").at(0).text, "Hi, Mirt!");
    EXPECT_TRUE((*bank)[1].lines.empty());

    const Case bank_cases[] = {
        {R"({"version":3})", "missing field `voices`"},
        {R"({"voices":[],"voices":[]})", "duplicate field `voices`"},
        {R"({"voices":[{"id":"a","lines":{"fire":[{"file":"f","text":"t"}]}}]})",
         "missing field `duration`"},
        {R"({"voices":[{"lines":{}}]})", "missing field `id`"},
        {R"({"voices":[]} x)", "trailing characters"},
    };
    for (const Case& c : bank_cases) {
        auto r = read_voice_bank(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
    }
}

// [SECTION] Start-up slot

TEST_F(AppState, DirectStartCreatesTheDefaultSlotFromTheTemplate) {
    const fs::path assets = root_ / "assets";
    write(assets / "save.json", R"({"cfg":{},"runtime":{}})");
    for (std::string_view name : mirt::desktop::WORLD_FILES) write(assets / name, "w");
    const std::string assets_text = assets.native();

    // Headless: the fatal box is only logged. The slot goes into the data
    // folder resolved when the state was built, whatever the variable says
    // afterwards.
    const std::string later = (root_ / "later").native();
    const auto child = mirt::test::run_child(
        {{"MIRT_HEADLESS", "1"}, {"MIRT_ASSETS", assets_text.c_str()}}, [&] {
            mirt::log::init();
            const auto app = make_app();
            ::setenv("MIRT_DATA_DIR", later.c_str(), 1);
            return !app->title && open_start_up(*app) ? 0 : 1;
        });
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_TRUE(fs::is_regular_file(data() / "saves/default/save.json"));
    EXPECT_TRUE(fs::is_directory(data() / "saves/default/world"));
    EXPECT_FALSE(fs::exists(later));
}

TEST_F(AppState, AStartUpSlotThatCannotOpenEndsTheRun) {
    // No template world anywhere: the slot cannot be made.
    const auto child = mirt::test::run_child(
        {{"MIRT_HEADLESS", "1"}, {"MIRT_ASSETS", root_.c_str()}}, [] {
            mirt::log::init();
            return open_start_up(*make_app()) ? 0 : 1;
        });
    EXPECT_EQ(child.status, 1) << child.err;
    EXPECT_NE(child.err.find("ERROR mirt_app::desktop] No assets/save.json found next to the game."),
              std::string::npos)
        << child.err;
    EXPECT_FALSE(fs::exists(data() / "saves/default"));
}

// [SECTION] Capture job parameters

TEST(CaptureJobs, ScreenshotFramesAndCaptureNames) {
    EXPECT_EQ(headless::shot_frame_limit(false), 600u);
    EXPECT_EQ(headless::shot_frame_limit(true), 6000u);
    EXPECT_EQ(headless::capture_file_name("cap", 6), "cap/frame-0000.png");
    EXPECT_EQ(headless::capture_file_name("cap", 60006), "cap/frame-10000.png");

    // Shot frame 20: captures at 6, 12 and 18, the shot itself at 20.
    const ShotRequest shot{"s.png", 20};
    std::vector<std::string> written;
    for (std::uint64_t n = 1; n <= shot.frame; ++n) {
        if (auto r = headless::capture_request(shot, "cap", n)) {
            EXPECT_EQ(r->frame, n);
            written.push_back(r->path);
        }
    }
    EXPECT_EQ(written, (std::vector<std::string>{"cap/frame-0000.png", "cap/frame-0001.png",
                                                 "cap/frame-0002.png", "s.png"}));

    EXPECT_EQ(headless::trailer_out_dir(std::nullopt, "intro"), fs::path("trailer-out/intro"));
    EXPECT_EQ(headless::trailer_out_dir("out", "intro"), fs::path("out"));
}

TEST(CaptureJobs, TrailerShotAndFrameBudget) {
    auto shot = trailer::read_trailer_shot(R"({"id":"ci","duration":5})");
    ASSERT_TRUE(shot.ok()) << shot.error();
    EXPECT_EQ(shot->fps, 60u);
    EXPECT_EQ(shot->warmup, 4.0);
    EXPECT_EQ(shot->motion_blur, 1u);

    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case errors[] = {
        {"{}", "shot-json: missing field `id` at line 1 column 2"},
        {R"({"id":"a"})", "shot-json: missing field `duration`"},
        {R"({"id":"a","duration":1,"zoom":1})", "shot-json: unknown field `zoom`, expected one of"},
        {R"({"id":"a","duration":1,"fps":-1})", "shot-json: invalid value: integer `-1`, expected u32"},
        // The id names the output folder.
        {R"({"id":"../x","duration":1})", "shot-id '../x': alleen letters, cijfers, - en _"},
        {R"({"id":"","duration":1})", "shot-id '': alleen letters, cijfers, - en _"},
        {R"({"id":"a","duration":0})", "duration moet tussen 0 en 120 s liggen"},
        {R"({"id":"a","duration":1,"fps":0})", "fps moet tussen 1 en 240 liggen"},
        {R"({"id":"a","duration":1,"motion_blur":65})", "motion_blur moet tussen 1 en 64 liggen"},
    };
    for (const Case& c : errors) {
        auto r = trailer::read_trailer_shot(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
    }

    struct Budget {
        std::string_view text;
        std::uint64_t limit;
    };
    const Budget budgets[] = {
        // 60 × 4 + 120 sub-frames expected.
        {R"({"id":"a","duration":2,"fps":30,"motion_blur":4,"warmup":1})", 740},
        // 0.05 s at 60 fps: 3 frames.
        {R"({"id":"ci","duration":0.05,"fps":60,"warmup":0,"keys":[],"input":[]})", 26},
    };
    for (const Budget& b : budgets) {
        auto s = trailer::read_trailer_shot(b.text);
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_EQ(trailer::trailer_frame_limit(trailer::trailer_recorder(std::move(*s), "out")), b.limit)
            << b.text;
    }
    // Less than half a frame still counts one output frame.
    trailer::TrailerShot tiny;
    tiny.id = "tiny";
    tiny.duration = 0.001;
    tiny.warmup = 0.0;
    EXPECT_EQ(trailer::trailer_frame_limit(trailer::trailer_recorder(tiny, "out")), 22u);
}

}  // namespace
