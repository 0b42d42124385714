#pragma once
// Sound signal helpers: the room reverb, the distance and direction model of
// a sound in the world, and the five mixer values of a voice.
//
// [SECTION] Buses and positions
// [SECTION] Room reverb
// [SECTION] Positional parameters
// [SECTION] Voice parameters

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirt::app::audio {

// ============================================================================
// [SECTION] Buses and positions
// ============================================================================

// The mixer buses, one byte each; 255 in a loop request picks one from the
// key and the file name.
enum class Bus : std::uint8_t { Music = 0, Ambience = 1, Effects = 2, Speech = 3, Interface = 4 };
inline constexpr std::size_t BUS_COUNT = 5;
inline constexpr std::uint8_t BUS_AUTO = 255;

// Where a sound plays: kind 0 without direction or distance, kind 1 at a world
// point (metres, the listener's frame).
struct SoundPosition {
    std::uint32_t kind = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static SoundPosition none() { return {}; }
    static SoundPosition at(float x, float y, float z) { return {1, x, y, z}; }
};

struct Vec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Listener {
    Vec3f position{0.0f, 0.0f, 0.0f};
    Vec3f forward{0.0f, 0.0f, -1.0f};
    Vec3f right{1.0f, 0.0f, 0.0f};
    Vec3f up{0.0f, 1.0f, 0.0f};
};

// ============================================================================
// [SECTION] Room reverb
// ============================================================================

struct RoomSettings {
    float decay_s = 0.9f;        // late tail falls by 60 dB in this time
    float damping_hz = 3500.0f;  // one-pole cut-off inside the feedback loop
    float predelay_s = 0.045f;   // delay of the first reflection
    float early_level = 0.05f;
    float wet_level = 0.1f;
};

inline constexpr std::size_t REVERB_LINES = 8;

// Pre-delay with six early taps, then a feedback delay network of eight damped
// lines mixed by an 8 x 8 Hadamard matrix. Buffers are allocated once here;
// process() allocates nothing.
struct RoomReverb {
    std::array<std::vector<float>, REVERB_LINES> lines;
    std::vector<float> early;
    std::array<std::size_t, REVERB_LINES> line_pos{};
    std::array<float, REVERB_LINES> damp_state{};
    std::array<float, REVERB_LINES> line_gain{};
    std::size_t early_pos = 0;
    float sample_rate = 48000.0f;
    float damp_coef = 0.0f;
    RoomSettings current;
    RoomSettings target;
    std::uint32_t countdown = 0;  // samples until the settings glide again
    // Read offsets into `early`: the pre-delayed input, then the six taps;
    // they follow the current pre-delay and change only with the settings.
    std::array<std::size_t, 7> tap_delay{};

    RoomReverb(float sample_rate, RoomSettings settings);

    // Line gains, damping coefficient and tap offsets from `current`.
    void update_coefficients();

    struct Wet {
        float left;
        float right;
    };
    // One output sample for the mono send `x`.
    Wet process(float x);
};

// Sets the calling thread to treat denormal floats as zero (flush to zero,
// denormals are zero), so that decaying tails do not slow the mix down. The
// output thread calls it; values that small are far below hearing.
void flush_denormals_on_this_thread();

// ============================================================================
// [SECTION] Positional parameters
// ============================================================================

struct PositionalParams {
    float gain = 0.0f;       // 0..1
    float pan = 0.0f;        // -0.9..0.9, negative = left
    float cutoff_hz = 0.0f;
    float reverb_send = 0.0f;
    float distance = 0.0f;   // metres
};

// Distance roll-off with a fade over the last quarter of the range, a pan
// narrowed close by, duller sounds behind and far away, wetter far away;
// occlusion (0 clear .. 1 blocked) makes a sound quieter, duller and wetter.
PositionalParams positional_params(const Listener& listener, Vec3f position, float ref_distance,
                                   float max_distance, float occlusion);

// The distance gain alone (no occlusion): full within the reference distance
// (at least 0.1 m), half the inverse-distance slope beyond, a smoothstep fade
// over the last quarter of the range, 0 from max_distance on.
float distance_gain(float distance, float ref_distance, float max_distance);

// ============================================================================
// [SECTION] Voice parameters
// ============================================================================

// The five values the mixer applies to a voice.
struct VoiceParams {
    float gain_left = 0.0f;
    float gain_right = 0.0f;
    float cutoff_hz = 20000.0f;
    float reverb_send = 0.0f;
    float rate = 1.0f;
};

// The per-voice smoothing memory of voice_params; a new one is all zero.
struct SpatialState {
    std::uint32_t primed = 0;     // a previous distance is known
    float last_distance = 0.0f;   // m
    double last_query = 0.0;      // audio clock of the last occlusion query
    float occlusion = 0.0f;       // smoothed, 0..1
    float occlusion_target = 0.0f;
    float radial_speed = 0.0f;    // m/s, positive = moving away
};

struct ListenerView {
    Listener listener;
    float muffle = 0.0f;  // 0..1, under water
    float dt = 0.0f;      // step of this update in seconds; 0 when a voice starts
};

// Gains, cut-off, send and rate of a voice from its volume, pitch and place;
// smooths occlusion and measures the Doppler speed in `state`.
VoiceParams voice_params(const ListenerView& view, float volume, float pitch, SoundPosition position,
                         float ref_distance, float max_distance, std::uint8_t bus,
                         std::uint8_t muffle_flag, SpatialState& state);

}  // namespace mirt::app::audio
