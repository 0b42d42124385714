// Tests of slot ids, the world-file check, the slot listing and the proposal
// of a new game's slot.

#include "desktop/slots.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/text.h"
#include "desktop/data_dir.h"
#include "desktop/tests/support/hostile_files.h"
#include "desktop/world_file.h"

namespace fs = std::filesystem;
namespace json = mirt::save::json;
using mirt::desktop::check_slot_id;
using mirt::desktop::check_world_file;
using mirt::desktop::is_valid_slot_id;
using mirt::desktop::list_slots;
using mirt::desktop::next_free_slot;
using mirt::desktop::SlotInfo;
using mirt::save::Save;

namespace {

// [SECTION] Slot ids

struct IdCase {
    std::string id;
    bool valid;
};

TEST(SlotId, Rule) {
    const IdCase cases[] = {
        {"a", true},
        {"default", true},
        {"game-12", true},
        {"A_z-0_9", true},
        {"Default", true},  // case-sensitive, but upper case is allowed
        {std::string(64, 'x'), true},
        {std::string(65, 'x'), false},
        {"", false},
        {"game 1", false},
        {"game.1", false},
        {".tmpAbc123", false},
        {"default.lock", false},
        {"caf\xC3\xA9", false},  // accented letter
        {"a/b", false},
        {"..", false},
        {std::string("a\0b", 3), false},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(is_valid_slot_id(c.id), c.valid);
        const auto checked = check_slot_id(c.id);
        EXPECT_EQ(checked.ok(), c.valid);
        if (!checked) {
            EXPECT_EQ(checked.error(), "invalid save id: " + mirt::core::text::debug(c.id) +
                                           " (1 to 64 of A-Z, a-z, 0-9, \"-\" and \"_\")");
        }
    }
}

// [SECTION] World-file check

constexpr const char* FORMAT_TEXT = "unknown save format; please update the game";
constexpr const char* WORLD_TEXT = "unknown world version; please update the game";
constexpr const char* OLD_TEXT = "invalid old save: cfg/runtime missing";

struct RefusedCase {
    const char* text;
    const char* error;
};

TEST(CheckWorldFile, RefusesWithItsTexts) {
    const RefusedCase cases[] = {
        {R"({"format":3,"worldFormat":1,"data":{"cfg":{},"runtime":{}}})", FORMAT_TEXT},
        {R"({"format":2.0,"worldFormat":1,"data":{"cfg":{},"runtime":{}}})", FORMAT_TEXT},
        {R"({"format":"2","worldFormat":1,"data":{"cfg":{},"runtime":{}}})", FORMAT_TEXT},
        {R"({"format":-2,"worldFormat":1})", FORMAT_TEXT},
        {R"({"format":null,"cfg":{},"runtime":{}})", FORMAT_TEXT},
        // The format is judged before the world version.
        {R"({"format":3,"worldFormat":7})", FORMAT_TEXT},
        {R"({"format":2,"data":{"cfg":{},"runtime":{}}})", WORLD_TEXT},
        {R"({"format":2,"worldFormat":2,"data":{"cfg":{},"runtime":{}}})", WORLD_TEXT},
        {R"({"format":2,"worldFormat":1.0,"data":{"cfg":{},"runtime":{}}})", WORLD_TEXT},
        {R"({"cfg":{}})", OLD_TEXT},
        {R"({"cfg":{},"runtime":[]})", OLD_TEXT},
        {R"({"cfg":null,"runtime":{}})", OLD_TEXT},
        {R"({})", OLD_TEXT},
        {R"([])", OLD_TEXT},
        {R"([{"cfg":{},"runtime":{}}])", OLD_TEXT},
        {R"("save")", OLD_TEXT},
        {R"(7)", OLD_TEXT},
        {"{\n  \"cfg\": {},\n", "unreadable save: EOF while parsing a value at line 3 column 0"},
        {"", "unreadable save: EOF while parsing a value at line 1 column 0"},
        {"{\"name\":\"\xFF\"}", "unreadable save: invalid unicode code point at line 1 column 11"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto checked = check_world_file(c.text);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error(), c.error);
    }
}

TEST(CheckWorldFile, AcceptsWrappedFileAndKeepsItsHeader) {
    const std::string text = R"({
  "build": "other-build",
  "data": {"cfg": {}, "name": "Inner", "runtime": {}},
  "format": 2,
  "name": "Outer",
  "savedAtUnix": 1700000000,
  "worldFormat": 1,
  "zExtra": [1, 2.5, "x"]
})";
    const auto checked = check_world_file(text);
    ASSERT_TRUE(checked.ok()) << checked.error();
    // The document comes from "data", not from the top-level "name".
    EXPECT_EQ(checked->document.name, "Inner");
    // The header is the whole top-level object as read, "data" included.
    const auto top = json::read(text);
    ASSERT_TRUE(top.ok());
    EXPECT_EQ(json::Value(checked->header), top.value());
}

TEST(CheckWorldFile, MinimalWrappedFileHasThreeHeaderKeys) {
    const auto checked =
        check_world_file(R"({"format":2,"worldFormat":1,"data":{"cfg":{},"runtime":{}}})");
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(checked->header.size(), 3u);
    EXPECT_TRUE(checked->header.contains("data"));
}

TEST(CheckWorldFile, AcceptsOldFormWithEmptyHeader) {
    const auto checked = check_world_file(R"({"cfg":{},"runtime":{},"name":"Old"})");
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_TRUE(checked->header.empty());
    EXPECT_EQ(checked->document.name, "Old");
}

// A document the reader refuses reaches the caller with the reader's own text.
TEST(CheckWorldFile, PassesTheDocumentReadersTextOn) {
    struct Case {
        const char* file;
        const char* data;  // what the document reader is given
    };
    const Case cases[] = {
        // No "data": the reader is handed null.
        {R"({"format":2,"worldFormat":1})", "null"},
        {R"({"format":2,"worldFormat":1,"data":[]})", "[]"},
        {R"({"format":2,"worldFormat":1,"data":{"cfg":{},"runtime":{},"gameVersion":2}})",
         R"({"cfg":{},"runtime":{},"gameVersion":2})"},
        {R"({"cfg":{},"runtime":{},"gameVersion":2})", R"({"cfg":{},"runtime":{},"gameVersion":2})"},
        {R"({"cfg":{},"runtime":{},"gameVersion":"one"})",
         R"({"cfg":{},"runtime":{},"gameVersion":"one"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto expected = Save::read(c.data);
        ASSERT_FALSE(expected.ok());
        const auto checked = check_world_file(c.file);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error(), expected.error());
    }
}

// [SECTION] Listing

// A fresh data directory in a temporary folder, found through MIRT_DATA_DIR.
class SlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* v = std::getenv("MIRT_DATA_DIR")) saved_env_ = v;
        char tmpl[] = "/tmp/mirt-slots-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        ::setenv("MIRT_DATA_DIR", root_.c_str(), 1);
        const auto dir = mirt::desktop::data_dir();
        ASSERT_TRUE(dir.ok());
        data_ = dir.value();
        saves_ = data_ / "saves";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
        if (saved_env_) {
            ::setenv("MIRT_DATA_DIR", saved_env_->c_str(), 1);
        } else {
            ::unsetenv("MIRT_DATA_DIR");
        }
    }

    static void write_file(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // A slot folder whose "save.json" is `text`.
    void slot(const std::string& id, const std::string& text) {
        write_file(saves_ / id / "save.json", text);
    }
    // A wrapped world file saved at `t` whose document is named `name`.
    void wrapped_slot(const std::string& id, const std::string& name, std::uint64_t t) {
        slot(id, R"({"format":2,"worldFormat":1,"savedAtUnix":)" + std::to_string(t) +
                     R"(,"name":"top","data":{"cfg":{},"runtime":{},"name":")" + name + "\"}}");
    }
    std::vector<std::string> listed_ids() const {
        std::vector<std::string> ids;
        for (const SlotInfo& s : list_slots(data_)) ids.push_back(s.id);
        return ids;
    }

    fs::path root_, data_, saves_;
    std::optional<std::string> saved_env_;
};

TEST_F(SlotsTest, NoSavesFolder) {
    EXPECT_TRUE(list_slots(data_).empty());
    const auto proposal = next_free_slot(data_);
    EXPECT_EQ(proposal.name, "Game 1");
    EXPECT_EQ(proposal.id, "game-1");
}

TEST_F(SlotsTest, NewestFirstWithOldFormLast) {
    wrapped_slot("older", "Older", 100);
    slot("oldform", R"({"cfg":{},"runtime":{},"name":"Ancient"})");
    wrapped_slot("newer", "Newer", 200);
    // A "savedAtUnix" that is no unsigned integer counts as 0.
    slot("weird", R"({"format":2,"worldFormat":1,"savedAtUnix":-5,"data":{"cfg":{},"runtime":{}}})");
    const std::vector<SlotInfo> slots = list_slots(data_);
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[0].id, "newer");
    EXPECT_EQ(slots[0].name, "Newer");  // the document's name, not the top-level one
    EXPECT_EQ(slots[0].savedAtUnix, 200u);
    EXPECT_EQ(slots[1].id, "older");
    EXPECT_EQ(slots[1].savedAtUnix, 100u);
    std::map<std::string, std::uint64_t> zero_times;
    for (std::size_t i = 2; i < 4; ++i) zero_times[slots[i].id] = slots[i].savedAtUnix;
    EXPECT_EQ(zero_times, (std::map<std::string, std::uint64_t>{{"oldform", 0}, {"weird", 0}}));
}

// Enough slots that an unstable sort would reorder equal times: within each
// time the listing keeps the order in which the folder is enumerated.
TEST_F(SlotsTest, EqualTimesKeepEnumerationOrder) {
    const std::uint64_t times[] = {300, 100, 200};
    std::map<std::string, std::uint64_t> time_of;
    for (int i = 0; i < 60; ++i) {
        const std::string id = "slot-" + std::to_string(i);
        time_of[id] = times[i % 3];
        wrapped_slot(id, id, time_of[id]);
    }
    std::vector<std::string> expected;
    for (const std::uint64_t t : {300, 200, 100}) {
        for (const fs::directory_entry& e : fs::directory_iterator(saves_)) {
            const std::string id = e.path().filename().string();
            if (time_of.at(id) == t) expected.push_back(id);
        }
    }
    EXPECT_EQ(listed_ids(), expected);
}

TEST_F(SlotsTest, ListsOnlyRealSlotFolders) {
    wrapped_slot("good", "Good", 5);
    wrapped_slot(".tmpAb12Cd", "Building", 9);  // a slot under construction
    wrapped_slot("my game", "Spaced", 9);       // no valid id
    write_file(saves_ / "game-3", R"({"cfg":{},"runtime":{}})");  // a file, not a folder
    write_file(saves_ / "good.lock", "");
    fs::create_directory_symlink(saves_ / "good", saves_ / "linked");
    fs::create_directories(saves_ / "empty");                       // no "save.json"
    fs::create_directories(saves_ / "dirsave" / "save.json");       // "save.json" a folder
    slot("newer-build", R"({"format":3,"worldFormat":1,"data":{}})");
    slot("broken", R"({"format":2,"worldFormat":1,"data":{"cfg":{},"runtime":{})");
    slot("badutf8", "{\"cfg\":{},\"runtime\":{},\"name\":\"\xC3\"}");
    // A named pipe as "save.json" must not block the listing.
    fs::create_directories(saves_ / "pipe");
    ASSERT_EQ(::mkfifo((saves_ / "pipe" / "save.json").c_str(), 0600), 0);
    // A device as "save.json" must not be read.
    fs::create_directories(saves_ / "device");
    fs::create_symlink("/dev/zero", saves_ / "device" / "save.json");

    EXPECT_EQ(listed_ids(), std::vector<std::string>{"good"});
}

TEST_F(SlotsTest, ListingRemovesOldLeftoversOfSlotsNobodyHolds) {
    wrapped_slot("free", "Free", 1);
    wrapped_slot("held", "Held", 2);
    wrapped_slot("never-opened", "Never", 3);
    write_file(saves_ / ".tmpKi11ed" / "save.json", "x");
    for (const char* id : {"free", "held", "never-opened"}) {
        write_file(saves_ / id / ".tmpAbc123", "half");
        mirt::test::age(saves_ / id / ".tmpAbc123");
    }
    mirt::test::age(saves_ / ".tmpKi11ed");
    write_file(saves_ / "free.lock", "");
    write_file(saves_ / "held.lock", "");
    const int held = ::open((saves_ / "held.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(listed_ids().size(), 3u);
    EXPECT_FALSE(fs::exists(saves_ / ".tmpKi11ed"));
    EXPECT_FALSE(fs::exists(saves_ / "free" / ".tmpAbc123"));
    // Whoever holds a slot may be writing it; a slot without a lock file was
    // never written by a store.
    EXPECT_TRUE(fs::exists(saves_ / "held" / ".tmpAbc123"));
    EXPECT_TRUE(fs::exists(saves_ / "never-opened" / ".tmpAbc123"));
    ::close(held);
}

// While set, the next reads of a folder fail (as a damaged entry would) this
// many times before the system's readdir answers again.
int g_failing_reads = 0;

}  // namespace

extern "C" dirent* readdir(DIR* dir) {
    using Readdir = dirent* (*)(DIR*);
    static const auto real = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
    if (g_failing_reads > 0) {
        --g_failing_reads;
        errno = EIO;
        return nullptr;
    }
    return real(dir);
}

namespace {

TEST_F(SlotsTest, AnEntryThatCannotBeReadIsSkipped) {
    for (int i = 0; i < 6; ++i) wrapped_slot("slot-" + std::to_string(i), "S", 1);
    // The first two reads of the folder fail; the enumeration goes on.
    struct Reset {
        ~Reset() { g_failing_reads = 0; }
    } reset;
    g_failing_reads = 2;
    EXPECT_EQ(listed_ids().size(), 6u);
    EXPECT_EQ(g_failing_reads, 0);
}

// [SECTION] New game proposal

TEST_F(SlotsTest, NextFreeSlot) {
    struct Case {
        std::vector<std::string> listed;      // slots with a valid file
        std::vector<std::string> unlisted;    // folders whose file fails the check
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        {{"game-1", "game-3"}, {}, "Game 2", "game-2"},
        {{"game-2", "game-1"}, {}, "Game 3", "game-3"},
        {{"default", "game-2"}, {}, "Game 1", "game-1"},
        // Ids compare byte for byte: neither of these is game-1.
        {{"GAME-1", "game-01"}, {}, "Game 1", "game-1"},
        // A slot that is not listed does not count.
        {{}, {"game-1"}, "Game 1", "game-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fs::remove_all(saves_);
        for (const std::string& id : c.listed) wrapped_slot(id, id, 1);
        for (const std::string& id : c.unlisted) slot(id, R"({"format":9})");
        const auto proposal = next_free_slot(data_);
        EXPECT_EQ(proposal.name, c.name);
        EXPECT_EQ(proposal.id, c.id);
    }
}

}  // namespace
