#pragma once
// The sound bank: decoded sounds by name, loaded from the sound roots on
// loader threads, plus the decoding and loop preparation they use and the
// streaming decoder of the music.
//
// [SECTION] Decoding
// [SECTION] Music decoder
// [SECTION] Sound files
// [SECTION] Sound bank

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/audio/mixer.h"
#include "core/base/result.h"
#include "core/base/sync.h"

namespace mirt::app::audio {

// ============================================================================
// [SECTION] Decoding
// ============================================================================

// Samples of a decoded sound: interleaved by frame, 16-bit.
struct DecodedSound {
    std::vector<std::int16_t> samples;
    std::uint32_t sample_rate = 0;
    std::uint8_t channels = 1;
};

// Decodes a whole sound file held in memory (MP3, WAV with PCM or ADPCM) to
// at most two channels (further channels are dropped). The error is the
// decoder's text; content it does not know gives "Unrecognized format".
core::Result<DecodedSound> decode_sound(std::span<const std::uint8_t> bytes);

// Trims the silence at both ends and folds the last part of the loud stretch
// into its beginning with an equal-power cross-fade, so that the sound loops
// without a seam. Sounds too short or silent come back unchanged.
DecodedSound make_loop_seamless(DecodedSound sound);

// ============================================================================
// [SECTION] Music decoder
// ============================================================================

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// A streaming decoder over a whole music file held in memory; it only reads
// the shared bytes. Reading does not allocate.
class MusicDecoder {
public:
    ~MusicDecoder();
    MusicDecoder(const MusicDecoder&) = delete;
    MusicDecoder& operator=(const MusicDecoder&) = delete;

    std::uint32_t sample_rate() const { return sample_rate_; }
    std::uint32_t channels() const { return channels_; }

    // The next frame's first channel and second channel (a mono stream gives
    // its one sample twice); nothing at the end of the stream.
    std::optional<StereoFrame> next_frame();
    // Back to the stream's first frame; false when the decoder cannot.
    bool rewind();

private:
    friend core::Result<std::unique_ptr<MusicDecoder>> open_music_decoder(SharedBytes bytes);
    MusicDecoder() = default;

    struct Reader;
    std::unique_ptr<Reader> reader_;
    void* file_ = nullptr;  // the decoding library's handle
    std::uint32_t sample_rate_ = 0;
    std::uint32_t channels_ = 1;
    std::vector<float> block_;  // decoded frames not handed out yet
    std::size_t block_frames_ = 0;
    std::size_t block_pos_ = 0;
};

core::Result<std::unique_ptr<MusicDecoder>> open_music_decoder(SharedBytes bytes);

// ============================================================================
// [SECTION] Sound files
// ============================================================================

// The sound roots, in the order they are tried: MIRT_PUBLIC (when set and
// valid Unicode), "public", "../public", and the executable's folder +
// "../Resources/public". A sound n lives at root / "zudadi-sfx" / n.
std::vector<std::filesystem::path> sound_roots();

// The whole file of the first root that has it readable; nothing otherwise.
std::optional<std::vector<std::uint8_t>> read_sound_file(std::string_view name);

// ============================================================================
// [SECTION] Sound bank
// ============================================================================

enum class BankState : std::uint8_t { Loading = 0, Loaded = 1, Failed = 2 };

struct BankEntry {
    BankState state = BankState::Loading;
    SoundBufferRef buffer;  // Loaded only
};

// Renders a sound made at run time: mono f32 samples at 44,100 Hz.
using SynthRender = std::function<std::vector<float>()>;

// How a looping layer names its sound.
struct LayerFile {
    std::string name;
};
struct LayerSynth {
    std::string name;
    SynthRender render;
};
struct LayerFileOr {
    std::string file;
    std::string fallback;
    SynthRender render;
};
using LayerSource = std::variant<LayerFile, LayerSynth, LayerFileOr>;

inline constexpr std::string_view SYNTH_PREFIX = "synth:";
inline constexpr std::uint32_t SYNTH_RATE = 44100;

// f32 samples to 16 bits: clamped to -1..1, times 32767, truncated.
std::vector<std::int16_t> to_i16_samples(std::span<const float> samples);

// A shared handle: copies use the same bank.
class SoundBank {
public:
    SoundBank();

    // The entry's state, with its buffer when loaded. A new name starts one
    // loader thread and answers Loading; a new "synth:" name answers Failed
    // and stores nothing.
    BankEntry request(std::string_view name) const;
    bool contains(std::string_view name) const;
    bool is_loaded(std::string_view name) const;
    // Stores the samples as Loaded under `name`, replacing any entry.
    SoundBufferRef insert(std::string name, std::vector<std::int16_t> samples, std::uint32_t sample_rate,
                          std::uint8_t channels) const;

    // "synth:" + name, rendering and inserting the sound (mono, 44,100 Hz)
    // when the bank has no entry under that key.
    std::string ensure_loaded(std::string_view name, const SynthRender& render) const;
    // The sound name a looping layer should play now.
    std::string pick_layer_file(const LayerSource& source) const;

    // The body of one loader thread: read, decode, prepare loops, store.
    static void load_worker(std::string name, SoundBank bank);

private:
    struct Shared;
    void store(const std::string& name, BankEntry entry) const;
    std::shared_ptr<Shared> shared_;
};

}  // namespace mirt::app::audio
