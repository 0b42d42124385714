// The software mixer: voice starts, the block renderer and the frame
// thread's edits.
#include "app/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/base/num.h"
#include "core/base/panic.h"

namespace mirt::app::audio {

namespace {

namespace num = core::num;

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr float MIN_RATE = 0.25f;
constexpr float MAX_RATE = 4.0f;
constexpr float SEND_FLOOR = 0.0005f;
constexpr float SILENT_LEVEL = 0.00001f;
constexpr float SPEECH_LEVEL = 0.004f;
constexpr float LIMIT = 0.9f;
constexpr double FIXED_ONE = 4294967296.0;  // 2^32: 32.32 fixed-point frames

// Room kept for the finished ids and retired sources so that mix() does not
// allocate while the frame thread keeps up.
constexpr std::size_t FINISHED_RESERVE = 256;

// One fade step; false when a stopping voice reached silence and is done.
bool step_fade(MixerVoice& v) {
    if (v.fade_step == 0.0f) return true;
    v.fade = std::clamp(v.fade + v.fade_step, 0.0f, 1.0f);
    if (v.fade >= 1.0f && !v.stop_at_silence) v.fade_step = 0.0f;
    if (v.fade <= 0.0f && v.stop_at_silence) {
        v.done = true;
        return false;
    }
    return true;
}

float soft_clip(float x) {
    const float a = std::fabs(x);
    if (!(a > LIMIT)) return x;  // NaN stays NaN
    return std::copysign(LIMIT + 0.1f * std::tanh((a - LIMIT) / 0.1f), x);
}

// The common per-sample steps of a voice: mono fold, low-pass, gains into
// its bus, reverb send. The filter state stays in registers for the block.
struct VoiceOutput {
    float* left;
    float* right;
    float* send;
    float filter_left;
    float filter_right;
    bool mono_fold;
    float w_bus;

    VoiceOutput(MixerVoice& v, MixerBus& bus, float* send_buffer, float w)
        : left(bus.left.data()),
          right(bus.right.data()),
          send(send_buffer),
          filter_left(v.filter[0]),
          filter_right(v.filter[1]),
          mono_fold(v.mono_fold),
          w_bus(w) {}

    void put(std::size_t k, float xl, float xr, float gl, float gr, float coef, float send_level, float fade) {
        if (mono_fold) {
            const float m = (xl + xr) / 2.0f;
            xl = m;
            xr = m;
        }
        filter_left += coef * (xl - filter_left);
        filter_right += coef * (xr - filter_right);
        const float out_left = gl * filter_left * fade;
        const float out_right = gr * filter_right * fade;
        left[k] += out_left;
        right[k] += out_right;
        if (send_level > SEND_FLOOR) send[k] += send_level * (out_left + out_right) / 2.0f * w_bus;
    }

    void store(MixerVoice& v) const { v.filter = {filter_left, filter_right}; }
};

}  // namespace

MixerHandle make_mixer(std::uint32_t sample_rate) {
    return std::make_shared<sync::PoisonableMutex<Mixer>>(Mixer(sample_rate));
}

sync::PoisonableMutex<Mixer>::Guard lock_mixer(const MixerHandle& mixer) {
    auto guard = mixer->lock();
    if (guard.poisoned()) panic("audio: mixer vergiftigd");
    return guard;
}

Mixer::Mixer(std::uint32_t rate)
    : reverb(static_cast<float>(rate), RoomSettings{}),
      sample_rate(static_cast<float>(rate)),
      limiter_attack(1.0f - std::exp(-1.0f / (0.001f * static_cast<float>(rate)))),
      limiter_release(1.0f - std::exp(-1.0f / (0.18f * static_cast<float>(rate)))),
      smoothing(1.0f - std::exp(-1.0f / (0.025f * static_cast<float>(rate)))) {
    voices.reserve(MAX_VOICES);
    finished.reserve(FINISHED_RESERVE);
    retired.reserve(FINISHED_RESERVE);
}

float Mixer::filter_coef_for(float cutoff_hz) const {
    const float fc = std::clamp(cutoff_hz, 20.0f, 0.49f * sample_rate);
    return 1.0f - std::exp(-TWO_PI * fc / sample_rate);
}

// ---------------------------------------------------------------------------
// Voice start
// ---------------------------------------------------------------------------

std::uint64_t Mixer::start_voice(VoiceStart start) {
    const std::uint64_t id = next_id;
    next_id += 1;
    const VoiceParams& p = start.params;

    if (voices.size() >= MAX_VOICES) {
        std::optional<std::size_t> victim;
        float victim_loudness = 0.0f;
        for (std::size_t i = 0; i < voices.size(); ++i) {
            const MixerVoice& v = voices[i];
            if (v.bus > static_cast<std::uint8_t>(Bus::Effects) || v.looping) continue;
            const float loudness = (v.gain_left + v.gain_right) / 2.0f * v.fade;
            if (!victim || loudness < victim_loudness) {
                victim = i;
                victim_loudness = loudness;
            }
        }
        const float loudness = (p.gain_left + p.gain_right) / 2.0f;
        if (!victim || !(loudness > victim_loudness)) {
            finished.push_back(id);
            return id;
        }
        finished.push_back(voices[*victim].id);
        if (*victim + 1 != voices.size()) voices[*victim] = std::move(voices.back());
        voices.pop_back();
    }

    MixerVoice v;
    if (start.source.buffer) {
        const SoundBuffer& b = *start.source.buffer;
        const std::size_t frames = b.samples.size() / std::max<std::size_t>(b.channels, 1);
        v.position = std::floor(static_cast<double>(frames) *
                                static_cast<double>(std::clamp(start.start_fraction, 0.0f, 1.0f)));
    }
    v.source = std::move(start.source);
    v.id = id;
    v.filter_coef = filter_coef_for(p.cutoff_hz);
    if (start.fade_in_s > 0.0f) {
        v.fade = 0.0f;
        v.fade_step = 1.0f / (start.fade_in_s * sample_rate);
    }
    v.gain_left = p.gain_left;
    v.gain_right = p.gain_right;
    v.send = p.reverb_send;
    v.rate = p.rate;
    v.target = p;
    v.bus = start.bus;
    v.looping = start.looping;
    v.mono_fold = start.mono_fold;
    voices.push_back(std::move(v));
    return id;
}

// ---------------------------------------------------------------------------
// Frame-thread edits
// ---------------------------------------------------------------------------

MixerVoice* Mixer::find_voice(std::uint64_t id) {
    for (MixerVoice& v : voices) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

bool Mixer::has_voice(std::uint64_t id) const {
    return std::any_of(voices.begin(), voices.end(), [id](const MixerVoice& v) { return v.id == id; });
}

void Mixer::set_voice_target(std::uint64_t id, const VoiceParams& params) {
    if (MixerVoice* v = find_voice(id)) v->target = params;
}

void Mixer::stop_voice(std::uint64_t id, float fade_s) {
    if (MixerVoice* v = find_voice(id)) {
        v->stop_at_silence = true;
        v->fade_step = -1.0f / (sample_rate * fade_s);
    }
}

void Mixer::set_bus_paused(Bus bus, bool paused) { buses[static_cast<std::size_t>(bus)].paused = paused; }

void Mixer::raise_duck(float amount) {
    if (std::isnan(amount)) return;
    duck = std::fmax(duck, std::clamp(amount, 0.0f, 1.0f));
}

void Mixer::take_finished(std::vector<std::uint64_t>& out) {
    out.insert(out.end(), finished.begin(), finished.end());
    finished.clear();
}

void Mixer::take_retired(std::vector<VoiceSource>& out) {
    for (VoiceSource& s : retired) out.push_back(std::move(s));
    retired.clear();
}

void Mixer::retire(VoiceSource&& source) {
    if (retired.size() < retired.capacity()) {
        retired.push_back(std::move(source));
    } else {
        // Nobody has collected for a long while: free it here.
        VoiceSource dropped = std::move(source);
    }
}

// ---------------------------------------------------------------------------
// Rendering
// ---------------------------------------------------------------------------

void Mixer::render_stream(MixerVoice& v, std::size_t n, float w_bus) {
    StreamSource& src = *v.source.stream;
    const float coef_target = filter_coef_for(v.target.cutoff_hz);
    VoiceOutput out(v, buses[v.bus], send.data(), w_bus);
    for (std::size_t k = 0; k < n; ++k) {
        v.rate += (v.target.rate - v.rate) * smoothing;
        v.gain_left += (v.target.gain_left - v.gain_left) * smoothing;
        v.gain_right += (v.target.gain_right - v.gain_right) * smoothing;
        v.filter_coef += (coef_target - v.filter_coef) * smoothing;
        v.send += (v.target.reverb_send - v.send) * smoothing;
        if (!step_fade(v)) break;
        v.position += static_cast<double>(src.sample_rate()) *
                      static_cast<double>(std::clamp(v.rate, MIN_RATE, MAX_RATE)) /
                      static_cast<double>(sample_rate);
        while (v.position >= 1.0) {
            v.position -= 1.0;
            v.prev_frame = v.next_frame;
            const std::optional<StereoFrame> next = src.next_frame();
            if (!next) {
                v.done = true;
                break;
            }
            v.next_frame = *next;
        }
        if (v.done) break;
        const float f = static_cast<float>(v.position);
        const float xl = v.prev_frame.left + (v.next_frame.left - v.prev_frame.left) * f;
        const float xr = v.prev_frame.right + (v.next_frame.right - v.prev_frame.right) * f;
        out.put(k, xl, xr, v.gain_left, v.gain_right, v.filter_coef, v.send, v.fade);
    }
    out.store(v);
}

void Mixer::render_buffer(MixerVoice& v, std::size_t n, float w_bus) {
    const SoundBuffer& b = *v.source.buffer;
    const std::size_t ch = std::max<std::size_t>(b.channels, 1);
    const std::size_t frames = b.samples.size() / ch;
    const float ratio = static_cast<float>(b.sample_rate) / sample_rate;
    const float nf = static_cast<float>(n);

    // Silent shortcut: no per-sample work.
    const float loudest = std::max({v.gain_left, v.gain_right, v.target.gain_left, v.target.gain_right});
    if (v.fade_step == 0.0f && loudest * v.fade < SILENT_LEVEL) {
        v.gain_left = v.target.gain_left;
        v.gain_right = v.target.gain_right;
        v.send = v.target.reverb_send;
        v.rate = v.target.rate;
        v.filter = {0.0f, 0.0f};
        v.position += static_cast<double>(std::clamp(v.target.rate, MIN_RATE, MAX_RATE) * nf * ratio);
        if (v.position >= static_cast<double>(frames)) {
            if (frames == 0 || !v.looping) {
                v.done = true;
            } else {
                v.position = std::fmod(v.position, static_cast<double>(frames));
            }
        }
        return;
    }
    if (frames == 0) {
        v.done = true;
        return;
    }

    // Block-end values: where n per-sample smoothing steps would take them.
    const float keep = std::pow(1.0f - smoothing, nf);
    const auto end_of = [keep](float current, float target) { return target + (current - target) * keep; };
    const float coef_target = filter_coef_for(v.target.cutoff_hz);
    const float gl_end = end_of(v.gain_left, v.target.gain_left);
    const float gr_end = end_of(v.gain_right, v.target.gain_right);
    const float coef_end = end_of(v.filter_coef, coef_target);
    const float send_end = end_of(v.send, v.target.reverb_send);
    const float rate_end = end_of(v.rate, v.target.rate);

    const auto step_of = [ratio](float rate) {
        return num::sat_cast<std::int64_t>(static_cast<double>(ratio * std::clamp(rate, MIN_RATE, MAX_RATE)) *
                                           FIXED_ONE);
    };
    const std::int64_t step_start = step_of(v.rate);
    const std::int64_t step_delta = step_of(rate_end) - step_start;
    const std::uint64_t end_fixed = static_cast<std::uint64_t>(frames) << 32;
    std::uint64_t pos = num::sat_cast<std::uint64_t>(v.position * FIXED_ONE);

    // Per-sample ramps: sample k uses current + k (end - current) / n.
    const float gl_step = (gl_end - v.gain_left) / nf;
    const float gr_step = (gr_end - v.gain_right) / nf;
    const float coef_step = (coef_end - v.filter_coef) / nf;
    const float send_step = (send_end - v.send) / nf;
    const float gl0 = v.gain_left;
    const float gr0 = v.gain_right;
    const float coef0 = v.filter_coef;
    const float send0 = v.send;

    const std::int16_t* s = b.samples.data();
    VoiceOutput out(v, buses[v.bus], send.data(), w_bus);
    for (std::size_t k = 0; k < n; ++k) {
        if (!step_fade(v)) return;
        if (pos >= end_fixed) {
            if (!v.looping) {
                v.done = true;
                return;
            }
            pos %= end_fixed;
        }
        const std::size_t i = static_cast<std::size_t>(pos >> 32);
        const float f = static_cast<float>(static_cast<double>(pos & 0xFFFFFFFFull) / FIXED_ONE);
        const std::size_t j = i + 1 < frames ? i + 1 : (v.looping ? 0 : i);
        float xl;
        float xr;
        if (ch == 1) {
            const float a = s[i];
            xl = (a + (static_cast<float>(s[j]) - a) * f) / 32768.0f;
            xr = xl;
        } else {
            const float al = s[2 * i];
            const float ar = s[2 * i + 1];
            xl = (al + (static_cast<float>(s[2 * j]) - al) * f) / 32768.0f;
            xr = (ar + (static_cast<float>(s[2 * j + 1]) - ar) * f) / 32768.0f;
        }
        const float kf = static_cast<float>(k + 1);
        out.put(k, xl, xr, gl0 + kf * gl_step, gr0 + kf * gr_step, coef0 + kf * coef_step, send0 + kf * send_step,
                v.fade);
        if (step_delta == 0) {
            pos += static_cast<std::uint64_t>(step_start);
        } else {
            const std::int64_t kk = static_cast<std::int64_t>(k + 1);
            pos += static_cast<std::uint64_t>(step_start + kk * step_delta / static_cast<std::int64_t>(n));
        }
    }
    out.store(v);
    v.gain_left = gl_end;
    v.gain_right = gr_end;
    v.filter_coef = coef_end;
    v.send = send_end;
    v.rate = rate_end;
    v.position = static_cast<double>(pos) / FIXED_ONE;
}

void Mixer::mix(std::span<float> left, std::span<float> right) {
    const std::size_t total = std::min(left.size(), right.size());
    for (std::size_t done = 0; done < total;) {
        const std::size_t j = std::min(MIX_BLOCK, total - done);
        mix_block(left.data() + done, right.data() + done, j);
        done += j;
    }
}

void Mixer::mix_block(float* out_left, float* out_right, std::size_t n) {
    for (MixerBus& bus : buses) {
        std::fill_n(bus.left.begin(), n, 0.0f);
        std::fill_n(bus.right.begin(), n, 0.0f);
    }
    std::fill_n(send.begin(), n, 0.0f);

    for (MixerVoice& v : voices) {
        if (v.paused || buses[v.bus].paused || v.done) continue;
        const float w_bus = buses[v.bus].duck;
        if (v.source.stream) {
            render_stream(v, n, w_bus);
        } else if (v.source.buffer) {
            render_buffer(v, n, w_bus);
        } else {
            v.done = true;
        }
    }
    for (std::size_t i = 0; i < voices.size();) {
        if (!voices[i].done) {
            ++i;
            continue;
        }
        finished.push_back(voices[i].id);
        retire(std::move(voices[i].source));
        if (i + 1 != voices.size()) voices[i] = std::move(voices.back());
        voices.pop_back();
    }

    // Ducking of music and ambience under speech and after an impact.
    const float dt = static_cast<float>(n) / sample_rate;
    float speech_peak = 0.0f;
    const MixerBus& speech_bus = buses[static_cast<std::size_t>(Bus::Speech)];
    for (std::size_t k = 0; k < n; ++k) {
        speech_peak = std::fmax(speech_peak, std::fmax(std::fabs(speech_bus.left[k]), std::fabs(speech_bus.right[k])));
    }
    const bool speech = speech_peak > SPEECH_LEVEL;
    const float h = duck;
    duck *= std::exp(-dt / 0.9f);
    const auto duck_bus = [&](MixerBus& bus, float impact_depth, float speech_level) {
        const float a = 1.0f - impact_depth * h;
        const float v = speech ? speech_level : 1.0f;
        const float target = std::fmin(a, v);
        const float tc = a < v ? (bus.duck > a ? 0.04f : 0.15f) : (speech ? 0.12f : 0.9f);
        bus.duck += (1.0f - std::exp(-dt / tc)) * (target - bus.duck);
    };
    duck_bus(buses[static_cast<std::size_t>(Bus::Music)], 0.55f, 0.45f);
    duck_bus(buses[static_cast<std::size_t>(Bus::Ambience)], 0.3f, 0.7f);

    std::fill_n(out_left, n, 0.0f);
    std::fill_n(out_right, n, 0.0f);
    for (const MixerBus& bus : buses) {
        for (std::size_t k = 0; k < n; ++k) {
            out_left[k] += bus.left[k] * bus.duck;
            out_right[k] += bus.right[k] * bus.duck;
        }
    }

    const float g = 1.0f - std::exp(-dt / 0.05f);
    const float old = master;
    master += (master_target - master) * g;
    float peak = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const float m = old + (master - old) * static_cast<float>(k) / static_cast<float>(n);
        const RoomReverb::Wet wet = reverb.process(send[k]);
        float l = (wet.left + out_left[k]) * m;
        float r = (wet.right + out_right[k]) * m;
        const float p = std::fmax(std::fabs(l), std::fabs(r));
        const float target = p > LIMIT ? LIMIT / p : 1.0f;
        limiter_gain += (target - limiter_gain) * (limiter_gain <= target ? limiter_release : limiter_attack);
        l = soft_clip(l * limiter_gain);
        r = soft_clip(r * limiter_gain);
        out_left[k] = l;
        out_right[k] = r;
        peak = std::fmax(peak, std::fmax(std::fabs(l), std::fabs(r)));
    }
    meter = 0.95f * meter + 0.05f * peak;
}

}  // namespace mirt::app::audio
