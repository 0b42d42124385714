// One title-screen frame, the loading stages, the screenshot switch and the
// title's window-event layer.
#include "app/title/title_frame.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <vector>
#include <span>
#include <type_traits>
#include <variant>

#include "app/app.h"
#include "app/asset.h"
#include "app/gltf_load.h"
#include "app/hud/hud.h"
#include "app/loading_scene.h"
#include "app/platform/gamepad.h"
#include "app/platform/window.h"
#include "app/renderer/capture.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/switches.h"
#include "app/title/title.h"
#include "app/title/title_menu.h"
#include "app/title/title_scene.h"
#include "app/title/title_start.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "core/planet/planet.h"
#include "save/face_specs.h"
#include "save/placements.h"

namespace mirt::app::title {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::title";
constexpr std::string_view SHOT_TARGET = "mirt_app::app::title_shot";
constexpr double MAX_FRAME_TIME = 0.25;  // seconds the title clock moves per frame at most
constexpr double FIRST_FRAME_TIME = 1.0 / 60.0;
constexpr float MAX_SCENE_STEP = 0.1f;  // seconds the scene's animations move per frame at most

using Clock = std::chrono::steady_clock;

float ui_scale(const App& app) {
    return app.window ? static_cast<float>(app.window->scale_factor()) : 1.0f;
}

// The pointer in HUD pixels, when the window knows it.
std::optional<std::array<float, 2>> hud_pointer(const App& app) {
    if (!app.cursor_pos) return std::nullopt;
    const float scale = ui_scale(app);
    return std::array<float, 2>{static_cast<float>((*app.cursor_pos)[0]) / scale,
                                static_cast<float>((*app.cursor_pos)[1]) / scale};
}

// The planet of "planet-terrain.bin"; none (with a warning) when it cannot
// be read or parsed.
std::shared_ptr<const core::Planet> read_planet() {
    core::Result<std::vector<std::uint8_t>> bytes = asset::read("planet-terrain.bin");
    if (!bytes) {
        MIRT_WARN(SHOT_TARGET, "titel: geen terrein ({})", bytes.error());
        return nullptr;
    }
    core::Result<core::Planet> planet = core::Planet::from_terrain_bytes(*bytes);
    if (!planet) {
        MIRT_WARN(SHOT_TARGET, "titel: terrein: {}", planet.error());
        return nullptr;
    }
    return std::make_shared<const core::Planet>(std::move(*planet));
}

// The player model of "mirt.glb"; none (with a warning) when it cannot be
// read or parsed.
std::optional<GltfModel> read_player_model() {
    core::Result<std::vector<std::uint8_t>> bytes = asset::read("mirt.glb");
    if (!bytes) {
        MIRT_WARN(SHOT_TARGET, "titel: geen mirt.glb ({})", bytes.error());
        return std::nullopt;
    }
    core::Result<GltfModel> model = load_gltf_model(*bytes);
    if (!model) {
        MIRT_WARN(SHOT_TARGET, "titel: mirt.glb: {}", model.error());
        return std::nullopt;
    }
    return std::move(*model);
}

// The placements of "placements.json"; none when the file cannot be read
// (silently) or parsed (with a warning).
std::optional<save::PlacementsFileJson> read_placements() {
    core::Result<std::vector<std::uint8_t>> bytes = asset::read("placements.json");
    if (!bytes) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    core::Result<save::PlacementsFileJson> placements = save::PlacementsFileJson::deserialize(text);
    if (!placements) {
        MIRT_WARN(SHOT_TARGET, "titel: {}", placements.error());
        return std::nullopt;
    }
    return std::move(*placements);
}

// The player's face, entry "speler" of "faces.json"; none, silently, when
// the file cannot be read or holds no such face.
std::optional<core::face::FaceSpec> read_player_face() {
    core::Result<std::vector<std::uint8_t>> bytes = asset::read("faces.json");
    if (!bytes) return std::nullopt;
    save::FaceSpecs faces =
        save::read_face_specs(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const auto player = faces.find("speler");
    if (player == faces.end()) return std::nullopt;
    return std::move(player->second);
}

// The three loading-screen stages of the title, one frame long: the assets
// are read, then the scene is built.
void run_loading_stages(App& app) {
    TitleState& title = *app.title;
    loading_scene::LoadingScene screen(ui_scale(app));
    screen.set_stage(*app.renderer, loading_scene::FIRST_STAGE_TEXT, 0.08f);
    std::shared_ptr<const core::Planet> planet = read_planet();
    const std::optional<GltfModel> model = read_player_model();
    std::optional<core::face::FaceSpec> face = read_player_face();
    const std::optional<save::PlacementsFileJson> placements = read_placements();

    screen.set_stage(*app.renderer, "SHAPING THE PLANET", 0.6f);
    const Clock::time_point shaping = Clock::now();
    BuiltTitleScene built = build_title_scene(std::move(planet), model ? &*model : nullptr, std::move(face),
                                              placements ? &*placements : nullptr, *app.renderer);
    MIRT_INFO(SHOT_TARGET, "titelshot geladen in {} ms (Mirt {} m, planeet {} tris)",
              core::text::fixed(std::chrono::duration<double, std::milli>(Clock::now() - shaping).count(), 0),
              core::text::fixed(built.scene->height, 2), built.planet_triangles);

    screen.set_stage(*app.renderer, "WAKING UP MIRT", 1.0f);
    app.title_scene = std::move(built.scene);
    app.last_frame_at = Clock::now();
    title.scene_ready_clock = title.clock;
}

// Writes this frame as the title screenshot when the switch asks for it
// now; true when the program is to end.
bool title_shot_due(App& app, const std::optional<renderer::FrameInput>& frame) {
    const std::optional<TitleShot> shot = parse_title_shot(prefixed_env_var("title_shot"));
    if (!shot || !(app.title->clock >= shot->seconds)) return false;
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    const core::Result<void> written =
        frame ? capture_title_screenshot(*app.renderer, shot->path, *frame)
              : renderer::capture_hud_png(r.instance, r.device.get(), r.queue.get(), *r.hud, r.config.width,
                                          r.config.height, r.config.view_format, shot->path);
    if (written) {
        MIRT_INFO(LOG_TARGET, "titelscherm geschreven: {}", shot->path);
    } else {
        MIRT_ERROR(LOG_TARGET, "titelscherm-shot mislukt: {}", written.error());
    }
    return true;
}

}  // namespace

std::optional<TitleShot> parse_title_shot(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::size_t colon = value->find(':');
    if (colon == std::string::npos) return std::nullopt;
    TitleShot shot{value->substr(0, colon), 1.0};
    std::string_view time = std::string_view(*value).substr(colon + 1);
    if (time.starts_with('+')) time.remove_prefix(1);
    double seconds = 0.0;
    const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), seconds);
    if (!time.empty() && error == std::errc() && end == time.data() + time.size()) shot.seconds = seconds;
    return shot;
}

void update_and_draw(App& app) {
    TitleState& title = *app.title;
    const Clock::time_point now = Clock::now();
    const double frame_time =
        app.last_frame_at ? std::chrono::duration<double>(now - *app.last_frame_at).count() : FIRST_FRAME_TIME;
    app.last_frame_at = now;
    title.clock += std::min(frame_time, MAX_FRAME_TIME);
    const float dt = static_cast<float>(frame_time);

    if (run_pending_open(app)) return;

    const float scroll = ease_scroll(title, dt);

    if (!title.scene_loaded) {
        title.scene_loaded = true;
        if (app.renderer) run_loading_stages(app);
        return;
    }

    // Pad: read against last frame's hit areas.
    const std::optional<platform::PadReading> pad =
        app.gamepad ? app.gamepad->read() : std::optional<platform::PadReading>{};
    const platform::PadNav nav = title.pad_buttons.update(pad, frame_time);
    if (nav.any_input) app.pad_in_use = true;
    if (app.renderer) {
        const hud::Hud& hud = *app.renderer->hud;
        const std::optional<hud::HudAction> chosen =
            title_pad(title, nav, hud.hit_areas(), hud.logical_height());
        if (chosen) activate(app, *chosen);
    }
    if (!app.title || !app.renderer) return;

    renderer::RendererState& r = renderer::state_of(*app.renderer);
    std::optional<renderer::FrameInput> frame;
    if (app.title_scene) {
        frame.emplace();
        title_scene_step(*app.title_scene, title.clock, std::min(dt, MAX_SCENE_STEP), scroll, *app.renderer,
                         *frame);
    }

    r.hud->begin_frame(r.config.width, r.config.height, ui_scale(app), static_cast<float>(title.clock),
                       hud_pointer(app));
    r.hud->gamepad_prompts = app.pad_in_use;
    if (app.pad_in_use && title.pad_focus.hit) r.hud->set_hover(title.pad_focus.hit);
    draw_title_menu(title, *r.hud, {title.clock, frame.has_value(), app.pad_in_use, ui_scale(app)});

    if (title_shot_due(app, frame)) {
        app.exit_requested = true;
        return;
    }
    if (frame) {
        handle_frame_status(app, app.renderer->render_frame(*frame));
    } else {
        present_hud_frame(app);
    }
    app.ui_sound_tick(title.clock);
}

bool title_window_event(App& app, const platform::Event& event) {
    TitleState& title = *app.title;
    return std::visit(
        [&](const auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, platform::Resized> ||
                          std::is_same_v<E, platform::CloseRequested> ||
                          std::is_same_v<E, platform::ControllerAdded> ||
                          std::is_same_v<E, platform::ControllerRemoved>) {
                return false;
            } else if constexpr (std::is_same_v<E, platform::KeyInput>) {
                if (!e.pressed) return true;
                const float page =
                    app.renderer ? 0.8f * app.renderer->hud->logical_height() : NO_RENDERER_PAGE;
                title_key(title, e.code, page);
            } else if constexpr (std::is_same_v<E, platform::CursorMoved>) {
                app.cursor_pos = std::array<double, 2>{e.x, e.y};
                app.pad_in_use = false;
            } else if constexpr (std::is_same_v<E, platform::MouseWheel>) {
                title_wheel(title, e.y);
            } else if constexpr (std::is_same_v<E, platform::MouseInput>) {
                if (e.button != platform::MouseButton::left || !e.pressed) return true;
                std::span<const hud::HitArea> areas;
                if (app.renderer) areas = app.renderer->hud->hit_areas();
                const std::optional<hud::HudAction> chosen =
                    title_click(title, areas, app.renderer ? hud_pointer(app) : std::nullopt);
                if (chosen) activate(app, *chosen);
            }
            return true;
        },
        event);
}

}  // namespace mirt::app::title
