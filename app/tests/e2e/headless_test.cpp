// End-to-end runs of the built game without a window: the headless capture
// jobs' exit status, their log records and the pictures they write.
//
// Each run gets a fresh temporary folder as its data directory and home, a
// cleaned environment (no inherited MIRT_ switches), the memory guard off,
// Mesa's CPU Vulkan driver and a wall-clock limit.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/asset.h"
#include "app/tests/support/fixtures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* LVP_ICD = "/usr/share/vulkan/icd.d/lvp_icd.json";
constexpr std::chrono::seconds RUN_LIMIT{120};

// [SECTION] Running the game

struct GameRun {
    int status = -1;   // exit status; -1 after the time limit
    std::string log;   // everything written to stderr
};

// One log record: level, target and message.
struct Record {
    std::string level;
    std::string target;
    std::string message;
};

std::vector<Record> records(const std::string& log) {
    std::vector<Record> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '[') continue;
        const std::size_t close = line.find("] ");
        if (close == std::string::npos) continue;
        std::istringstream header(line.substr(1, close - 1));
        Record r;
        std::string time;
        header >> time >> r.level >> r.target;
        r.message = line.substr(close + 2);
        out.push_back(std::move(r));
    }
    return out;
}

// Whether a record of `level` under `target` starts with `message`.
bool logged(const GameRun& run, std::string_view level, std::string_view target,
            std::string_view message) {
    for (const Record& r : records(run.log)) {
        if (r.level == level && r.target == target && r.message.starts_with(message)) return true;
    }
    return false;
}

class Headless : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_ / "home"); }

    fs::path path(std::string_view name) const { return dir_ / name; }
    std::string text(std::string_view name) const { return path(name).native(); }

    // Runs the game with the cleaned environment plus `vars`.
    GameRun run(const std::map<std::string, std::string>& vars) const {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::size_t eq = entry.find('=');
            if (eq == std::string::npos || entry.starts_with("MIRT_")) continue;
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        env["HOME"] = text("home");
        env["MIRT_DATA_DIR"] = text("data");
        env["MIRT_MEM_GUARD_PCT"] = "0";
        env["VK_DRIVER_FILES"] = LVP_ICD;
        env["VK_ICD_FILENAMES"] = LVP_ICD;
        env.erase("DISPLAY");
        env.erase("WAYLAND_DISPLAY");
        for (const auto& [k, v] : vars) env[k] = v;

        std::vector<std::string> entries;
        for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (std::string& s : entries) envp.push_back(s.data());
        envp.push_back(nullptr);

        const std::string log_path = text("stderr.log");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDERR_FILENO);
            ::chdir(dir_.c_str());
            char* argv[] = {const_cast<char*>(MIRT_EXE), nullptr};
            ::execve(MIRT_EXE, argv, envp.data());
            ::_exit(127);
        }

        GameRun result;
        const auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
        int status = 0;
        for (;;) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        result.log = mirt::test::read_file(log_path);
        return result;
    }

    const mirt::test::TempDir tmp_{"mirt-e2e"};
    const fs::path dir_ = tmp_.path();
};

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
