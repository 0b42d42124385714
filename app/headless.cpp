// The headless capture jobs: trailer recording, loading-screen preview and
// screenshot after a number of play frames.
//
// [SECTION] Job parameters
// [SECTION] Trailer job
// [SECTION] Loading preview
// [SECTION] Screenshot job
// [SECTION] Choice of the job
#include "app/headless.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <sys/stat.h>

#include "app/app.h"
#include "app/app_world.h"
#include "app/boot/boot.h"
#include "app/loading_scene.h"
#include "app/renderer/capture.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/ruimte/ruimte_modus.h"
#include "app/storage.h"
#include "app/trailer/trailer.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "desktop/atomic_write.h"
#include "desktop/file_read.h"
#include "save/save_doc.h"

namespace mirt::app::headless {

namespace {

namespace fs = std::filesystem;

// The world of a trailer or screenshot job: a demo that never writes the
// save, booted without a window.
core::Result<void> boot_capture_world(App& capture) {
    capture.demo_mode = true;
    boot::BootResult booted = boot::block_on_boot(nullptr);
    if (!booted) return core::Err(booted.error());
    build_play_world(capture, std::move(*booted));
    capture.save_doc.reset();
    if (capture.renderer) renderer::state_of(*capture.renderer).offline_capture = true;
    // MIRT_CAPTURE_ORBIT: the capture starts in orbit beside a Haven.
    if (core::env_flag("MIRT_CAPTURE_ORBIT")) ruimte::start_orbit_capture(capture);
    return {};
}

}  // namespace

// ============================================================================
// [SECTION] Job parameters
// ============================================================================

std::uint64_t shot_frame_limit(bool grassrun) { return grassrun ? 6000 : 600; }

std::string capture_file_name(std::string_view dir, std::uint64_t n) {
    char number[24];
    std::snprintf(number, sizeof number, "%04llu", static_cast<unsigned long long>(n / 6 - 1));
    return std::string(dir) + "/frame-" + number + ".png";
}

std::optional<ShotRequest> capture_request(const ShotRequest& shot, std::string_view dir,
                                           std::uint64_t n) {
    if (n == shot.frame) return shot;
    if (n % 6 == 0) return ShotRequest{capture_file_name(dir, n), n};
    return std::nullopt;
}

std::filesystem::path trailer_out_dir(const std::optional<std::string>& trailer_out,
                                      std::string_view shot_id) {
    if (trailer_out) return fs::path(*trailer_out);
    return fs::path("trailer-out") / fs::path(shot_id);
}

// ============================================================================
// [SECTION] Trailer job
// ============================================================================

namespace {

core::Result<void> trailer_job(const StartSwitches& switches,
                               const core::Result<std::filesystem::path>& data_dir) {
    const std::string& path = *switches.trailer;
    // A pipe or a device (/dev/zero) is refused before a byte is read.
    mirt::desktop::FileText file =
        mirt::desktop::read_text_file(path, mirt::desktop::FileKind::regular);
    if (!file.ok()) return core::Err(path + ": " + file.error());
    core::Result<trailer::TrailerShot> shot = trailer::read_trailer_shot(file.text);
    if (!shot) return core::Err(shot.error());

    const fs::path out_dir = trailer_out_dir(switches.trailer_out, shot->id);
    if (auto made = mirt::desktop::create_dir_all(out_dir); !made) {
        return core::Err(out_dir.string() + ": " + made.error());
    }

    std::unique_ptr<App> capture = app_new(data_dir);
    if (auto booted = boot_capture_world(*capture); !booted) return booted;

    capture->trailer = std::make_unique<trailer::TrailerRecorder>(
        trailer::trailer_recorder(std::move(*shot), out_dir));
    const std::uint64_t limit = trailer::trailer_frame_limit(*capture->trailer);
    std::uint64_t frames = 0;
    // The trailer player advances the recorder from inside each frame.
    while (capture->trailer && !capture->trailer->done) {
        capture->frame();
        frames += 1;
        if (frames > limit) return core::Err("trailer: loopt niet af (frame() slaat de opname over?)");
    }
    return {};
}

// ============================================================================
// [SECTION] Loading preview
// ============================================================================

core::Result<void> loading_preview(App& capture, const ShotRequest& shot) {
    boot::RendererResult made = boot::block_on_renderer(boot::start_renderer(nullptr));
    if (!made) return core::Err(made.error());
    capture.renderer = std::move(*made);
    renderer::RendererState& r = renderer::state_of(*capture.renderer);

    boot::block_on(loading_scene::LoadingScene::load_photograph(r));

    // The first frame starts the wordmark's rise, so the second shows it
    // fully risen.
    for (const float t : {0.0f, 2.0f}) {
        r.hud->begin_frame(r.config.width, r.config.height, 1.0f, t, std::nullopt);
        loading_scene::draw_loading_screen(*r.hud, PREVIEW_STAGE, PREVIEW_PROGRESS);
    }
    return renderer::capture_hud_png(r.instance, r.device.get(), r.queue.get(), *r.hud, r.config.width,
                                     r.config.height, r.config.view_format, shot.path);
}

// ============================================================================
// [SECTION] Screenshot job
// ============================================================================

// The identity of the file at `path` (links followed), when there is one.
std::optional<std::pair<dev_t, ino_t>> file_identity(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

// Whether a new regular file stands at `path`: pictures are written under a
// temporary name and renamed into place, so a written one is a file that
// was not there before.
bool newly_written(const std::string& path, const std::optional<std::pair<dev_t, ino_t>>& before) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return before != std::pair{st.st_dev, st.st_ino};
}

core::Result<void> screenshot(App& capture, const ShotRequest& shot, const StartSwitches& switches) {
    const std::uint64_t limit = shot_frame_limit(switches.demo_grassrun);
    if (shot.frame == 0 || shot.frame > limit) {
        return core::Err("capture-frame moet tussen 1 en " + std::to_string(limit) + " liggen");
    }
    const auto before = file_identity(shot.path);

    if (auto booted = boot_capture_world(capture); !booted) return booted;

    if (switches.capture_dir) {
        if (auto made = mirt::desktop::create_dir_all(*switches.capture_dir); !made) return made;
    }

    for (std::uint64_t n = 1; n <= shot.frame; ++n) {
        if (switches.capture_dir) capture.shot_request = capture_request(shot, *switches.capture_dir, n);
        // A written shot asks to exit; the job decides when it ends.
        capture.exit_requested = false;
        capture.frame();
    }

    // The snow demo's test logs its summary line here once it exists
    // ("sneeuwproef: " under the weather target).
    if (switches.demo_snow && shot.frame >= 150 && capture.snow_foot_contacts <= 11) {
        return core::Err("sneeuwproef: onvoldoende echte voetcontacten tijdens lopen");
    }
    if (!switches.cpu_profile && !newly_written(shot.path, before)) {
        return core::Err("screenshot niet geschreven");
    }
    return {};
}

}  // namespace

// ============================================================================
// [SECTION] Choice of the job
// ============================================================================

core::Result<void> run_job(const StartSwitches& switches,
                           const core::Result<std::filesystem::path>& data_dir) {
    if (switches.trailer) return trailer_job(switches, data_dir);

    std::unique_ptr<App> capture = app_new(data_dir);
    if (!capture->shot_request) return core::Err("MIRT_SHOT=bestand.png:frame is vereist");
    const ShotRequest shot = *capture->shot_request;
    if (auto allowed = storage::check_shot_target(data_dir, shot.path); !allowed) return allowed;
    if (switches.capture_dir) {
        if (auto allowed = storage::check_shot_target(data_dir, *switches.capture_dir); !allowed) {
            return allowed;
        }
    }
    if (switches.loading_preview) return loading_preview(*capture, shot);
    return screenshot(*capture, shot, switches);
}

}  // namespace mirt::app::headless
