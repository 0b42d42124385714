// The tone generator and the ping.
#include "core/audio/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirt::core::audio_synth {

namespace {

constexpr double TAIL = 0.02;    // s of quiet tail after the tone
constexpr double FLOOR = 0.001;  // level at the end of the decay
constexpr double TAU = 2.0 * std::numbers::pi;

double wave(Waveform w, double phase) {
    switch (w) {
        case Waveform::Square:
            return std::sin(phase) >= 0.0 ? 1.0 : -1.0;
        case Waveform::Saw:
            return 2.0 * (phase / TAU) - 1.0;
        case Waveform::Triangle:
            return std::asin(std::sin(phase)) * 2.0 / std::numbers::pi;
        case Waveform::Sine:
            break;
    }
    return std::sin(phase);
}

}  // namespace

std::vector<float> audio_synth_render(std::uint32_t rate, Waveform waveform, double start_hz, double end_hz,
                                double duration, double amplitude) {
    const auto n = static_cast<std::size_t>(std::round(std::max(duration + TAIL, 0.0) * rate));
    const double f0 = start_hz;
    const double f1 = std::max(end_hz, 1.0);
    const double d = duration;
    const bool steady = d <= 0.0 || std::abs(f1 - f0) < 1e-9;
    const double r = steady ? 0.0 : std::log(f1 / f0) / d;
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double tau = std::min(t, std::max(d, 0.0));
        double phase = steady ? TAU * f0 * tau : TAU * f0 * (std::exp(r * tau) - 1.0) / r;
        if (t > d) phase += TAU * f1 * (t - d);
        phase = std::fmod(phase, TAU);
        if (phase < 0.0) phase += TAU;
        double envelope = amplitude * std::pow(FLOOR / amplitude, t / d);
        if (d <= 0.0 || t >= d) {
            envelope = FLOOR;
        } else if (t <= 0.0) {
            envelope = amplitude;
        }
        out[i] = static_cast<float>(envelope * wave(waveform, phase));
    }
    return out;
}

std::vector<float> ping(std::uint32_t rate) {
    const std::vector<float> a = audio_synth_render(rate, Waveform::Triangle, 660.0, 660.0, 0.08, 0.25);
    const std::vector<float> b = audio_synth_render(rate, Waveform::Triangle, 990.0, 990.0, 0.12, 0.22);
    std::vector<float> out(std::max(a.size(), b.size()), 0.0f);
    for (std::size_t i = 0; i < a.size(); ++i) out[i] += a[i];
    for (std::size_t i = 0; i < b.size(); ++i) out[i] += b[i];
    return out;
}

}  // namespace mirt::core::audio_synth
