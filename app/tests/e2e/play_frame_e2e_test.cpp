// End-to-end runs of the play frame: the play HUD over the world in a
// capture, the memory guard's report and limit, and the CPU profile's
// sections.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/asset.h"
#include "app/perf.h"
#include "app/tests/e2e/game_run.h"

namespace {

namespace fs = std::filesystem;

using mirt::test::GameRun;
using mirt::test::logged;

using PlayFrameRuns = mirt::test::GameRuns;

std::map<std::string, std::string> world_run(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> vars = {
        {"MIRT_ASSETS", (fs::path(MIRT_EXE).parent_path() / "assets").native()},
        {"MIRT_HEADLESS", "1"},
        {"MIRT_CAPTURE_SIZE", "640x400"},
    };
    for (const auto& [k, v] : extra) vars[k] = v;
    return vars;
}

// Summed absolute channel difference over a rectangle of two pictures.
std::uint64_t difference(const mirt::app::RgbaImage& a, const mirt::app::RgbaImage& b, std::uint32_t x0,
                         std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    std::uint64_t sum = 0;
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            for (std::uint32_t c = 0; c < 3; ++c) {
                const std::size_t i = (std::size_t{y} * a.width + x) * 4 + c;
                sum += static_cast<std::uint64_t>(std::abs(int(a.pixels[i]) - int(b.pixels[i])));
            }
        }
    }
    return sum;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(PlayFrameRuns, CaptureShowsThePlayHudOverTheWorld) {
    // The noclip cheat adds its row to the stat row.
    mirt::test::write_file(path("home/.mirt-city-cheats"), "noclip=1\n");
    const GameRun hud = run(world_run({{"MIRT_SHOT", text("hud.png") + ":60"}}));
    ASSERT_EQ(hud.status, 0) << hud.log;
    const GameRun clean = run(world_run({{"MIRT_SHOT", text("clean.png") + ":60"}, {"MIRT_CAPTURE_CLEAN", "1"}}));
    ASSERT_EQ(clean.status, 0) << clean.log;

    const auto with = mirt::test::read_png(path("hud.png"));
    const auto without = mirt::test::read_png(path("clean.png"));
    ASSERT_TRUE(with.ok() && without.ok());
    // The clock and calendar line, and the stat row below them, differ from
    // the clean picture; the middle of the world does not.
    EXPECT_GT(difference(*with, *without, 24, 20, 200, 60), 20000u);
    EXPECT_GT(difference(*with, *without, 24, 84, 200, 104), 5000u);
    EXPECT_EQ(difference(*with, *without, 250, 150, 390, 250), 0u);
}

TEST_F(PlayFrameRuns, MemoryGuardOverTheLimitReportsAndAsksToStop) {
    const GameRun r = run(world_run({{"MIRT_MEM_GUARD_PCT", "0.001"}, {"MIRT_SHOT", text("s.png") + ":3"}}));
    // The tripped first frame ends at once, so the job's third frame is
    // only the second play frame and the shot is never taken.
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_FALSE(fs::exists(path("s.png")));
    const std::vector<std::string> lines = lines_of(mirt::test::read_file(path("data/geheugen.log")));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(" geheugen: "), std::string::npos) << lines.front();
    EXPECT_TRUE(lines.front().ends_with(" — BOVEN DE GRENS, spel stopt")) << lines.front();
    EXPECT_TRUE(logged(r, "ERROR", "mirt_app::memstat", "geheugen: ")) << r.log;
    EXPECT_TRUE(logged(r, "ERROR", "mirt_app::app", "geheugen loopt weg (")) << r.log;
}

TEST_F(PlayFrameRuns, InertMemoryGuardStillReports) {
    for (const char* pct : {"0", "-5"}) {
        fs::remove(path("data/geheugen.log"));
        const GameRun r = run(world_run({{"MIRT_MEM_GUARD_PCT", pct}, {"MIRT_SHOT", text("s.png") + ":3"}}));
        ASSERT_EQ(r.status, 0) << r.log;
        const std::vector<std::string> lines = lines_of(mirt::test::read_file(path("data/geheugen.log")));
        ASSERT_EQ(lines.size(), 1u) << "one report in a run of a few seconds";
        EXPECT_NE(lines[0].find(" | gpu buffers "), std::string::npos) << lines[0];
        EXPECT_FALSE(lines[0].ends_with("spel stopt")) << lines[0];
        EXPECT_FALSE(logged(r, "ERROR", "mirt_app::app", "geheugen loopt weg")) << r.log;
    }
}

TEST_F(PlayFrameRuns, CpuProfileClosesTheSectionsInOrder) {
    const GameRun r = run(world_run({{"MIRT_CPU_PROFILE", ""}, {"MIRT_SHOT", text("s.png") + ":2"}}));
    ASSERT_EQ(r.status, 0) << r.log;
    std::string line;
    for (const mirt::test::Record& rec : mirt::test::records(r.log)) {
        if (rec.target == "mirt_app::app::perf" && rec.message.starts_with("CPU frame 2: [")) line = rec.message;
    }
    ASSERT_FALSE(line.empty()) << r.log;
    std::size_t at = 0;
    for (std::string_view name : mirt::app::perf::PLAY_SECTIONS) {
        const std::size_t found = line.find("(\"" + std::string(name) + "\", ", at);
        ASSERT_NE(found, std::string::npos) << name << " in " << line;
        at = found;
    }
    EXPECT_TRUE(logged(r, "INFO", "mirt_app::app", "CPU-only geometry frame 2: (")) << r.log;
}

}  // namespace
