// End-to-end runs of the built game against hostile or broken storage: files
// that are not regular files, failures that must end with a non-zero status,
// screenshots aimed at a save, before-update copies, leftovers of killed
// runs, an unusable data folder and a held slot whose lock file was deleted.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/storage.h"
#include "app/tests/e2e/game_run.h"
#include "desktop/save_slot.h"
#include "desktop/tests/support/hostile_files.h"
#include "save/json.h"

namespace {

namespace fs = std::filesystem;
namespace json = mirt::save::json;
using mirt::test::GameRun;
using mirt::test::logged;
using mirt::test::read_file;

constexpr const char* LOCKED = "This save is already open, or couldn't be locked.";

class StorageRuns : public mirt::test::GameRuns {
protected:
    // A headless start that opens the "default" slot (creating it when
    // missing) and then stops: the job has no shot to take.
    GameRun start(std::map<std::string, std::string> vars = {}) const {
        vars.emplace("MIRT_HEADLESS", "1");
        return run(vars);
    }

    // Makes the "default" slot through a first start.
    void make_default_slot() const {
        const GameRun r = start();
        ASSERT_TRUE(fs::is_regular_file(save())) << r.log;
    }

    fs::path saves() const { return path("data/saves"); }
    fs::path slot() const { return saves() / "default"; }
    fs::path save() const { return slot() / "save.json"; }

    // Whether an ERROR record of the slot opening starts with `message`.
    static bool refused(const GameRun& r, const std::string& message) {
        return logged(r, "ERROR", "mirt_app::desktop", message);
    }
};

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// [SECTION] Files that are not regular files

TEST_F(StorageRuns, PipeOrEndlessDeviceAsTheSaveIsRefusedByName) {
    make_default_slot();
    for (const auto& make : mirt::test::hostile_makers()) {
        fs::remove(save());
        make(save());
        const GameRun r = start();
        EXPECT_EQ(r.status, 1) << r.log;  // not -1: the run did not hang
        EXPECT_TRUE(refused(r, "couldn't read save: not a regular file at path \"" +
                                   save().native() + "\""))
            << r.log;
    }
}

TEST_F(StorageRuns, EndlessDeviceAsTheTrailerIsRefusedByName) {
    const GameRun r =
        run({{"MIRT_DEMO", "1"}, {"MIRT_HEADLESS", "1"}, {"MIRT_TRAILER", "/dev/zero"}});
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_TRUE(logged(r, "ERROR", "mirt_app", "headless render: /dev/zero: not a regular file"))
        << r.log;
}

// [SECTION] Exit status

TEST_F(StorageRuns, SlotThatCannotBeOpenedEndsWithStatusOne) {
    make_default_slot();
    mirt::test::write_file(save(), "{\"format\":2,");
    const GameRun r = start({{"MIRT_SHOT", text("s.png") + ":2"}});
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_TRUE(refused(r, "unreadable save: ")) << r.log;
    EXPECT_FALSE(fs::exists(path("s.png")));
}

TEST_F(StorageRuns, ScreenshotThatCannotBeWrittenEndsWithStatusOne) {
    fs::create_directories(path("folder.png"));
    for (const std::string target : {std::string("/dev/full"), text("folder.png")}) {
        const GameRun r =
            run({{"MIRT_DEMO", "1"}, {"MIRT_HEADLESS", "1"}, {"MIRT_SHOT", target + ":2"}});
        EXPECT_EQ(r.status, 1) << r.log;
        EXPECT_TRUE(logged(r, "ERROR", "mirt_app::app",
                           "screenshot mislukt: not a regular file at path \"" + target + "\""))
            << r.log;
        EXPECT_TRUE(logged(r, "ERROR", "mirt_app", "headless render: screenshot niet geschreven"))
            << r.log;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_empty(path("folder.png")));
    // No temporary picture stays behind.
    for (const auto& e : fs::directory_iterator(dir_)) {
        EXPECT_FALSE(e.path().filename().native().starts_with(".tmp")) << e.path();
    }
}

TEST_F(StorageRuns, ScreenshotNeverReplacesASave) {
    make_default_slot();
    const std::string before = read_file(save());
    for (const fs::path target : {save(), slot() / "world" / "roda.json"}) {
        const GameRun r = start({{"MIRT_SHOT", target.native() + ":2"}});
        EXPECT_EQ(r.status, 1) << r.log;
        const std::string report =
            "headless render: screenshot would replace a file in the saves folder: \"";
        EXPECT_TRUE(logged(r, "ERROR", "mirt_app", report + target.native() + "\""))
            << r.log;
    }
    EXPECT_EQ(read_file(save()), before);
}

// [SECTION] Before-update copies and leftovers

TEST_F(StorageRuns, CopiesOfAnotherBuildsSaveAreMadeOnceAndBounded) {
    make_default_slot();
    const auto write_build = [&](const std::string& build) {
        json::Value top = json::read(read_file(save())).value();
        top["build"] = json::Value(build);
        mirt::test::write_file(save(), json::to_string_pretty(top));
        return read_file(save());
    };
    const fs::path backups = slot() / "backups";
    const std::string other = write_build("other-build");
    for (int starts = 0; starts < 5; ++starts) start();
    std::vector<std::string> copies = names_in(backups);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].starts_with("before-update-")) << copies[0];
    EXPECT_EQ(read_file(backups / copies[0]), other);

    for (int build = 2; build <= 5; ++build) write_build("build-" + std::to_string(build)), start();
    copies = names_in(backups);
    EXPECT_EQ(copies.size(), mirt::desktop::MAX_BEFORE_UPDATE_COPIES);
    for (const std::string& n : copies) EXPECT_TRUE(n.starts_with("before-update-")) << n;
}

TEST_F(StorageRuns, LeftoversOfKilledRunsAreRemoved) {
    make_default_slot();
    mirt::test::write_file(saves() / ".tmpKi11ed" / "world" / "roda.json", "half a slot");
    mirt::test::write_file(slot() / ".tmpAbc123", "half a save");
    mirt::test::write_file(slot() / "backups" / ".tmpXyz789", "half a copy");
    mirt::test::write_file(slot() / "notes.txt", "the player's own");
    for (const fs::path& p : {saves() / ".tmpKi11ed", slot() / ".tmpAbc123",
                              slot() / "backups" / ".tmpXyz789", slot() / "notes.txt"}) {
        mirt::test::age(p);
    }
    start();
    EXPECT_FALSE(fs::exists(saves() / ".tmpKi11ed"));
    EXPECT_FALSE(fs::exists(slot() / ".tmpAbc123"));
    EXPECT_FALSE(fs::exists(slot() / "backups" / ".tmpXyz789"));
    EXPECT_TRUE(fs::exists(slot() / "notes.txt"));
}

// [SECTION] Data folder and switches

TEST_F(StorageRuns, DataFolderThatIsNotUtf8IsRefusedNotReplaced) {
    const GameRun r = run({{"MIRT_DATA_DIR", "data-\xff"},
                           {"MIRT_DEMO", "1"},
                           {"MIRT_HEADLESS", "1"},
                           {"MIRT_SHOT", text("s.png") + ":2"}});
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_TRUE(refused(r, "MIRT_DATA_DIR is not valid UTF-8: \"data-\\xFF\"")) << r.log;
    EXPECT_FALSE(fs::exists(path("home/.local")));
    EXPECT_FALSE(fs::exists(path("s.png")));
}

TEST_F(StorageRuns, SwitchesWithUnusableValuesAreNamed) {
    const GameRun r =
        run({{"MIRT_SLOT", "game-\xff"}, {"MIRT_QUALITY", "\xff"}, {"MIRT_HEADLESS", "1"}});
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_TRUE(logged(r, "WARN", "mirt_app", "MIRT_QUALITY is not valid UTF-8")) << r.log;
    EXPECT_TRUE(refused(r, "invalid save id: \"game-\\xFF\"")) << r.log;
    EXPECT_FALSE(fs::exists(saves() / "default"));
}

TEST_F(StorageRuns, MessagesNameThePathThatFailed) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::map<std::string, std::string> vars;
        std::string message;
    };
    const Case cases[] = {
        {"data folder is a file",
         [&] { mirt::test::write_file(path("datafile"), "x"); },
         {{"MIRT_DATA_DIR", text("datafile")}},
         "Not a directory (os error 20) at path \"" + text("datafile") + "/saves\""},
        {"lock file is a folder",
         [&] { fs::create_directories(saves() / "default.lock"); },
         {},
         "Is a directory (os error 21) at path \"" + (saves() / "default.lock").native() + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        const GameRun r = start(c.vars);
        EXPECT_EQ(r.status, 1) << r.log;
        EXPECT_TRUE(refused(r, c.message)) << r.log;
    }
}

// [SECTION] Lock

TEST_F(StorageRuns, HeldSlotStaysHeldWhenItsLockFileIsDeleted) {
    make_default_slot();
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        auto slot = mirt::desktop::SaveSlot::open(path("data"), "default", path("none"), {},
                                                  std::nullopt, mirt::app::storage::BUILD_TAG,
                                                  false);
        const char state = slot.ok() ? 'y' : 'n';
        (void)::write(ready[1], &state, 1);
        char c;
        (void)::read(go[0], &c, 1);
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'y');
    fs::remove(saves() / "default.lock");

    const GameRun r = start();
    (void)::write(go[1], "g", 1);
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_TRUE(refused(r, LOCKED)) << r.log;
}

}  // namespace
