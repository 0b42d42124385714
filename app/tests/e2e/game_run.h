#pragma once
// Running the built game for end-to-end tests: a fresh temporary folder as
// its data directory and home, a cleaned environment (no inherited MIRT_
// switches), the memory guard off, Mesa's CPU Vulkan driver and a wall-clock
// limit; and the log records it wrote.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/tests/support/fixtures.h"

extern char** environ;

namespace mirt::test {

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

inline std::vector<Record> records(const std::string& log) {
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
inline bool logged(const GameRun& run, std::string_view level, std::string_view target,
            std::string_view message) {
    for (const Record& r : records(run.log)) {
        if (r.level == level && r.target == target && r.message.starts_with(message)) return true;
    }
    return false;
}

class GameRuns : public ::testing::Test {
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

}  // namespace mirt::test
