// Tests of the game's side of the save slots: the start-up choice, the one
// open slot of the run, storing through it, the world-file override, the
// restart command of a slot switch, the saves folder and the fatal box.
//
// A process opens at most one slot, so every test that opens one runs in a
// forked child; this process never opens a slot.

#include "app/storage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include "app/tests/support/fixtures.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "core/tests/support/child_process.h"
#include "desktop/data_dir.h"
#include "desktop/slots.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace {

namespace fs = std::filesystem;
namespace storage = mirt::app::storage;
namespace json = mirt::save::json;
using mirt::test::run_child;

// The data folder as the run resolves it at start, from the variables set now.
storage::DataDir run_data_dir() { return mirt::desktop::data_dir(); }

// [SECTION] Helpers

// Every variable the start-up choice reads.
const char* const SLOT_VARS[] = {
    "MIRT_DEMO",        "MIRT_SLOT",           "MIRT_SAVE_NAME",     "MIRT_BUITENPOST",
    "MIRT_COMPANION_DEMO", "MIRT_SANDBOUND_DEMO", "MIRT_RIMELING_DEMO", "MIRT_HANGAR_DEMO",
    "MIRT_ORBITAL",     "MIRT_RIDEROVIR",      "MIRT_METROPOOL",     "MIRT_OPEN_SLOT",
};

using Vars = std::vector<mirt::test::EnvVar>;
using mirt::test::EnvScope;
using mirt::test::read_file;
using mirt::test::write_file;

// The failures recorded so far by the running test.
int failed_parts() {
    const testing::TestResult* result =
        testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) {
        if (result->GetTestPartResult(i).failed()) ++failed;
    }
    return failed;
}

// A temporary folder with "assets" (a template world whose document is
// named "Template") and "data" for MIRT_DATA_DIR.
class SlotWorld : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(assets() / "save.json", R"({"cfg":{},"runtime":{},"name":"Template"})");
        for (std::string_view name : mirt::desktop::WORLD_FILES) write_file(assets() / name, "w");
    }

    fs::path assets() const { return root_ / "assets"; }
    fs::path data() const { return root_ / "data"; }
    fs::path slot(std::string_view id) const { return data() / "saves" / id; }

    // The environment of a child that opens slots here.
    std::vector<mirt::test::EnvVar> env(std::vector<mirt::test::EnvVar> more = {}) const {
        std::vector<mirt::test::EnvVar> out;
        for (const char* name : SLOT_VARS) out.emplace_back(name, nullptr);
        out.emplace_back("MIRT_DATA_DIR", data_text_.c_str());
        out.emplace_back("MIRT_ASSETS", assets_text_.c_str());
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }

    // Runs `body` in a child with env(more); its EXPECT failures fail the test.
    template <typename F>
    void in_child(std::vector<mirt::test::EnvVar> more, F body) {
        data_text_ = data().native();
        assets_text_ = assets().native();
        const auto child = run_child(env(std::move(more)), [&] {
            const int before = failed_parts();
            body();
            return failed_parts() > before ? 1 : 0;
        });
        EXPECT_EQ(child.status, 0) << child.err;
    }

    const mirt::test::TempDir tmp_{"mirt-storage"};
    const fs::path root_ = tmp_.path();
    std::string data_text_;
    std::string assets_text_;
};

// [SECTION] Switches and the start-up choice

TEST(StorageSwitch, EnvSwitchOn) {
    struct Case {
        const char* value;  // nullptr: unset
        bool on;
    };
    const Case cases[] = {
        {"1", true}, {"yes", true}, {"00", true}, {"true", true}, {" 0", true},
        {"", false}, {"0", false},  {nullptr, false}, {"\xFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "<unset>");
        EnvScope scope(SLOT_VARS, Vars{{"MIRT_TEST_SWITCH", c.value}});
        EXPECT_EQ(storage::env_switch_on("MIRT_TEST_SWITCH"), c.on);
    }
}

TEST(StorageStartup, SlotChoice) {
    using Request = storage::SlotRequest;
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;
        std::optional<Request> expected;
    };
    const Case cases[] = {
        {{}, Request{"default", std::nullopt, false}},
        {{{"MIRT_DEMO", "1"}, {"MIRT_SLOT", "mine"}, {"MIRT_BUITENPOST", "1"}}, std::nullopt},
        {{{"MIRT_DEMO", "yes"}}, Request{"default", std::nullopt, false}},
        {{{"MIRT_BUITENPOST", "0"}}, Request{"default", std::nullopt, false}},
        {{{"MIRT_BUITENPOST", "1"}}, Request{"buitenpost", "Outpost (RTS demo)", true}},
        {{{"MIRT_METROPOOL", "1"}, {"MIRT_BUITENPOST", "yes"}},
         Request{"buitenpost", "Outpost (RTS demo)", true}},
        {{{"MIRT_METROPOOL", "1"}, {"MIRT_SLOT", "mine"}, {"MIRT_SAVE_NAME", "Name"}},
         Request{"metropool", "Metropolis (demo)", true}},
        {{{"MIRT_RIDEROVIR", "00"}, {"MIRT_ORBITAL", ""}},
         Request{"riderovir", "Riderovir \xE2\x80\x94 living megacity", true}},
        {{{"MIRT_SLOT", "mine"}, {"MIRT_SAVE_NAME", "My world"}}, Request{"mine", "My world", false}},
        // An empty MIRT_SLOT is kept (and refused later as an id).
        {{{"MIRT_SLOT", ""}, {"MIRT_SAVE_NAME", ""}}, Request{"", "", false}},
        // Not UTF-8: kept as well, never "default" in its place.
        {{{"MIRT_SLOT", "\xFF"}, {"MIRT_SAVE_NAME", "\xFF"}}, Request{"\xFF", std::nullopt, false}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [n, v] : c.env) trace += std::string(n) + "=" + v + " ";
        SCOPED_TRACE(trace);
        EnvScope scope(SLOT_VARS, c.env);
        EXPECT_EQ(storage::startup_slot_request(), c.expected);
    }

    // Each demo world alone, and the table's order decides between two.
    for (std::size_t i = 0; i < std::size(storage::DEMO_WORLDS); ++i) {
        const storage::DemoWorld& demo = storage::DEMO_WORLDS[i];
        SCOPED_TRACE(demo.env);
        std::string env(demo.env);
        std::vector<std::pair<const char*, const char*>> vars = {{env.c_str(), "1"}};
        if (i + 1 < std::size(storage::DEMO_WORLDS)) {
            vars.emplace_back(storage::DEMO_WORLDS[i + 1].env.data(), "1");
        }
        EnvScope scope(SLOT_VARS, vars);
        EXPECT_EQ(storage::startup_slot_request(),
                  (Request{std::string(demo.id), std::string(demo.name), true}));
    }
}

TEST(StorageStartup, TemplateDocumentCandidates) {
    {
        EnvScope scope(SLOT_VARS, Vars{{"MIRT_ASSETS", "/opt/assets"}});
        EXPECT_EQ(storage::template_document_candidates(),
                  (std::vector<fs::path>{"/opt/assets/save.json", "public/mirt-roda/assets/save.json",
                                         "../public/mirt-roda/assets/save.json"}));
    }
    EnvScope scope(SLOT_VARS, Vars{{"MIRT_ASSETS", nullptr}});
    EXPECT_EQ(storage::template_document_candidates(),
              (std::vector<fs::path>{"public/mirt-roda/assets/save.json",
                                     "../public/mirt-roda/assets/save.json"}));
}

// [SECTION] Without an open slot

TEST(StorageNoSlot, EveryUseReportsIt) {
    auto current = storage::current_save();
    ASSERT_FALSE(current.ok());
    EXPECT_EQ(current.error(), "no local save open");

    // The text is read first: a broken one is reported as such.
    auto broken = storage::store_save("{");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().rfind("save.json: ", 0), 0u) << broken.error();
    auto stored = storage::store_save(R"({"cfg":{},"runtime":{}})");
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), "no local save open");

    EXPECT_EQ(storage::world_override_path("roda.json"), std::nullopt);
    EXPECT_EQ(storage::open_slot_id(), std::nullopt);

    // Demo mode opens nothing, whatever else is set.
    EnvScope scope(SLOT_VARS, Vars{{"MIRT_DEMO", "1"}, {"MIRT_SLOT", "mine"}});
    EXPECT_TRUE(storage::open_startup_slot(run_data_dir()).ok());
    EXPECT_EQ(storage::store_save(R"({"cfg":{},"runtime":{}})").error(), "no local save open");
}

// [SECTION] The open slot

TEST_F(SlotWorld, StartupOpensDefaultAndStoresThroughIt) {
    in_child({}, [&] {
        ASSERT_TRUE(storage::open_startup_slot(run_data_dir()).ok());
        EXPECT_EQ(storage::open_slot_id(), "default");
        // Made from MIRT_ASSETS/"save.json", the first document candidate.
        EXPECT_EQ(read_file(slot("default") / "import-original.json"),
                  R"({"cfg":{},"runtime":{},"name":"Template"})");
        const json::Value top = json::read(read_file(slot("default") / "save.json")).value();
        EXPECT_EQ(*top.find("build"), json::Value(storage::BUILD_TAG));

        auto doc = storage::current_save();
        ASSERT_TRUE(doc.ok()) << doc.error();
        EXPECT_EQ(doc->name, "Template");

        doc->name = "Renamed";
        auto path = storage::store_save(doc->write_json());
        ASSERT_TRUE(path.ok()) << path.error();
        EXPECT_EQ(*path, (slot("default") / "save.json").string());
        EXPECT_TRUE(fs::exists(slot("default") / "backup-1.json"));
        EXPECT_EQ(storage::current_save()->name, "Renamed");

        // A store the reader refuses changes nothing.
        auto refused = storage::store_save(R"({"gameVersion":2,"cfg":{},"runtime":{}})");
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), "save version 2 is not supported; this game reads version 1");
        EXPECT_EQ(storage::current_save()->name, "Renamed");

        // The slot's world files win for bare data-file names.
        EXPECT_EQ(storage::world_override_path("roda.json"), slot("default") / "world" / "roda.json");
        EXPECT_EQ(storage::world_override_path("planet-terrain.bin"), std::nullopt);
        EXPECT_EQ(storage::world_override_path("nothing.json"), std::nullopt);
    });
}

TEST_F(SlotWorld, OneSlotPerRun) {
    in_child({}, [&] {
        ASSERT_TRUE(storage::open_slot(run_data_dir(), "game-1", "  First ", true).ok());
        EXPECT_EQ(storage::current_save()->name, "First");
        // The same id stops at its lock; another id is opened, then dropped
        // again, releasing its lock.
        auto same = storage::open_slot(run_data_dir(), "game-1", std::nullopt, true);
        ASSERT_FALSE(same.ok());
        EXPECT_EQ(same.error(), "This save is already open, or couldn't be locked.");
        auto other = storage::open_slot(run_data_dir(), "game-2", std::nullopt, true);
        ASSERT_FALSE(other.ok());
        EXPECT_EQ(other.error(), "save is already open");
        const int fd = ::open((data() / "saves" / "game-2.lock").c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        ::close(fd);
        EXPECT_EQ(storage::open_slot_id(), "game-1");
    });
}

TEST_F(SlotWorld, AClosedSlotReleasesItsLockForTheNextOpen) {
    in_child({}, [&] {
        ASSERT_TRUE(storage::open_slot(run_data_dir(), "game-1", std::nullopt, true).ok());
        storage::close_slot();
        EXPECT_EQ(storage::open_slot_id(), std::nullopt);
        EXPECT_EQ(storage::current_save().error(), "no local save open");
        const int fd = ::open((data() / "saves" / "game-1.lock").c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock is free";
        ::close(fd);
        ASSERT_TRUE(storage::open_slot(run_data_dir(), "game-2", std::nullopt, true).ok());
        EXPECT_EQ(storage::open_slot_id(), "game-2");
        storage::close_slot();
        ASSERT_TRUE(storage::open_slot(run_data_dir(), "game-1", std::nullopt, true).ok());
        EXPECT_EQ(storage::open_slot_id(), "game-1");
    });
}

TEST_F(SlotWorld, DemoWorldSlotIsMadeFresh) {
    in_child({{"MIRT_BUITENPOST", "1"}, {"MIRT_SLOT", "ignored"}}, [&] {
        ASSERT_TRUE(storage::open_startup_slot(run_data_dir()).ok());
        EXPECT_EQ(storage::open_slot_id(), "buitenpost");
        EXPECT_EQ(read_file(slot("buitenpost") / "import-original.json"), R"({"cfg":{},"runtime":{}})");
        EXPECT_EQ(storage::current_save()->name, "Outpost (RTS demo)");
    });
}

TEST_F(SlotWorld, OpenFailures) {
    // Also an existing slot needs the template world; the working folder
    // holds no "public" folder.
    fs::create_directories(slot("game-1") / "world");
    const fs::path empty = root_ / "empty";
    fs::create_directories(empty);
    const std::string empty_text = empty.native();
    in_child({{"MIRT_ASSETS", empty_text.c_str()}}, [&] {
        fs::current_path(root_);
        auto r = storage::open_slot(run_data_dir(), "game-1", std::nullopt, false);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "No assets/save.json found next to the game.");
        EXPECT_FALSE(fs::exists(data() / "saves" / "game-1.lock"));
    });
    in_child({{"MIRT_DATA_DIR", nullptr},
              {"LOCALAPPDATA", nullptr},
              {"XDG_DATA_HOME", nullptr},
              {"HOME", nullptr}},
             [&] {
                 auto r = storage::open_slot(run_data_dir(), "game-1", std::nullopt, false);
                 ASSERT_FALSE(r.ok());
                 EXPECT_EQ(r.error(),
                           "LOCALAPPDATA is not set (nor MIRT_DATA_DIR, XDG_DATA_HOME or HOME)");
             });
    // An empty id, and one that is not UTF-8 (never the "default" slot).
    for (const char* id : {"", "game-\xff"}) {
        in_child({{"MIRT_SLOT", id}}, [&] {
            auto r = storage::open_startup_slot(run_data_dir());
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), "invalid save id: " + mirt::core::text::debug(id) +
                                     " (1 to 64 of A-Z, a-z, 0-9, \"-\" and \"_\")");
            EXPECT_EQ(storage::open_slot_id(), std::nullopt);
            EXPECT_FALSE(fs::exists(data() / "saves" / "default"));
        });
    }
}

// [SECTION] World-file override rules

TEST_F(SlotWorld, WorldOverrideRules) {
    const fs::path folder = slot("game-1");
    const fs::path world = folder / "world";
    for (const char* name : {"roda.json", "planet-terrain.bin", "cliff-faces.bin", "mirt.glb",
                             "x.GLB", "back\\slash.json"}) {
        write_file(world / name, "w");
    }
    write_file(world / "sub" / "file.json", "w");
    fs::create_directories(world / "folder.json");
    fs::create_symlink(world / "roda.json", world / "link.json");

    struct Case {
        const char* path;
        bool found;
    };
    const Case cases[] = {
        {"roda.json", true},
        {"x.GLB", true},  // only the lower-case ending marks a model
        {"back\\slash.json", true},
        {"planet-terrain.bin", false},
        {"cliff-faces.bin", false},
        {"mirt.glb", false},
        {"sub/file.json", false},
        {"folder.json", false},
        {"link.json", false},
        {"missing.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto found = storage::detail::world_override_in(folder, c.path);
        EXPECT_EQ(found, c.found ? std::optional<fs::path>(world / c.path) : std::nullopt);
        EXPECT_EQ(storage::detail::world_override_in(std::nullopt, c.path), std::nullopt);
    }
}

// [SECTION] Slot switch

TEST(StorageSwitch, RestartCommand) {
    const std::vector<std::string> env = {
        "PATH=/usr/bin",           "MIRT_SLOT=old",           "MIRT_SAVE_NAME=Old",
        "MIRT_METROPOOL=1",        "MIRT_RIDEROVIR=1",        "MIRT_BUITENPOST=1",
        "MIRT_COMPANION_DEMO=1",   "MIRT_HANGAR_DEMO=1",      "MIRT_ORBITAL=1",
        "MIRT_OPEN_SLOT=previous", "MIRT_DEMO=1",             "MIRT_SANDBOUND_DEMO=1",
        "MIRT_RIMELING_DEMO=1",    "MIRT_SLOTS=kept",         "MIRT_SLOT",
        "HOME=/root",
    };
    const std::vector<std::string> args = {"--flag", "two words", ""};
    const std::vector<std::string> kept = {"PATH=/usr/bin",         "MIRT_DEMO=1",
                                           "MIRT_SANDBOUND_DEMO=1", "MIRT_RIMELING_DEMO=1",
                                           "MIRT_SLOTS=kept",       "HOME=/root"};

    const auto with_id = storage::detail::restart_command("/opt/mirt/mirt", args, env, "game-2");
    EXPECT_EQ(with_id.argv, (std::vector<std::string>{"/opt/mirt/mirt", "--flag", "two words", ""}));
    std::vector<std::string> expected = kept;
    expected.push_back("MIRT_OPEN_SLOT=game-2");
    EXPECT_EQ(with_id.env, expected);

    const auto without = storage::detail::restart_command("/opt/mirt/mirt", {}, env, std::nullopt);
    EXPECT_EQ(without.argv, std::vector<std::string>{"/opt/mirt/mirt"});
    EXPECT_EQ(without.env, kept);
}

TEST(StorageSwitch, CountdownTakesAtMostAQuarterSecondPerFrame) {
    // 1.0 s at 2 frames per second: due on the fourth frame after queueing.
    storage::QueuedSlotSwitch queued{1.0f, "game-2"};
    EXPECT_FALSE(storage::count_down(queued, 0.0f));  // first frame of a run
    for (int frame = 1; frame <= 3; ++frame) EXPECT_FALSE(storage::count_down(queued, 0.5f)) << frame;
    EXPECT_TRUE(storage::count_down(queued, 0.5f));

    // A long frame counts as a quarter second only.
    storage::QueuedSlotSwitch quick{0.3f, std::nullopt};
    EXPECT_FALSE(storage::count_down(quick, 5.0f));
    EXPECT_TRUE(storage::count_down(quick, 5.0f));
}

// [SECTION] Saves folder

TEST_F(SlotWorld, SavesFolderOpensInTheFileManager) {
    // A stand-in file manager that records its arguments.
    const fs::path bin = root_ / "bin";
    const fs::path record = root_ / "opened.txt";
    write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record.native() + ".part\"\n/bin/mv \"" +
                                     record.native() + ".part\" \"" + record.native() + "\"\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path_text = bin.native();
    in_child({{"PATH", path_text.c_str()}}, [&] {
        ASSERT_TRUE(storage::open_saves_folder(run_data_dir()).ok());
        // Not waited for by the game: wait for the record here.
        for (int i = 0; i < 500 && !fs::exists(record); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(read_file(record), (data() / "saves").native() + "|");
        EXPECT_FALSE(fs::exists(data() / "saves"));  // not created
    });

    const std::string nowhere = (root_ / "nowhere").native();
    in_child({{"PATH", nowhere.c_str()}}, [&] {
        auto r = storage::open_saves_folder(run_data_dir());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
    });
}

// [SECTION] Fatal save error

TEST(StorageFatal, BoxTextAndWhenItIsSkipped) {
    EXPECT_EQ(storage::detail::fatal_box_text("invalid save id"),
              "invalid save id\n\nYour existing save was not changed. Open the launcher to restore "
              "a backup.");

    struct Case {
        const char* headless;
        const char* display;
        const char* wayland;
        const char* ci;
        bool skipped;
    };
    const Case cases[] = {
        {nullptr, ":0", nullptr, nullptr, false},
        {nullptr, nullptr, "wayland-0", nullptr, false},
        {"true", ":0", nullptr, nullptr, false},  // only "1" is headless
        {"1", ":0", nullptr, nullptr, true},
        {nullptr, nullptr, nullptr, nullptr, true},
        {nullptr, "", "", nullptr, true},
        {nullptr, ":0", nullptr, "true", true},
        {nullptr, ":0", nullptr, "", true},  // set is enough
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.headless ? c.headless : "-") << " "
                                        << (c.display ? c.display : "-") << " "
                                        << (c.wayland ? c.wayland : "-") << " " << (c.ci ? c.ci : "-"));
        EnvScope scope(Vars{{"MIRT_HEADLESS", c.headless},
                            {"DISPLAY", c.display},
                            {"WAYLAND_DISPLAY", c.wayland},
                            {"CI", c.ci}});
        EXPECT_EQ(storage::detail::message_box_skipped(), c.skipped);
    }
}

TEST(StorageFatal, HeadlessRunOnlyLogs) {
    const auto child = run_child({{"MIRT_LOG", "error"}, {"MIRT_HEADLESS", "1"}}, [] {
        mirt::log::init();
        storage::fatal_save_error("This save is already open, or couldn't be locked.");
        return 0;
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_NE(child.err.find(" ERROR mirt_app::desktop] This save is already open, or couldn't be "
                             "locked.\n"),
              std::string::npos)
        << child.err;
}

// [SECTION] Settings

TEST_F(SlotWorld, FullscreenPreference) {
    in_child({}, [&] {
        EXPECT_TRUE(storage::fullscreen_preference(run_data_dir()));
        ASSERT_TRUE(storage::set_fullscreen_preference(run_data_dir(), false).ok());
        EXPECT_FALSE(storage::fullscreen_preference(run_data_dir()));
        ASSERT_TRUE(storage::set_fullscreen_preference(run_data_dir(), true).ok());
        EXPECT_TRUE(storage::fullscreen_preference(run_data_dir()));
        ::setenv("MIRT_DEMO", "1", 1);
        EXPECT_FALSE(storage::fullscreen_preference(run_data_dir()));
        EXPECT_TRUE(storage::list_local_slots(run_data_dir()).empty());
    });
}

}  // namespace
