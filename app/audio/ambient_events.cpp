// Playing the ambient event queue and the distance rule of effect names.
#include "app/audio/ambient_events.h"

#include <algorithm>
#include <array>

#include "app/audio/audio.h"
#include "core/audio/audio_synth.h"

namespace mirt::app::audio {

namespace {

constexpr std::uint32_t SAMPLE_RATE = 44100;
constexpr float CUE_A_VOLUME = 0.45f;
constexpr std::string_view BODY_THUD = "body-thud.mp3";

bool contains_any(std::string_view name, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return name.find(p) != name.npos; });
}

bool starts_any(std::string_view name, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return name.starts_with(p); });
}

}  // namespace

std::pair<float, float> sound_distance_range(std::string_view name) {
    if (contains_any(name, {"explosion", "explosie", "cannon", "kanon", "blast", "boom"})) return {8.0f, 300.0f};
    if (name == "tree-fall.mp3" || name.starts_with("hout/val")) return {8.0f, 300.0f};
    if (contains_any(name, {"shot", "rifle", "gun"})) return {4.0f, 180.0f};
    if (name.starts_with("laser/")) return {4.0f, 180.0f};
    if (name.starts_with("stoplicht/")) return {3.0f, 30.0f};
    if (name.starts_with("arcline/")) return {6.0f, 170.0f};
    if (starts_any(name, {"bots/crash", "bots/gevel", "bots/veld-uit"})) return {6.0f, 200.0f};
    if (starts_any(name, {"car-", "auto-", "voertuig/", "vezav/", "bots/"})) return {4.0f, 120.0f};
    if (contains_any(name, {"horn", "siren"})) return {4.0f, 120.0f};
    return {2.0f, 60.0f};
}

AmbientSound ambient_sound(const core::audio::AmbientEvent& event) {
    AmbientSound out;
    switch (event.kind) {
        case core::audio::AmbientKind::CueA:
            out.samples = core::audio_synth::ping(SAMPLE_RATE);
            out.volume = CUE_A_VOLUME;
            break;
        case core::audio::AmbientKind::BodyThud:
            out.name = BODY_THUD;
            out.volume = std::clamp(event.strength / 9.0f, 0.15f, 0.9f);
            break;
    }
    return out;
}

void drain_ambient_events(std::vector<core::audio::AmbientEvent>& queue, Audio* audio) {
    std::vector<core::audio::AmbientEvent> events = std::move(queue);
    queue.clear();
    if (!audio) return;
    for (const core::audio::AmbientEvent& event : events) {
        AmbientSound sound = ambient_sound(event);
        if (sound.name.empty()) {
            audio->play_samples(std::move(sound.samples), SAMPLE_RATE, sound.volume, SoundPosition::none());
            continue;
        }
        const auto [reference, maximum] = sound_distance_range(sound.name);
        audio->play_effect(sound.name, sound.volume, SoundPosition::none(), reference, maximum, sound.pitch,
                           static_cast<std::uint8_t>(Bus::Effects));
    }
}

}  // namespace mirt::app::audio
