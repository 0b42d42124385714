// The run function: everything the program does after start-up. It builds
// the application state, opens the start-up slot when no title screen is
// shown, and then runs one headless capture job or the window's event loop.
#include "app/lib.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/app.h"
#include "app/app_world.h"
#include "app/headless.h"
#include "app/platform/events.h"
#include "app/platform/window.h"
#include "app/storage.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/result.h"
#include "desktop/data_dir.h"

namespace mirt::app {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app";

// Starts SDL's event queue; the error is SDL's text.
core::Result<void> create_event_loop() {
    platform::set_sdl_hints();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return core::Err(SDL_GetError());
    return {};
}

// The window's event loop in polling mode: the first pass resumes the
// application, then each pass drains the pending events and runs one frame
// (SDL has no redraw request: the next frame is requested by looping). Ends
// when a handler asks the loop to exit.
void run_event_loop(App& app) {
    create_event_loop().expect("event loop");
    EventLoop loop;
    platform::EventPump pump;
    std::vector<platform::Event> events;

    resumed(app, loop);
    while (!loop.exit_asked) {
        events.clear();
        pump.poll(events);
        for (const platform::Event& event : events) {
            // Raw mouse motion is a device event.
            if (const auto* motion = std::get_if<platform::MouseMotion>(&event)) {
                device_event(app, *motion);
                continue;
            }
            window_event(app, loop, event);
            if (loop.exit_asked) break;
        }
        if (loop.exit_asked) break;
        app.frame();
        if (app.exit_requested) loop.exit();
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace

bool open_start_up(const App& app) {
    if (app.title) return true;
    if (core::Result<void> opened = storage::open_startup_slot(app.data_dir); !opened) {
        storage::fatal_save_error(opened.error());
        return false;
    }
    return true;
}

int run() {
    for (const std::string& warning : switch_warnings()) MIRT_WARN(LOG_TARGET, warning);
    // The one read of the data folder in this run. A data folder that was
    // named but cannot be used is never replaced by another one.
    const storage::DataDir data_dir = mirt::desktop::data_dir();
    if (!data_dir && core::env_present("MIRT_DATA_DIR")) {
        storage::fatal_save_error(data_dir.error());
        return 1;
    }
    std::unique_ptr<App> app = app_new(data_dir);
    if (!open_start_up(*app)) return 1;

    const StartSwitches switches = read_start_switches();
    if (app->shot_request) {
        const auto allowed = storage::check_shot_target(data_dir, app->shot_request->path);
        if (!allowed) {
            MIRT_ERROR(LOG_TARGET, "screenshot mislukt: {}", allowed.error());
            app->shot_request.reset();
        }
    }
    if (switches.headless) {
        const core::Result<void> job = headless::run_job(switches, data_dir);
        app.reset();
        if (!job) {
            MIRT_ERROR(LOG_TARGET, "headless render: {}", job.error());
            // Threads of the graphics library may still run: end without
            // static destructors under them.
            std::fflush(nullptr);
            std::_Exit(1);
        }
        return 0;
    }

    run_event_loop(*app);
    return 0;
}

}  // namespace mirt::app
