// The skinned player in the play world of the template world on the CPU
// Vulkan driver: the generated player model becomes the rig "mirt" instead
// of the placeholder, a standing frame and a frame after walking forward
// show different poses. The pictures go to MIRT_SCENE_PNG_DIR when set.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/anim/player_rig.h"
#include "app/app.h"
#include "app/app_world.h"
#include "app/boot/boot.h"
#include "app/play/play_core.h"
#include "app/play/play_step.h"
#include "app/renderer/capture.h"
#include "app/renderer/post.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/title/title.h"
#include "core/anim/player_anim.h"
#include "core/base/log.h"
#include "core/mesh_data.h"
#include "core/locomotion/player_controller.h"

namespace fs = std::filesystem;
namespace r = mirt::app::renderer;

namespace {

constexpr double DT = 1.0 / 60.0;

fs::path prepare_environment() {
    const fs::path home = fs::temp_directory_path() / ("mirt-player-rig-" + std::to_string(::getpid()));
    fs::create_directories(home / "data");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("MIRT_ASSETS", MIRT_TEMPLATE_DIR, 1);
    ::setenv("MIRT_DEMO", "1", 1);
    ::setenv("MIRT_HEADLESS", "1", 1);
    ::setenv("MIRT_CAPTURE_SIZE", "480x300", 1);
    ::setenv("MIRT_LOG", "off", 1);
    mirt::log::init();
    return home;
}

// Steps the play frame's simulation `frames` times (only the pose without
// `walk`) and draws the last one.
std::vector<std::uint8_t> play_frames(mirt::app::App& app, int frames, const fs::path& out, bool walk = true) {
    r::RendererState& rd = r::state_of(*app.renderer);
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < frames; ++i) {
        if (walk) mirt::app::play::player_walk_step(app, DT);
        mirt::app::anim::animate_player(app, DT);
        mirt::app::play::place_player_figure(app);
        r::FrameInput f;
        mirt::app::play::fill_frame_input(app, f);
        app.renderer->update_instance_culling(f);
        rd.prepare_frame(f);
        if (i + 2 < frames) {
            rd.submit_empty();
            continue;
        }
        r::Shot shot(rd.device.get(), rd.config.width, rd.config.height, rd.config.view_format);
        rd.record_passes(shot.encoder(), shot.view(), f);
        pixels = shot.finish(rd.instance, rd.device.get(), rd.queue.get()).expect("read-back");
    }
    EXPECT_TRUE(r::write_rgba_png(out, rd.config.width, rd.config.height, pixels).ok()) << out;
    return pixels;
}

TEST(PlayerRig, TheGeneratedModelStandsAndWalksAsASkinnedFigure) {
    const fs::path home = prepare_environment();
    std::unique_ptr<mirt::app::App> app = mirt::app::app_new(home / "data");
    app->title.reset();
    mirt::app::boot::BootResult booted = mirt::app::boot::block_on_boot(nullptr);
    ASSERT_TRUE(booted);
    mirt::app::build_play_world(*app, std::move(*booted));
    mirt::app::play::PlayCore& play = *app->play;
    ASSERT_TRUE(play.rig) << "the player model has a rig";
    ASSERT_TRUE(play.body_slot);
    EXPECT_FALSE(play.placeholder_slot);
    ASSERT_TRUE(play.player_skin) << "a CPU copy of the skinned body";
    EXPECT_FALSE(play.player_skin->indices.empty());
    EXPECT_EQ(r::state_of(*app->renderer).slots.meshes[*play.body_slot].label, "mirt");

    const char* keep = std::getenv("MIRT_SCENE_PNG_DIR");
    const fs::path dir = keep != nullptr ? fs::path(keep) : home;
    r::state_of(*app->renderer).post->exposure_reset = true;
    const std::vector<std::uint8_t> standing = play_frames(*app, 20, dir / "player-standing.png");
    const mirt::core::Pose still = play.rig->pose;

    play.input.set_key("KeyW", true);
    const std::vector<std::uint8_t> walking = play_frames(*app, 25, dir / "player-walking.png");
    EXPECT_GT(play.player.controller.speed_ratio, 0.5);
    const auto leg = *mirt::core::find_bone(play.rig->skeleton, "upperLegL");
    const auto& a = still[leg].rotation;
    const auto& b = play.rig->pose[leg].rotation;
    const float dot = std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
    EXPECT_LT(dot, 0.999f) << "the stride swings the leg";

    // The figure stands in the middle of the picture, below the horizon.
    ASSERT_EQ(standing.size(), walking.size());
    const std::uint32_t w = 480;
    std::uint64_t changed = 0;
    for (std::uint32_t y = 120; y < 260; ++y) {
        for (std::uint32_t x = 200; x < 280; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
            if (std::abs(standing[i] - walking[i]) + std::abs(standing[i + 1] - walking[i + 1]) > 40) ++changed;
        }
    }
    EXPECT_GT(changed, 100u);

    // On a ladder the hands reach up and forward to the rungs.
    play.input.set_key("KeyW", false);
    play.player.controller.speed_ratio = 0.0;
    play.player.controller.ladder_state.phase = mirt::core::locomotion::LadderPhase::Climbing;
    play.player.controller.ladder_state.travel = 0.3;
    play_frames(*app, 10, dir / "player-climbing.png", false);
    const mirt::core::Skeleton& sk = play.rig->skeleton;
    const std::vector<mirt::core::Mat4> g = mirt::core::global_matrices(sk, play.rig->pose);
    for (const char* hand : {"handL", "handR"}) {
        const mirt::core::Mat4& m = g[*mirt::core::find_bone(sk, hand)];
        EXPECT_GT(m.at(3, 1), 1.3f) << hand << " at the rung's height";
        EXPECT_GT(m.at(3, 2), 0.25f) << hand << " in front of the body";
    }
}

}  // namespace
