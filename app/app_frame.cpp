// One displayed frame of the application: the title screen's frame or the
// play frame on the home world.
//
// The play world's scenes are not drawn yet: play frames present the HUD
// over the near-black clear, and a screenshot due on a play frame captures
// that picture.
#include "app/app.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "app/hud/hud.h"
#include "app/platform/window.h"
#include "app/renderer/capture.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/title/title_frame.h"
#include "core/base/env.h"
#include "core/base/log.h"

namespace mirt::app {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app";

// The HUD's scale: the window's, 1 without a window.
float ui_scale(const App& app) {
    return app.window ? static_cast<float>(app.window->scale_factor()) : 1.0f;
}

void begin_hud_frame(App& app) {
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    r.hud->begin_frame(r.config.width, r.config.height, ui_scale(app), 0.0f, std::nullopt);
}

void play_frame(App& app) {
    app.frame_counter += 1;
    app.last_frame_at = std::chrono::steady_clock::now();
    if (!app.renderer) return;
    renderer::RendererState& r = renderer::state_of(*app.renderer);

    const bool headless = core::env_flag("MIRT_HEADLESS");
    if (headless && core::env_flag("MIRT_CAPTURE_FAST") && app.shot_request &&
        app.frame_counter < app.shot_request->frame) {
        r.submit_empty();
        return;
    }
    // The trailer player records the frame while a trailer runs.
    if (app.trailer) return;

    begin_hud_frame(app);
    if (app.shot_request && app.frame_counter == app.shot_request->frame) {
        const core::Result<void> written = renderer::capture_hud_png(
            r.instance, r.device.get(), r.queue.get(), *r.hud, r.config.width, r.config.height,
            r.config.view_format, app.shot_request->path);
        if (written) {
            MIRT_INFO(LOG_TARGET, "screenshot geschreven: {}", app.shot_request->path);
        } else {
            MIRT_ERROR(LOG_TARGET, "screenshot mislukt: {}", written.error());
        }
        app.exit_requested = true;
        return;
    }
    present_hud_frame(app);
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
