// One displayed frame of the application: the title screen's frame, or the
// play frame on the home world (the player's step, physics, the camera, then
// the renderer's frame or a capture).
#include "app/app.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "app/hud/hud.h"
#include "app/physics/physics_world.h"
#include "app/platform/window.h"
#include "app/play/play_core.h"
#include "app/play/play_step.h"
#include "app/renderer/capture.h"
#include "app/renderer/post.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/save_game.h"
#include "app/title/title_frame.h"
#include "core/base/env.h"
#include "core/base/log.h"

namespace mirt::app {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app";

constexpr double MAX_FRAME_STEP = 0.25;  // s of wall clock one frame may take
constexpr double HEADLESS_STEP = 1.0 / 60.0;  // s: windowless frames run at a steady pace

// The HUD's scale: the window's, 1 without a window.
float ui_scale(const App& app) {
    return app.window ? static_cast<float>(app.window->scale_factor()) : 1.0f;
}

void begin_hud_frame(App& app) {
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    r.hud->begin_frame(r.config.width, r.config.height, ui_scale(app), 0.0f, std::nullopt);
}

// The scene and the HUD into the requested file. The exposure settles on a
// first pass that is thrown away.
core::Result<void> capture_scene_png(App& app, const renderer::FrameInput& f,
                                     const std::filesystem::path& path) {
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    r.post->exposure_reset = true;
    std::vector<std::uint8_t> pixels;
    for (int pass = 0; pass < 2; ++pass) {
        r.prepare_frame(f);
        renderer::Shot shot(r.device.get(), r.config.width, r.config.height, r.config.view_format);
        r.record_passes(shot.encoder(), shot.view(), f);
        if (pass == 1) r.hud->render(r.device.get(), r.queue.get(), shot.encoder(), shot.view());
        core::Result<std::vector<std::uint8_t>> read = shot.finish(r.instance, r.device.get(), r.queue.get());
        if (!read) return core::Err(read.error());
        pixels = std::move(*read);
    }
    return renderer::write_rgba_png(path, r.config.width, r.config.height, pixels);
}

// The time step: the wall clock since the last play frame, at most 0.25 s
// (0 on the first); windowless runs step a steady 1/60 s.
double frame_step(App& app, bool headless) {
    const auto now = std::chrono::steady_clock::now();
    double dt = 0.0;
    if (headless) {
        dt = HEADLESS_STEP;
    } else if (app.last_frame_at) {
        dt = std::min(std::chrono::duration<double>(now - *app.last_frame_at).count(), MAX_FRAME_STEP);
    }
    app.last_frame_at = now;
    return dt;
}

void play_frame(App& app) {
    app.frame_counter += 1;
    const bool headless = core::env_flag("MIRT_HEADLESS");
    const double dt = frame_step(app, headless);
    autosave_tick(app, dt);
    if (!app.renderer) return;

    // Simulation: the player, the physics world, the figure.
    play::player_walk_step(app, dt);
    if (app.play->physics) app.play->physics->step(dt);
    play::place_player_figure(app);

    renderer::RendererState& r = renderer::state_of(*app.renderer);
    renderer::FrameInput f;
    play::fill_frame_input(app, f);
    app.renderer->update_instance_culling(f);

    if (headless && core::env_flag("MIRT_CAPTURE_FAST") && app.shot_request &&
        app.frame_counter < app.shot_request->frame) {
        r.submit_empty();
        return;
    }
    // The trailer player records the frame while a trailer runs.
    if (app.trailer) return;

    begin_hud_frame(app);
    if (app.shot_request && app.frame_counter == app.shot_request->frame) {
        const core::Result<void> written = capture_scene_png(app, f, app.shot_request->path);
        if (written) {
            MIRT_INFO(LOG_TARGET, "screenshot geschreven: {}", app.shot_request->path);
        } else {
            MIRT_ERROR(LOG_TARGET, "screenshot mislukt: {}", written.error());
        }
        app.exit_requested = true;
        return;
    }
    handle_frame_status(app, app.renderer->render_frame(f));
}

}  // namespace

void handle_frame_status(App& app, renderer::FrameStatus status) {
    switch (status) {
        case renderer::FrameStatus::Ok: break;
        case renderer::FrameStatus::Reconfigure:
            if (app.window) {
                const auto [w, h] = app.window->size_in_pixels();
                app.renderer->resize(static_cast<std::uint32_t>(std::max(w, 1)),
                                     static_cast<std::uint32_t>(std::max(h, 1)));
            }
            break;
        case renderer::FrameStatus::SurfaceValidation:
            MIRT_ERROR(LOG_TARGET, "frame: validatiefout op het oppervlak");
            break;
    }
}

void present_hud_frame(App& app) { handle_frame_status(app, app.renderer->render_title()); }

void App::frame() {
    if (title) {
        title::update_and_draw(*this);
        return;
    }
    play_frame(*this);
}

}  // namespace mirt::app
