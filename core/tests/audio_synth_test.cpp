// The tone generator: lengths, glides, decay and the ping.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/audio/audio_synth.h"

namespace {

using namespace mirt::core::audio_synth;

}  // namespace

TEST(AudioSynth, RendersTheToneWithItsTailAndDecay) {
    struct Case {
        Waveform wave;
        double f0, f1, duration, amplitude;
        std::size_t samples;
        float first;
    };
    const Case cases[] = {
        {Waveform::Sine, 180.0, 60.0, 0.22, 0.5, 10584, 0.0f},
        {Waveform::Square, 1180.0, 1180.0, 0.22, 0.3, 10584, 0.3f},  // sin 0 counts as non-negative
        {Waveform::Saw, 440.0, 440.0, 0.1, 0.5, 5292, -0.5f},
        {Waveform::Sine, 440.0, 440.0, 0.0, 0.5, 882, 0.0f},  // 20 ms at level 0.001
    };
    for (const Case& c : cases) {
        const std::vector<float> s = audio_synth_render(44100, c.wave, c.f0, c.f1, c.duration, c.amplitude);
        ASSERT_EQ(s.size(), c.samples);
        EXPECT_NEAR(s[0], c.first, 1e-6f);
        float tail = 0.0f;
        for (std::size_t i = static_cast<std::size_t>(std::ceil(c.duration * 44100.0)) + 1; i < s.size(); ++i) {
            tail = std::max(tail, std::fabs(s[i]));
        }
        EXPECT_LE(tail, 0.001f + 1e-7f) << "the tail holds the tone at 0.001";
    }
}

TEST(AudioSynth, GlidesExponentiallyAndRaisesTheEndToOneHertz) {
    // Zero crossings of a 180 -> 60 Hz sine around D/2 are √(180·60) Hz apart.
    const std::vector<float> s = audio_synth_render(44100, Waveform::Sine, 180.0, 60.0, 0.22, 0.5);
    std::vector<double> crossings;
    for (std::size_t i = 4410 - 900; i < 4410 + 900; ++i) {
        if ((s[i] < 0.0f) != (s[i + 1] < 0.0f)) crossings.push_back(static_cast<double>(i) / 44100.0);
    }
    ASSERT_GE(crossings.size(), 3u);
    double nearest = 0.0;
    for (std::size_t k = 1; k < crossings.size(); ++k) {
        if (std::fabs(crossings[k] - 0.11) < std::fabs(nearest - 0.11)) nearest = crossings[k];
    }
    std::size_t k = 1;
    while (crossings[k] != nearest) ++k;
    EXPECT_NEAR(0.5 / (crossings[k] - crossings[k - 1]), std::sqrt(180.0 * 60.0), 4.0);
    EXPECT_EQ(audio_synth_render(100, Waveform::Sine, 5.0, 0.2, 1.0, 0.5),
              audio_synth_render(100, Waveform::Sine, 5.0, 1.0, 1.0, 0.5));
}

TEST(AudioSynth, PingStrikesTwoTrianglesTogether) {
    const std::vector<float> p = ping(44100);
    ASSERT_EQ(p.size(), 6174u) << "the 990 Hz tone's length";
    const std::vector<float> a = audio_synth_render(44100, Waveform::Triangle, 660.0, 660.0, 0.08, 0.25);
    const std::vector<float> b = audio_synth_render(44100, Waveform::Triangle, 990.0, 990.0, 0.12, 0.22);
    EXPECT_EQ(p[100], a[100] + b[100]);
    EXPECT_EQ(p[5000], b[5000]) << "past the 660 Hz tone";
}
