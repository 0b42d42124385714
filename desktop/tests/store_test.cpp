// Tests of storing the world document: the wrapped file, the rolling
// backups, refusals that leave the slot alone, an injected write error and
// crash safety under SIGKILL.

#include "desktop/store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/tests/support/child_process.h"
#include "desktop/save_slot.h"
#include "desktop/slots.h"
#include "desktop/tests/support/slot_fixture.h"
#include "desktop/world_file.h"
#include "save/json.h"

namespace {

namespace fs = std::filesystem;
namespace json = mirt::save::json;
using mirt::desktop::backup_file_name;
using mirt::desktop::SaveSlot;
using mirt::save::Save;
using mirt::test::names_in;
using mirt::test::read_file;
using mirt::test::write_file;

constexpr const char* TAG = "test-build-1";

// Version `k` of a document: named "v<k>", with `items` strings that depend
// on k, so that a torn or mixed file cannot pass for any version.
Save version(std::uint64_t k, int items = 8) {
    Save doc;
    doc.name = "v" + std::to_string(k);
    json::Array blob;
    blob.reserve(static_cast<std::size_t>(items));
    for (int i = 0; i < items; ++i) {
        blob.emplace_back("entry " + std::to_string(i) + " of version " + std::to_string(k));
    }
    doc.extras["blob"] = json::Value(std::move(blob));
    return doc;
}

class Store : public mirt::test::SlotFolders {
protected:
    SaveSlot open(std::string_view id = "game-1") {
        auto slot = SaveSlot::open(data_, id, template_, {}, std::nullopt, TAG, false);
        EXPECT_TRUE(slot.ok()) << slot.error();
        return std::move(slot).value();
    }

    // Every file of the slot folder by name, with its bytes ("world" left out).
    std::map<std::string, std::string> files(std::string_view id = "game-1") const {
        std::map<std::string, std::string> out;
        for (const std::string& n : names_in(slot_dir(id))) {
            if (n != "world") out[n] = read_file(slot_dir(id) / n);
        }
        return out;
    }
};

// [SECTION] The stored file and the backups

TEST_F(Store, FirstStoreWritesTheWrappedFileAndOneBackup) {
    // A file with a key of its own, as another build might write it.
    SaveSlot slot = open();
    const fs::path save = slot.folder / "save.json";
    json::Value top = json::read(read_file(save)).value();
    top["zzKept"] = json::Value("kept");
    top["buildNote"] = json::Value(7);
    write_file(save, json::to_string_pretty(top));
    const std::string before = read_file(save);
    slot = SaveSlot();  // release the lock
    slot = open();

    ASSERT_TRUE(slot.store_world(version(1)).ok());
    const std::map<std::string, std::string> after = files();
    EXPECT_EQ(after.at("backup-1.json"), before);
    EXPECT_FALSE(after.contains("backup-2.json"));

    const json::Value stored = json::read(after.at("save.json")).value();
    std::vector<std::string> keys;
    for (const auto& [k, v] : *stored.as_object()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"build", "buildNote", "data", "format", "name",
                                              "savedAtUnix", "worldFormat", "zzKept"}));
    EXPECT_EQ(*stored.find("name"), json::Value("v1"));
    EXPECT_EQ(*stored.find("build"), json::Value(TAG));
    EXPECT_EQ(*stored.find("zzKept"), json::Value("kept"));
    EXPECT_EQ(*stored.find("data"), version(1).to_json_value().value());
    EXPECT_EQ(after.at("save.json"), json::to_string_pretty(stored));

    // The slot now holds what it stored, and the next store keeps the key.
    EXPECT_EQ(slot.document, version(1));
    EXPECT_EQ(json::Value(slot.header), stored);
    ASSERT_TRUE(slot.store_world(version(2)).ok());
    EXPECT_EQ(*json::read(read_file(save)).value().find("zzKept"), json::Value("kept"));
}

TEST_F(Store, SixStoresKeepFiveVersionsNewestFirst) {
    SaveSlot slot = open();
    std::vector<std::string> stored = {read_file(slot.folder / "save.json")};
    for (std::uint64_t k = 1; k <= 6; ++k) {
        auto r = slot.store_world(version(k));
        ASSERT_TRUE(r.ok()) << r.error();
        stored.push_back(read_file(slot.folder / "save.json"));
    }
    const std::map<std::string, std::string> after = files();
    std::vector<std::string> names;
    for (const auto& [n, bytes] : after) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"backup-1.json", "backup-2.json", "backup-3.json",
                                               "backup-4.json", "backup-5.json",
                                               "import-original.json", "save.json"}));
    EXPECT_EQ(after.at("save.json"), stored[6]);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(after.at(backup_file_name(n)), stored[static_cast<std::size_t>(6 - n)]) << n;
    }
}

TEST_F(Store, BackupsWithAGapShiftWhereTheyExist) {
    SaveSlot slot = open();
    write_file(slot.folder / "backup-1.json", "one");
    write_file(slot.folder / "backup-3.json", "three");
    const std::string current = read_file(slot.folder / "save.json");
    ASSERT_TRUE(slot.store_world(version(1)).ok());
    const std::map<std::string, std::string> after = files();
    EXPECT_EQ(after.at("backup-1.json"), current);
    EXPECT_EQ(after.at("backup-2.json"), "one");
    EXPECT_EQ(after.at("backup-3.json"), "three");
    EXPECT_EQ(after.at("backup-4.json"), "three");
    EXPECT_FALSE(after.contains("backup-5.json"));
}

TEST_F(Store, OldFormFileBecomesWrapped) {
    write_file(slot_dir("legacy") / "save.json", R"({"cfg":{},"runtime":{},"name":"Old"})");
    for (std::string_view f : mirt::desktop::WORLD_FILES) {
        write_file(slot_dir("legacy") / "world" / f, "x");
    }
    SaveSlot slot = open("legacy");
    ASSERT_TRUE(slot.store_world(slot.document).ok());
    const json::Value stored = json::read(read_file(slot.folder / "save.json")).value();
    EXPECT_EQ(*stored.find("format"), json::Value(2));
    EXPECT_EQ(*stored.find("name"), json::Value("Old"));
    EXPECT_EQ(read_file(slot.folder / "backup-1.json"), R"({"cfg":{},"runtime":{},"name":"Old"})");
}

TEST(StoreClock, NowIsWholeSecondsSince1970) {
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::uint64_t now = mirt::desktop::now_unix_secs();
    EXPECT_GE(now, static_cast<std::uint64_t>(before));
    EXPECT_LE(now, static_cast<std::uint64_t>(before) + 5);
}

// [SECTION] Refusals

TEST_F(Store, RefusalsLeaveTheSlotAsItWas) {
    struct Case {
        const char* what;
        void (*damage)(const fs::path& folder);
        const char* error;
    };
    const Case cases[] = {
        {"file deleted", [](const fs::path& f) { fs::remove(f / "save.json"); },
         "No such file or directory (os error 2)"},
        {"newer format",
         [](const fs::path& f) { write_file(f / "save.json", R"({"format":3,"worldFormat":1})"); },
         "unknown save format; please update the game"},
        {"newer world",
         [](const fs::path& f) {
             write_file(f / "save.json", R"({"format":2,"worldFormat":2,"data":{}})");
         },
         "unknown world version; please update the game"},
        {"damaged", [](const fs::path& f) { write_file(f / "save.json", "{\"format\":2,"); },
         "unreadable save: EOF while parsing a value at line 1 column 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveSlot slot = open();
        ASSERT_TRUE(slot.store_world(version(1)).ok());
        ASSERT_TRUE(slot.store_world(version(2)).ok());
        c.damage(slot.folder);
        const auto files_before = files();
        const Save doc_before = slot.document;
        const json::Object header_before = slot.header;

        auto r = slot.store_world(version(3));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(files(), files_before);
        EXPECT_EQ(slot.document, doc_before);
        EXPECT_EQ(slot.header, header_before);

        slot = SaveSlot();
        fs::remove_all(slot_dir("game-1"));
    }
}

// A document the reader would refuse is never written: the slot keeps its
// file and still opens.
TEST_F(Store, DocumentThatDoesNotReadBackIsNotStored) {
    const auto newer_version = [] {
        Save doc = version(4);
        doc.gameVersion = 2;
        return doc;
    };
    const auto kept_version_member = [] {
        Save doc = version(4);
        doc.extras["gameVersion"] = json::Value(std::uint64_t{2});
        return doc;
    };
    for (const auto& make : {+newer_version, +kept_version_member}) {
        {
            SaveSlot slot = open();
            ASSERT_TRUE(slot.store_world(version(1)).ok());
            const auto files_before = files();
            auto r = slot.store_world(make());
            ASSERT_FALSE(r.ok());
            EXPECT_TRUE(r.error().starts_with("save version 2 is not supported")) << r.error();
            EXPECT_EQ(files(), files_before);
        }
        SaveSlot reopened = open();
        EXPECT_EQ(reopened.document, version(1));
        reopened = SaveSlot();
        fs::remove_all(slot_dir("game-1"));
    }
}

// A file-size limit makes every write of the store fail: the first one, the
// copy of "backup-4.json" to "backup-5.json", reports it and nothing changes.
TEST_F(Store, WriteErrorLeavesFileAndBackupsUntouched) {
    {
        SaveSlot slot = open();
        for (std::uint64_t k = 1; k <= 6; ++k) ASSERT_TRUE(slot.store_world(version(k)).ok());
    }
    const auto files_before = files();
    const fs::path folder = slot_dir("game-1");
    const auto child = mirt::test::run_child({}, [&] {
        SaveSlot slot = open();
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        auto r = slot.store_world(version(7));
        if (r.ok()) return 1;
        // The slot keeps what it had.
        if (!(slot.document == version(6))) return 3;
        ::write(STDERR_FILENO, r.error().data(), r.error().size());
        return 0;
    });
    ASSERT_EQ(child.status, 0) << child.err;
    const std::string prefix = "File too large (os error 27) at path \"" + folder.native() + "/.tmp";
    EXPECT_TRUE(child.err.starts_with(prefix)) << child.err;
    EXPECT_EQ(files(), files_before);  // also: no temporary file left
}

// A store that keeps failing at its last step (the new "save.json" does not
// fit) must not push the earlier versions out of the backups one retry at a
// time. The first failure has already rotated (backup 1 is the current file,
// version 6); after four more retries the backups still hold versions 6..2.
TEST_F(Store, RepeatedFailuresAtTheLastStepKeepTheEarlierVersions) {
    {
        SaveSlot slot = open();
        for (std::uint64_t k = 1; k <= 6; ++k) ASSERT_TRUE(slot.store_world(version(k)).ok());
    }
    const fs::path folder = slot_dir("game-1");
    const auto size_of = [&](const char* name) { return fs::file_size(folder / name); };
    // Room for the backups (each a copy of a small version), not for a large
    // new save.json.
    const rlim_t room = static_cast<rlim_t>(std::max(size_of("save.json"), size_of("backup-5.json")));
    const auto child = mirt::test::run_child({}, [&] {
        SaveSlot slot = open();
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{room, room};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        for (int retry = 0; retry < 5; ++retry) {
            if (slot.store_world(version(7, 400)).ok()) return 1;
        }
        return 0;
    });
    ASSERT_EQ(child.status, 0) << child.err;
    for (int n = 1; n <= 5; ++n) {
        auto back = mirt::desktop::check_world_file(read_file(folder / backup_file_name(n)));
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(back->document.name, "v" + std::to_string(7 - n)) << backup_file_name(n);
    }
    EXPECT_EQ(mirt::desktop::check_world_file(read_file(folder / "save.json")).value().document.name,
              "v6");
}

// [SECTION] Crash safety

// A child stores version after version of a large document while this
// process kills it at random moments. After every kill "save.json" holds the
// last completed version or the one being stored, whole, and the listing
// shows the one slot (temporary files left by the kill never appear).
TEST_F(Store, KilledStoreLeavesACompleteFile) {
    constexpr int KILLS = 40;
    constexpr int ITEMS = 3000;  // about 125 KB of file

    // Calibrate the kill window on a few stores in this process.
    std::chrono::steady_clock::duration per_store{};
    {
        SaveSlot slot = open("crash");
        const auto start = std::chrono::steady_clock::now();
        for (std::uint64_t k = 1; k <= 3; ++k) ASSERT_TRUE(slot.store_world(version(k, ITEMS)).ok());
        per_store = (std::chrono::steady_clock::now() - start) / 3;
    }
    const auto window_us = std::max<std::int64_t>(
        1000, 3 * std::chrono::duration_cast<std::chrono::microseconds>(per_store).count());

    std::mt19937 rng(20261217);
    std::uint64_t last_seen = 3;
    for (int kill_no = 0; kill_no < KILLS; ++kill_no) {
        SCOPED_TRACE(kill_no);
        // The child reports "r" once the slot is open and "s" after every
        // whole store; writes that find the pipe full are dropped.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            auto slot = SaveSlot::open(data_, "crash", template_, {}, std::nullopt, TAG, false);
            if (!slot.ok()) ::_exit(1);
            std::uint64_t k = std::stoull(slot->document.name.substr(1));
            (void)::write(ready[1], "r", 1);
            ::fcntl(ready[1], F_SETFL, O_NONBLOCK);
            for (;;) {
                if (!slot->store_world(version(++k, ITEMS)).ok()) ::_exit(2);
                (void)::write(ready[1], "s", 1);
            }
        }
        ::close(ready[1]);
        char c = 0;
        const bool started = ::read(ready[0], &c, 1) == 1;
        // Every other kill waits for a whole store first, so that the later
        // versions are reached however slow the child is; the kill itself
        // then lands anywhere in the next stores.
        bool stored = true;
        if (started && kill_no % 2 == 1) stored = ::read(ready[0], &c, 1) == 1 && c == 's';
        const auto delay = std::uniform_int_distribution<std::int64_t>(0, window_us)(rng);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(ready[0]);
        ASSERT_TRUE(stored) << "child stopped storing";
        ASSERT_TRUE(started) << "child could not open the slot";
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);

        // "save.json" is one whole version, never older than before.
        auto checked = mirt::desktop::check_world_file(read_file(slot_dir("crash") / "save.json"));
        ASSERT_TRUE(checked.ok()) << checked.error();
        const std::string& name = checked->document.name;
        ASSERT_TRUE(name.starts_with("v")) << name;
        const std::uint64_t k = std::stoull(name.substr(1));
        EXPECT_GE(k, last_seen);
        EXPECT_EQ(checked->document, version(k, ITEMS));
        last_seen = k;

        // Every backup is whole too.
        for (int n = 1; n <= 5; ++n) {
            const fs::path b = slot_dir("crash") / backup_file_name(n);
            if (fs::exists(b)) {
                EXPECT_TRUE(mirt::desktop::check_world_file(read_file(b)).ok()) << n;
            }
        }
        // Only known names and stray ".tmp" files.
        for (const std::string& n : names_in(slot_dir("crash"))) {
            const bool known = n == "save.json" || n == "world" || n == "import-original.json" ||
                               (n.starts_with("backup-") && n.size() == 13);
            EXPECT_TRUE(known || n.starts_with(".tmp")) << n;
        }
        const auto listed = mirt::desktop::list_slots(data_);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].id, "crash");
        EXPECT_EQ(listed[0].name, name);
    }
    // The stores went on from kill to kill.
    EXPECT_GE(last_seen, 3u + KILLS / 2);
}

}  // namespace
