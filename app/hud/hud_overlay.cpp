// The HUD overlay pass: its gather sections, the frame start with the
// message expiry, build stamp and performance overlay, and the play HUD.
// A section whose source state does not exist yet gathers nothing and keeps
// its place as a comment.
#include "app/hud/hud_overlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "app/cinematics/story_beats.h"
#include "app/hud/cinematic_overlay.h"
#include "app/hud/hud.h"
#include "app/menu/menu_update.h"
#include "app/perf.h"
#include "app/platform/window.h"
#include "app/play/play_core.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/ruimte/ruimte_modus.h"

namespace mirt::app::hud_overlay {

namespace {

constexpr std::array<std::string_view, 4> SEASONS = {"Spring", "Summer", "Fall", "Winter"};
constexpr std::int64_t SEASON_DAYS = 7;
constexpr std::int64_t YEAR_DAYS = 28;
constexpr hud::Color STAMP = {1.0f, 1.0f, 1.0f, 0.38f};
constexpr hud::Color STAMP_SHADOW = {0.0f, 0.0f, 0.0f, 0.171f};
constexpr hud::Color PERF = {1.0f, 1.0f, 1.0f, 0.62f};
constexpr hud::Color PERF_SHADOW = {0.0f, 0.0f, 0.0f, 0.279f};

float ui_scale(const App& app) { return app.window ? static_cast<float>(app.window->scale_factor()) : 1.0f; }

// The pointer in logical pixels while the cursor is over the window.
std::optional<std::array<float, 2>> pointer(const App& app, float scale) {
    if (!app.cursor_pos) return std::nullopt;
    return std::array<float, 2>{static_cast<float>((*app.cursor_pos)[0]) / scale,
                                static_cast<float>((*app.cursor_pos)[1]) / scale};
}

// The stat row: the colony's entries or the world's counts, then the
// colony rows, freight and the noclip cheat.
std::vector<hud::HudStatPair> stat_row(const App& app) {
    std::vector<hud::HudStatPair> stats;
    if (app.colony) {
        // The colony's stat entries, its rows and the freight totals.
    } else {
        for (const auto& [label, value] : app.play->world_counts) stats.push_back({label, value});
    }
    if (app.cheats.noclip) stats.push_back({"cheat · F9", "NOCLIP"});
    return stats;
}

// The bottom-left prompt: the space prompt, the story scene's, the
// interaction prompt, then the colony's hints. None of them exists without
// a colony.
std::optional<std::string> prompt(const App& app) {
    if (!app.colony) return std::nullopt;
    return std::nullopt;
}

}  // namespace

std::string calendar_line(std::uint64_t day) {
    const std::int64_t d = static_cast<std::int64_t>(day) - 1;
    const std::int64_t in_year = ((d % YEAR_DAYS) + YEAR_DAYS) % YEAR_DAYS;
    return "Day " + std::to_string(day) + " · " + std::string(SEASONS[static_cast<std::size_t>(in_year / SEASON_DAYS)]);
}

double hour_of_day(double time_of_day, double day_length) {
    return std::fmod(time_of_day / day_length * 24.0, 24.0);
}

std::optional<std::string_view> place_name(const App& app) {
    if (!app.play || !app.play->space) return std::nullopt;
    const ruimte::SpaceState& space = *app.play->space;
    // The moon first, then aboard a Haven (its deck names come with the
    // deck-aware walk), then anywhere else off the planet.
    if (space.moon_walk || space.low_flight) return "Moon";
    if (space.haven_walker) return "Haven";
    if (space.flight || space.docking || space.derelict_walker) return "Deep Space";
    return std::nullopt;
}

hud::PlayHudView assemble_play_hud(const App& app, const glm::mat4& view_proj, float sun_height) {
    const play::PlayCore& play = *app.play;
    hud::PlayHudView v;
    v.stats = stat_row(app);
    // Threat banner, world bars, target bars and health come from the war
    // scene's markers.
    if (play.dezo_line) v.zodu_text = play.dezo_line->text;
    // Duz's callout while the story scene has a line.
    if (const auto place = place_name(app)) {
        v.status_line = std::string(*place);
    } else {
        v.status_line = play.world_name;
    }
    // Resources and the note line come from the colony and the shard quest.
    v.prompt = prompt(app);
    std::memcpy(v.view_proj.data(), &view_proj[0][0], sizeof(float) * 16);
    // The info panel: the asteroid card, the scanner's card or the tamed
    // animal's card.
    v.calendar_line = calendar_line(play.day);
    v.hour_of_day = hour_of_day(play.clock, play.day_length);
    v.is_day = sun_height > DAY_SUN_HEIGHT;
    return v;
}

void draw_build_stamp(hud::Hud& hud) {
    const std::string text = "build " + std::string(BUILD_ID);
    const float x = hud.logical_width() - 24.0f;
    const float y = hud.logical_height() - 20.0f;
    hud.text(hud::FONT_REGULAR, text, x, y + 1.0f, 11.0f, STAMP_SHADOW, hud::ALIGN_RIGHT);
    hud.text(hud::FONT_REGULAR, text, x, y, 11.0f, STAMP, hud::ALIGN_RIGHT);
}

void draw_performance_lines(hud::Hud& hud, const std::vector<std::string>& lines) {
    const float x = hud.logical_width() - 24.0f;
    float y = 60.0f;
    for (const std::string& line : lines) {
        hud.text(hud::FONT_REGULAR, line, x, y + 1.0f, 12.0f, PERF_SHADOW, hud::ALIGN_RIGHT);
        hud.text(hud::FONT_REGULAR, line, x, y, 12.0f, PERF, hud::ALIGN_RIGHT);
        y += 17.0f;
    }
}

void draw_hud_overlay(App& app, const glm::mat4& view_proj, float sun_height) {
    play::PlayCore& play = *app.play;
    // Gather phase: the DNA hologram, combat markers, the companion prompt,
    // scan card, DNA panel, companion dock, battle view, companion overlay,
    // scan targets, the interaction, clone bay, crew, reservoir, mine, speech
    // and farm data.
    const float scale = ui_scale(app);
    play.perf.render_scale = app.render_scale;

    if (app.cinematic || cinematics::wake_pending(app)) {
        // The cinematic path: the Hud frame with the cinematic overlay only.
        if (!app.renderer) return;
        renderer::RendererState& r = renderer::state_of(*app.renderer);
        r.hud->begin_frame(r.config.width, r.config.height, scale, static_cast<float>(play.play_clock),
                           pointer(app, scale));
        r.hud->gamepad_prompts = app.pad_in_use;
        hud::draw_cinematic_overlay(*r.hud, cinematics::cinematic_overlay_view(app));
        return;
    }

    // Haven placement hint, Haven status, asteroid card, the place name and
    // the goal and story waypoints.
    if (!app.renderer) return;
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    hud::Hud& hud = *r.hud;
    hud.begin_frame(r.config.width, r.config.height, scale, static_cast<float>(play.play_clock), pointer(app, scale));
    hud.gamepad_prompts = app.pad_in_use;
    // The team control panel, when it exists, hides the rest while open.
    if (play.dezo_line && play.play_clock > play.dezo_line->expires_at) play.dezo_line.reset();
    draw_build_stamp(hud);
    if (play.perf.shown) {
        std::vector<std::string> lines = perf::overlay_lines(play.perf, app.quality_level, 0.0);
        lines.push_back(perf::perf_status_line(*app.renderer));
        draw_performance_lines(hud, lines);
    }
    if (app.pause_menu_open) {
        menu::update_and_draw(app, hud);
        return;
    }

    // Zodu's anchor, the build dock and hints, the compass markers.
    const hud::PlayHudView view = assemble_play_hud(app, view_proj, sun_height);
    hud::draw_play_hud(hud, view);
    // Tutorial card, world labels and waypoints, creature markers, battle
    // overlay, DNA panel, scan card, build wheel, companion dock, breath
    // meter, space flight and ambush overlays, nebula readout, missed calls
    // and the hologram call follow as their states exist.
}

}  // namespace mirt::app::hud_overlay
