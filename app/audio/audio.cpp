// The playback interface: output set-up, loop layers, play requests, the
// per-frame update, music streams and the duck.
//
// [SECTION] Helpers
// [SECTION] Construction
// [SECTION] Loop layers
// [SECTION] Play requests
// [SECTION] Update
// [SECTION] Music
#include "app/audio/audio.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/audio/uitvoer.h"
#include "core/base/hash.h"
#include "core/base/log.h"

namespace mirt::app::audio {

// ============================================================================
// [SECTION] Helpers
// ============================================================================

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::audio";
constexpr std::string_view OUTPUT_TARGET = "mirt_app::audio::uitvoer";

constexpr float LAYER_STOP_FADE_S = 0.35f;
constexpr float LAYER_SWAP_FADE_S = 0.8f;
constexpr float LAYER_FADE_IN_S = 0.6f;
constexpr float MUSIC_FADE_IN_S = 1.5f;
constexpr double EFFECT_WAIT_S = 0.4;
constexpr double LINE_WAIT_S = 5.0;
constexpr double MAX_STEP_S = 0.25;
constexpr double QUERY_INTERVAL_S = 0.12;
constexpr int QUERY_BUDGET = 24;

constexpr std::string_view MUSIC_PREFIX = "music-";

// Loop keys that always play on the ambience bus.
constexpr std::array<std::string_view, 11> AMBIENCE_KEYS = {
    "wind",        "regen",       "vogels",       "krekels",      "stadsbrom",          "onderwater",
    "stormvlagen", "tempel-wind", "stadsrumoer",  "tempel-getij", "tempel-sneeuwstorm",
};

// One row of the room table: the start value moved by w3, then the targets
// of w0, w1 and w2.
struct RoomRow {
    float from;
    float to_w3;
    float w0;
    float w1;
    float w2;
};
constexpr RoomRow DECAY_ROW = {0.9f, 0.3f, 1.5f, 3.2f, 0.8f};
constexpr RoomRow DAMPING_ROW = {3500.0f, 2500.0f, 6500.0f, 5000.0f, 900.0f};
constexpr RoomRow PREDELAY_ROW = {0.045f, 0.06f, 0.012f, 0.025f, 0.004f};
constexpr RoomRow EARLY_ROW = {0.05f, 0.0f, 0.7f, 0.45f, 0.3f};
constexpr RoomRow WET_ROW = {0.1f, 0.02f, 0.28f, 0.42f, 0.35f};

constexpr std::uint8_t bus_byte(Bus bus) { return static_cast<std::uint8_t>(bus); }

double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A music stream over a decoder, looping by starting the stream over once
// it ends.
class MusicStream final : public StreamSource {
public:
    MusicStream(std::unique_ptr<MusicDecoder> decoder, bool loop) : decoder_(std::move(decoder)), loop_(loop) {}
    std::uint32_t sample_rate() const override { return decoder_->sample_rate(); }
    std::optional<StereoFrame> next_frame() override {
        if (auto frame = decoder_->next_frame()) return frame;
        if (!loop_ || !decoder_->rewind()) return std::nullopt;
        return decoder_->next_frame();
    }

private:
    std::unique_ptr<MusicDecoder> decoder_;
    bool loop_;
};

bool is_due(const SpatialState& spatial, double clock) { return clock - spatial.last_query >= QUERY_INTERVAL_S; }

}  // namespace

RoomSettings room_settings_for(const Environment& e) {
    const float w0 = std::clamp(e.town_presence, 0.0f, 1.0f);
    const float w1 = std::clamp(e.aboard_derelict, 0.0f, 1.0f);
    const float w2 = std::clamp(e.underwater, 0.0f, 1.0f);
    const float w3 = std::clamp(e.camera_altitude, 0.0f, 1.0f);
    const auto value = [&](const RoomRow& row) {
        float v = row.from + w3 * (row.to_w3 - row.from);
        v += w0 * (row.w0 - v);
        v += w1 * (row.w1 - v);
        v += w2 * (row.w2 - v);
        return v;
    };
    return {value(DECAY_ROW), value(DAMPING_ROW), value(PREDELAY_ROW), value(EARLY_ROW), value(WET_ROW)};
}

std::uint8_t resolve_loop_bus(std::string_view key, std::string_view file) {
    if (file.starts_with(MUSIC_PREFIX)) return bus_byte(Bus::Music);
    if (file.starts_with("amb-") || file == "blizzard.mp3" || key.starts_with("sfeer:")) return bus_byte(Bus::Ambience);
    if (std::find(AMBIENCE_KEYS.begin(), AMBIENCE_KEYS.end(), key) != AMBIENCE_KEYS.end()) return bus_byte(Bus::Ambience);
    return bus_byte(Bus::Effects);
}

// ============================================================================
// [SECTION] Construction
// ============================================================================

Audio::Audio() : mixer(make_mixer(OUTPUT_RATE)) {
    source_ = std::make_unique<MixBron>(mixer);
    core::Result<std::unique_ptr<OutputStream>> opened = OutputStream::open(*source_);
    if (opened) {
        output_ = std::move(*opened);
        output_ok = true;
    } else {
        MIRT_WARN(OUTPUT_TARGET, opened.error());
    }
}

Audio::~Audio() = default;

void Audio::duck(float amount) { lock_mixer(mixer)->raise_duck(amount); }

// ============================================================================
// [SECTION] Loop layers
// ============================================================================

namespace {

// Stops a removed layer's voice with a fade.
void stop_layer_voice(const MixerHandle& mixer, const LoopLayer& layer, float fade_s) {
    if (layer.voice) lock_mixer(mixer)->stop_voice(*layer.voice, fade_s);
}

}  // namespace

void Audio::set_loop(std::string_view key, std::string_view file, const SoundParams& params) {
    auto it = loops.find(key);
    if (params.volume <= SILENT_VOLUME) {
        if (it != loops.end()) {
            stop_layer_voice(mixer, it->second, LAYER_STOP_FADE_S);
            loops.erase(it);
        }
        return;
    }
    if (it != loops.end() && it->second.file != file) {
        stop_layer_voice(mixer, it->second, LAYER_SWAP_FADE_S);
        loops.erase(it);
        it = loops.end();
    }
    const std::uint8_t bus = params.bus == BUS_AUTO ? resolve_loop_bus(key, file) : params.bus;
    if (it == loops.end()) {
        LoopLayer layer;
        layer.file = std::string(file);
        layer.is_music = file.starts_with(MUSIC_PREFIX);
        it = loops.emplace(std::string(key), std::move(layer)).first;
    }
    it->second.params = params;
    it->second.bus = bus;
    if (!it->second.is_music) (void)bank.request(file);
}

// ============================================================================
// [SECTION] Play requests
// ============================================================================

void Audio::try_start(PlayRequest request, OcclusionQuery* query) {
    const BankEntry answer = bank.request(request.name);
    if (answer.state == BankState::Loaded) {
        start_voice(std::move(request), answer.buffer, query);
        return;
    }
    if (answer.state == BankState::Loading) {
        const double limit = request.kind == PlayKind::Effect ? EFFECT_WAIT_S : LINE_WAIT_S;
        if (clock - request.requested_at < limit) pending.push_back(std::move(request));
    }
}

std::uint64_t Audio::start_voice(PlayRequest request, const SoundBufferRef& buffer, OcclusionQuery* query) {
    SpatialState spatial;
    const bool positional = request.position.kind == 1;
    if (positional && query != nullptr) {
        const float occ = query->occlusion(listener.position, {request.position.x, request.position.y, request.position.z});
        spatial.occlusion = occ;
        spatial.occlusion_target = occ;
        spatial.last_query = clock;
    }
    const VoiceParams params = voice_params(view(0.0f), request.volume, request.pitch, request.position,
                                            request.ref_distance, request.max_distance, request.bus,
                                            request.muffle_flag, spatial);
    VoiceStart start;
    start.source.buffer = buffer;
    start.params = params;
    start.bus = request.bus;
    start.mono_fold = positional;
    const std::uint64_t id = lock_mixer(mixer)->start_voice(std::move(start));

    switch (request.kind) {
        case PlayKind::CinematicLine: cinematic_line = id; break;
        case PlayKind::CinematicCue: cue_voices.push_back(id); break;
        case PlayKind::DialogueLine: dialogue_line = id; break;
        case PlayKind::RodaVoice: roda_voice = id; [[fallthrough]];
        case PlayKind::Effect:
            if (positional) {
                tracked.push_back(TrackedVoice{spatial, id, request.ref_distance, request.max_distance,
                                               request.position.x, request.position.y, request.position.z,
                                               request.volume, request.pitch, request.muffle_flag, request.bus});
            }
            break;
    }
    return id;
}

void Audio::flush_requests() {
    const bool any_plain = std::any_of(pending.begin(), pending.end(),
                                       [](const PlayRequest& r) { return r.position.kind == 0; });
    if (!any_plain) return;
    std::vector<PlayRequest> waiting = std::exchange(pending, {});
    for (PlayRequest& r : waiting) {
        if (r.position.kind != 0) {
            pending.push_back(std::move(r));
        } else {
            try_start(std::move(r), nullptr);
        }
    }
}

// ============================================================================
// [SECTION] Update
// ============================================================================

void Audio::update(OcclusionQuery& query) { update_at(query, monotonic_seconds()); }

void Audio::update_at(OcclusionQuery& query, double now) {
    const double dt = last_update ? std::clamp(now - *last_update, 0.0, MAX_STEP_S) : 0.0;
    last_update = now;
    clock += dt;

    std::vector<PlayRequest> waiting = std::exchange(pending, {});
    for (PlayRequest& r : waiting) try_start(std::move(r), &query);

    const ListenerView lv = view(static_cast<float>(dt));
    std::vector<std::pair<std::string, std::string>> music_due;
    std::vector<VoiceSource> retired;
    {
        auto m = lock_mixer(mixer);
        m->set_master_target(std::clamp(master_volume, 0.0f, 1.0f));
        m->set_room_target(room_settings_for(environment));
        m->take_retired(retired);

        m->take_finished(finished_ids);
        if (!finished_ids.empty()) {
            const auto is_finished = [this](std::uint64_t id) {
                return std::find(finished_ids.begin(), finished_ids.end(), id) != finished_ids.end();
            };
            std::erase_if(tracked, [&](const TrackedVoice& t) { return is_finished(t.voice); });
            std::erase_if(cue_voices, is_finished);
            if (cinematic_line && is_finished(*cinematic_line)) cinematic_line.reset();
            for (auto& [key, layer] : loops) {
                if (layer.voice && is_finished(*layer.voice)) layer.voice.reset();
            }
            finished_ids.clear();
        }

        int budget = QUERY_BUDGET;
        const auto occlusion_step = [&](SpatialState& spatial, Vec3f at) {
            if (budget > 0 && is_due(spatial, clock)) {
                spatial.last_query = clock;
                spatial.occlusion_target = query.occlusion(listener.position, at);
                budget -= 1;
            }
        };
        for (TrackedVoice& t : tracked) {
            occlusion_step(t.spatial, {t.x, t.y, t.z});
            const VoiceParams p = voice_params(lv, t.volume, t.pitch, SoundPosition::at(t.x, t.y, t.z),
                                               t.ref_distance, t.max_distance, t.bus, t.muffle_flag, t.spatial);
            m->set_voice_target(t.voice, p);
        }
        for (auto& [key, layer] : loops) {
            const SoundParams& sp = layer.params;
            if (sp.position.kind != 0) occlusion_step(layer.spatial, {sp.position.x, sp.position.y, sp.position.z});
            const VoiceParams p = voice_params(lv, sp.volume, sp.pitch, sp.position, sp.ref_distance,
                                               sp.max_distance, layer.bus, sp.muffle_flag, layer.spatial);
            if (layer.voice) {
                m->set_voice_target(*layer.voice, p);
                continue;
            }
            if (layer.is_music) {
                music_due.emplace_back(key, layer.file);
                continue;
            }
            const BankEntry answer = bank.request(layer.file);
            if (answer.state != BankState::Loaded) continue;
            VoiceStart start;
            start.source.buffer = answer.buffer;
            start.params = p;
            start.fade_in_s = LAYER_FADE_IN_S;
            start.start_fraction = static_cast<float>(core::hash::fnv1a64(key) % 1000) / 1000.0f;
            start.bus = layer.bus;
            start.looping = true;
            start.mono_fold = sp.position.kind != 0;
            layer.voice = m->start_voice(std::move(start));
        }
    }
    retired.clear();  // sources of ended voices are freed here, off the output thread

    if (output_ok) {
        for (const auto& [key, file] : music_due) start_music(key, file);
    }
    flush_requests();
}

// ============================================================================
// [SECTION] Music
// ============================================================================

void Audio::start_music(const std::string& key, const std::string& file) {
    SharedBytes bytes;
    if (const auto cached = music_cache.find(file); cached != music_cache.end()) {
        bytes = cached->second;
    } else {
        std::optional<std::vector<std::uint8_t>> read = read_sound_file(file);
        if (!read) {
            MIRT_WARN(LOG_TARGET, "audio: muziek {} niet gevonden", file);
            loops.erase(key);
            return;
        }
        bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*read));
        music_cache.emplace(file, bytes);
    }
    core::Result<std::unique_ptr<MusicDecoder>> decoder = open_music_decoder(bytes);
    if (!decoder) return;
    const auto it = loops.find(key);
    if (it == loops.end()) return;
    LoopLayer& layer = it->second;
    SpatialState spatial;
    const VoiceParams p = voice_params(view(0.0f), layer.params.volume, layer.params.pitch, SoundPosition::none(),
                                       layer.params.ref_distance, layer.params.max_distance, layer.bus,
                                       layer.params.muffle_flag, spatial);
    VoiceStart start;
    start.source.stream = std::make_unique<MusicStream>(std::move(*decoder), true);
    start.params = p;
    start.fade_in_s = MUSIC_FADE_IN_S;
    start.bus = layer.bus;
    start.looping = true;
    layer.voice = lock_mixer(mixer)->start_voice(std::move(start));
}

}  // namespace mirt::app::audio
