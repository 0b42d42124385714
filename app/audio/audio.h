#pragma once
// Sound playback: the interface through which the scenes play loops, effects
// and voice lines.
//
// Every operation runs on the frame thread. The mixer is shared with the
// output thread and touched only under its lock, briefly; the bank is shared
// with its loader threads. When both locks are held the mixer's comes first.
//
// [SECTION] Requests and layers
// [SECTION] Audio

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/audio/bank.h"
#include "app/audio/dsp.h"
#include "app/audio/mixer.h"

namespace mirt::app::audio {

class MixBron;
class OutputStream;

// ============================================================================
// [SECTION] Requests and layers
// ============================================================================

// At or below this volume nothing plays and a loop layer is removed.
inline constexpr float SILENT_VOLUME = 0.0005f;

// What a caller passes for a loop layer.
struct SoundParams {
    SoundPosition position;
    float volume = 1.0f;  // at or below 0.0005 the layer is removed
    float pitch = 1.0f;
    float ref_distance = 2.0f;
    float max_distance = 60.0f;
    std::uint8_t muffle_flag = 0;
    std::uint8_t bus = BUS_AUTO;
};

struct LoopLayer {
    std::optional<std::uint64_t> voice;
    std::string file;
    SpatialState spatial;
    SoundParams params;  // with the caller's bus (BUS_AUTO when asked so)
    bool is_music = false;
    std::uint8_t bus = 0;  // the bus in effect
};

enum class PlayKind : std::uint8_t { Effect = 0, CinematicLine = 1, CinematicCue = 2, DialogueLine = 3, RodaVoice = 4 };

// A one-shot play waiting for its sound.
struct PlayRequest {
    std::string name;
    SoundPosition position;
    float ref_distance = 2.0f;
    float max_distance = 60.0f;
    double requested_at = 0.0;  // audio clock
    float volume = 1.0f;
    float pitch = 1.0f;
    std::uint8_t muffle_flag = 0;
    std::uint8_t bus = 0;
    PlayKind kind = PlayKind::Effect;
};

// A positional one-shot voice that each update keeps spatialising.
struct TrackedVoice {
    SpatialState spatial;
    std::uint64_t voice = 0;
    float ref_distance = 2.0f;
    float max_distance = 60.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float volume = 1.0f;
    float pitch = 1.0f;
    std::uint8_t muffle_flag = 0;
    std::uint8_t bus = 0;
};

// How blocked the path from the listener to a source is: 0 clear, 1 blocked.
class OcclusionQuery {
public:
    virtual ~OcclusionQuery() = default;
    virtual float occlusion(Vec3f listener, Vec3f source) = 0;
};

// The query of callers without one: always clear.
class NoOcclusion final : public OcclusionQuery {
public:
    float occlusion(Vec3f, Vec3f) override { return 0.0f; }
};

// Room weights set by the soundscape each frame.
struct Environment {
    float town_presence = 0.0f;    // w0
    float aboard_derelict = 0.0f;  // w1
    float underwater = 0.0f;       // w2
    float camera_altitude = 0.0f;  // w3
};

// The reverb settings the weights ask for.
RoomSettings room_settings_for(const Environment& environment);

// The bus of a loop layer whose caller asked for the automatic choice.
std::uint8_t resolve_loop_bus(std::string_view key, std::string_view file);

// The playback interface.
struct Audio {
    // Opens the default output; without a device it is a silent Audio that
    // still accepts every call.
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // --- Loops and the frame step --------------------------------------------
    // Keeps the loop `key` sounding with `file` and `params`; a volume at or
    // below 0.0005 removes it.
    void set_loop(std::string_view key, std::string_view file, const SoundParams& params);
    // Once per frame after the frame's loop and play calls.
    void update(OcclusionQuery& query);
    // update() at the given monotonic time in seconds.
    void update_at(OcclusionQuery& query, double now_s);
    void duck(float amount);
    // Tries the waiting requests without a position at once.
    void flush_requests();

    // --- One-shots ------------------------------------------------------------
    void play_effect(std::string_view name, float volume, SoundPosition position, float ref_distance,
                     float max_distance, float pitch, std::uint8_t bus);
    void play_samples(std::vector<float> samples, std::uint32_t sample_rate, float volume, SoundPosition position);
    void preload(std::string_view name);

    // --- Spoken lines -----------------------------------------------------------
    void play_cinematic_line(std::string_view name, float volume);
    void stop_cinematic_line();
    void play_cinematic_cue(std::string_view name, float volume);
    void stop_cinematic_cues();
    void play_dialogue_line(std::string_view name, float volume);
    void stop_dialogue_line();
    void play_roda_voice(std::string_view name, float x, float y, float z, bool raised);
    void stop_voice_line();
    void move_roda_voice(float x, float y, float z);
    // A cinematic or dialogue line is playing or waiting.
    bool line_active();
    void set_voice_paused(bool paused);

    // --- Internal steps ---------------------------------------------------------
    void try_start(PlayRequest request, OcclusionQuery* query);
    std::uint64_t start_voice(PlayRequest request, const SoundBufferRef& buffer, OcclusionQuery* query);

    // --- State ----------------------------------------------------------------
    std::optional<std::uint64_t> cinematic_line;
    std::optional<std::uint64_t> dialogue_line;
    std::optional<std::uint64_t> roda_voice;
    std::optional<double> last_update;  // monotonic seconds of the previous update
    bool output_ok = false;             // the mix source reached the output
    std::vector<TrackedVoice> tracked;
    std::vector<PlayRequest> pending;  // oldest first
    std::vector<std::uint64_t> cue_voices;
    std::vector<std::uint64_t> finished_ids;  // scratch
    MixerHandle mixer;
    SoundBank bank;
    std::map<std::string, LoopLayer, std::less<>> loops;
    std::map<std::string, SharedBytes, std::less<>> music_cache;
    Listener listener;
    Environment environment;
    double clock = 0.0;  // audio clock, seconds
    float master_volume = 0.9f;
    float muffle = 0.0f;
    std::uint32_t play_counter = 0;

private:
    void start_music(const std::string& key, const std::string& file);
    // Stops the slot's voice with `fade_s` and drops the queued requests of
    // `kind`.
    void stop_slot(std::optional<std::uint64_t>& slot, float fade_s, PlayKind kind);
    void drop_pending(PlayKind kind);
    void queue_line(std::string_view name, float volume, SoundPosition position, float max_distance,
                    std::uint8_t muffle_flag, PlayKind kind);
    ListenerView view(float dt) const { return {listener, muffle, dt}; }

    // Declared last: the output stops pulling before the source goes.
    std::unique_ptr<MixBron> source_;
    std::unique_ptr<OutputStream> output_;
};

}  // namespace mirt::app::audio
