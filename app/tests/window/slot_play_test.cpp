// The built game opening a slot named at start on a virtual X display: it
// boots into play, and the window manager's close request saves the slot
// and ends the run, or, when the save fails, keeps the game running with
// the slot's files untouched.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/support/fixtures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using mirt::test::read_file;
using mirt::test::write_file;

constexpr const char* LVP_ICD = "/usr/share/vulkan/icd.d/lvp_icd.json";
constexpr std::chrono::seconds BOOT_LIMIT{180};
constexpr std::chrono::seconds EXIT_LIMIT{60};
constexpr const char* FORMAT_3 = R"({"format":3,"worldFormat":1,"data":{"cfg":{},"runtime":{}}})";

// Every top-level window of the display and its children, depth first.
void windows_under(Display* d, Window w, std::vector<Window>& out) {
    out.push_back(w);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n) == 0) return;
    for (unsigned int i = 0; i < n; ++i) windows_under(d, children[i], out);
    if (children != nullptr) XFree(children);
}

// Sends the window manager's close request (WM_DELETE_WINDOW) to every
// window named `title`; false when there is none.
bool request_close(const char* title) {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return false;
    std::vector<Window> all;
    windows_under(d, DefaultRootWindow(d), all);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    bool sent = false;
    for (const Window w : all) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) == 0 || name == nullptr) continue;
        const bool match = std::string(name) == title;
        XFree(name);
        if (!match) continue;
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = protocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(del);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &ev);
        sent = true;
    }
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

// The built game in a child process, its standard error in a file.
class GameProcess {
public:
    GameProcess(const fs::path& dir, const std::vector<std::string>& vars) : log_(dir / "stderr.log") {
        std::vector<std::string> entries;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("MIRT_")) entries.push_back(entry);
        }
        for (const std::string& v : vars) entries.push_back(v);
        entries.push_back(std::string("VK_DRIVER_FILES=") + LVP_ICD);
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> envp;
            for (std::string& s : entries) envp.push_back(s.data());
            envp.push_back(nullptr);
            const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDERR_FILENO);
            ::chdir(dir.c_str());
            char* argv[] = {const_cast<char*>(MIRT_EXE), nullptr};
            ::execve(MIRT_EXE, argv, envp.data());
            ::_exit(127);
        }
    }
    ~GameProcess() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string log() const { return read_file(log_); }

    // Waits until the log holds `text`, or the process ended, or the limit.
    bool wait_for(const std::string& text, std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (log().find(text) != std::string::npos) return true;
            if (exited()) return log().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The exit status once the process ended within `limit`.
    std::optional<int> wait_exit(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end && !exited()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return status_;
    }

    bool exited() {
        if (status_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return true;
    }

private:
    fs::path log_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

class SlotPlay : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root_ / "home"); }

    // The game opening "game-1" from the template world beside it.
    GameProcess start() const {
        const fs::path assets = fs::path(MIRT_EXE).parent_path() / "assets";
        return GameProcess(root_, {"MIRT_DATA_DIR=" + (root_ / "data").native(),
                                   "HOME=" + (root_ / "home").native(),
                                   "MIRT_ASSETS=" + assets.native(),
                                   "MIRT_OPEN_SLOT=game-1",
                                   "MIRT_MEM_GUARD_PCT=0",
                                   "MIRT_LOG=info,mirt_app::app=debug",
                                   "MIRT_LOG_STYLE=never"});
    }

    // Waits until play draws: the world is built and a few frames ran.
    static void wait_for_play(GameProcess& game) {
        ASSERT_TRUE(game.wait_for("scene gebouwd: planeet", BOOT_LIMIT)) << game.log();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_FALSE(game.exited()) << game.log();
    }

    fs::path slot() const { return root_ / "data/saves/game-1"; }

    const mirt::test::TempDir tmp_{"mirt-slot-play"};
    const fs::path root_ = tmp_.path();
};

TEST_F(SlotPlay, CloseRequestSavesTheSlotAndExitsZero) {
    GameProcess game = start();
    wait_for_play(game);
    EXPECT_NE(game.log().find("Lokaal potje: " + slot().native()), std::string::npos) << game.log();
    ASSERT_TRUE(request_close("K3STRO"));
    const std::optional<int> status = game.wait_exit(EXIT_LIMIT);
    ASSERT_TRUE(status) << game.log();
    EXPECT_EQ(*status, 0) << game.log();
    EXPECT_NE(game.log().find("INFO  mirt_app::app::play] potje bewaard → " + (slot() / "save.json").native()),
              std::string::npos)
        << game.log();
    EXPECT_TRUE(fs::is_regular_file(slot() / "backup-1.json"));
    EXPECT_NE(read_file(slot() / "save.json").find("\"weatherPuddlesV1\""), std::string::npos);
}

TEST_F(SlotPlay, AFailedSaveKeepsTheGameRunningAndTheFilesAsTheyAre) {
    GameProcess game = start();
    wait_for_play(game);
    write_file(slot() / "save.json", FORMAT_3);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(slot())) names.push_back(e.path().filename());

    ASSERT_TRUE(request_close("K3STRO"));
    ASSERT_TRUE(game.wait_for("potje bewaren mislukt: ", std::chrono::seconds(30))) << game.log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(game.exited()) << game.log();
    const std::string log = game.log();
    EXPECT_NE(log.find("ERROR mirt_app::app::play] potje bewaren mislukt: unknown save format; please update the game"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("dezo: Saving failed. Nothing's lost. Try again from the pause menu."), std::string::npos)
        << log;
    EXPECT_EQ(read_file(slot() / "save.json"), FORMAT_3);
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(slot())) after.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, names);
}

}  // namespace
