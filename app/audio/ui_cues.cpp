// Interface sound cues.
#include "app/audio/ui_cues.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/app.h"
#include "app/audio/audio.h"
#include "app/hud/hud.h"
#include "app/renderer/renderer.h"

namespace mirt::app::audio {

namespace {

// The effect parameters every cue uses.
constexpr float CUE_REF_DISTANCE = 2.0f;
constexpr float CUE_MAX_DISTANCE = 60.0f;
constexpr float CUE_PITCH = 1.0f;

}  // namespace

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

void App::ui_sound_tick(double now) {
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
            now - app.last_hover_time > HOVER_GAP) {
            app.last_hover_time = now;
            audio::play_ui_cue(app.audio, app.ui_sounds_requested, audio::UiCue::Hover);
        }
    }

    const std::uint8_t open = app.pause_menu_open ? 1 : 0;
    const std::uint8_t seen = app.seen_open;
    app.seen_open = open;
    if (seen == 2 || seen == open) return;
    audio::play_ui_cue(app.audio, app.ui_sounds_requested,
                       open ? audio::UiCue::Open : audio::UiCue::Close);
}

}  // namespace mirt::app
