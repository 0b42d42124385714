// One displayed frame of the application: the memory guard, then the title
// screen's frame or the play frame on the home world.
#include "app/app.h"

#include <algorithm>
#include <string_view>

#include "app/memstat.h"
#include "app/platform/window.h"
#include "app/play/play_frame.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/base/env.h"
#include "app/title/title_frame.h"
#include "core/base/log.h"

namespace mirt::app {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app";

// The mode name of the memory report.
std::string_view mode_name(const App& app) {
    if (app.title) return "titel";
    if (app.temple) return "tempel";
    if (app.pause_menu_open) return "menu";
    return "spel";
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
    // The city voices fall silent outside plain play once they exist.
    if (memstat::memory_guard(*this, mode_name(*this))) return;
    // Finished GPU work (mappings, callbacks) is processed on every frame,
    // also on frames that do not render.
    if (renderer && !core::env_flag("MIRT_NO_POLL")) renderer::state_of(*renderer).instance.process_events();
    if (title) {
        title::update_and_draw(*this);
        return;
    }
    // The pending slot switch, the second world, the demo switches, film
    // mode and the deep mine come here as they are built.
    if (deep_world) return;
    play::apply_cheats(*this);
    // The temple and visit frames take over while they run.
    if (temple || visit) return;
    play::play_frame(*this, play::FrameClock::now());
}

}  // namespace mirt::app
