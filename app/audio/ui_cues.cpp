// Interface sound cues.
#include "app/audio/ui_cues.h"

#include "app/audio/audio.h"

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
