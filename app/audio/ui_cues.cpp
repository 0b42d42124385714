// Interface sound cues.
#include "app/audio/ui_cues.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/app.h"
#include "app/audio/audio.h"
#include "app/hud/hud.h"
#include "app/menu/pause_menu.h"
#include "app/renderer/renderer.h"

namespace mirt::app::audio {

namespace {

// The effect parameters every cue uses.
constexpr float CUE_REF_DISTANCE = 2.0f;
constexpr float CUE_MAX_DISTANCE = 60.0f;
constexpr float CUE_PITCH = 1.0f;

}  // namespace

std::optional<UiCue> menu_cue(const std::optional<MenuCueState>& before, const MenuCueState& now) {
    if (!before) return std::nullopt;
    if (before->open != now.open) return now.open ? UiCue::Open : UiCue::Close;
    if (!now.open) return std::nullopt;
    if (before->tab != now.tab) return UiCue::Tab;
    if (before->designer != now.designer) return now.designer ? UiCue::Confirm : UiCue::Back;
    if (before->clones_row != now.clones_row || before->missions_row != now.missions_row) return UiCue::Move;
    return std::nullopt;
}

void play_ui_cue(std::unique_ptr<Audio>& audio, bool& ui_sounds_requested, UiCue cue) {
    if (!audio) audio = std::make_unique<Audio>();
    if (!ui_sounds_requested) {
        ui_sounds_requested = true;
        for (const std::string_view file : UI_SOUND_FILES) (void)audio->bank.request(file);
    }
    const UiCueSound& sound = UI_CUES[static_cast<std::size_t>(cue)];
    audio->play_effect(sound.file, sound.volume, SoundPosition::none(), CUE_REF_DISTANCE, CUE_MAX_DISTANCE, CUE_PITCH,
                       static_cast<std::uint8_t>(Bus::Interface));
    audio->flush_requests();
}

}  // namespace mirt::app::audio

namespace mirt::app {

namespace {

// Elements whose hover plays no tick: the build dock, the world map, the
// workshop view, the build wheel and the beast panel.
constexpr std::array<std::uint8_t, 5> SILENT_HOVER = {21, 26, 27, 33, 35};
constexpr double HOVER_GAP = 0.035;  // seconds between hover ticks

}  // namespace

void App::ui_sound_tick(double clock_now) {
    App& app = *this;
    if (app.audio) app.audio->flush_requests();

    if (!app.renderer) {
        app.last_hover.reset();
    } else {
        const std::optional<hud::HudAction> hovered = app.renderer->hud->hover();
        const std::optional<hud::HudAction> previous = app.last_hover;
        app.last_hover = hovered;
        const bool silent = hovered && std::find(SILENT_HOVER.begin(), SILENT_HOVER.end(),
                                                 hovered->tag) != SILENT_HOVER.end();
        if (hovered && hovered != previous && !silent && app.cursor_pos &&
            clock_now - app.last_hover_time > HOVER_GAP) {
            app.last_hover_time = clock_now;
            audio::play_ui_cue(app.audio, app.ui_sounds_requested, audio::UiCue::Hover);
        }
    }

    audio::MenuCueState now;
    now.open = app.pause_menu_open;
    if (app.pause_menu) {
        now.tab = app.pause_menu->tab;
        now.clones_row = app.pause_menu->clones_row;
        now.missions_row = app.pause_menu->missions_row;
        now.designer = app.pause_menu->designer_open;
    }
    const std::optional<audio::MenuCueState> before = app.seen_menu;
    app.seen_menu = now;
    if (const std::optional<audio::UiCue> cue = audio::menu_cue(before, now)) {
        audio::play_ui_cue(app.audio, app.ui_sounds_requested, *cue);
    }
}

}  // namespace mirt::app
