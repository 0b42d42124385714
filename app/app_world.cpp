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
#include "app/boot/world_requests.h"
#include "app/cinematics/story_beats.h"
#include "app/colony_scene/colony_scene.h"
#include "app/menu/menu_input.h"
#include "app/platform/gamepad.h"
#include "app/platform/window.h"
#include "app/renderer/quality.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/play/play_build.h"
#include "app/play/play_core.h"
#include "app/play/play_keys.h"
#include "app/save_game.h"
#include "app/storage.h"
#include "app/title/title_frame.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/parse.h"
#include "save/save_cfg.h"
#include "save/save_doc.h"

namespace mirt::app {

namespace {

constexpr std::string_view INPUT_TARGET = "mirt_app::app::input";

constexpr int WINDOW_WIDTH = 1440;   // logical pixels
constexpr int WINDOW_HEIGHT = 900;   // logical pixels

constexpr double LOOK_SENSITIVITY = 0.0026;  // rad per unit of raw motion

}  // namespace

void build_play_world(App& app, boot::BootedWorld world) {
    // Stages whose scene or state is not built yet keep their condition and
    // an empty body; each fills in place when its part of the world exists.
    const bool has_save = world.save.has_value();
    const bool has_city = world.city.has_value();

    // 1. Underground state reset: nothing underground exists yet.
    // 2. Opening-cutscene reset.
    if (has_save && core::env_var("MIRT_CUTSCENE") == "wake") {
        save::SaveCfg& cfg = world.save->cfg;
        cfg.placedServices.clear();
        cfg.zones.clear();
        cfg.roads.clear();
        cfg.placedBlueprints.clear();
        world.save->runtime.sim.reset();
    }
    // 3-8. Wreck pose, renderer and render scale, boot tables, audio,
    // window size and the start hour.
    play::build_start_state(app, world);
    // 9. Player start on the planet.
    play::place_player(app, world);
    // 10. Generated buildings on kit-less lots.
    if (has_save && has_city) {
    }
    // 11. Graded sites, road network and parks.
    if (has_save && has_city && app.play->ground.planet) {
    }
    // 12. Resource sites.
    if (has_city) {
    }
    // 13. Ore sites inside the city area.
    if (has_save) {
    }
    // 14. Props, player models, physics terrain and the planet surface.
    play::build_props_and_player_models(app, world);
    cinematics::build_opening_scene(app, world);
    // 15. Crowd test.
    if (const auto crowd = core::env_var("MIRT_MENIGTE"); crowd && core::parse::integer<std::int64_t>(*crowd).value_or(0) > 0) {
    }
    // 16. Cliff scene.
    if (world.cliff_faces && app.renderer && app.play->ground.cliffs) {
    }
    // 17. The settlement block: city, vehicles, colony, build mode, war,
    // story, raids, visitors, herbs.
    if (has_save && has_city && app.renderer) {
        // 17.3: the colony scene, replacing the previous one (none when the
        // city file has no colony configuration).
        colony_scene::ColonyBuildWorld colony_world;
        colony_world.planet = world.planet;
        colony_world.tree_positions = boot::tree_positions(world.placements ? &*world.placements : nullptr);
        app.colony = colony_scene::colony_build(*world.save, *world.city, colony_world);
    } else {
        app.colony.reset();  // without the settlement block the world has no colony
    }
    // 18-31. Story anchor, save hand-over and city scenes, moved rocks and
    // trees, crash forest and tutorial, orbital stations, base relocations,
    // ships, gear, the station demo, wells, weather, clearing and mist,
    // grass and wildlife, companions: built with their scenes.
    // The slot's document stays for the save command.
    if (world.save) app.save_doc = std::make_unique<save::Save>(std::move(*world.save));
    // 32. The rest of the boot result is dropped with `world`.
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

void player_mouse_look(App& app, double dx, double dy) {
    if (!app.play) return;
    play::PlayCore& play = *app.play;
    play.player.controller.turn(-dx * LOOK_SENSITIVITY, dy * LOOK_SENSITIVITY);
    play.look_offset[0] += dx * LOOK_SENSITIVITY;
    play.look_offset[1] += dy * LOOK_SENSITIVITY;
}

void device_event(App& app, const platform::MouseMotion& motion) {
    // The deep mine's camera, the film camera and the pause menu's map
    // globe turn here once their modes exist; while one is up the motion is
    // theirs.
    if (app.title || app.deep_world || app.film) return;
    if (app.cinematic) return;
    const bool grabbed = app.window && app.window->cursor_grab() != platform::CursorGrab::none;
    if (!grabbed) return;
    player_mouse_look(app, motion.dx, motion.dy);
}

void window_event(App& app, EventLoop& loop, const platform::Event& event) {
    if (app.title && title::title_window_event(app, event)) return;
    if (menu::menu_window_event(app, event)) return;
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, platform::Resized>) {
                if (app.renderer) app.renderer->resize(std::max(e.width, 1u), std::max(e.height, 1u));
            } else if constexpr (std::is_same_v<E, platform::CloseRequested>) {
                // Progress is never dropped silently: a failed save keeps
                // the window open, and its message says how to retry.
                if (!app.demo_mode && app.save_doc && !save_game_with_visit(app)) return;
                loop.exit();
            } else if constexpr (std::is_same_v<E, platform::Focused>) {
                // Nothing stays held or grabbed while the window is away.
                if (app.play) cinematics::cinematic_focus(app, e.gained);
                if (!e.gained) {
                    if (app.play) app.play->input.clear_all();
                    if (app.window) app.window->release_cursor();
                }
            } else if constexpr (std::is_same_v<E, platform::ControllerAdded>) {
                if (app.gamepad) app.gamepad->device_added(e.device_index);
            } else if constexpr (std::is_same_v<E, platform::ControllerRemoved>) {
                if (app.gamepad) app.gamepad->device_removed(e.instance_id);
            } else if constexpr (std::is_same_v<E, platform::KeyInput>) {
                if (!app.title && app.play && cinematics::cinematic_key(app, e.code, e.pressed, e.repeat)) return;
                if (!app.title) play::play_key(app, {e.code, e.pressed, e.repeat});
            }
            // The mouse goes to the play routing once it exists.
        },
        event);
}

}  // namespace mirt::app
