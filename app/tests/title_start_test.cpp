// Leaving the title without a renderer: which slot each entry opens, under
// which name, and what it leaves for play; a slot that does not open keeps
// the title with the message. The skin matrices of the title's Mirt.
//
// A process opens at most one slot, so every start runs in a forked child.
#include "app/title/title_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/storage.h"
#include "app/tests/support/fixtures.h"
#include "app/title/title.h"
#include "app/title/title_scene.h"
#include "core/tests/support/child_process.h"
#include "desktop/data_dir.h"
#include "desktop/slots.h"
#include "save/json.h"

namespace {

namespace fs = std::filesystem;
namespace title = mirt::app::title;
namespace storage = mirt::app::storage;
using mirt::app::hud::HudAction;
using mirt::test::read_file;
using mirt::test::write_file;

// A template world in "assets" and the slots "game-1" and "game-3" in
// "data", so that a new game is "game-2".
class TitleStarts : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(root_ / "assets/save.json", R"({"cfg":{},"runtime":{},"name":"Template"})");
        for (std::string_view name : mirt::desktop::WORLD_FILES) write_file(root_ / "assets" / name, "w");
        data_ = (root_ / "data").native();
        assets_ = (root_ / "assets").native();
    }

    // Makes a slot through the storage, in a child.
    void make_slot(const char* id) {
        const auto child = mirt::test::run_child(env(), [&] {
            return storage::open_slot(mirt::desktop::data_dir(), id, std::nullopt, true).ok() ? 0 : 1;
        });
        ASSERT_EQ(child.status, 0) << child.err;
    }

    std::vector<mirt::test::EnvVar> env() const {
        return {{"MIRT_DATA_DIR", data_.c_str()}, {"MIRT_ASSETS", assets_.c_str()},
                {"MIRT_DEMO", nullptr},           {"MIRT_OPEN_SLOT", nullptr},
                {"MIRT_SLOT", nullptr},           {"MIRT_METROPOOL", nullptr}};
    }

    // The title of a run without a renderer.
    static std::unique_ptr<mirt::app::App> title_app() {
        auto app = mirt::app::app_new(mirt::desktop::data_dir());
        return app;
    }

    // The display name stored in a slot's file.
    std::string slot_name(std::string_view id) const {
        const auto doc = mirt::save::json::read(read_file(root_ / "data/saves" / id / "save.json"));
        if (!doc) return "(unreadable)";
        const auto* data = doc.value().find("data");
        const auto* name = data ? data->find("name") : nullptr;
        return name && name->as_string() ? std::string(*name->as_string()) : "(none)";
    }

    const mirt::test::TempDir tmp_{"mirt-title-start"};
    const fs::path root_ = tmp_.path();
    std::string data_;
    std::string assets_;
};

TEST_F(TitleStarts, EachEntryOpensItsSlot) {
    make_slot("game-1");
    make_slot("game-3");
    struct Case {
        HudAction key;
        std::string slot;
        std::string name;
        std::optional<std::uint8_t> temple;
    };
    const Case cases[] = {
        {{title::TITLE_NEW_GAME, 0, 0}, "game-2", "Game 2", std::nullopt},
        {{title::TITLE_LOAD, 0, 1}, "game-1", "", std::nullopt},
        {{title::TITLE_TEMPLE, 0, 1}, "game-3", "", 1},  // the newest saved game
        {{title::TITLE_TEMPLE, 0, 7}, "game-3", "", 0},
        {{title::TITLE_METROPOOL, 0, 0}, "metropool", "Metropolis (demo)", std::nullopt},
        {{title::TITLE_BUITENPOST, 0, 0}, "buitenpost", "Outpost (RTS demo)", std::nullopt},
        {{title::TITLE_SANDBOUND, 0, 0}, "sandbound", "Sandbound (desert fight demo)", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto child = mirt::test::run_child(env(), [&] {
            auto app = title_app();
            if (!app->title) return 2;
            // The newest slot first, as the storage lists them.
            app->title->slots = {{"game-3", "", 20}, {"game-1", "", 10}};
            title::activate(*app, c.key);
            if (storage::open_slot_id() != c.slot) return 3;
            if (app->boot_temple != c.temple) return 4;
            // Without a renderer the slot is open and the title stays.
            if (!app->title || app->title->error) return 5;
            return 0;
        });
        EXPECT_EQ(child.status, 0) << c.slot << "\n" << child.err;
        EXPECT_EQ(slot_name(c.slot), c.name) << c.slot;
    }
}

TEST_F(TitleStarts, ASlotIndexPastTheListDoesNothing) {
    const auto child = mirt::test::run_child(env(), [&] {
        auto app = title_app();
        title::activate(*app, {title::TITLE_LOAD, 0, 4});
        return storage::open_slot_id() ? 1 : 0;
    });
    EXPECT_EQ(child.status, 0) << child.err;
}

TEST_F(TitleStarts, ASlotThatDoesNotOpenKeepsTheTitleWithItsMessage) {
    const auto child = mirt::test::run_child(env(), [&] {
        auto app = title_app();
        title::start_game(*app, "no such/slot", std::nullopt);
        if (!app->title) return 1;
        if (!app->title->error || !app->title->error->starts_with("invalid save id")) return 2;
        return storage::open_slot_id() ? 3 : 0;
    });
    EXPECT_EQ(child.status, 0) << child.err;
}

TEST_F(TitleStarts, APendingOpenStartsTheSlotOnTheFirstFrame) {
    std::vector<mirt::test::EnvVar> vars = env();
    vars.emplace_back("MIRT_OPEN_SLOT", "game-5");
    const auto child = mirt::test::run_child(vars, [&] {
        auto app = title_app();
        if (!app->title || app->title->press_any_button || app->title->pending_open != "game-5") return 1;
        if (!title::run_pending_open(*app)) return 2;
        if (storage::open_slot_id() != "game-5" || app->title->pending_open) return 3;
        // Nothing pending any more: the frame goes on.
        return title::run_pending_open(*app) ? 4 : 0;
    });
    EXPECT_EQ(child.status, 0) << child.err;
}

TEST_F(TitleStarts, AHeldSlotIsRetriedForTheFirstEightSeconds) {
    make_slot("game-1");
    const auto child = mirt::test::run_child(env(), [&] {
        // This process holds the slot already.
        if (!storage::open_slot(mirt::desktop::data_dir(), "game-1", std::nullopt, true)) return 1;
        auto app = title_app();
        app->title->pending_open = "game-1";
        app->title->clock = 7.9;
        if (!title::run_pending_open(*app)) return 2;
        if (app->title->pending_open != "game-1" || app->title->error) return 3;
        app->title->clock = 8.0;
        if (!title::run_pending_open(*app)) return 4;
        if (app->title->pending_open || !app->title->error) return 5;
        return app->title->error->find("already open") != std::string::npos ? 0 : 6;
    });
    EXPECT_EQ(child.status, 0) << child.err;
}

// At the rest pose every joint's skin matrix is the identity: the bone's
// matrix undoes its inverse bind matrix.
TEST(TitleMirt, RestPoseSkinsToTheIdentity) {
    mirt::core::Skeleton skeleton;
    skeleton.bones.push_back({"root", std::nullopt, mirt::core::quat_y_deg(30.0f), {0.0f, 1.0f, 0.0f}, {1, 1, 1}});
    skeleton.bones.push_back({"neck", 0u, mirt::core::quat_x_deg(-20.0f), {0.0f, 0.5f, 0.1f}, {1, 1, 1}});
    const mirt::core::Pose rest = mirt::core::rest_pose(skeleton);
    const std::vector<mirt::core::Mat4> globals = mirt::core::global_matrices(skeleton, rest);
    skeleton.joints = {1, 0};
    skeleton.inverse_bind = {mirt::core::inverse(globals[1]), mirt::core::inverse(globals[0])};

    const auto skin = title::skin_matrices(skeleton, globals);
    ASSERT_EQ(skin.size(), 2u);
    for (const auto& m : skin) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
    }
    // A turned neck moves only the neck's joint.
    mirt::core::Pose turned = rest;
    turned[1].rotation = mirt::core::quat_mul(turned[1].rotation, mirt::core::quat_x_deg(-14.0f));
    const auto moved = title::skin_matrices(skeleton, mirt::core::global_matrices(skeleton, turned));
    EXPECT_GT(std::abs(moved[0][5] - 1.0f), 0.01f);
    EXPECT_NEAR(moved[1][5], 1.0f, 1e-5f);
}

// The title's Mirt flies: "fly" before "idle", "idle" without "fly", and
// the rest pose without either; the clip loops from time 0.
TEST(TitleMirt, PlaysTheFlyClipElseIdle) {
    const auto clip = [](std::string name) {
        mirt::core::AnimClip c;
        c.name = std::move(name);
        c.duration = 2.0f;
        return c;
    };
    struct Case {
        std::vector<std::string> names;
        std::optional<std::size_t> playing;
    };
    const Case cases[] = {
        {{"walk", "idle", "fly"}, 2},
        {{"idle", "walk", "idle"}, 0},
        {{"walk", "Fly"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<mirt::core::AnimClip> clips;
        for (const std::string& n : c.names) clips.push_back(clip(n));
        auto player = title::title_mirt_animation(clips);
        ASSERT_EQ(player.has_value(), c.playing.has_value()) << c.names.size();
        if (!player) continue;
        EXPECT_EQ(player->current.kind, mirt::core::anim::TrackKind::Single);
        EXPECT_EQ(player->current.clip, *c.playing);
        EXPECT_FALSE(player->current.clamp);
        mirt::core::Pose pose;
        player->advance(2.5f, pose);
        EXPECT_NEAR(player->current.time, 0.5f, 1e-5f) << "the clip loops";
    }
}

}  // namespace
