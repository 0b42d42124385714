// Tests of opening a save slot: creation from the template world, the
// exclusive lock, the world-file requirements and the before-update copy.

#include "desktop/save_slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/tests/support/child_process.h"
#include "desktop/atomic_write.h"
#include "desktop/slots.h"
#include "desktop/tests/support/hostile_files.h"
#include "desktop/tests/support/slot_fixture.h"
#include "save/json.h"

namespace {

namespace fs = std::filesystem;
namespace json = mirt::save::json;
using mirt::desktop::SaveSlot;
using mirt::test::make_template;
using mirt::test::names_in;
using mirt::test::read_file;
using mirt::test::write_file;

constexpr const char* TAG = "test-build-1";
constexpr const char* LOCKED = "This save is already open, or couldn't be locked.";

class SaveSlotOpen : public mirt::test::SlotFolders {
protected:
    mirt::core::Result<SaveSlot> open(std::string_view id, bool fresh = false,
                                      std::optional<std::string> name = std::nullopt,
                                      std::vector<fs::path> candidates = {},
                                      const char* tag = TAG) {
        return SaveSlot::open(data_, id, template_, candidates, name, tag, fresh);
    }

    // Another process is refused the slot `id` with the lock text.
    void expect_refused_in_child(std::string_view id) {
        const auto child = mirt::test::run_child({}, [&] {
            auto slot = open(id);
            if (slot.ok()) return 1;
            const std::string& e = slot.error();
            ::write(STDERR_FILENO, e.data(), e.size());
            return 0;
        });
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.err, LOCKED);
    }

    // Entries of "saves" whose name starts with ".tmp".
    std::vector<std::string> temp_entries() const {
        std::vector<std::string> out;
        for (const std::string& n : names_in(saves())) {
            if (n.starts_with(".tmp")) out.push_back(n);
        }
        return out;
    }

    static json::Object top_level(const fs::path& file) {
        auto v = json::read(read_file(file));
        EXPECT_TRUE(v.ok());
        if (!v.ok() || !v->is_object()) return {};
        return *v->as_object();
    }
};

std::vector<std::string> keys_of(const json::Object& o) {
    std::vector<std::string> out;
    for (const auto& [k, v] : o) out.push_back(k);
    return out;
}

// [SECTION] Creation from the template world

TEST_F(SaveSlotOpen, CreatesANewSlotFromTheTemplate) {
    write_file(template_ / "sub" / "extra.bin", "more");
    auto slot = open("game-1", true);
    ASSERT_TRUE(slot.ok()) << slot.error();

    const fs::path folder = slot_dir("game-1");
    EXPECT_EQ(slot->folder, folder);
    EXPECT_EQ(names_in(folder),
              (std::vector<std::string>{"import-original.json", "save.json", "world"}));
    // The whole template, its own "save.json" and subfolders included.
    EXPECT_EQ(names_in(folder / "world"),
              (std::vector<std::string>{"placements.json", "planet-terrain.bin", "roda.json",
                                        "save.json", "sub", "wildlife.json"}));
    EXPECT_EQ(read_file(folder / "world" / "sub" / "extra.bin"), "more");
    EXPECT_EQ(read_file(folder / "world" / "planet-terrain.bin"),
              read_file(template_ / "planet-terrain.bin"));

    const std::string original = read_file(folder / "import-original.json");
    EXPECT_EQ(original.size(), 23u);
    EXPECT_EQ(original, R"({"cfg":{},"runtime":{}})");

    const json::Object top = top_level(folder / "save.json");
    EXPECT_EQ(keys_of(top), (std::vector<std::string>{"build", "data", "format", "name",
                                                      "savedAtUnix", "worldFormat"}));
    EXPECT_EQ(top.at("build"), json::Value(TAG));
    EXPECT_EQ(top.at("format"), json::Value(2));
    EXPECT_EQ(top.at("worldFormat"), json::Value(1));
    EXPECT_TRUE(top.at("savedAtUnix").as_u64().value_or(0) > 1'600'000'000u);
    // The file is the pretty form, and the slot keeps what it holds.
    const std::string text = read_file(folder / "save.json");
    EXPECT_TRUE(text.starts_with("{\n  \"build\": \"test-build-1\",\n  \"data\": {")) << text;
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(slot->header, top);
    EXPECT_EQ(json::Value(slot->header.at("data")), slot->document.to_json_value().value());

    // Lock file beside the slot, and no temporary folder left; the new file
    // carries this build, so no before-update copy.
    EXPECT_EQ(names_in(saves()), (std::vector<std::string>{"game-1", "game-1.lock"}));
    EXPECT_FALSE(fs::exists(folder / "backups"));
}

TEST_F(SaveSlotOpen, DisplayNameIsTrimmedAndCut) {
    make_template(template_, R"({"cfg":{},"runtime":{},"name":"Template"})");
    std::string long_name;
    for (int i = 0; i < 100; ++i) long_name += "\xC3\xA9";  // é, two bytes each
    std::string cut;
    for (int i = 0; i < 80; ++i) cut += "\xC3\xA9";

    struct Case {
        std::string id;
        std::optional<std::string> given;
        std::string stored;
    };
    const Case cases[] = {
        {"a", "  My World \t", "My World"},
        {"b", "\xE2\x80\x83Wide\xE3\x80\x80", "Wide"},  // Unicode spaces
        {"c", long_name, cut},
        {"d", "   ", "Template"},
        {"e", std::nullopt, "Template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto slot = open(c.id, false, c.given);
        ASSERT_TRUE(slot.ok()) << slot.error();
        EXPECT_EQ(slot->document.name, c.stored);
        const json::Object top = top_level(slot_dir(c.id) / "save.json");
        EXPECT_EQ(top.at("name"), json::Value(c.stored));
        EXPECT_EQ(*top.at("data").find("name"), json::Value(c.stored));
        // The starting text is kept as it was read, name and all.
        EXPECT_EQ(read_file(slot_dir(c.id) / "import-original.json"),
                  R"({"cfg":{},"runtime":{},"name":"Template"})");
    }
}

TEST_F(SaveSlotOpen, StartingDocumentChoice) {
    make_template(template_, R"({"cfg":{},"runtime":{},"name":"From template"})");
    const fs::path first = root_ / "first" / "save.json";   // a folder, not a file
    const fs::path second = root_ / "second" / "save.json";
    fs::create_directories(first);
    const std::string second_text = R"({"name":"From candidate","cfg":{},"runtime":{}})";
    write_file(second, second_text);
    const std::vector<fs::path> candidates = {root_ / "missing.json", first, second};

    struct Case {
        const char* id;
        bool fresh;
        const char* name;
        std::string original;
    };
    const Case cases[] = {
        {"default", false, "From candidate", second_text},
        {"other", false, "From template", R"({"cfg":{},"runtime":{},"name":"From template"})"},
        {"Default", false, "From template", R"({"cfg":{},"runtime":{},"name":"From template"})"},
        {"game-2", true, "", R"({"cfg":{},"runtime":{}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto slot = open(c.id, c.fresh, std::nullopt, candidates);
        ASSERT_TRUE(slot.ok()) << slot.error();
        EXPECT_EQ(slot->document.name, c.name);
        EXPECT_EQ(read_file(slot_dir(c.id) / "import-original.json"), c.original);
    }

    // Without a usable candidate, "default" starts from the template too.
    fs::remove(second);
    auto fallback = SaveSlot::open(root_ / "data2", "default", template_, candidates, std::nullopt,
                                   TAG, false);
    ASSERT_TRUE(fallback.ok()) << fallback.error();
    EXPECT_EQ(fallback->document.name, "From template");
}

struct TemplateFault {
    const char* what;
    void (*damage)(const fs::path& template_folder);
    const char* error;
};

TEST_F(SaveSlotOpen, TemplateFaultsLeaveNothingBehind) {
    const TemplateFault cases[] = {
        {"missing wildlife.json", [](const fs::path& t) { fs::remove(t / "wildlife.json"); },
         "world file missing: wildlife.json"},
        {"roda.json is a folder",
         [](const fs::path& t) {
             fs::remove(t / "roda.json");
             fs::create_directory(t / "roda.json");
         },
         "world file missing: roda.json"},
        {"placements.json is a link",
         [](const fs::path& t) {
             fs::rename(t / "placements.json", t / "real.json");
             fs::create_symlink(t / "real.json", t / "placements.json");
         },
         "world file missing: placements.json"},
        {"deep file link",
         [](const fs::path& t) {
             write_file(t / "a" / "b" / "c.json", "x");
             fs::create_symlink("/etc/hostname", t / "a" / "b" / "host");
         },
         "symlinks are not allowed in world files"},
        {"folder link",
         [](const fs::path& t) {
             fs::create_directory(t / "elsewhere");
             fs::create_directory_symlink(t / "elsewhere", t / "linked");
         },
         "symlinks are not allowed in world files"},
        {"dangling link",
         [](const fs::path& t) { fs::create_symlink(t / "nothing", t / "broken"); },
         "symlinks are not allowed in world files"},
        {"template document broken", [](const fs::path& t) { write_file(t / "save.json", "{"); },
         "unreadable save: EOF while parsing an object at line 1 column 1"},
        {"template document of a newer format",
         [](const fs::path& t) { write_file(t / "save.json", R"({"format":3})"); },
         "unknown save format; please update the game"},
    };
    int n = 0;
    for (const TemplateFault& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path t = root_ / ("template-" + std::to_string(n++));
        make_template(t);
        c.damage(t);
        auto slot = SaveSlot::open(data_, "game-1", t, {}, std::nullopt, TAG, false);
        ASSERT_FALSE(slot.ok());
        EXPECT_EQ(slot.error(), c.error);
        // Nothing but the lock file: no slot folder, no ".tmp" folder.
        EXPECT_EQ(names_in(saves()), std::vector<std::string>{"game-1.lock"});
    }
}

// [SECTION] Opening an existing slot

TEST_F(SaveSlotOpen, WorldFilesMustBeRegularFiles) {
    {
        auto made = open("game-1", true);
        ASSERT_TRUE(made.ok()) << made.error();
    }
    const fs::path world = slot_dir("game-1") / "world";
    const std::string roda = read_file(world / "roda.json");
    struct Case {
        const char* what;
        void (*damage)(const fs::path& world);
    };
    const Case cases[] = {
        {"deleted", [](const fs::path&) {}},
        {"a folder", [](const fs::path& w) { fs::create_directory(w / "roda.json"); }},
        {"a link",
         [](const fs::path& w) { fs::create_symlink(w / "placements.json", w / "roda.json"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(world / "roda.json");
        c.damage(world);
        auto slot = open("game-1");
        ASSERT_FALSE(slot.ok());
        EXPECT_EQ(slot.error(), "world file missing: roda.json");
        fs::remove_all(world / "roda.json");
        write_file(world / "roda.json", roda);
        ASSERT_TRUE(open("game-1").ok());
    }
}

TEST_F(SaveSlotOpen, ExistingEntryIsNeverCreatedAnew) {
    {
        auto made = open("game-1", true);
        ASSERT_TRUE(made.ok()) << made.error();
    }
    fs::remove(slot_dir("game-1") / "save.json");
    auto missing = open("game-1");
    ASSERT_FALSE(missing.ok());
    const auto at = [&](std::string_view id) {
        return " at path \"" + (slot_dir(id) / "save.json").native() + "\"";
    };
    EXPECT_EQ(missing.error(),
              "couldn't read save: No such file or directory (os error 2)" + at("game-1"));
    EXPECT_FALSE(fs::exists(slot_dir("game-1") / "save.json"));

    write_file(slot_dir("plain"), "not a folder");
    auto file = open("plain");
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error(), "couldn't read save: Not a directory (os error 20)" + at("plain"));

    fs::create_directories(slot_dir("folder") / "save.json");
    auto folder = open("folder");
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "couldn't read save: not a regular file" + at("folder"));

    // The world-file check speaks for a file it refuses.
    fs::create_directories(slot_dir("newer") / "world");
    write_file(slot_dir("newer") / "save.json", R"({"format":2,"worldFormat":2})");
    auto newer = open("newer");
    ASSERT_FALSE(newer.ok());
    EXPECT_EQ(newer.error(), "unknown world version; please update the game");
}

TEST_F(SaveSlotOpen, InvalidIdCreatesNothing) {
    for (std::string id : {std::string(""), std::string(65, 'x'), std::string("a.b"),
                           std::string("../x"), std::string(".tmpAbc123")}) {
        SCOPED_TRACE(id);
        auto slot = open(id, true);
        ASSERT_FALSE(slot.ok());
        EXPECT_TRUE(slot.error().starts_with("invalid save id: ")) << slot.error();
    }
    EXPECT_FALSE(fs::exists(saves()));
}

// [SECTION] Before-update copy

TEST_F(SaveSlotOpen, FileOfAnotherBuildIsCopiedAsideOnceAndCopiesAreBounded) {
    {
        auto made = open("game-1", true, std::nullopt, {}, "older-build");
        ASSERT_TRUE(made.ok()) << made.error();
    }
    const fs::path backups = slot_dir("game-1") / "backups";
    // Opened by the build that wrote it: no copy.
    ASSERT_TRUE(open("game-1", false, std::nullopt, {}, "older-build").ok());
    EXPECT_FALSE(fs::exists(backups));

    const fs::path save = slot_dir("game-1") / "save.json";
    const std::string bytes = read_file(save);
    const std::regex copy_name("before-update-[A-Za-z0-9]{6}\\.json");
    // Five opens of the same file: one copy.
    for (int opens = 1; opens <= 5; ++opens) {
        auto slot = open("game-1");
        ASSERT_TRUE(slot.ok()) << slot.error();
        const std::vector<std::string> names = names_in(backups);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(std::regex_match(names[0], copy_name)) << names[0];
        EXPECT_EQ(read_file(backups / names[0]), bytes);
        // The file itself is not rewritten at open time.
        EXPECT_EQ(read_file(save), bytes);
    }

    // Files of other builds, each different: only the newest copies stay,
    // the last opened file among them.
    std::string last;
    for (int build = 2; build <= 6; ++build) {
        json::Value top = json::read(bytes).value();
        top["build"] = json::Value("build-" + std::to_string(build));
        last = json::to_string_pretty(top);
        write_file(save, last);
        ASSERT_TRUE(open("game-1").ok());
    }
    std::vector<std::string> kept;
    for (const std::string& n : names_in(backups)) kept.push_back(read_file(backups / n));
    EXPECT_EQ(kept.size(), mirt::desktop::MAX_BEFORE_UPDATE_COPIES);
    EXPECT_NE(std::find(kept.begin(), kept.end(), last), kept.end());
    EXPECT_EQ(std::find(kept.begin(), kept.end(), bytes), kept.end());
}

TEST_F(SaveSlotOpen, OldFormFileIsReadAndCopiedAside) {
    const std::string old_form = R"({"cfg":{},"runtime":{},"name":"Old"})";
    write_file(slot_dir("legacy") / "save.json", old_form);
    for (std::string_view f : mirt::desktop::WORLD_FILES) {
        write_file(slot_dir("legacy") / "world" / f, "x");
    }
    auto slot = open("legacy");
    ASSERT_TRUE(slot.ok()) << slot.error();
    EXPECT_EQ(slot->document.name, "Old");
    EXPECT_TRUE(slot->header.empty());
    const std::vector<std::string> copies = names_in(slot_dir("legacy") / "backups");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_file(slot_dir("legacy") / "backups" / copies[0]), old_form);
    EXPECT_EQ(read_file(slot_dir("legacy") / "save.json"), old_form);
}

// [SECTION] Exclusive lock

TEST_F(SaveSlotOpen, SecondOpenInThisProcessIsRefused) {
    auto first = open("game-1", true);
    ASSERT_TRUE(first.ok()) << first.error();
    auto second = open("game-1", true);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), LOCKED);
    // Another id is not affected, and dropping the slot frees its lock.
    EXPECT_TRUE(open("game-2", true).ok());
    { SaveSlot dropped = std::move(first).value(); }
    EXPECT_TRUE(open("game-1").ok());
}

TEST_F(SaveSlotOpen, SecondProcessIsRefusedUntilTheFirstEnds) {
    // This process holds the slot; a child is refused.
    {
        auto held = open("game-1", true);
        ASSERT_TRUE(held.ok()) << held.error();
        expect_refused_in_child("game-1");
    }

    // A child holds it; this process is refused until the child has ended.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto slot = open("game-1");
        const char state = slot.ok() ? 'y' : 'n';
        (void)::write(ready[1], &state, 1);
        char c;
        (void)::read(go[0], &c, 1);
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'y');
    auto refused = open("game-1");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), LOCKED);
    (void)::write(go[1], "x", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    EXPECT_TRUE(open("game-1").ok());
}

}  // namespace

namespace {

// [SECTION] Lock hardening

TEST_F(SaveSlotOpen, DeletedLockFileStillKeepsASecondProcessOut) {
    auto held = open("game-1", true);
    ASSERT_TRUE(held.ok()) << held.error();
    fs::remove(saves() / "game-1.lock");
    expect_refused_in_child("game-1");
}

TEST_F(SaveSlotOpen, LinkInPlaceOfTheLockFileIsNotFollowed) {
    write_file(root_ / "elsewhere", "keep");
    fs::create_directories(saves());
    fs::create_symlink(root_ / "elsewhere", saves() / "game-1.lock");
    auto slot = open("game-1", true);
    ASSERT_FALSE(slot.ok());
    EXPECT_EQ(slot.error(), "Too many levels of symbolic links (os error 40) at path \"" +
                                (saves() / "game-1.lock").native() + "\"");
    EXPECT_EQ(read_file(root_ / "elsewhere"), "keep");
    EXPECT_FALSE(fs::exists(slot_dir("game-1")));
}

// [SECTION] Hostile files

TEST_F(SaveSlotOpen, SaveFileThatIsNotARegularFileIsRefusedByName) {
    {
        auto made = open("game-1", true);
        ASSERT_TRUE(made.ok()) << made.error();
    }
    const fs::path save = slot_dir("game-1") / "save.json";
    for (const auto& make : mirt::test::hostile_makers()) {
        fs::remove(save);
        make(save);
        auto slot = open("game-1");
        ASSERT_FALSE(slot.ok());
        EXPECT_EQ(slot.error(),
                  "couldn't read save: not a regular file at path \"" + save.native() + "\"");
    }
}

// [SECTION] Leftovers and durability

TEST_F(SaveSlotOpen, OpenRemovesOnlyOldLeftoversOfItsOwnNames) {
    {
        auto made = open("game-1", true);
        ASSERT_TRUE(made.ok()) << made.error();
    }
    const fs::path slot = slot_dir("game-1");
    // A killed slot creation, a killed store, a killed before-update copy.
    write_file(saves() / ".tmpKi11ed" / "world" / "roda.json", "x");
    write_file(slot / ".tmpAbc123", "half a save");
    write_file(slot / "backups" / ".tmpXyz789", "half a copy");
    // Not the storage's names, or made during this run: they stay.
    write_file(slot / ".tmpAbc1234", "x");
    write_file(slot / "x.tmpAbc123", "x");
    write_file(slot / ".tmpNew123", "x");
    for (const fs::path& p : {saves() / ".tmpKi11ed", slot / ".tmpAbc123",
                              slot / "backups" / ".tmpXyz789", slot / ".tmpAbc1234",
                              slot / "x.tmpAbc123"}) {
        mirt::test::age(p);
    }
    ASSERT_TRUE(open("game-1").ok());
    EXPECT_FALSE(fs::exists(saves() / ".tmpKi11ed"));
    EXPECT_FALSE(fs::exists(slot / ".tmpAbc123"));
    EXPECT_FALSE(fs::exists(slot / "backups" / ".tmpXyz789"));
    EXPECT_TRUE(fs::exists(slot / ".tmpAbc1234"));
    EXPECT_TRUE(fs::exists(slot / "x.tmpAbc123"));
    EXPECT_TRUE(fs::exists(slot / ".tmpNew123"));
}

// The paths and sizes of what is flushed to the disk.
std::vector<std::pair<std::string, std::uintmax_t>> g_flushed;

void record_flush(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    struct stat st {};
    ::fstat(fd, &st);
    g_flushed.emplace_back(n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "",
                           static_cast<std::uintmax_t>(st.st_size));
}

TEST_F(SaveSlotOpen, BeforeUpdateCopyAndNewSlotAreFlushedToTheDisk) {
    g_flushed.clear();
    mirt::desktop::detail::set_flush_observer(record_flush);
    auto made = open("game-1", true, std::nullopt, {}, "older-build");
    ASSERT_TRUE(made.ok()) << made.error();
    made = mirt::core::Err{std::string("dropped")};
    const auto flushed = [](const fs::path& p) {
        return std::any_of(g_flushed.begin(), g_flushed.end(),
                           [&](const auto& f) { return f.first == p.native(); });
    };
    // The new slot's entry in "saves".
    EXPECT_TRUE(flushed(saves()));

    g_flushed.clear();
    const std::string bytes = read_file(slot_dir("game-1") / "save.json");
    ASSERT_TRUE(open("game-1").ok());
    mirt::desktop::detail::set_flush_observer(nullptr);
    const fs::path backups = slot_dir("game-1") / "backups";
    // The copy's bytes, whole, before it got its name; then its folder.
    const bool copy_flushed = std::any_of(g_flushed.begin(), g_flushed.end(), [&](const auto& f) {
        return fs::path(f.first).parent_path() == backups && f.second == bytes.size();
    });
    EXPECT_TRUE(copy_flushed);
    EXPECT_TRUE(flushed(backups));
}

}  // namespace
