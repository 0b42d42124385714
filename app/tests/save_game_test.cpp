// The save command against a real open slot: what a save writes and keeps,
// what a failure reports and keeps, the automatic save's retry, the visit
// section, and a document that reads back and writes out byte for byte.
//
// A process opens at most one slot, so each test runs in a forked child.
#include "app/save_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/play/play_core.h"
#include "app/play/play_frame.h"
#include "app/storage.h"
#include "app/tests/support/fixtures.h"
#include "app/tests/support/log_setup.h"
#include "core/tests/support/child_process.h"
#include "desktop/data_dir.h"
#include "desktop/slots.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace {

namespace fs = std::filesystem;
namespace app = mirt::app;
namespace storage = mirt::app::storage;
namespace json = mirt::save::json;
using mirt::test::read_file;
using mirt::test::write_file;

constexpr const char* FORMAT_3 = R"({"format":3,"worldFormat":1,"data":{"cfg":{},"runtime":{}}})";

class SaveCommand : public ::testing::Test {
protected:
    void SetUp() override {
        mirt::test::ensure_logger();
        write_file(root_ / "assets/save.json",
                   R"({"cfg":{},"runtime":{},"name":"Template"})");
        for (std::string_view name : mirt::desktop::WORLD_FILES) write_file(root_ / "assets" / name, "w");
        data_ = (root_ / "data").native();
        assets_ = (root_ / "assets").native();
    }

    std::vector<mirt::test::EnvVar> env() const {
        return {{"MIRT_DATA_DIR", data_.c_str()}, {"MIRT_ASSETS", assets_.c_str()},
                {"MIRT_DEMO", nullptr}};
    }

    // A play world over the slot "game-1" (opened when `open`), its document
    // taken from the slot as the boot does.
    static std::unique_ptr<app::App> play_app(bool open) {
        auto a = std::make_unique<app::App>(mirt::desktop::data_dir());
        a->play = std::make_unique<app::play::PlayCore>(app::play::play_core_defaults());
        if (open) {
            if (!storage::open_slot(mirt::desktop::data_dir(), "game-1", std::nullopt, true)) return nullptr;
            auto doc = storage::current_save();
            if (!doc) return nullptr;
            a->save_doc = std::make_unique<mirt::save::Save>(std::move(*doc));
        } else {
            a->save_doc = std::make_unique<mirt::save::Save>();
        }
        return a;
    }

    fs::path slot() const { return root_ / "data/saves/game-1"; }

    const mirt::test::TempDir tmp_{"mirt-save-command"};
    const fs::path root_ = tmp_.path();
    std::string data_;
    std::string assets_;
};

TEST_F(SaveCommand, SavesKeepsABackupAndReadsBackByteForByte) {
    const auto child = mirt::test::run_child(env(), [&] {
        auto a = play_app(true);
        if (!a) return 1;
        a->play->clock = 512.25;
        a->play->day = 3;
        a->play->scanned_species = {"proto.beest.wolf", "proto.beest.hert"};
        a->save_doc->extras[app::VISIT_SECTION] = json::Value::empty_object();
        a->save_doc->cfg.extras["Zeta"] = json::Value(1.5);
        auto tamed = mirt::save::Save::read(R"({"cfg":{"tamed":[{"proto":"proto.beest.hert","age":3}]},"runtime":{}})");
        if (!tamed) return 20;
        a->save_doc->cfg.tamed = tamed->cfg.tamed;
        a->unsaved_changes = true;
        a->play->autosave_timer = 50.0;
        a->save_error = "Save failed: earlier";
        if (!app::save_game_with_visit(*a)) return 2;
        if (a->unsaved_changes || a->play->autosave_timer != 0.0 || a->save_error) return 3;
        if (!a->play->dezo_line || a->play->dezo_line->text != "Saved.") return 4;

        // The file's document reads back into the same document, and that
        // writes out the same text.
        const auto file = json::read(read_file(slot() / "save.json"));
        if (!file) return 5;
        const json::Value* data = file.value().find("data");
        if (!data) return 6;
        const auto back = mirt::save::Save::from_json_value(*data);
        if (!back) return 7;
        if (back->write_json() != a->save_doc->write_json()) return 8;
        const auto again = mirt::save::Save::read(back->write_json());
        if (!again || again->write_json() != back->write_json()) return 9;
        if (back->runtime.clock != 512.25 || back->runtime.day != 3) return 10;
        if (back->extras.contains(app::VISIT_SECTION)) return 11;
        const json::Value* species = back->cfg.extras.contains("scannedSpecies")
                                         ? &back->cfg.extras.at("scannedSpecies") : nullptr;
        if (!species || species->as_array()->size() != 2 ||
            *(*species->as_array())[0].as_string() != "proto.beest.hert") return 12;
        return 0;
    });
    ASSERT_EQ(child.status, 0) << child.err;
    EXPECT_NE(child.err.find("INFO  mirt_app::app::play] potje bewaard → " + (slot() / "save.json").native()),
              std::string::npos) << child.err;
    EXPECT_TRUE(fs::is_regular_file(slot() / "backup-1.json"));
    const std::string stored = read_file(slot() / "save.json");
    EXPECT_NE(stored.find("\"Zeta\": 1.5"), std::string::npos) << "a kept key stays";
    EXPECT_NE(stored.find("\"weatherPuddlesV1\": []"), std::string::npos);
    EXPECT_NE(stored.find("\"age\": 3.0"), std::string::npos) << "an animal's age is a real";
}

TEST_F(SaveCommand, AFailureKeepsTheFileAndRetriesFifteenSecondsLater) {
    const auto child = mirt::test::run_child(env(), [&] {
        auto a = play_app(true);
        if (!a) return 1;
        const std::string good = read_file(slot() / "save.json");
        write_file(slot() / "save.json", FORMAT_3);
        a->play->play_clock = 100.0;
        if (app::save_game(*a)) return 2;
        if (a->save_error != "Save failed: unknown save format; please update the game") return 3;
        if (!a->unsaved_changes || a->play->autosave_retry_at != 115.0) return 4;
        if (!a->play->dezo_line ||
            a->play->dezo_line->text != "Saving failed. Nothing's lost. Try again from the pause menu." ||
            a->play->dezo_line->expires_at != 110.0) return 5;
        if (read_file(slot() / "save.json") != FORMAT_3) return 6;

        // The automatic save waits for the retry time, then succeeds.
        write_file(slot() / "save.json", good);
        a->play->autosave_timer = 46.0;
        if (app::play::autosave_due(*a->play, true)) return 7;
        a->play->play_clock = 115.0;
        if (!app::play::autosave_due(*a->play, true)) return 8;
        if (!app::save_game(*a) || a->save_error || a->play->autosave_timer != 0.0) return 9;
        return 0;
    });
    ASSERT_EQ(child.status, 0) << child.err;
    EXPECT_NE(child.err.find("ERROR mirt_app::app::play] potje bewaren mislukt: "
                             "unknown save format; please update the game"),
              std::string::npos)
        << child.err;
}

TEST_F(SaveCommand, WithoutASlotNothingIsWritten) {
    const auto child = mirt::test::run_child(env(), [&] {
        auto a = play_app(false);
        if (app::save_game(*a)) return 1;
        if (a->save_error != "Save failed: no local save open") return 2;
        // A scripted demo skips saving and counts it as done.
        a->save_error.reset();
        a->demo_running = true;
        if (!app::save_game(*a) || a->save_error) return 3;
        // Without a document there is nothing to save, and nothing is said.
        a->demo_running = false;
        a->save_doc.reset();
        a->play->dezo_line.reset();
        if (app::save_game(*a) || a->save_error || a->play->dezo_line) return 4;
        return app::write_game_state(*a) ? 5 : 0;
    });
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_FALSE(fs::exists(root_ / "data/saves"));
}

}  // namespace
