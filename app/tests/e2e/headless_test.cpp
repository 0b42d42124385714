// End-to-end runs of the built game without a window: the headless capture
// jobs' exit status, their log records and the pictures they write.
//

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/asset.h"
#include "app/tests/e2e/game_run.h"

namespace {

namespace fs = std::filesystem;

using mirt::test::GameRun;
using mirt::test::logged;

using Headless = mirt::test::GameRuns;

bool uniform(const mirt::app::RgbaImage& image) {
    for (std::size_t i = 4; i < image.pixels.size(); ++i) {
        if (image.pixels[i] != image.pixels[i % 4]) return false;
    }
    return true;
}

// [SECTION] Jobs that fail

TEST_F(Headless, FailedJobsEndWithStatusOneAndTheirReport) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::string report;  // the message after "headless render: "
    };
    std::ofstream(path("unknown.json")) << R"({"id":"ci","duration":0.05,"zoom":2})";
    const Case cases[] = {
        // A direct start without MIRT_DEMO opens the "default" slot first.
        {{{"MIRT_HEADLESS", "1"}}, "MIRT_SHOT=bestand.png:frame is vereist"},
        {{{"MIRT_DEMO", "1"}, {"MIRT_HEADLESS", "1"}, {"MIRT_SHOT", text("s.png") + ":0"}},
         "capture-frame moet tussen 1 en 600 liggen"},
        {{{"MIRT_DEMO", "1"}, {"MIRT_HEADLESS", "1"}, {"MIRT_SHOT", text("s.png") + ":601"}},
         "capture-frame moet tussen 1 en 600 liggen"},
        {{{"MIRT_DEMO", "1"},
          {"MIRT_HEADLESS", "1"},
          {"MIRT_DEMO_GRASSRUN", "1"},
          {"MIRT_SHOT", text("s.png") + ":6001"}},
         "capture-frame moet tussen 1 en 6000 liggen"},
        {{{"MIRT_DEMO", "1"}, {"MIRT_HEADLESS", "1"}, {"MIRT_TRAILER", text("missing.json")}},
         text("missing.json") + ": No such file or directory (os error 2)"},
        {{{"MIRT_DEMO", "1"}, {"MIRT_HEADLESS", "1"}, {"MIRT_TRAILER", text("unknown.json")}},
         "shot-json: unknown field `zoom`"},
    };
    for (const Case& c : cases) {
        const GameRun r = run(c.vars);
        EXPECT_EQ(r.status, 1) << c.report << "\n" << r.log;
        EXPECT_TRUE(logged(r, "ERROR", "mirt_app", "headless render: " + c.report)) << r.log;
        EXPECT_EQ(r.log.find("PANIC: "), std::string::npos) << r.log;
    }
    // Nothing was written for the refused shots.
    EXPECT_FALSE(fs::exists(path("s.png")));
}

// [SECTION] Loading preview

TEST_F(Headless, LoadingPreviewWritesTheLoadingScreen) {
    const GameRun r = run({{"MIRT_HEADLESS", "1"},
                       {"MIRT_LOADING_PREVIEW", "beam"},
                       {"MIRT_SHOT", text("load.png") + ":1"}});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(logged(r, "WARN", "mirt_app::loading_scene", "loading photograph unavailable: "))
        << r.log;
    // The direct start opened the default slot before the job.
    EXPECT_TRUE(fs::is_regular_file(path("data/saves/default/save.json")));

    const auto image = mirt::test::read_png(path("load.png"));
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, 960u);
    EXPECT_EQ(image->height, 600u);
    EXPECT_FALSE(uniform(*image));
}

TEST_F(Headless, LoadingPreviewTakesTheCaptureSizeAndIgnoresTheFrame) {
    // Frame 0 would be out of range for a screenshot; the preview does not use it.
    const GameRun r = run({{"MIRT_DEMO", "1"},
                       {"MIRT_HEADLESS", "1"},
                       {"MIRT_LOADING_PREVIEW", "beam"},
                       {"MIRT_CAPTURE_SIZE", "10x10"},
                       {"MIRT_SHOT", text("small.png") + ":0"}});
    ASSERT_EQ(r.status, 0) << r.log;
    const auto image = mirt::test::read_png(path("small.png"));
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(image->height, 64u);
}

// [SECTION] Screenshot job

TEST_F(Headless, ScreenshotWithIntermediateCaptures) {
    const GameRun r = run({{"MIRT_DEMO", "1"},
                       {"MIRT_HEADLESS", "1"},
                       {"MIRT_CAPTURE_DIR", text("cap")},
                       {"MIRT_SHOT", text("s.png") + ":13"}});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(logged(r, "INFO", "mirt_app::app", "screenshot geschreven: " + text("s.png")))
        << r.log;
    EXPECT_TRUE(fs::exists(path("s.png")));
    // Frames 6 and 12; the shot frame itself goes to the shot's path.
    EXPECT_TRUE(fs::exists(path("cap/frame-0000.png")));
    EXPECT_TRUE(fs::exists(path("cap/frame-0001.png")));
    EXPECT_FALSE(fs::exists(path("cap/frame-0002.png")));
}

TEST_F(Headless, ScreenshotIntoAMissingFolderFails) {
    const GameRun r = run({{"MIRT_DEMO", "1"},
                       {"MIRT_HEADLESS", "1"},
                       {"MIRT_SHOT", text("nodir/s.png") + ":2"}});
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_TRUE(logged(r, "ERROR", "mirt_app::app", "screenshot mislukt: ")) << r.log;
    EXPECT_TRUE(logged(r, "ERROR", "mirt_app", "headless render: screenshot niet geschreven"))
        << r.log;
}

// [SECTION] The template world

TEST_F(Headless, TemplateWorldBootsThroughTheDefaultSlot) {
    const fs::path assets = fs::path(MIRT_EXE).parent_path() / "assets";
    const GameRun r = run({{"MIRT_ASSETS", assets.native()},
                           {"MIRT_HEADLESS", "1"},
                           {"MIRT_CAPTURE_SIZE", "320x200"},
                           {"MIRT_SHOT", text("s.png") + ":5"}});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(fs::exists(path("data/saves/default/save.json")));
    EXPECT_TRUE(logged(r, "INFO", "mirt_app::app::boot", "prototypes: ")) << r.log;
    EXPECT_TRUE(logged(r, "INFO", "mirt_app::app::boot", "terrein: R=")) << r.log;
    EXPECT_TRUE(logged(r, "INFO", "mirt_app::app::boot", "stad: potje ")) << r.log;
    EXPECT_FALSE(logged(r, "WARN", "mirt_app::app::boot", "geen potje")) << r.log;
    // The play world builds the colony from the city file's economy.
    EXPECT_TRUE(logged(r, "INFO", "mirt_app::colony_scene", "kolonie: ")) << r.log;
    EXPECT_TRUE(logged(r, "INFO", "mirt_app::app", "screenshot geschreven: " + text("s.png"))) << r.log;
}

TEST_F(Headless, FirstPlayFrameShowsThePlanetWithTheFigure) {
    const fs::path assets = fs::path(MIRT_EXE).parent_path() / "assets";
    const GameRun r = run({{"MIRT_ASSETS", assets.native()},
                           {"MIRT_HEADLESS", "1"},
                           {"MIRT_CAPTURE_SIZE", "320x200"},
                           {"MIRT_SHOT", text("play.png") + ":10"}});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(logged(r, "INFO", "mirt_app::app::scene_build", "physics: terrein-trimesh 81920 tris in "))
        << r.log;
    EXPECT_TRUE(logged(r, "INFO", "mirt_app::app::scene_build", "scene gebouwd: planeet ")) << r.log;
    const auto image = mirt::test::read_png(path("play.png"));
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_FALSE(uniform(*image));
}

}  // namespace
