// Leaving the title for play: the entries' starts, the slot open, the
// scene teardown, the world boot and the way back on a failed boot.
#include "app/title/title_start.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "app/app.h"
#include "app/app_world.h"
#include "app/audio/ui_cues.h"
#include "app/boot/world_requests.h"
#include "app/platform/window.h"
#include "app/renderer/renderer.h"
#include "app/storage.h"
#include "app/title/title.h"
#include "app/title/title_scene.h"
#include "core/base/log.h"

namespace mirt::app::title {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::title";

// Kinds the menus apply without a sound.
constexpr std::uint8_t QUIET_KINDS[] = {21, 22, 23, 24, 26, 27, 33, 35};

// A ready-made world entry: the slot it opens and that slot's display name.
struct DemoEntry {
    std::uint8_t tag;
    boot::ReadyWorld world;
    std::string_view id;
    std::string_view name;
};

// The eight ready-made worlds of the title (their names differ from the
// menu labels).
constexpr DemoEntry DEMO_ENTRIES[] = {
    {49, boot::ReadyWorld::Metropool, "metropool", "Metropolis (demo)"},
    {50, boot::ReadyWorld::Riderovir, "riderovir", "Riderovir \xe2\x80\x94 living megacity"},
    {51, boot::ReadyWorld::Buitenpost, "buitenpost", "Outpost (RTS demo)"},
    {52, boot::ReadyWorld::Companion, "companions", "Companions (combat demo)"},
    {53, boot::ReadyWorld::Hangar, "hangar", "Hangar (flight demo)"},
    {54, boot::ReadyWorld::Sandbound, "sandbound", "Sandbound (desert fight demo)"},
    {55, boot::ReadyWorld::Rimeling, "rimeling", "Rimeling (snow fight demo)"},
    {56, boot::ReadyWorld::Orbital, "orbital", "Orbital (demo)"},
};

constexpr double PENDING_OPEN_SECONDS = 8.0;  // title clock while a held slot is retried
constexpr std::chrono::milliseconds PENDING_OPEN_PAUSE{100};

float window_scale(const App& app) {
    return app.window ? static_cast<float>(app.window->scale_factor()) : 1.0f;
}

const DemoEntry* demo_entry(std::uint8_t tag) {
    for (const DemoEntry& e : DEMO_ENTRIES) {
        if (e.tag == tag) return &e;
    }
    return nullptr;
}

}  // namespace

boot::BootResult run_world_boot(std::unique_ptr<renderer::Renderer> renderer, float ui_scale) {
    return boot::block_on(boot::boot_world(std::move(renderer), ui_scale));
}

void activate(App& app, const hud::HudAction& key) {
    if (std::find(std::begin(QUIET_KINDS), std::end(QUIET_KINDS), key.tag) != std::end(QUIET_KINDS)) return;
    audio::play_ui_cue(app.audio, app.ui_sounds_requested, audio::UiCue::Confirm);
    if (app.title) app.title->chosen = key;

    switch (key.tag) {
        case TITLE_NEW_GAME: start_slot(app, std::nullopt); return;
        case TITLE_LOAD:
            if (app.title && key.value < app.title->slots.size()) {
                start_slot(app, app.title->slots[key.value].id);
            }
            return;
        case TITLE_TEMPLE: {
            app.boot_temple = key.value < TEMPLE_COUNT ? static_cast<std::uint8_t>(key.value) : 0;
            // A temple is entered from the newest saved game, or a new one.
            std::optional<std::string> newest;
            if (app.title && !app.title->slots.empty()) newest = app.title->slots.front().id;
            start_slot(app, newest);
            return;
        }
        default: break;
    }
    if (const DemoEntry* demo = demo_entry(key.tag)) {
        boot::set_title_request(demo->world, true);
        start_game(app, demo->id, std::string(demo->name));
        // Used by the boot, or never reached it: no request stays behind for
        // a later start.
        boot::set_title_request(demo->world, false);
    }
}

void start_slot(App& app, const std::optional<std::string>& id) {
    if (!app.title) return;
    if (id) {
        start_game(app, *id, std::nullopt);
        return;
    }
    const mirt::desktop::NewSlot next = app.title->new_slot;
    start_game(app, next.id, next.name);
}

void start_game(App& app, std::string_view id, const std::optional<std::string>& name) {
    start_game_with(app, id, name, run_world_boot);
}

void start_game_with(App& app, std::string_view id, const std::optional<std::string>& name,
                     const WorldBoot& boot) {
    // 1. The slot, locked for this process.
    if (core::Result<void> opened = storage::open_slot(app.data_dir, id, name, true); !opened) {
        if (app.title) app.title->error = opened.error();
        return;
    }

    // 2. The scene goes, and what it changed in the renderer comes back.
    std::unique_ptr<TitleScene> scene = std::move(app.title_scene);
    if (scene && app.renderer) teardown_title_scene(*scene, *app.renderer, app.render_scale);
    scene.reset();

    // 3-4. The boot takes the renderer.
    if (!app.renderer) return;
    boot::BootResult booted = boot(std::move(app.renderer), window_scale(app));

    // 5. Into play.
    if (booted) {
        app.title.reset();
        build_play_world(app, std::move(*booted));
        return;
    }

    // 6. Back to the title on a fresh renderer; the next frame loads the
    // scene again. The slot is given back, so that the next start can open
    // one.
    MIRT_ERROR(LOG_TARGET, "laden mislukt: {}", booted.error());
    storage::close_slot();
    if (app.window) {
        boot::RendererResult made = boot::block_on_renderer(boot::start_renderer(app.window.get()));
        if (made) app.renderer = std::move(*made);
    }
    if (app.title) {
        app.title->scene_loaded = false;
        app.title->error = booted.error();
    }
}

bool run_pending_open(App& app) {
    if (!app.title || !app.title->pending_open) return false;
    const std::string id = std::move(*app.title->pending_open);
    app.title->pending_open.reset();
    start_game(app, id, std::nullopt);
    TitleState* title = app.title.get();
    if (title && title->clock < PENDING_OPEN_SECONDS && title->error &&
        title->error->find("already open") != std::string::npos) {
        title->error.reset();
        title->pending_open = id;
        std::this_thread::sleep_for(PENDING_OPEN_PAUSE);
    }
    return true;
}

}  // namespace mirt::app::title
