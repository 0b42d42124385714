// One-shot effects, samples made at run time and the spoken lines of the
// playback interface.
//
// [SECTION] Effects
// [SECTION] Run-time samples
// [SECTION] Spoken lines
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "app/audio/audio.h"

namespace mirt::app::audio {

namespace {

constexpr float MIN_EFFECT_GAIN = 0.001f;
constexpr std::uint32_t GOLDEN_RATIO_32 = 0x9E3779B1u;
constexpr std::uint8_t INTERFACE_BUS = static_cast<std::uint8_t>(Bus::Interface);
constexpr std::uint8_t SPEECH_BUS = static_cast<std::uint8_t>(Bus::Speech);

// Generic effect names played as a rotation over recorded variants.
struct EffectVariants {
    std::string_view name;
    std::array<std::string_view, 4> files;
    std::uint32_t count;
    bool prefix;  // the name only has to begin with `name`
};

constexpr std::array<EffectVariants, 12> EFFECT_VARIANTS = {{
    {"gun-shot.mp3", {"laser/blaster-0.mp3", "laser/blaster-1.mp3", "laser/blaster-2.mp3", "laser/blaster-3.mp3"}, 4, false},
    {"rts-rifle.mp3", {"laser/geweer-0.mp3", "laser/geweer-1.mp3", "laser/geweer-2.mp3"}, 3, false},
    {"rts-blast.mp3", {"laser/plasma-explosie-0.mp3", "laser/plasma-explosie-1.mp3"}, 2, false},
    {"rts-explosion.mp3", {"laser/plasma-explosie-0.mp3", "laser/plasma-explosie-1.mp3"}, 2, false},
    {"rts-cannon.mp3", {"laser/kanon-0.mp3", "laser/kanon-1.mp3"}, 2, false},
    {"laser/kanon-0.mp3", {"laser/kanon-0.mp3", "laser/kanon-1.mp3"}, 2, false},
    {"enemy-roar.mp3", {"vijand/roep-0.mp3", "vijand/roep-1.mp3"}, 2, false},
    {"enemy-aggro.mp3", {"vijand/alarm-0.mp3", "vijand/alarm-1.mp3", "vijand/alarm-2.mp3"}, 3, false},
    {"enemy-die-1.mp3", {"vijand/dood-0.mp3", "vijand/dood-1.mp3", "vijand/dood-2.mp3"}, 3, false},
    {"enemy-die-2.mp3", {"vijand/dood-0.mp3", "vijand/dood-1.mp3", "vijand/dood-2.mp3"}, 3, false},
    {"bullet-impact.mp3", {"laser/inslag-0.mp3", "laser/inslag-1.mp3", "laser/inslag-2.mp3"}, 3, false},
    {"demon-grunt", {"vijand/roep-0.mp3", "vijand/roep-1.mp3"}, 2, true},
}};

const EffectVariants* variants_of(std::string_view name) {
    for (const EffectVariants& row : EFFECT_VARIANTS) {
        if (row.prefix ? name.starts_with(row.name) : name == row.name) return &row;
    }
    return nullptr;
}

// Stop fades of the spoken-line slots.
constexpr float CINEMATIC_FADE_S = 0.03f;
constexpr float DIALOGUE_FADE_S = 0.08f;
constexpr float RODA_FADE_S = 0.06f;

}  // namespace

// ============================================================================
// [SECTION] Effects
// ============================================================================

void Audio::play_effect(std::string_view name, float volume, SoundPosition position, float ref_distance,
                        float max_distance, float pitch, std::uint8_t bus) {
    play_counter += 1;  // unsigned: wraps
    const std::uint32_t n = play_counter;
    if (const EffectVariants* row = variants_of(name)) {
        name = row->files[n % row->count];
        const std::uint32_t k = (n * GOLDEN_RATIO_32) >> 29;
        pitch *= 1.0f + 0.017f * (static_cast<float>(k) - 3.5f);
    }
    if (volume <= SILENT_VOLUME || !output_ok) return;
    if (position.kind == 1) {
        const float dx = position.x - listener.position.x;
        const float dy = position.y - listener.position.y;
        const float dz = position.z - listener.position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d >= max_distance || distance_gain(d, ref_distance, max_distance) <= MIN_EFFECT_GAIN) return;
    }
    PlayRequest request{std::string(name), position, ref_distance, max_distance, clock, volume, pitch,
                        static_cast<std::uint8_t>(bus != INTERFACE_BUS ? 1 : 0), bus, PlayKind::Effect};
    if (position.kind != 0) {
        (void)bank.request(request.name);
        pending.push_back(std::move(request));
        return;
    }
    const BankEntry answer = bank.request(request.name);
    if (answer.state == BankState::Loaded) {
        start_voice(std::move(request), answer.buffer, nullptr);
    } else {
        pending.push_back(std::move(request));
    }
}

void Audio::preload(std::string_view name) {
    if (name.starts_with("music-")) return;
    (void)bank.request(name);
}

// ============================================================================
// [SECTION] Run-time samples
// ============================================================================

void Audio::play_samples(std::vector<float> samples, std::uint32_t sample_rate, float volume, SoundPosition position) {
    if (!output_ok || volume <= SILENT_VOLUME || samples.empty()) return;
    auto buffer = std::make_shared<const SoundBuffer>(SoundBuffer{to_i16_samples(samples), sample_rate, 1});
    samples = {};
    constexpr float REF = 2.0f;
    constexpr float MAX = 60.0f;
    constexpr std::uint8_t BUS = static_cast<std::uint8_t>(Bus::Effects);
    SpatialState spatial;
    const VoiceParams params = voice_params(view(0.0f), volume, 1.0f, position, REF, MAX, BUS, 0, spatial);
    if (params.gain_left + params.gain_right <= SILENT_VOLUME) return;
    VoiceStart start;
    start.source.buffer = std::move(buffer);
    start.params = params;
    start.bus = BUS;
    start.mono_fold = true;
    const std::uint64_t id = lock_mixer(mixer)->start_voice(std::move(start));
    if (position.kind == 1) {
        tracked.push_back(TrackedVoice{spatial, id, REF, MAX, position.x, position.y, position.z, volume, 1.0f, 0, BUS});
    }
}

// ============================================================================
// [SECTION] Spoken lines
// ============================================================================

void Audio::drop_pending(PlayKind kind) {
    std::erase_if(pending, [kind](const PlayRequest& r) { return r.kind == kind; });
}

void Audio::stop_slot(std::optional<std::uint64_t>& slot, float fade_s, PlayKind kind) {
    if (const std::optional<std::uint64_t> id = std::exchange(slot, std::nullopt)) {
        lock_mixer(mixer)->stop_voice(*id, fade_s);
    }
    drop_pending(kind);
}

void Audio::queue_line(std::string_view name, float volume, SoundPosition position, float max_distance,
                       std::uint8_t muffle_flag, PlayKind kind) {
    pending.push_back(PlayRequest{std::string(name), position, 2.0f, max_distance, clock, volume, 1.0f, muffle_flag,
                                  SPEECH_BUS, kind});
}

void Audio::play_cinematic_line(std::string_view name, float volume) {
    stop_cinematic_line();
    stop_voice_line();
    queue_line(name, volume, SoundPosition::none(), 60.0f, 0, PlayKind::CinematicLine);
    flush_requests();
}

void Audio::stop_cinematic_line() {
    stop_slot(cinematic_line, CINEMATIC_FADE_S, PlayKind::CinematicLine);
    lock_mixer(mixer)->set_bus_paused(Bus::Speech, false);
}

void Audio::play_cinematic_cue(std::string_view name, float volume) {
    queue_line(name, volume, SoundPosition::none(), 60.0f, 0, PlayKind::CinematicCue);
    flush_requests();
}

void Audio::stop_cinematic_cues() {
    const std::vector<std::uint64_t> ids = std::exchange(cue_voices, {});
    {
        auto m = lock_mixer(mixer);
        for (const std::uint64_t id : ids) m->stop_voice(id, CINEMATIC_FADE_S);
    }
    drop_pending(PlayKind::CinematicCue);
}

void Audio::play_dialogue_line(std::string_view name, float volume) {
    stop_dialogue_line();
    stop_voice_line();
    queue_line(name, volume, SoundPosition::none(), 60.0f, 0, PlayKind::DialogueLine);
    flush_requests();
}

void Audio::stop_dialogue_line() { stop_slot(dialogue_line, DIALOGUE_FADE_S, PlayKind::DialogueLine); }

void Audio::play_roda_voice(std::string_view name, float x, float y, float z, bool raised) {
    stop_voice_line();
    queue_line(name, raised ? 0.85f : 0.65f, SoundPosition::at(x, y, z), raised ? 35.0f : 17.0f, 1,
               PlayKind::RodaVoice);
}

void Audio::stop_voice_line() {
    if (roda_voice) {
        const std::uint64_t id = *roda_voice;
        std::erase_if(tracked, [id](const TrackedVoice& t) { return t.voice == id; });
    }
    stop_slot(roda_voice, RODA_FADE_S, PlayKind::RodaVoice);
}

void Audio::move_roda_voice(float x, float y, float z) {
    if (roda_voice) {
        const std::uint64_t id = *roda_voice;
        const auto it = std::find_if(tracked.begin(), tracked.end(), [id](const TrackedVoice& t) { return t.voice == id; });
        if (it != tracked.end()) {
            it->x = x;
            it->y = y;
            it->z = z;
        }
    }
    for (PlayRequest& r : pending) {
        if (r.kind == PlayKind::RodaVoice) r.position = SoundPosition::at(x, y, z);
    }
}

bool Audio::line_active() {
    auto m = lock_mixer(mixer);
    if (cinematic_line && m->has_voice(*cinematic_line)) return true;
    if (dialogue_line && m->has_voice(*dialogue_line)) return true;
    return std::any_of(pending.begin(), pending.end(), [](const PlayRequest& r) {
        return r.kind == PlayKind::CinematicLine || r.kind == PlayKind::DialogueLine;
    });
}

void Audio::set_voice_paused(bool paused) { lock_mixer(mixer)->set_bus_paused(Bus::Speech, paused); }

}  // namespace mirt::app::audio
