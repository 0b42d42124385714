// Play-world construction from the boot, the first resume with the window's
// creation, and the window-event handling of the event loop.
#include "app/app_world.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/app.h"
#include "app/audio/audio.h"
#include "app/platform/gamepad.h"
#include "app/platform/window.h"
#include "app/renderer/quality.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/storage.h"
#include "core/base/log.h"

namespace mirt::app {

namespace {

constexpr std::string_view INPUT_TARGET = "mirt_app::app::input";

constexpr int WINDOW_WIDTH = 1440;   // logical pixels
constexpr int WINDOW_HEIGHT = 900;   // logical pixels

}  // namespace

void build_play_world(App& app, boot::BootedWorld world) {
    if (world.renderer) app.renderer = std::move(world.renderer);
    // Each play world gets a new audio; the old one closes its output.
    app.audio.reset();
    app.audio = std::make_unique<audio::Audio>();
}

void resumed(App& app, EventLoop& loop) {
    if (app.window) return;

    const platform::WindowConfig config{"K3STRO", WINDOW_WIDTH, WINDOW_HEIGHT,
                                        storage::fullscreen_preference(app.data_dir)};
    core::Result<platform::Window> window = platform::Window::create(config);
    app.window = std::make_unique<platform::Window>(std::move(window).expect("venster"));

    if (app.title) {
        boot::RendererResult made = boot::block_on_renderer(boot::start_renderer(app.window.get()));
        if (!made) {
            MIRT_ERROR(INPUT_TARGET, "GPU-init mislukt: {}", made.error());
            loop.exit();
            return;
        }
        renderer::RendererState& r = renderer::state_of(**made);
        const float scale = std::clamp(app.render_scale, renderer::MIN_RENDER_SCALE,
                                       renderer::MAX_RENDER_SCALE);
        if (std::fabs(scale - r.render_scale) >= 0.0001f) {
            r.render_scale = scale;
            r.resize(r.config.width, r.config.height);
        }
        app.renderer = std::move(*made);
        return;
    }

    boot::BootResult booted = boot::block_on_boot(app.window.get());
    if (!booted) {
        MIRT_ERROR(INPUT_TARGET, "GPU-init mislukt: {}", booted.error());
        loop.exit();
        return;
    }
    build_play_world(app, std::move(*booted));
}

void window_event(App& app, EventLoop& loop, const platform::Event& event) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, platform::Resized>) {
                if (app.renderer) app.renderer->resize(e.width, e.height);
            } else if constexpr (std::is_same_v<E, platform::CloseRequested>) {
                // Nothing loads a save document into the state yet, so there
                // is nothing to save before closing.
                loop.exit();
            } else if constexpr (std::is_same_v<E, platform::ControllerAdded>) {
                if (app.gamepad) app.gamepad->device_added(e.device_index);
            } else if constexpr (std::is_same_v<E, platform::ControllerRemoved>) {
                if (app.gamepad) app.gamepad->device_removed(e.instance_id);
            }
            // Keys, mouse and focus go to the play routing once it exists.
        },
        event);
}

}  // namespace mirt::app
