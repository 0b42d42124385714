#pragma once
// Procedural tones: a tone generator with an exponential pitch glide and
// decay, and the two-note ping built on it. Every call renders anew; equal
// arguments give equal samples.

#include <cstdint>
#include <vector>

namespace mirt::core::audio_synth {

enum class Waveform : std::uint8_t { Sine = 0, Square = 1, Saw = 2, Triangle = 3 };

// Mono samples of one tone gliding from `start_hz` to `end_hz` (raised to
// 1 Hz) over `duration` s and decaying from `amplitude` to 0.001, with a
// 20 ms tail at the end frequency. The amplitude must be positive.
std::vector<float> audio_synth_render(std::uint32_t rate, Waveform waveform, double start_hz, double end_hz,
                                double duration, double amplitude);

// Two triangle tones a fifth apart (660 and 990 Hz), struck together.
std::vector<float> ping(std::uint32_t rate);

}  // namespace mirt::core::audio_synth
