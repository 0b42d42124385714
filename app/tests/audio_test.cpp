// Tests of the audio engine: reverb, positional model, mixer, output source,
// decoding, the sound bank, the playback interface and the interface cues.
//
// [SECTION] Fixtures
// [SECTION] Room reverb
// [SECTION] Positional and voice parameters
// [SECTION] Mixer
// [SECTION] Output source
// [SECTION] Decoding and loops
// [SECTION] Sound bank
// [SECTION] Playback interface
// [SECTION] Interface cues through the disk driver

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "app/audio/audio.h"
#include "app/audio/bank.h"
#include "app/audio/dsp.h"
#include "app/audio/mixer.h"
#include "app/audio/ui_cues.h"
#include "app/audio/uitvoer.h"
#include "app/tests/support/fixtures.h"
#include "app/tests/support/log_setup.h"
#include "core/base/hash.h"

namespace mirt::app::audio {
namespace {

namespace fs = std::filesystem;

// ============================================================================
// [SECTION] Fixtures
// ============================================================================

constexpr float PI = std::numbers::pi_v<float>;

// A sine of `hz` at `amplitude` (of 32767), mono.
std::vector<std::int16_t> sine(std::uint32_t rate, float hz, std::size_t frames, float amplitude = 1.0f) {
    std::vector<std::int16_t> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float phase = 2.0f * PI * hz * static_cast<float>(i) / static_cast<float>(rate);
        out[i] = static_cast<std::int16_t>(std::lround(32767.0f * amplitude * std::sin(phase)));
    }
    return out;
}

SoundBufferRef buffer_of(std::vector<std::int16_t> samples, std::uint32_t rate = 48000, std::uint8_t channels = 1) {
    return std::make_shared<const SoundBuffer>(SoundBuffer{std::move(samples), rate, channels});
}

VoiceStart start_of(SoundBufferRef buffer, float gain, float send = 0.0f) {
    VoiceStart s;
    s.source.buffer = std::move(buffer);
    s.params = VoiceParams{gain, gain, 20000.0f, send, 1.0f};
    return s;
}

struct Output {
    std::vector<float> left;
    std::vector<float> right;
};

Output mix_frames(Mixer& mixer, std::size_t frames) {
    Output out{std::vector<float>(frames), std::vector<float>(frames)};
    mixer.mix(out.left, out.right);
    return out;
}

float peak_of(const std::vector<float>& v, std::size_t from = 0) {
    float p = 0.0f;
    for (std::size_t i = from; i < v.size(); ++i) p = std::fmax(p, std::fabs(v[i]));
    return p;
}

double rms_of(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * static_cast<double>(v[i]);
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Writes a sound file with libsndfile; `format` as SF_FORMAT_*.
void write_sound(const fs::path& path, int format, int rate, int channels, const std::vector<std::int16_t>& samples) {
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels)));
    sf_close(f);
}

constexpr int WAV_PCM16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int MP3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

// A sound folder for MIRT_PUBLIC: <dir>/zudadi-sfx/<name>.
struct SoundFolder {
    test::TempDir dir{"mirt-audio"};
    test::EnvScope env{"MIRT_PUBLIC", nullptr};
    SoundFolder() { env.set("MIRT_PUBLIC", dir.path().c_str()); }
    fs::path file(std::string_view name) const { return dir.path() / "zudadi-sfx" / name; }
};

// Waits (up to 30 s, for a loaded machine) until the bank has finished with `name`.
BankEntry wait_loaded(const SoundBank& bank, std::string_view name) {
    for (int i = 0; i < 3000; ++i) {
        BankEntry e = bank.request(name);
        if (e.state != BankState::Loading) return e;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return bank.request(name);
}

// ============================================================================
// [SECTION] Room reverb
// ============================================================================

// The first sample index whose magnitude exceeds zero.
std::size_t first_sound(const std::vector<float>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != 0.0f) return i;
    }
    return v.size();
}

std::vector<float> impulse_response(RoomSettings settings, std::size_t n, bool left = true) {
    RoomReverb reverb(48000.0f, settings);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const RoomReverb::Wet w = reverb.process(i == 0 ? 1.0f : 0.0f);
        out[i] = left ? w.left : w.right;
    }
    return out;
}

TEST(RoomReverb, BuffersAtTheOutputRate) {
    const RoomReverb reverb(48000.0f, RoomSettings{});
    EXPECT_EQ(reverb.lines.front().size(), 1426u);
    EXPECT_EQ(reverb.lines.back().size(), 3519u);
    EXPECT_EQ(reverb.early.size(), 7682u);
}

TEST(RoomReverb, ImpulseReachesEarlyThenLateOutput) {
    // Pre-delay 0.045 s plus the first tap 0.0031 s.
    const std::vector<float> both = impulse_response(RoomSettings{}, 5000);
    EXPECT_EQ(first_sound(both), 2308u);
    // Without early reflections: the pre-delayed input (2,160) plus the
    // shortest line (1,426).
    RoomSettings late_only;
    late_only.early_level = 0.001f;
    EXPECT_EQ(first_sound(impulse_response(late_only, 5000)), 3586u);
    // A pre-delay beyond 0.12 s behaves as 0.12 s.
    RoomSettings far;
    far.predelay_s = 0.5f;
    EXPECT_EQ(first_sound(impulse_response(far, 8000)), 5908u);
}

TEST(RoomReverb, TailFallsSixtyDecibelsPerDecayTime) {
    // The damping eats the highs faster at first; once they have gone the
    // tail follows the loop gains: 60 dB per decay_s.
    for (const float decay : {0.9f, 2.0f}) {
        RoomSettings s;
        s.decay_s = decay;
        s.early_level = 0.0f;
        const std::vector<float> ir = impulse_response(s, 48000 * 3);
        const std::size_t win = 4800;  // 0.1 s
        const std::size_t a = 72000;   // 1.5 s
        const std::size_t b = a + static_cast<std::size_t>(decay / 2.0f * 48000.0f);
        const double drop_db = 20.0 * std::log10(rms_of(ir, a, a + win) / rms_of(ir, b, b + win));
        EXPECT_NEAR(drop_db, 30.0, 1.0) << "decay " << decay;
    }
}

TEST(RoomReverb, WetLevelZeroIsSilentButTheTailKeepsRinging) {
    RoomSettings s;
    s.wet_level = 0.0f;
    RoomReverb reverb(48000.0f, s);
    float heard = 0.0f;
    for (int i = 0; i < 4800; ++i) heard = std::fmax(heard, std::fabs(reverb.process(i == 0 ? 1.0f : 0.0f).left));
    EXPECT_EQ(heard, 0.0f);
    reverb.target.wet_level = 1.0f;
    for (int i = 0; i < 24000; ++i) heard = std::fmax(heard, std::fabs(reverb.process(0.0f).left));
    EXPECT_GT(heard, 0.0f);
}

TEST(RoomReverb, SettingsGlideWithAThreeTenthsSecondTimeConstant) {
    RoomSettings s;
    RoomReverb reverb(48000.0f, s);
    reverb.target.wet_level = 1.1f;  // 1.0 above the start
    for (int i = 0; i < 14400; ++i) reverb.process(0.0f);  // 0.3 s
    EXPECT_NEAR(reverb.current.wet_level - 0.1f, 0.63f, 0.02f);
}

// ============================================================================
// [SECTION] Positional and voice parameters
// ============================================================================

TEST(PositionalParams, DistanceDirectionAndOcclusion) {
    const Listener l;  // at the origin looking down -z, right is +x
    struct Case {
        Vec3f at;
        float ref;
        float occlusion;
        float gain, pan, cutoff, send;
    };
    const Case cases[] = {
        {{0, 0, 0}, 2.0f, 0.0f, 1.0f, 0.0f, 18000.0f, 0.35f},
        {{0, 0, -6}, 2.0f, 0.0f, 0.5f, 0.0f, 18000.0f / (6.0f / 70.0f + 1.0f), 0.35f + 0.65f * 0.2f},
        {{10, 0, 0}, 2.0f, 0.0f, 2.0f / 6.0f, 0.9f, 18000.0f / (10.0f / 70.0f + 1.0f), 0.35f + 0.65f / 3.0f},
        {{0, 0, 10}, 2.0f, 0.0f, 2.0f / 6.0f, 0.0f, 8662.5f, 0.35f + 0.65f / 3.0f},
        {{0, 0, 0}, 2.0f, 1.0f, 0.28f, 0.0f, 1440.0f, 0.77f},
        {{0, 0, 0}, 0.0f, 0.0f, 1.0f, 0.0f, 18000.0f, 0.35f},
    };
    for (const Case& c : cases) {
        const PositionalParams p = positional_params(l, c.at, c.ref, 60.0f, c.occlusion);
        EXPECT_NEAR(p.gain, c.gain, 1e-5f);
        EXPECT_NEAR(p.pan, c.pan, 1e-5f);
        EXPECT_NEAR(p.cutoff_hz, c.cutoff, 0.05f);
        EXPECT_NEAR(p.reverb_send, c.send, 1e-5f);
    }
    // Far and blocked: the cut-off floor.
    EXPECT_EQ(positional_params(l, {0, 0, 5000}, 2.0f, 1.0e6f, 1.0f).cutoff_hz, 180.0f);
    // Silent from max_distance on; no extra fade at three quarters of it.
    EXPECT_EQ(distance_gain(60.0f, 2.0f, 60.0f), 0.0f);
    EXPECT_NEAR(distance_gain(45.0f, 2.0f, 60.0f), 2.0f / (0.5f * 43.0f + 2.0f), 1e-6f);
}

TEST(VoiceParams, DopplerMuffleAndPlainSounds) {
    ListenerView view;
    SpatialState state;
    const SoundPosition none = SoundPosition::none();
    const VoiceParams plain = voice_params(view, 0.8f, 1.2f, none, 2.0f, 60.0f, 3, 0, state);
    EXPECT_EQ(plain.gain_left, 0.8f);
    EXPECT_EQ(plain.gain_right, 0.8f);
    EXPECT_EQ(plain.reverb_send, 0.08f);
    EXPECT_EQ(plain.rate, 1.2f);
    EXPECT_EQ(plain.cutoff_hz, 20000.0f);

    view.muffle = 1.0f;
    const VoiceParams muffled = voice_params(view, 1.0f, 1.0f, none, 2.0f, 60.0f, 2, 1, state);
    EXPECT_NEAR(muffled.gain_left, 0.35f, 1e-6f);
    EXPECT_EQ(muffled.cutoff_hz, 650.0f);
    view.muffle = 0.0f;

    // Moving away at a steady 20 m/s settles at 343 / 355.
    view.dt = 0.05f;
    for (int i = 0; i < 200; ++i) {
        voice_params(view, 1.0f, 1.0f, SoundPosition::at(0, 0, -5.0f - static_cast<float>(i)), 2.0f, 500.0f, 2, 0, state);
    }
    const VoiceParams away = voice_params(view, 1.0f, 1.0f, SoundPosition::at(0, 0, -205.0f), 2.0f, 500.0f, 2, 0, state);
    EXPECT_NEAR(away.rate, 343.0f / 355.0f, 1e-3f);
    // A jump faster than 150 m/s is a teleport: the speed stays.
    const float before = state.radial_speed;
    voice_params(view, 1.0f, 1.0f, SoundPosition::at(0, 0, -400.0f), 2.0f, 500.0f, 2, 0, state);
    EXPECT_EQ(state.radial_speed, before);
}

// ============================================================================
// [SECTION] Mixer
// ============================================================================

TEST(Mixer, SineAtHalfGainWithSilencePeaksAtItsExpectedLevel) {
    Mixer mixer(48000);
    mixer.start_voice(start_of(buffer_of(sine(48000, 1000.0f, 48000)), 0.5f));
    mixer.start_voice(start_of(buffer_of(std::vector<std::int16_t>(48000, 0)), 1.0f));
    const Output out = mix_frames(mixer, 24000);
    // 32767/32768 full scale x gain 0.5 x master 0.9 x the one-pole
    // low-pass at 20 kHz seen by 1 kHz.
    const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * 20000.0 / 48000.0);
    const double w = 2.0 * std::numbers::pi * 1000.0 / 48000.0;
    const double h = a / std::sqrt(1.0 - 2.0 * (1.0 - a) * std::cos(w) + (1.0 - a) * (1.0 - a));
    const double expected = 32767.0 / 32768.0 * 0.5 * 0.9 * h;
    EXPECT_NEAR(peak_of(out.left, 4800), expected, expected * 2e-4);
    EXPECT_NEAR(peak_of(out.right, 4800), expected, expected * 2e-4);
}

TEST(Mixer, TwoVoicesSumThenLimitAndSoftClip) {
    {
        // 0.25 + 0.25 at master 0.9: below the limiter, an exact sum.
        Mixer mixer(48000);
        mixer.start_voice(start_of(buffer_of(std::vector<std::int16_t>(4800, 8192)), 1.0f));
        mixer.start_voice(start_of(buffer_of(std::vector<std::int16_t>(4800, 8192)), 1.0f));
        const Output out = mix_frames(mixer, 1000);
        EXPECT_FLOAT_EQ(out.left[500], 0.45f);
        EXPECT_FLOAT_EQ(out.right[999], 0.45f);
    }
    {
        // 0.8 + 0.8 at master 0.9 is 1.44: the limiter pulls it to 0.9 with
        // a 1 ms attack, and the soft clip keeps every sample below 1.
        Mixer mixer(48000);
        mixer.start_voice(start_of(buffer_of(std::vector<std::int16_t>(9600, 26214)), 1.0f));
        mixer.start_voice(start_of(buffer_of(std::vector<std::int16_t>(9600, 26214)), 1.0f));
        const Output out = mix_frames(mixer, 4800);
        EXPECT_LT(peak_of(out.left), 1.0f);
        EXPECT_GT(out.left[1], 0.99f);  // clipped softly, not hard
        EXPECT_NEAR(out.left[4000], 0.9f, 1e-4f);
    }
}

// A stream that plays one frame at 1.5 and then silence, for `frames`.
class SpikeStream final : public StreamSource {
public:
    explicit SpikeStream(std::size_t frames) : left_(frames) {}
    std::uint32_t sample_rate() const override { return 48000; }
    std::optional<StereoFrame> next_frame() override {
        if (left_ == 0) return std::nullopt;
        const bool first = sent_++ == 0;
        left_ -= 1;
        return StereoFrame{first ? 1.5f : 0.0f, first ? 1.5f : 0.0f};
    }

private:
    std::size_t left_;
    std::size_t sent_ = 0;
};

TEST(Mixer, FullScaleSpikeStaysBelowOneAndAnEndedStreamRetires) {
    Mixer mixer(48000);
    VoiceStart s;
    s.source.stream = std::make_unique<SpikeStream>(100);
    s.params = VoiceParams{1.0f, 1.0f, 23520.0f, 0.0f, 1.0f};
    mixer.set_master_target(1.0f);
    mixer.master = 1.0f;
    const std::uint64_t id = mixer.start_voice(std::move(s));
    const Output out = mix_frames(mixer, 512);
    EXPECT_GT(peak_of(out.left), 0.9f);
    EXPECT_LT(peak_of(out.left), 1.0f);
    std::vector<std::uint64_t> finished;
    mixer.take_finished(finished);
    EXPECT_EQ(finished, std::vector<std::uint64_t>{id});
    EXPECT_TRUE(mixer.voices.empty());
    std::vector<VoiceSource> retired;
    mixer.take_retired(retired);
    ASSERT_EQ(retired.size(), 1u);
    EXPECT_TRUE(retired[0].stream);
}

TEST(Mixer, FadeInStopAndStartFraction) {
    Mixer mixer(48000);
    VoiceStart fading = start_of(buffer_of(std::vector<std::int16_t>(4800, 16384)), 1.0f);
    fading.fade_in_s = 0.6f;
    fading.looping = true;
    const std::uint64_t id = mixer.start_voice(std::move(fading));
    mix_frames(mixer, 28000);
    EXPECT_LT(mixer.voices[0].fade, 1.0f);
    mix_frames(mixer, 1000);
    EXPECT_EQ(mixer.voices[0].fade, 1.0f);
    EXPECT_EQ(mixer.voices[0].fade_step, 0.0f);

    mixer.stop_voice(id, 0.06f);
    std::vector<std::uint64_t> finished;
    mix_frames(mixer, 2816);  // 11 blocks: not yet silent
    mixer.take_finished(finished);
    EXPECT_TRUE(finished.empty());
    mix_frames(mixer, 256);
    mixer.take_finished(finished);
    EXPECT_EQ(finished, std::vector<std::uint64_t>{id});

    // The end of a sound: a non-looping voice ends in its first block, a
    // looping one wraps to frame 0.
    VoiceStart once = start_of(buffer_of(std::vector<std::int16_t>(100, 1000)), 1.0f);
    once.start_fraction = 1.0f;
    const std::uint64_t once_id = mixer.start_voice(std::move(once));
    VoiceStart loop = start_of(buffer_of(std::vector<std::int16_t>(100, 1000)), 1.0f);
    loop.start_fraction = 1.0f;
    loop.looping = true;
    mixer.start_voice(std::move(loop));
    mix_frames(mixer, 256);
    finished.clear();
    mixer.take_finished(finished);
    EXPECT_EQ(finished, std::vector<std::uint64_t>{once_id});
    ASSERT_EQ(mixer.voices.size(), 1u);
    EXPECT_NEAR(mixer.voices[0].position, 56.0, 1e-6);  // 256 frames mod 100
}

TEST(Mixer, FullMixerStealsOnlyQuieterOneShots) {
    Mixer mixer(48000);
    const SoundBufferRef b = buffer_of(std::vector<std::int16_t>(48000, 1000));
    for (std::size_t i = 0; i < MAX_VOICES; ++i) {
        VoiceStart s = start_of(b, 0.5f);
        s.looping = (i % 2) == 0;
        s.bus = static_cast<std::uint8_t>(i % 2 == 0 ? Bus::Effects : Bus::Speech);
        mixer.start_voice(std::move(s));
    }
    std::vector<std::uint64_t> finished;
    const std::uint64_t refused = mixer.start_voice(start_of(b, 1.0f));
    mixer.take_finished(finished);
    EXPECT_EQ(finished, std::vector<std::uint64_t>{refused});
    EXPECT_EQ(mixer.voices.size(), MAX_VOICES);

    // One quiet one-shot effect: a louder start replaces it, a quieter one
    // is refused.
    mixer.voices[1].bus = static_cast<std::uint8_t>(Bus::Effects);
    mixer.voices[1].gain_left = mixer.voices[1].gain_right = 0.1f;
    const std::uint64_t victim = mixer.voices[1].id;
    const std::uint64_t quiet = mixer.start_voice(start_of(b, 0.05f));
    const std::uint64_t loud = mixer.start_voice(start_of(b, 0.2f));
    finished.clear();
    mixer.take_finished(finished);
    EXPECT_EQ(finished, (std::vector<std::uint64_t>{quiet, victim}));
    EXPECT_TRUE(mixer.has_voice(loud));
}

TEST(Mixer, SpeechDucksMusicAndAmbience) {
    Mixer mixer(48000);
    VoiceStart speech = start_of(buffer_of(sine(48000, 300.0f, 4800)), 0.5f);
    speech.bus = static_cast<std::uint8_t>(Bus::Speech);
    speech.looping = true;
    const std::uint64_t id = mixer.start_voice(std::move(speech));
    mix_frames(mixer, 48000);  // 1 s: far past the 0.12 s time constant
    EXPECT_NEAR(mixer.buses[0].duck, 0.45f, 1e-3f);
    EXPECT_NEAR(mixer.buses[1].duck, 0.7f, 1e-3f);
    EXPECT_EQ(mixer.buses[2].duck, 1.0f);
    mixer.stop_voice(id, 0.0f);
    mix_frames(mixer, 43200);  // 0.9 s: one time constant back towards 1
    EXPECT_NEAR(mixer.buses[0].duck, 1.0f - 0.55f / std::numbers::e_v<float>, 0.01f);
}

TEST(Mixer, ClampsRateAndMixesTheShorterBuffer) {
    Mixer mixer(48000);
    VoiceStart fast = start_of(buffer_of(std::vector<std::int16_t>(48000, 1000)), 1.0f);
    fast.params.rate = 9.0f;
    mixer.start_voice(std::move(fast));
    std::vector<float> left(300, 7.0f);
    std::vector<float> right(200, 7.0f);
    mixer.mix(left, right);
    EXPECT_NEAR(mixer.voices[0].position, 800.0, 1e-3);  // 200 samples at rate 4
    EXPECT_EQ(left[250], 7.0f);
    EXPECT_NE(left[199], 7.0f);
    mixer.mix({}, right);
    EXPECT_NEAR(mixer.voices[0].position, 800.0, 1e-3);
}

// ============================================================================
// [SECTION] Output source
// ============================================================================

TEST(MixBron, PullsOneMixPerFiveHundredTwelveFrames) {
    MixerHandle mixer = make_mixer(48000);
    VoiceStart s = start_of(buffer_of(sine(48000, 440.0f, 48000)), 0.5f);
    s.looping = true;
    lock_mixer(mixer)->start_voice(std::move(s));
    // A copy of the mixer that mixes the same blocks.
    MixerHandle twin = make_mixer(48000);
    VoiceStart t = start_of(buffer_of(sine(48000, 440.0f, 48000)), 0.5f);
    t.looping = true;
    lock_mixer(twin)->start_voice(std::move(t));
    const Output first = mix_frames(*lock_mixer(twin), 512);
    const Output second = mix_frames(*lock_mixer(twin), 512);

    MixBron bron(mixer);
    std::vector<float> pulled(2048);
    for (float& x : pulled) x = bron.next();
    for (std::size_t i = 0; i < 512; ++i) {
        ASSERT_EQ(pulled[2 * i], first.left[i]);
        ASSERT_EQ(pulled[2 * i + 1], first.right[i]);
        ASSERT_EQ(pulled[1024 + 2 * i], second.left[i]);
        ASSERT_EQ(pulled[1024 + 2 * i + 1], second.right[i]);
    }
}

// A stream whose decoder breaks an invariant on the output thread.
class BrokenStream final : public StreamSource {
public:
    std::uint32_t sample_rate() const override { return 48000; }
    std::optional<StereoFrame> next_frame() override { panic("stream broke"); }
};

TEST(MixBron, APanicWhileMixingSilencesTheOutputAndStopsTheFrameThread) {
    MixerHandle mixer = make_mixer(48000);
    lock_mixer(mixer)->start_voice(start_of(buffer_of(std::vector<std::int16_t>(48000, 8000)), 1.0f));
    VoiceStart broken;
    broken.source.stream = std::make_unique<BrokenStream>();
    lock_mixer(mixer)->start_voice(std::move(broken));
    MixBron bron(mixer);
    std::vector<float> pulled(4096, 1.0f);
    const std::string log = test::capture_stderr([&] { bron.fill(pulled); });
    EXPECT_NE(log.find("stream broke"), std::string::npos) << log;
    EXPECT_EQ(peak_of(pulled), 0.0f);
    EXPECT_TRUE(mixer->is_poisoned());
    test::capture_stderr([&] { EXPECT_THROW(lock_mixer(mixer), PanicUnwind); });
}

// ============================================================================
// [SECTION] Decoding and loops
// ============================================================================

TEST(DecodeSound, WavPcmAdpcmSixChannelsAndRefusals) {
    test::TempDir dir("mirt-decode");
    const std::vector<std::int16_t> tone = sine(44100, 440.0f, 4410, 0.5f);

    write_sound(dir.path() / "pcm.wav", WAV_PCM16, 44100, 1, tone);
    const core::Result<DecodedSound> pcm = decode_sound(test::read_bytes(dir.path() / "pcm.wav"));
    ASSERT_TRUE(pcm) << pcm.error();
    EXPECT_EQ(pcm->sample_rate, 44100u);
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->samples, tone);

    write_sound(dir.path() / "ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 2,
                std::vector<std::int16_t>(2 * 3000, 1200));
    const core::Result<DecodedSound> ima = decode_sound(test::read_bytes(dir.path() / "ima.wav"));
    ASSERT_TRUE(ima) << ima.error();
    EXPECT_EQ(ima->channels, 2);
    EXPECT_EQ(ima->sample_rate, 22050u);
    EXPECT_GE(ima->samples.size(), 2u * 3000u);  // padded to whole blocks
    EXPECT_NEAR(ima->samples[2 * 2000], 1200, 40);

    // Six channels: channel c of frame f holds 100 f + c.
    std::vector<std::int16_t> six;
    for (int f = 0; f < 50; ++f) {
        for (int c = 0; c < 6; ++c) six.push_back(static_cast<std::int16_t>(100 * f + c));
    }
    write_sound(dir.path() / "six.wav", WAV_PCM16, 48000, 6, six);
    const core::Result<DecodedSound> two = decode_sound(test::read_bytes(dir.path() / "six.wav"));
    ASSERT_TRUE(two) << two.error();
    EXPECT_EQ(two->channels, 2);
    ASSERT_EQ(two->samples.size(), 100u);
    EXPECT_EQ(two->samples[98], 4900);
    EXPECT_EQ(two->samples[99], 4901);

    write_sound(dir.path() / "empty.wav", WAV_PCM16, 48000, 1, {});
    const core::Result<DecodedSound> empty = decode_sound(test::read_bytes(dir.path() / "empty.wav"));
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->samples.empty());

    const std::string text = "this is not a sound file at all, just some words";
    const core::Result<DecodedSound> refused =
        decode_sound({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Unrecognized format");
}

TEST(DecodeSound, Mp3MadeOnThisMachine) {
    test::TempDir dir("mirt-mp3");
    write_sound(dir.path() / "tone.mp3", MP3, 44100, 1, sine(44100, 1000.0f, 44100, 0.5f));
    const core::Result<DecodedSound> mp3 = decode_sound(test::read_bytes(dir.path() / "tone.mp3"));
    ASSERT_TRUE(mp3) << mp3.error();
    EXPECT_EQ(mp3->sample_rate, 44100u);
    EXPECT_EQ(mp3->channels, 1);
    ASSERT_GE(mp3->samples.size(), 40000u);
    int peak = 0;
    for (std::size_t i = 10000; i < 30000; ++i) peak = std::max(peak, std::abs(static_cast<int>(mp3->samples[i])));
    EXPECT_NEAR(peak, 16384, 1200);
}

DecodedSound frames_of(std::vector<std::int16_t> samples, std::uint32_t rate = 44100) {
    return DecodedSound{std::move(samples), rate, 1};
}

TEST(LoopSeamless, ShortOrSilentSoundsComeBackUnchanged) {
    // A loud part of 7 frames between silence: X = 1.
    std::vector<std::int16_t> short_loud(20, 0);
    for (int i = 5; i < 12; ++i) short_loud[static_cast<std::size_t>(i)] = 10000;
    EXPECT_EQ(make_loop_seamless(frames_of(short_loud)).samples, short_loud);
    const std::vector<std::int16_t> quiet(1000, 8);
    EXPECT_EQ(make_loop_seamless(frames_of(quiet)).samples, quiet);
}

TEST(LoopSeamless, TrimsAndCrossFadesTheEndIntoTheStart) {
    // 1 s of silence, 10 s of a ramp-modulated tone, 1 s of silence.
    const std::size_t loud = 441000;
    std::vector<std::int16_t> s(44100, 0);
    for (std::size_t i = 0; i < loud; ++i) s.push_back(static_cast<std::int16_t>(1000 + (i % 7000)));
    s.insert(s.end(), 44100, 0);
    const DecodedSound out = make_loop_seamless(frames_of(s));
    const std::size_t x = 5292;
    ASSERT_EQ(out.samples.size(), loud - x);
    EXPECT_EQ(out.sample_rate, 44100u);
    // Frame 0 is the tail's first frame; frame X onwards is the head as is.
    EXPECT_EQ(out.samples[0], s[44100 + loud - x]);
    EXPECT_EQ(out.samples[x], s[44100 + x]);
    const double theta = 0.5 * std::numbers::pi / 2.0;
    const double mid = s[44100 + loud - x + x / 2] * std::cos(theta) + s[44100 + x / 2] * std::sin(theta);
    EXPECT_EQ(out.samples[x / 2], static_cast<std::int16_t>(std::trunc(mid)));
}

// ============================================================================
// [SECTION] Sound bank
// ============================================================================

TEST(SoundBank, LoadsFromTheRootsAndFailsOnceForAMissingFile) {
    test::ensure_logger();
    SoundFolder folder;
    write_sound(folder.file("steps/gras.wav"), WAV_PCM16, 48000, 1, sine(48000, 200.0f, 480));
    SoundBank bank;
    EXPECT_EQ(bank.request("steps/gras.wav").state, BankState::Loading);
    const BankEntry found = wait_loaded(bank, "steps/gras.wav");
    ASSERT_EQ(found.state, BankState::Loaded);
    EXPECT_EQ(found.buffer->samples.size(), 480u);
    EXPECT_TRUE(bank.is_loaded("steps/gras.wav"));

    const std::string log = test::capture_stderr([&] {
        EXPECT_EQ(bank.request("nergens.mp3").state, BankState::Loading);
        EXPECT_EQ(bank.request("nergens.mp3").state, BankState::Loading);
        EXPECT_TRUE(bank.contains("nergens.mp3"));
        EXPECT_EQ(wait_loaded(bank, "nergens.mp3").state, BankState::Failed);
        EXPECT_EQ(bank.request("nergens.mp3").state, BankState::Failed);
    });
    const std::string line = "WARN  mirt_app::audio::bank] audio: sample nergens.mp3: niet gevonden\n";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

TEST(SoundBank, LaterRootsServeWhatMirtPublicLacks) {
    SoundFolder folder;  // MIRT_PUBLIC: holds nothing
    test::TempDir work("mirt-cwd");
    test::write_file(work.path() / "public" / "zudadi-sfx" / "hout" / "tik.mp3", "public");
    test::write_file(work.path() / "sub" / "keep", "");
    test::write_file(work.path() / "zudadi-sfx" / "hout" / "tak.mp3", "parent");
    const fs::path old = fs::current_path();
    fs::current_path(work.path());
    const auto tik = read_sound_file("hout/tik.mp3");
    fs::current_path(work.path() / "sub");
    test::write_file(work.path() / "public" / "zudadi-sfx" / "hout" / "tak.mp3", "../public");
    const auto tak = read_sound_file("hout/tak.mp3");
    const auto none = read_sound_file("hout/geen.mp3");
    fs::current_path(old);
    ASSERT_TRUE(tik);
    EXPECT_EQ(std::string(tik->begin(), tik->end()), "public");
    ASSERT_TRUE(tak);
    EXPECT_EQ(std::string(tak->begin(), tak->end()), "../public");
    EXPECT_FALSE(none);
}

TEST(SoundBank, SynthNamesComeOnlyFromInsert) {
    SoundBank bank;
    EXPECT_EQ(bank.request("synth:wind").state, BankState::Failed);
    EXPECT_FALSE(bank.contains("synth:wind"));
    int renders = 0;
    const SynthRender render = [&] {
        renders += 1;
        return std::vector<float>{1.5f, -1.5f, 0.5f, -0.00001f};
    };
    EXPECT_EQ(bank.ensure_loaded("wind", render), "synth:wind");
    EXPECT_EQ(bank.ensure_loaded("wind", render), "synth:wind");
    EXPECT_EQ(renders, 1);
    const BankEntry e = bank.request("synth:wind");
    ASSERT_EQ(e.state, BankState::Loaded);
    EXPECT_EQ(e.buffer->samples, (std::vector<std::int16_t>{32767, -32767, 16383, 0}));
    EXPECT_EQ(e.buffer->sample_rate, 44100u);
    EXPECT_EQ(e.buffer->channels, 1);
}

TEST(SoundBank, LayerSourcesPickFileOrFallback) {
    test::ensure_logger();
    SoundFolder folder;
    SoundBank bank;
    const SynthRender render = [] { return std::vector<float>(10, 0.1f); };
    EXPECT_EQ(bank.pick_layer_file(LayerFile{"a.mp3"}), "a.mp3");
    EXPECT_EQ(bank.pick_layer_file(LayerSynth{"regen", render}), "synth:regen");
    const LayerSource either = LayerFileOr{"ontbreekt.mp3", "ruis", render};
    test::capture_stderr([&] {
        EXPECT_EQ(bank.pick_layer_file(either), "ontbreekt.mp3");  // still loading
        wait_loaded(bank, "ontbreekt.mp3");
    });
    EXPECT_EQ(bank.pick_layer_file(either), "synth:ruis");
}

TEST(SoundBank, LoopFilesArePreparedOnLoad) {
    SoundFolder folder;
    std::vector<std::int16_t> s(4410, 0);
    const std::vector<std::int16_t> tone = sine(44100, 300.0f, 44100, 0.5f);
    s.insert(s.end(), tone.begin(), tone.end());
    write_sound(folder.file("wind-lus.mp3"), WAV_PCM16, 44100, 1, s);  // the content decides the codec
    write_sound(folder.file("wind.mp3"), WAV_PCM16, 44100, 1, s);
    SoundBank bank;
    bank.request("wind-lus.mp3");
    bank.request("wind.mp3");
    EXPECT_LT(wait_loaded(bank, "wind-lus.mp3").buffer->samples.size(), tone.size());
    EXPECT_EQ(wait_loaded(bank, "wind.mp3").buffer->samples.size(), s.size());
}

// ============================================================================
// [SECTION] Playback interface
// ============================================================================

// An Audio without a device whose output is declared working, so that the
// test pulls the mixer itself.
std::unique_ptr<Audio> quiet_audio() {
    test::EnvScope driver("SDL_AUDIODRIVER", "geen-stuurprogramma");
    std::unique_ptr<Audio> audio;
    test::capture_stderr([&] { audio = std::make_unique<Audio>(); });
    audio->output_ok = true;
    return audio;
}

class CountingQuery final : public OcclusionQuery {
public:
    float occlusion(Vec3f, Vec3f) override {
        calls += 1;
        return 0.0f;
    }
    int calls = 0;
};

TEST(Audio, WithoutADeviceEverythingIsSilentButWorks) {
    test::ensure_logger();
    test::EnvScope driver("SDL_AUDIODRIVER", "geen-stuurprogramma");
    std::unique_ptr<Audio> audio;
    const std::string log = test::capture_stderr([&] { audio = std::make_unique<Audio>(); });
    EXPECT_FALSE(audio->output_ok);
    EXPECT_NE(log.find("WARN  mirt_app::audio::uitvoer] audio: geen uitvoerapparaat ("), std::string::npos) << log;
    EXPECT_NE(log.find(") — stil"), std::string::npos) << log;
    NoOcclusion none;
    audio->play_effect("x.mp3", 1.0f, SoundPosition::none(), 2.0f, 60.0f, 1.0f, 2);
    EXPECT_TRUE(audio->pending.empty());
    audio->set_loop("music", "music-main.mp3", SoundParams{});
    audio->update(none);
    EXPECT_FALSE(audio->loops.at("music").voice);
}

TEST(Audio, LoopLayersCreateReplaceAndRemove) {
    std::unique_ptr<Audio> audio = quiet_audio();
    NoOcclusion none;
    audio->bank.insert("motor.mp3", std::vector<std::int16_t>(4800, 3000), 48000, 1);
    SoundParams p;
    p.volume = 0.0006f;
    audio->set_loop("motor", "motor.mp3", p);
    ASSERT_EQ(audio->loops.count("motor"), 1u);
    EXPECT_EQ(audio->loops.at("motor").bus, static_cast<std::uint8_t>(Bus::Effects));
    audio->update_at(none, 10.0);
    ASSERT_TRUE(audio->loops.at("motor").voice);
    const std::uint64_t first = *audio->loops.at("motor").voice;
    {
        auto m = lock_mixer(audio->mixer);
        const MixerVoice* v = m->find_voice(first);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->looping);
        EXPECT_EQ(v->fade, 0.0f);  // fades in over 0.6 s
        const double fraction = static_cast<double>(core::hash::fnv1a64("motor") % 1000) / 1000.0;
        EXPECT_EQ(v->position, std::floor(4800.0 * static_cast<double>(static_cast<float>(fraction))));
    }
    // A new file: the old voice fades out over 0.8 s.
    audio->bank.insert("motor2.mp3", std::vector<std::int16_t>(4800, 3000), 48000, 1);
    audio->set_loop("motor", "motor2.mp3", p);
    {
        auto m = lock_mixer(audio->mixer);
        EXPECT_FLOAT_EQ(m->find_voice(first)->fade_step, -1.0f / (0.8f * 48000.0f));
    }
    EXPECT_FALSE(audio->loops.at("motor").voice);
    p.volume = 0.0005f;
    audio->set_loop("motor", "motor2.mp3", p);
    EXPECT_EQ(audio->loops.count("motor"), 0u);
}

TEST(Audio, AutomaticBusFromKeyAndFile) {
    struct Case {
        const char* key;
        const char* file;
        Bus bus;
    };
    const Case cases[] = {
        {"wind", "gust.mp3", Bus::Ambience},        {"windmolen", "gust.mp3", Bus::Effects},
        {"wind", "music-calm.mp3", Bus::Music},     {"x", "amb-bos.mp3", Bus::Ambience},
        {"x", "blizzard.mp3", Bus::Ambience},       {"sfeer:bos", "bos.mp3", Bus::Ambience},
        {"tempel-sneeuwstorm", "a.mp3", Bus::Ambience},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_loop_bus(c.key, c.file), static_cast<std::uint8_t>(c.bus)) << c.key;
}

TEST(Audio, ClockStepsAreClampedAndRoomFollowsTheWeights) {
    std::unique_ptr<Audio> audio = quiet_audio();
    NoOcclusion none;
    audio->update_at(none, 100.0);
    EXPECT_EQ(audio->clock, 0.0);
    audio->update_at(none, 102.0);
    EXPECT_EQ(audio->clock, 0.25);

    const RoomSettings start = room_settings_for(Environment{});
    EXPECT_EQ(start.decay_s, RoomSettings{}.decay_s);
    EXPECT_EQ(start.wet_level, RoomSettings{}.wet_level);
    const RoomSettings under = room_settings_for(Environment{0.0f, 0.0f, 2.0f, 0.0f});
    EXPECT_FLOAT_EQ(under.damping_hz, 900.0f);
    audio->environment.underwater = 1.0f;
    audio->update_at(none, 102.1);
    EXPECT_FLOAT_EQ(lock_mixer(audio->mixer)->reverb.target.damping_hz, 900.0f);
}

TEST(Audio, EffectVariantsRotateWithAPitchSpread) {
    std::unique_ptr<Audio> audio = quiet_audio();
    for (int i = 0; i < 4; ++i) {
        audio->bank.insert("laser/blaster-" + std::to_string(i) + ".mp3", std::vector<std::int16_t>(480, 100), 48000, 1);
    }
    audio->bank.insert("plain.mp3", std::vector<std::int16_t>(480, 100), 48000, 1);
    audio->play_effect("plain.mp3", 1.0f, SoundPosition::none(), 2.0f, 60.0f, 1.25f, 2);  // n = 1
    for (int i = 0; i < 4; ++i) audio->play_effect("gun-shot.mp3", 1.0f, SoundPosition::none(), 2.0f, 60.0f, 1.0f, 2);
    auto m = lock_mixer(audio->mixer);
    ASSERT_EQ(m->voices.size(), 5u);
    EXPECT_EQ(m->voices[0].rate, 1.25f);  // unmapped: the caller's pitch exactly
    for (std::uint32_t n = 2; n <= 5; ++n) {
        const MixerVoice& v = m->voices[n - 1];
        const std::uint32_t k = (n * 0x9E3779B1u) >> 29;
        EXPECT_FLOAT_EQ(v.rate, 1.0f + 0.017f * (static_cast<float>(k) - 3.5f));
        EXPECT_EQ(v.source.buffer, audio->bank.request("laser/blaster-" + std::to_string(n % 4) + ".mp3").buffer);
    }
}

TEST(Audio, PositionalEffectsGateOnDistanceAndShareTheQueryBudget) {
    std::unique_ptr<Audio> audio = quiet_audio();
    CountingQuery query;
    audio->bank.insert("klik.mp3", std::vector<std::int16_t>(48000, 100), 48000, 1);
    audio->play_effect("klik.mp3", 1.0f, SoundPosition::at(0, 0, -60.0f), 2.0f, 60.0f, 1.0f, 2);
    EXPECT_TRUE(audio->pending.empty());  // at max_distance: not played
    for (int i = 0; i < 30; ++i) {
        audio->play_effect("klik.mp3", 1.0f, SoundPosition::at(0, 0, -45.0f), 2.0f, 60.0f, 1.0f, 2);
    }
    EXPECT_EQ(audio->pending.size(), 30u);
    audio->update_at(query, 1.0);
    EXPECT_EQ(audio->tracked.size(), 30u);
    EXPECT_EQ(query.calls, 30);  // one start query each, outside the budget
    audio->update_at(query, 1.2);
    EXPECT_EQ(query.calls, 30 + 24);
    audio->update_at(query, 1.21);
    EXPECT_EQ(query.calls, 30 + 24 + 6);
}

TEST(Audio, RequestsWaitForLoadingSoundsOnlySoLong) {
    // A named pipe keeps its loader busy until the test writes the sound.
    SoundFolder folder;
    fs::create_directories(folder.file("x").parent_path());
    for (const char* name : {"traag.mp3", "regel.mp3"}) ASSERT_EQ(::mkfifo(folder.file(name).c_str(), 0600), 0);
    test::TempDir wav_dir("mirt-wav");
    write_sound(wav_dir.path() / "klik.wav", WAV_PCM16, 48000, 1, std::vector<std::int16_t>(4800, 2000));
    const std::string wav = test::read_file(wav_dir.path() / "klik.wav");

    std::unique_ptr<Audio> audio = quiet_audio();
    NoOcclusion none;
    audio->update_at(none, 10.0);
    audio->play_effect("traag.mp3", 1.0f, SoundPosition::none(), 2.0f, 60.0f, 1.0f, 2);
    audio->play_dialogue_line("regel.mp3", 1.0f);
    EXPECT_TRUE(audio->bank.contains("traag.mp3"));
    EXPECT_FALSE(audio->bank.is_loaded("traag.mp3"));
    audio->update_at(none, 10.2);
    audio->update_at(none, 10.35);
    EXPECT_EQ(audio->pending.size(), 2u);
    audio->update_at(none, 10.45);  // the effect has waited 0.45 s
    ASSERT_EQ(audio->pending.size(), 1u);
    EXPECT_EQ(audio->pending[0].kind, PlayKind::DialogueLine);

    for (const char* name : {"traag.mp3", "regel.mp3"}) {
        std::ofstream(folder.file(name), std::ios::binary) << wav;
        wait_loaded(audio->bank, name);
    }
    audio->update_at(none, 10.5);
    EXPECT_TRUE(audio->pending.empty());
    auto m = lock_mixer(audio->mixer);
    ASSERT_EQ(m->voices.size(), 1u);  // the line, never the late effect
    EXPECT_EQ(m->voices[0].id, audio->dialogue_line);
}

TEST(Audio, SamplesPlayAtOnceClippedToFullScale) {
    std::unique_ptr<Audio> audio = quiet_audio();
    audio->play_samples({}, 44100, 1.0f, SoundPosition::none());
    audio->play_samples({0.5f, 2.0f, -3.0f}, 44100, 1.0f, SoundPosition::none());
    audio->play_samples({0.5f}, 44100, 1.0f, SoundPosition::at(0, 0, -100.0f));  // beyond 60 m
    auto m = lock_mixer(audio->mixer);
    ASSERT_EQ(m->voices.size(), 1u);
    EXPECT_EQ(m->voices[0].source.buffer->samples, (std::vector<std::int16_t>{16383, 32767, -32767}));
    EXPECT_TRUE(m->voices[0].mono_fold);
}

TEST(Audio, SpokenLinesHoldTheirSlots) {
    test::ensure_logger();
    std::unique_ptr<Audio> audio = quiet_audio();
    NoOcclusion none;
    audio->bank.insert("regel-1.mp3", std::vector<std::int16_t>(480, 100), 48000, 1);
    audio->bank.insert("regel-2.mp3", std::vector<std::int16_t>(480, 100), 48000, 1);
    audio->play_cinematic_line("regel-1.mp3", 1.0f);
    ASSERT_TRUE(audio->cinematic_line);
    const std::uint64_t first = *audio->cinematic_line;
    audio->play_cinematic_line("regel-2.mp3", 1.0f);
    EXPECT_NE(*audio->cinematic_line, first);
    EXPECT_FLOAT_EQ(lock_mixer(audio->mixer)->find_voice(first)->fade_step, -1.0f / (0.03f * 48000.0f));
    EXPECT_TRUE(audio->line_active());

    // Once the voices ran out, no line is active.
    mix_frames(*lock_mixer(audio->mixer), 4096);
    audio->update_at(none, 1.0);
    EXPECT_FALSE(audio->cinematic_line);
    EXPECT_FALSE(audio->line_active());

    // A line still loading counts as active, and stopping it keeps it silent.
    test::capture_stderr([&] {
        audio->play_dialogue_line("nog-niet.mp3", 1.0f);
        EXPECT_TRUE(audio->line_active());
        audio->stop_dialogue_line();
        EXPECT_FALSE(audio->line_active());
        wait_loaded(audio->bank, "nog-niet.mp3");
    });

    // A city voice is positional: it waits for the update and is tracked at
    // its moved position; it never makes a line active.
    audio->bank.insert("stem.mp3", std::vector<std::int16_t>(48000, 100), 48000, 1);
    audio->play_roda_voice("stem.mp3", 0, 0, -3.0f, false);
    audio->move_roda_voice(0, 0, -5.0f);
    EXPECT_FALSE(audio->line_active());
    audio->update_at(none, 1.1);
    ASSERT_TRUE(audio->roda_voice);
    ASSERT_EQ(audio->tracked.size(), 1u);
    EXPECT_EQ(audio->tracked[0].z, -5.0f);
    EXPECT_EQ(audio->tracked[0].max_distance, 17.0f);
    audio->set_voice_paused(true);
    EXPECT_TRUE(lock_mixer(audio->mixer)->buses[3].paused);
    audio->stop_cinematic_line();
    EXPECT_FALSE(lock_mixer(audio->mixer)->buses[3].paused);
    audio->stop_voice_line();
    EXPECT_TRUE(audio->tracked.empty());
}

TEST(Audio, MusicStreamsFromMemoryAndAMissingTrackWarnsEachFrame) {
    test::ensure_logger();
    SoundFolder folder;
    // A short tone, so that the stream loops.
    std::vector<std::int16_t> stereo;
    for (const std::int16_t s : sine(44100, 500.0f, 4410, 0.5f)) {
        stereo.push_back(s);
        stereo.push_back(s);
    }
    write_sound(folder.file("music-rust.mp3"), MP3, 44100, 2, stereo);
    std::unique_ptr<Audio> audio = quiet_audio();
    NoOcclusion none;
    audio->set_loop("muziek:music-rust.mp3", "music-rust.mp3", SoundParams{});
    audio->update_at(none, 1.0);
    ASSERT_TRUE(audio->loops.at("muziek:music-rust.mp3").voice);
    EXPECT_EQ(audio->loops.at("muziek:music-rust.mp3").bus, static_cast<std::uint8_t>(Bus::Music));
    const Output out = mix_frames(*lock_mixer(audio->mixer), 48000 * 2);  // past its end: it loops
    EXPECT_GT(peak_of(out.left, 48000 + 24000), 0.05f);
    EXPECT_EQ(lock_mixer(audio->mixer)->voices.size(), 1u);

    const std::string log = test::capture_stderr([&] {
        for (int frame = 0; frame < 2; ++frame) {
            audio->set_loop("muziek:x", "music-ontbreekt.mp3", SoundParams{});
            audio->update_at(none, 2.0 + frame);
            EXPECT_EQ(audio->loops.count("muziek:x"), 0u);
        }
    });
    const std::string line = "WARN  mirt_app::audio] audio: muziek music-ontbreekt.mp3 niet gevonden\n";
    const std::size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find(line, at + 1), std::string::npos) << log;
}

// The output thread of SDL's dummy driver pulls the mixer while the frame
// thread edits it and loader threads fill the bank (run under
// ThreadSanitizer to check the locking).
TEST(Audio, OutputThreadAgainstFrameAndLoaderThreads) {
    test::ensure_logger();
    SoundFolder folder;
    for (const char* name : {"a.mp3", "b-lus.mp3", "music-x.mp3", "stem.mp3"}) {
        write_sound(folder.file(name), WAV_PCM16, 44100, 2, std::vector<std::int16_t>(2 * 8000, 3000));
    }
    test::EnvScope driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<Audio> audio;
    test::capture_stderr([&] { audio = std::make_unique<Audio>(); });
    ASSERT_TRUE(audio->output_ok);
    NoOcclusion none;
    for (int frame = 0; frame < 120; ++frame) {
        SoundParams p;
        p.volume = (frame % 30 < 20) ? 0.5f : 0.0f;
        audio->set_loop("wind", frame % 60 < 30 ? "a.mp3" : "b-lus.mp3", p);
        audio->set_loop("muziek", "music-x.mp3", p);
        audio->play_effect("a.mp3", 0.7f, SoundPosition::at(1, 0, -2), 2, 60, 1, 2);
        audio->play_samples(std::vector<float>(500, 0.1f), 44100, 0.5f, SoundPosition::none());
        if (frame % 7 == 0) audio->play_dialogue_line("stem.mp3", 1.0f);
        if (frame % 11 == 0) audio->play_roda_voice("stem.mp3", 1, 0, 1, true);
        audio->duck(0.3f);
        (void)audio->line_active();
        audio->update(none);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_GT(lock_mixer(audio->mixer)->meter, 0.0f);  // the output thread mixed
    audio.reset();
}

// ============================================================================
// [SECTION] Interface cues through the disk driver
// ============================================================================

TEST(UiCues, ACuePlayedThroughTheDiskDriverIsHeard) {
    test::ensure_logger();
    SoundFolder folder;
    write_sound(folder.file("ui-confirm.mp3"), MP3, 44100, 1, sine(44100, 880.0f, 8820, 0.8f));
    const fs::path raw = folder.dir.path() / "out.raw";
    test::EnvScope env("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILE", raw.c_str());

    std::unique_ptr<Audio> audio;
    bool requested = false;
    NoOcclusion none;
    const std::string log = test::capture_stderr([&] {
        play_ui_cue(audio, requested, UiCue::Confirm);
        ASSERT_TRUE(audio);
        EXPECT_TRUE(requested);
        EXPECT_TRUE(audio->output_ok);
        EXPECT_TRUE(audio->bank.contains("ui-toggle_off.mp3"));
        // The frames that follow: until the cue's voice has come and gone.
        for (int frame = 0; frame < 60; ++frame) {
            audio->update(none);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        audio.reset();
    });
    EXPECT_NE(log.find("INFO  mirt_app::audio::uitvoer] audio: uitvoer via SDL2 (disk), 48000 Hz"), std::string::npos)
        << log;
    const std::vector<std::uint8_t> bytes = test::read_bytes(raw);
    ASSERT_GE(bytes.size(), 4u * 2u * 4800u);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    const double rms = rms_of(samples, 0, samples.size());
    RecordProperty("rms", std::to_string(rms));
    RecordProperty("samples", std::to_string(samples.size()));
    EXPECT_GT(rms, 0.01) << samples.size() << " samples";
}

// The watcher's cue for a change of the pause menu between two frames.
TEST(UiCues, MenuChangesGiveAtMostOneCue) {
    using S = MenuCueState;
    const S closed{};
    const S open{true, 0, 0, 0, false};
    struct Case {
        const char* what;
        std::optional<S> before;
        S now;
        std::optional<UiCue> cue;
    };
    const Case cases[] = {
        {"first frame, menu open", std::nullopt, open, std::nullopt},
        {"opens", closed, open, UiCue::Open},
        {"opens on another tab", closed, S{true, 3, 0, 0, false}, UiCue::Open},
        {"closes", open, closed, UiCue::Close},
        {"stays closed with a changed tab", closed, S{false, 2, 0, 0, false}, std::nullopt},
        {"tab", open, S{true, 2, 0, 0, false}, UiCue::Tab},
        {"tab and designer together", open, S{true, 2, 0, 0, true}, UiCue::Tab},
        {"designer opens", open, S{true, 0, 0, 0, true}, UiCue::Confirm},
        {"designer closes", S{true, 0, 0, 0, true}, open, UiCue::Back},
        {"clones row with the designer open", S{true, 0, 0, 0, true}, S{true, 0, 1, 0, true}, UiCue::Move},
        {"clones row", open, S{true, 0, 1, 0, false}, UiCue::Move},
        {"missions row", open, S{true, 0, 0, 4, false}, UiCue::Move},
        {"nothing changed", open, open, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(menu_cue(c.before, c.now), c.cue) << c.what;
}

}  // namespace
}  // namespace mirt::app::audio
