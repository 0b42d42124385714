// The opening captured by the built game: the template world with a deer
// among its prototypes, "wake" forced and wound forward to fixed times,
// then a screenshot of the glowing ship in its fall and one of its slide to
// rest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/e2e/game_run.h"
#include "app/tests/support/deer_glb.h"

namespace {

namespace fs = std::filesystem;

using mirt::test::GameRun;
using mirt::test::logged;

using OpeningCapture = mirt::test::GameRuns;

// The voices are missing, so the start waits out the first 8 s of play
// (480 frames); the shot comes some frames after the start.
constexpr int SHOT_FRAME = 540;

TEST_F(OpeningCapture, WakeAtFixedTimesShowsTheReentryAndTheCrash) {
    // The template world's files with the deer prototype added.
    const fs::path assets = path("assets");
    fs::copy(fs::path(MIRT_EXE).parent_path() / "assets", assets, fs::copy_options::recursive);
    fs::create_directories(assets / "protos");
    const std::vector<std::uint8_t> deer = mirt::test::deer_glb();
    std::ofstream(assets / "protos/proto.beest.hert.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(deer.data()), static_cast<std::streamsize>(deer.size()));

    struct Case {
        const char* file;
        const char* time;  // wound forward to, s; the shot follows about 1 s later
    };
    // The glowing ship under the clouds, and the wreck burning in its dust.
    const Case cases[] = {{"wake-reentry.png", "12.5"}, {"wake.png", "21.8"}};
    for (const Case& c : cases) {
        const GameRun r = run({{"MIRT_ASSETS", assets.native()},
                               {"MIRT_DEMO", "1"},
                               {"MIRT_HEADLESS", "1"},
                               {"MIRT_CAPTURE_SIZE", "480x300"},
                               {"MIRT_CUTSCENE", "wake"},
                               {"MIRT_CUTSCENE_TIME", c.time},
                               {"MIRT_CAPTURE_FAST", "1"},
                               {"MIRT_SHOT", text(c.file) + ":" + std::to_string(SHOT_FRAME)}});
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_TRUE(logged(r, "INFO", "mirt_app::app::cinematics", "cinematic start: wake")) << r.log;
        EXPECT_FALSE(logged(r, "WARN", "mirt_app::app::cinematics", "cinematic wake: actors unavailable")) << r.log;
        const auto image = mirt::test::read_png(path(c.file));
        ASSERT_TRUE(image.ok()) << image.error();
        bool varied = false;
        for (std::size_t i = 4; i < image->pixels.size() && !varied; ++i) {
            varied = image->pixels[i] != image->pixels[i % 4];
        }
        EXPECT_TRUE(varied) << c.file;
        if (const char* keep = std::getenv("MIRT_SCENE_PNG_DIR")) {
            fs::copy_file(path(c.file), fs::path(keep) / (std::string("opening-") + c.file),
                          fs::copy_options::overwrite_existing);
        }
    }
}

}  // namespace
