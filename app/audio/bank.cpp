// The sound bank, sound decoding with libsndfile, loop preparation and the
// music decoder.
#include "app/audio/bank.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <system_error>
#include <utility>

#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/num.h"
#include "core/base/panic.h"

namespace mirt::app::audio {

namespace {

namespace fs = std::filesystem;
namespace num = core::num;

constexpr std::string_view BANK_TARGET = "mirt_app::audio::bank";

constexpr std::string_view SOUND_FOLDER = "zudadi-sfx";
constexpr std::string_view LOOP_SUFFIX = "-lus.mp3";
constexpr std::string_view LOOP_FILES[] = {"rediza-v3/hull.mp3", "rediza-v3/ambient.mp3"};

constexpr sf_count_t READ_FRAMES = 4096;
constexpr std::size_t MUSIC_BLOCK_FRAMES = 1024;

// ---------------------------------------------------------------------------
// In-memory reading for libsndfile
// ---------------------------------------------------------------------------

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    sf_count_t offset = 0;
};

sf_count_t vio_length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size()); }

sf_count_t vio_seek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to = r->offset + offset;
    if (whence == SEEK_END) to = size + offset;
    if (to < 0 || to > size) return -1;
    r->offset = to;
    return to;
}

sf_count_t vio_read(void* out, sf_count_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const sf_count_t left = static_cast<sf_count_t>(r->bytes.size()) - r->offset;
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(left, 0));
    if (n > 0) std::memcpy(out, r->bytes.data() + r->offset, static_cast<std::size_t>(n));
    r->offset += n;
    return n;
}

sf_count_t vio_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t vio_tell(void* user) { return static_cast<MemoryReader*>(user)->offset; }

SF_VIRTUAL_IO MEMORY_IO = {vio_length, vio_seek, vio_read, vio_write, vio_tell};

// The decoder's text for a refused stream; its "not recognised" wording
// becomes the game's own.
std::string open_error() {
    std::string text = sf_strerror(nullptr);
    if (text.find("Format not recognised") != std::string::npos) return "Unrecognized format";
    return text;
}

// The running executable's folder, when it can be found.
std::optional<fs::path> executable_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

bool wants_seamless_loop(std::string_view name) {
    if (name.ends_with(LOOP_SUFFIX)) return true;
    return std::find(std::begin(LOOP_FILES), std::end(LOOP_FILES), name) != std::end(LOOP_FILES);
}

}  // namespace

// ============================================================================
// [SECTION] Decoding
// ============================================================================

core::Result<DecodedSound> decode_sound(std::span<const std::uint8_t> bytes) {
    MemoryReader reader{bytes, 0};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&MEMORY_IO, SFM_READ, &info, &reader);
    if (file == nullptr) return core::Err(open_error());

    const std::size_t ch = static_cast<std::size_t>(std::max(info.channels, 1));
    DecodedSound out;
    out.sample_rate = static_cast<std::uint32_t>(std::max(info.samplerate, 0));
    out.channels = static_cast<std::uint8_t>(std::min<std::size_t>(ch, 2));
    std::vector<short> block(static_cast<std::size_t>(READ_FRAMES) * ch);
    for (;;) {
        const sf_count_t got = sf_readf_short(file, block.data(), READ_FRAMES);
        if (got <= 0) break;
        const auto frames = static_cast<std::size_t>(got);
        if (ch <= 2) {
            out.samples.insert(out.samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(frames * ch));
        } else {
            for (std::size_t f = 0; f < frames; ++f) {
                out.samples.push_back(block[f * ch]);
                out.samples.push_back(block[f * ch + 1]);
            }
        }
    }
    const int error = sf_error(file);
    std::string error_text = error != SF_ERR_NO_ERROR ? std::string(sf_strerror(file)) : std::string();
    sf_close(file);
    if (!error_text.empty()) return core::Err(std::move(error_text));
    return out;
}

DecodedSound make_loop_seamless(DecodedSound sound) {
    const std::size_t ch = std::max<std::size_t>(sound.channels, 1);
    const std::size_t frames = sound.samples.size() / ch;
    int peak = 0;
    for (const std::int16_t s : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    const int threshold = std::max(8, peak / 60);

    const auto loud = [&](std::size_t frame) {
        for (std::size_t c = 0; c < ch; ++c) {
            if (std::abs(static_cast<int>(sound.samples[frame * ch + c])) > threshold) return true;
        }
        return false;
    };
    std::size_t a = 0;
    while (a < frames && !loud(a)) ++a;
    if (a == frames) return sound;
    std::size_t b = frames;
    while (b > a && !loud(b - 1)) --b;

    const std::size_t x = std::min((b - a) / 4, num::sat_cast<std::size_t>(0.12 * static_cast<double>(sound.sample_rate)));
    if (x < 2) return sound;
    const std::size_t n = (b - a) - x;

    std::vector<std::int16_t> out(n * ch);
    for (std::size_t l = 0; l < n; ++l) {
        for (std::size_t c = 0; c < ch; ++c) {
            const std::int16_t head = sound.samples[(a + l) * ch + c];
            if (l >= x) {
                out[l * ch + c] = head;
                continue;
            }
            const double theta = static_cast<double>(l) / static_cast<double>(x) * std::numbers::pi / 2.0;
            const double tail = sound.samples[(a + n + l) * ch + c];
            const double v = tail * std::cos(theta) + static_cast<double>(head) * std::sin(theta);
            out[l * ch + c] = static_cast<std::int16_t>(std::trunc(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    sound.samples = std::move(out);
    return sound;
}

// ============================================================================
// [SECTION] Music decoder
// ============================================================================

struct MusicDecoder::Reader {
    SharedBytes bytes;
    MemoryReader memory;
};

core::Result<std::unique_ptr<MusicDecoder>> open_music_decoder(SharedBytes bytes) {
    std::unique_ptr<MusicDecoder> d(new MusicDecoder());
    d->reader_ = std::make_unique<MusicDecoder::Reader>();
    d->reader_->memory = MemoryReader{std::span<const std::uint8_t>(*bytes), 0};
    d->reader_->bytes = std::move(bytes);
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&MEMORY_IO, SFM_READ, &info, &d->reader_->memory);
    if (file == nullptr) return core::Err(open_error());
    d->file_ = file;
    d->sample_rate_ = static_cast<std::uint32_t>(std::max(info.samplerate, 0));
    d->channels_ = static_cast<std::uint32_t>(std::max(info.channels, 1));
    d->block_.assign(MUSIC_BLOCK_FRAMES * d->channels_, 0.0f);
    return d;
}

MusicDecoder::~MusicDecoder() {
    if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
}

std::optional<StereoFrame> MusicDecoder::next_frame() {
    if (block_pos_ >= block_frames_) {
        const sf_count_t got = sf_readf_float(static_cast<SNDFILE*>(file_), block_.data(),
                                              static_cast<sf_count_t>(MUSIC_BLOCK_FRAMES));
        block_frames_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        block_pos_ = 0;
        if (block_frames_ == 0) return std::nullopt;
    }
    const float* f = block_.data() + block_pos_ * channels_;
    block_pos_ += 1;
    return StereoFrame{f[0], channels_ > 1 ? f[1] : f[0]};
}

bool MusicDecoder::rewind() {
    block_frames_ = 0;
    block_pos_ = 0;
    return sf_seek(static_cast<SNDFILE*>(file_), 0, SEEK_SET) == 0;
}

// ============================================================================
// [SECTION] Sound files
// ============================================================================

std::vector<fs::path> sound_roots() {
    std::vector<fs::path> roots;
    if (const auto dir = core::env_var("MIRT_PUBLIC")) roots.emplace_back(*dir);
    roots.emplace_back("public");
    roots.emplace_back("../public");
    if (const auto exe_dir = executable_dir()) roots.push_back(*exe_dir / "../Resources/public");
    return roots;
}

std::optional<std::vector<std::uint8_t>> read_sound_file(std::string_view name) {
    for (const fs::path& root : sound_roots()) {
        std::ifstream in(root / SOUND_FOLDER / fs::path(name), std::ios::binary);
        if (!in) continue;
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) continue;
        return bytes;
    }
    return std::nullopt;
}

// ============================================================================
// [SECTION] Sound bank
// ============================================================================

struct SoundBank::Shared {
    sync::PoisonableMutex<std::map<std::string, BankEntry, std::less<>>> entries;
};

namespace {

template <class Guard>
void check_bank_lock(const Guard& guard) {
    if (guard.poisoned()) panic("audio: geluidsbank vergiftigd");
}

}  // namespace

std::vector<std::int16_t> to_i16_samples(std::span<const float> samples) {
    std::vector<std::int16_t> out;
    out.reserve(samples.size());
    for (const float s : samples) {
        out.push_back(num::sat_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    }
    return out;
}

SoundBank::SoundBank() : shared_(std::make_shared<Shared>()) {}

BankEntry SoundBank::request(std::string_view name) const {
    {
        auto entries = shared_->entries.lock();
        check_bank_lock(entries);
        if (const auto it = entries->find(name); it != entries->end()) return it->second;
    }
    if (name.starts_with(SYNTH_PREFIX)) return {BankState::Failed, nullptr};
    {
        auto entries = shared_->entries.lock();
        check_bank_lock(entries);
        (*entries)[std::string(name)] = BankEntry{BankState::Loading, nullptr};
    }
    sync::Thread::spawn_unnamed([name = std::string(name), bank = *this]() mutable {
        load_worker(std::move(name), std::move(bank));
    });
    return {BankState::Loading, nullptr};
}

bool SoundBank::contains(std::string_view name) const {
    auto entries = shared_->entries.lock();
    check_bank_lock(entries);
    return entries->find(name) != entries->end();
}

bool SoundBank::is_loaded(std::string_view name) const {
    auto entries = shared_->entries.lock();
    check_bank_lock(entries);
    const auto it = entries->find(name);
    return it != entries->end() && it->second.state == BankState::Loaded;
}

void SoundBank::store(const std::string& name, BankEntry entry) const {
    BankEntry old;
    {
        auto entries = shared_->entries.lock();
        check_bank_lock(entries);
        BankEntry& slot = (*entries)[name];
        old = std::exchange(slot, std::move(entry));
    }
    // `old` lets go of any buffer it held after the lock is released.
}

SoundBufferRef SoundBank::insert(std::string name, std::vector<std::int16_t> samples, std::uint32_t sample_rate,
                                 std::uint8_t channels) const {
    auto buffer = std::make_shared<const SoundBuffer>(SoundBuffer{std::move(samples), sample_rate, channels});
    store(name, BankEntry{BankState::Loaded, buffer});
    return buffer;
}

std::string SoundBank::ensure_loaded(std::string_view name, const SynthRender& render) const {
    std::string key = std::string(SYNTH_PREFIX) + std::string(name);
    if (!contains(key)) {
        const std::vector<float> rendered = render();
        insert(key, to_i16_samples(rendered), SYNTH_RATE, 1);
    }
    return key;
}

std::string SoundBank::pick_layer_file(const LayerSource& source) const {
    if (const auto* file = std::get_if<LayerFile>(&source)) return file->name;
    if (const auto* synth = std::get_if<LayerSynth>(&source)) return ensure_loaded(synth->name, synth->render);
    const auto& either = std::get<LayerFileOr>(source);
    if (request(either.file).state == BankState::Failed) return ensure_loaded(either.fallback, either.render);
    return either.file;
}

void SoundBank::load_worker(std::string name, SoundBank bank) {
    BankEntry entry{BankState::Failed, nullptr};
    std::string error;
    if (const auto bytes = read_sound_file(name)) {
        core::Result<DecodedSound> decoded = decode_sound(*bytes);
        if (decoded) {
            DecodedSound sound = std::move(*decoded);
            if (wants_seamless_loop(name)) sound = make_loop_seamless(std::move(sound));
            entry = BankEntry{BankState::Loaded, std::make_shared<const SoundBuffer>(SoundBuffer{
                                                     std::move(sound.samples), sound.sample_rate, sound.channels})};
        } else {
            error = decoded.error();
        }
    } else {
        error = "niet gevonden";
    }
    if (entry.state == BankState::Failed) MIRT_WARN(BANK_TARGET, "audio: sample {}: {}", name, error);
    bank.store(name, std::move(entry));
}

}  // namespace mirt::app::audio
