// Room reverb, positional parameters and voice parameters.
#include "app/audio/dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "core/base/num.h"

namespace mirt::app::audio {

namespace {

namespace num = core::num;

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

// Delay line lengths in seconds.
constexpr std::array<float, REVERB_LINES> LINE_SECONDS = {0.0297f, 0.0371f, 0.0411f, 0.0437f,
                                                          0.0533f, 0.0599f, 0.0671f, 0.0733f};

constexpr float MAX_PREDELAY_S = 0.12f;
constexpr float MAX_EARLY_S = 0.04f;
constexpr std::uint32_t REFRESH_SAMPLES = 256;
constexpr float GLIDE_TIME_S = 0.3f;

struct EarlyTap {
    float offset_s;  // after the pre-delay
    float gain;
    float spread;    // -1 left .. 1 right
};

constexpr std::array<EarlyTap, 6> EARLY_TAPS = {{
    {0.0031f, 0.62f, 0.7f},
    {0.0079f, 0.5f, -0.6f},
    {0.0133f, 0.42f, 0.3f},
    {0.0197f, 0.35f, -0.8f},
    {0.0261f, 0.28f, 0.9f},
    {0.0349f, 0.2f, -0.2f},
}};

constexpr float LINE_INJECT = 0.35f;

// Seconds to samples, truncating and saturating (negative gives 0).
std::size_t samples_of(float seconds, float sample_rate) {
    return num::sat_cast<std::size_t>(seconds * sample_rate);
}

float length(Vec3f v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// ============================================================================
// [SECTION] Room reverb
// ============================================================================

RoomReverb::RoomReverb(float rate, RoomSettings settings)
    : sample_rate(rate), current(settings), target(settings) {
    for (std::size_t i = 0; i < REVERB_LINES; ++i) {
        lines[i].assign(samples_of(LINE_SECONDS[i], rate) + 1, 0.0f);
    }
    early.assign(samples_of(MAX_EARLY_S, rate) + samples_of(MAX_PREDELAY_S, rate) + 2, 0.0f);
    update_coefficients();
}

void RoomReverb::update_coefficients() {
    const float t = std::fmax(current.decay_s, 0.05f) * sample_rate;
    for (std::size_t i = 0; i < REVERB_LINES; ++i) {
        line_gain[i] = std::pow(10.0f, -3.0f * static_cast<float>(lines[i].size()) / t);
    }
    const float fc = std::clamp(current.damping_hz, 20.0f, 0.49f * sample_rate);
    damp_coef = 1.0f - std::exp(-TWO_PI * fc / sample_rate);
    const float pd = std::clamp(current.predelay_s, 0.0f, MAX_PREDELAY_S);
    const std::size_t last = early.size() - 1;
    tap_delay[0] = std::min(last, samples_of(pd, sample_rate));
    for (std::size_t i = 0; i < EARLY_TAPS.size(); ++i) {
        tap_delay[i + 1] = std::min(last, samples_of(pd + EARLY_TAPS[i].offset_s, sample_rate));
    }
}

RoomReverb::Wet RoomReverb::process(float x) {
    if (countdown == 0) {
        countdown = REFRESH_SAMPLES;
        const float c = 1.0f - std::exp(-1.0f / (GLIDE_TIME_S * sample_rate / static_cast<float>(REFRESH_SAMPLES)));
        current.decay_s += (target.decay_s - current.decay_s) * c;
        current.damping_hz += (target.damping_hz - current.damping_hz) * c;
        current.predelay_s += (target.predelay_s - current.predelay_s) * c;
        current.early_level += (target.early_level - current.early_level) * c;
        current.wet_level += (target.wet_level - current.wet_level) * c;
        update_coefficients();
    }
    countdown -= 1;

    const std::size_t n = early.size();
    early[early_pos] = x;
    const auto tap = [&](std::size_t t) {
        const std::size_t i = early_pos >= t ? early_pos - t : early_pos + n - t;
        return early[i];
    };
    const float x0 = tap(tap_delay[0]);

    float early_left = 0.0f;
    float early_right = 0.0f;
    if (current.early_level > 0.001f) {
        for (std::size_t i = 0; i < EARLY_TAPS.size(); ++i) {
            const EarlyTap& e = EARLY_TAPS[i];
            const float v = tap(tap_delay[i + 1]) * e.gain * 0.5f;
            early_right += v * (1.0f - e.spread);
            early_left += v * (1.0f + e.spread);
        }
    }
    early_pos = early_pos + 1 == n ? 0 : early_pos + 1;

    std::array<float, REVERB_LINES> s{};
    for (std::size_t i = 0; i < REVERB_LINES; ++i) {
        damp_state[i] += damp_coef * (lines[i][line_pos[i]] - damp_state[i]);
        s[i] = damp_state[i];
    }
    // Hadamard matrix in Sylvester order: the fast Walsh-Hadamard butterflies.
    std::array<float, REVERB_LINES> y = s;
    for (std::size_t h = 1; h < REVERB_LINES; h *= 2) {
        for (std::size_t i = 0; i < REVERB_LINES; i += 2 * h) {
            for (std::size_t j = i; j < i + h; ++j) {
                const float a = y[j];
                const float b = y[j + h];
                y[j] = a + b;
                y[j + h] = a - b;
            }
        }
    }
    const float norm = 1.0f / std::sqrt(8.0f);
    for (std::size_t i = 0; i < REVERB_LINES; ++i) {
        const float inject = (i % 2 == 0) ? LINE_INJECT * x0 : -LINE_INJECT * x0;
        lines[i][line_pos[i]] = line_gain[i] * (y[i] * norm) + inject;
        line_pos[i] = line_pos[i] + 1 == lines[i].size() ? 0 : line_pos[i] + 1;
    }
    const float late_left = 0.5f * (s[0] - s[2] + s[4] - s[6]);
    const float late_right = 0.5f * (s[1] - s[3] + s[5] - s[7]);
    return {(early_left * current.early_level + late_left) * current.wet_level,
            (early_right * current.early_level + late_right) * current.wet_level};
}

void flush_denormals_on_this_thread() {
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr(_mm_getcsr() | 0x8040u);  // FTZ (bit 15) and DAZ (bit 6)
#endif
}

// ============================================================================
// [SECTION] Positional parameters
// ============================================================================

float distance_gain(float d, float ref_distance, float max_distance) {
    if (d >= max_distance) return 0.0f;
    const float r = std::fmax(ref_distance, 0.1f);
    float gain = r / (0.5f * std::fmax(d - r, 0.0f) + r);
    if (d > 0.75f * max_distance) {
        const float u = std::clamp((d - 0.75f * max_distance) / (0.25f * max_distance), 0.0f, 1.0f);
        gain *= 1.0f - (3.0f - 2.0f * u) * u * u;
    }
    return gain;
}

PositionalParams positional_params(const Listener& listener, Vec3f position, float ref_distance,
                                   float max_distance, float occlusion) {
    const Vec3f v{position.x - listener.position.x, position.y - listener.position.y,
                  position.z - listener.position.z};
    const float d = length(v);
    const float gain = distance_gain(d, ref_distance, max_distance);

    float pan = 0.0f;
    float behind = 0.0f;
    if (d > 0.3f) {
        const Vec3f n{v.x / d, v.y / d, v.z / d};
        const float f = dot(n, listener.forward);
        const float s = dot(n, listener.right);
        const float m = std::sqrt(f * f + s * s);
        if (m > 0.0001f) {
            pan = 0.9f * std::clamp(d / 1.5f, 0.3f, 1.0f) * std::fmin(m, 1.0f) * s / m;
        }
        behind = 0.45f * std::fmax(-f, 0.0f);
    }
    const float o = std::clamp(occlusion, 0.0f, 1.0f);
    PositionalParams out;
    out.gain = (1.0f - 0.72f * o) * gain;
    out.pan = pan;
    out.cutoff_hz = std::fmax(180.0f, (1.0f - 0.92f * o) * (1.0f - behind) * 18000.0f / (d / 70.0f + 1.0f));
    out.reverb_send = (1.0f + 1.2f * o) * (0.35f + 0.65f * std::fmin(d / 30.0f, 1.0f));
    out.distance = d;
    return out;
}

// ============================================================================
// [SECTION] Voice parameters
// ============================================================================

VoiceParams voice_params(const ListenerView& view, float volume, float pitch, SoundPosition position,
                         float ref_distance, float max_distance, std::uint8_t bus,
                         std::uint8_t muffle_flag, SpatialState& state) {
    const float m = muffle_flag != 0 ? std::clamp(view.muffle, 0.0f, 1.0f) : 0.0f;
    const float gain = volume * (1.0f - 0.65f * m);
    const float muffle_cutoff = 650.0f * m + 20000.0f * (1.0f - m);

    VoiceParams out;
    if (position.kind != 1) {
        out.gain_left = gain;
        out.gain_right = gain;
        out.cutoff_hz = muffle_cutoff;
        out.reverb_send = bus == static_cast<std::uint8_t>(Bus::Effects)  ? 0.25f
                          : bus == static_cast<std::uint8_t>(Bus::Speech) ? 0.08f
                                                                          : 0.0f;
        out.rate = pitch;
        return out;
    }

    if (view.dt > 0.0f) {
        state.occlusion += (1.0f - std::exp(-view.dt / 0.1f)) * (state.occlusion_target - state.occlusion);
    }
    const PositionalParams p = positional_params(view.listener, {position.x, position.y, position.z},
                                                 ref_distance, max_distance, state.occlusion);
    if (view.dt > 0.0f && state.primed != 0) {
        const float speed = (p.distance - state.last_distance) / view.dt;
        if (std::fabs(speed) < 150.0f) {
            state.radial_speed += (1.0f - std::exp(-view.dt / 0.15f)) * (speed - state.radial_speed);
        }
    }
    state.primed = 1;
    state.last_distance = p.distance;

    const float a = (std::clamp(p.pan, -1.0f, 1.0f) + 1.0f) * 0.7853982f;
    out.gain_left = std::cos(a) * 1.4142135f * gain * p.gain;
    out.gain_right = std::sin(a) * 1.4142135f * gain * p.gain;
    out.cutoff_hz = std::fmin(p.cutoff_hz, muffle_cutoff);
    out.reverb_send = p.reverb_send;
    const float doppler = 343.0f / (343.0f + 0.6f * std::clamp(state.radial_speed, -120.0f, 120.0f));
    out.rate = pitch * std::clamp(doppler, 0.88f, 1.12f);
    return out;
}

}  // namespace mirt::app::audio
