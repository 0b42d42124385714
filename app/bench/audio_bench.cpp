// The mixer's cost per 1,024-frame output buffer (21.3 ms of sound at
// 48 kHz) with 64 voices playing through the room reverb, and the reverb
// alone.

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "app/audio/dsp.h"
#include "app/audio/mixer.h"

namespace audio = mirt::app::audio;

namespace {

constexpr std::size_t BUFFER_FRAMES = 1024;

// One second of a tone, mono or stereo, at 44.1 kHz (resampled to 48 kHz).
audio::SoundBufferRef tone(float hz, std::uint8_t channels) {
    auto b = std::make_shared<audio::SoundBuffer>();
    b->sample_rate = 44100;
    b->channels = channels;
    for (std::size_t i = 0; i < 44100; ++i) {
        const float s = std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / 44100.0f);
        for (std::uint8_t c = 0; c < channels; ++c) b->samples.push_back(static_cast<std::int16_t>(8000.0f * s));
    }
    return b;
}

// 64 looping voices over the five buses, half of them stereo, at varied
// rates, gains, cut-offs and reverb sends, so that every voice takes the
// full per-sample path.
void BM_MixerBuffer64Voices(benchmark::State& state) {
    // Arg 1: denormals flushed, as on the output thread.
    const unsigned csr = _mm_getcsr();
    if (state.range(0) != 0) audio::flush_denormals_on_this_thread();
    audio::Mixer mixer(48000);
    const audio::SoundBufferRef mono = tone(220.0f, 1);
    const audio::SoundBufferRef stereo = tone(330.0f, 2);
    for (int i = 0; i < 64; ++i) {
        audio::VoiceStart s;
        s.source.buffer = (i % 2 == 0) ? mono : stereo;
        const float g = 0.02f + 0.001f * static_cast<float>(i);
        s.params = audio::VoiceParams{g, g * 0.8f, 2000.0f + 250.0f * static_cast<float>(i), 0.3f,
                                      0.8f + 0.01f * static_cast<float>(i)};
        s.bus = static_cast<std::uint8_t>(i % 5);
        s.looping = true;
        s.mono_fold = (i % 4) == 1;
        s.start_fraction = static_cast<float>(i) / 64.0f;
        mixer.start_voice(std::move(s));
    }
    std::vector<float> left(BUFFER_FRAMES);
    std::vector<float> right(BUFFER_FRAMES);
    for (auto _ : state) {
        // The targets move every buffer, as the frame thread's updates do.
        for (audio::MixerVoice& v : mixer.voices) v.target.gain_left *= 0.9999f;
        mixer.mix(left, right);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.counters["voices"] = static_cast<double>(mixer.voices.size());
    _mm_setcsr(csr);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(BUFFER_FRAMES));
}
BENCHMARK(BM_MixerBuffer64Voices)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReverbBuffer(benchmark::State& state) {
    audio::RoomReverb reverb(48000.0f, audio::RoomSettings{});
    float in = 1.0f;
    // Arg 1: denormals flushed, as on the output thread.
    const unsigned csr = _mm_getcsr();
    if (state.range(0) != 0) audio::flush_denormals_on_this_thread();
    for (auto _ : state) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < BUFFER_FRAMES; ++i) {
            const audio::RoomReverb::Wet w = reverb.process(in);
            sum += w.left + w.right;
            in = -in * 0.5f;
        }
        benchmark::DoNotOptimize(sum);
    }
    _mm_setcsr(csr);
}
BENCHMARK(BM_ReverbBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
