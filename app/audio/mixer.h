#pragma once
// The software mixer: every playing sound as a voice, five buses with
// ducking, the room reverb, master volume, a peak limiter and a soft clipper,
// rendered at the output rate in stereo.
//
// One mutex guards the whole mixer (MixerHandle). The output thread holds it
// for one mix() of a block; the frame thread holds it for short edits and
// voice starts. mix() allocates nothing: finished sources are parked in
// `retired`, which the frame thread empties and frees outside the audio thread.
//
// [SECTION] Sources
// [SECTION] Voices and buses
// [SECTION] Mixer

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/audio/dsp.h"
#include "core/base/sync.h"

namespace mirt::app::audio {

// ============================================================================
// [SECTION] Sources
// ============================================================================

// A decoded sound: interleaved signed 16-bit samples, 1 or 2 channels. Shared
// read-only between the bank, Audio and the voices.
struct SoundBuffer {
    std::vector<std::int16_t> samples;
    std::uint32_t sample_rate = 44100;
    std::uint8_t channels = 1;
};
using SoundBufferRef = std::shared_ptr<const SoundBuffer>;

struct StereoFrame {
    float left;
    float right;
};

// A source pulled frame by frame on the output thread.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual std::uint32_t sample_rate() const = 0;
    // The next frame (full scale +-1), or nothing once the stream has ended.
    virtual std::optional<StereoFrame> next_frame() = 0;
};

// What a voice plays: a shared buffer or an owned stream (exactly one).
struct VoiceSource {
    SoundBufferRef buffer;
    std::unique_ptr<StreamSource> stream;
};

// ============================================================================
// [SECTION] Voices and buses
// ============================================================================

struct VoiceStart {
    VoiceSource source;
    VoiceParams params;
    float fade_in_s = 0.0f;
    float start_fraction = 0.0f;  // 0..1 of the sound, buffer sources only
    std::uint8_t bus = static_cast<std::uint8_t>(Bus::Effects);
    bool looping = false;
    bool mono_fold = false;  // fold stereo to mono before filtering and panning
};

struct MixerVoice {
    VoiceSource source;
    std::uint64_t id = 0;
    // Buffer source: read position in source frames. Stream source: fraction
    // between prev_frame and next_frame.
    double position = 0.0;
    StereoFrame prev_frame{0.0f, 0.0f};
    StereoFrame next_frame{0.0f, 0.0f};
    std::array<float, 2> filter{};  // one-pole low-pass state, left and right
    VoiceParams target;
    float gain_left = 0.0f;
    float gain_right = 0.0f;
    float filter_coef = 0.0f;  // 1 - exp(-2 pi fc / rate), not Hz
    float send = 0.0f;
    float rate = 1.0f;
    float fade = 1.0f;
    float fade_step = 0.0f;  // per output sample; negative fades out
    std::uint8_t bus = 0;
    bool looping = false;
    bool mono_fold = false;
    bool stop_at_silence = false;
    bool paused = false;
    bool done = false;
};

inline constexpr std::size_t MIX_BLOCK = 256;
inline constexpr std::size_t MAX_VOICES = 72;

struct MixerBus {
    std::array<float, MIX_BLOCK> left{};
    std::array<float, MIX_BLOCK> right{};
    float duck = 1.0f;  // moved for Music and Ambience only
    bool paused = false;
};

// ============================================================================
// [SECTION] Mixer
// ============================================================================

class Mixer {
public:
    // `sample_rate` at least 41 Hz; the game uses 48,000.
    explicit Mixer(std::uint32_t sample_rate);

    // Adds a voice and returns its id, always a fresh one. A refused voice's
    // id, and that of a voice stolen for it, is in `finished` after the call.
    std::uint64_t start_voice(VoiceStart start);

    // Overwrites the first min(left, right) samples of both with the mixed
    // output and advances everything by that many samples.
    void mix(std::span<float> left, std::span<float> right);

    // --- Edits of the frame thread (under the lock) --------------------------
    MixerVoice* find_voice(std::uint64_t id);
    bool has_voice(std::uint64_t id) const;
    void set_voice_target(std::uint64_t id, const VoiceParams& params);
    // Fades the voice out linearly over `fade_s` seconds and then ends it
    // (0 ends it at the next sample).
    void stop_voice(std::uint64_t id, float fade_s);
    void set_bus_paused(Bus bus, bool paused);
    void set_master_target(float master) { master_target = master; }
    void set_room_target(const RoomSettings& settings) { reverb.target = settings; }
    // duck = max(duck, clamp(amount, 0, 1)); NaN leaves it.
    void raise_duck(float amount);
    // Moves every finished id to the end of `out`.
    void take_finished(std::vector<std::uint64_t>& out);
    // Moves the sources of removed voices to `out`, to be freed off the
    // output thread.
    void take_retired(std::vector<VoiceSource>& out);

    std::vector<MixerVoice> voices;
    std::array<MixerBus, BUS_COUNT> buses{};
    RoomReverb reverb;
    std::array<float, MIX_BLOCK> send{};
    std::vector<std::uint64_t> finished;
    std::vector<VoiceSource> retired;
    std::uint64_t next_id = 1;
    float sample_rate;
    float limiter_gain = 1.0f;
    float limiter_attack;
    float limiter_release;
    float master = 0.9f;
    float master_target = 0.9f;
    float smoothing;
    float duck = 0.0f;
    float meter = 0.0f;

private:
    float filter_coef_for(float cutoff_hz) const;
    void render_stream(MixerVoice& v, std::size_t n, float w_bus);
    void render_buffer(MixerVoice& v, std::size_t n, float w_bus);
    void retire(VoiceSource&& source);
    void mix_block(float* left, float* right, std::size_t n);
};

// The mixer behind its mutex, shared by Audio and the output source.
using MixerHandle = std::shared_ptr<sync::PoisonableMutex<Mixer>>;

MixerHandle make_mixer(std::uint32_t sample_rate);

// The mixer under its lock, on the frame thread: a poisoned lock stops the
// program there (the output thread plays silence instead).
sync::PoisonableMutex<Mixer>::Guard lock_mixer(const MixerHandle& mixer);

}  // namespace mirt::app::audio
