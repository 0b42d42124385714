#pragma once
// Audio output ("uitvoer"): the source that hands the mixer's blocks to the
// output device, and the device's stream itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "app/audio/mixer.h"
#include "core/base/result.h"

namespace mirt::app::audio {

inline constexpr std::uint32_t OUTPUT_RATE = 48000;
inline constexpr std::uint32_t OUTPUT_CHANNELS = 2;
inline constexpr std::size_t BRON_FRAMES = 512;

// The endless stereo source the output pulls ("mix source"): 512 frames of
// the mixer at a time, handed out interleaved, left first. A poisoned mixer
// lock gives silence.
class MixBron {
public:
    explicit MixBron(MixerHandle mixer) : mixer_(std::move(mixer)) {}

    // The next interleaved sample; never ends.
    float next();
    // Fills `out` with the next interleaved samples.
    void fill(std::span<float> out);

    static constexpr std::uint32_t channels() { return OUTPUT_CHANNELS; }
    static constexpr std::uint32_t sample_rate() { return OUTPUT_RATE; }

private:
    void refill();

    std::array<float, BRON_FRAMES> left_{};
    std::array<float, BRON_FRAMES> right_{};
    MixerHandle mixer_;
    std::size_t pos_ = std::numeric_limits<std::size_t>::max();
};

// The open output device that pulls a MixBron on the output library's
// thread. Closing it (the destructor) stops the pulls first.
class OutputStream {
public:
    // Opens the default device at 48 kHz, float stereo, and starts pulling
    // `source`, which must outlive the stream. The errors are the two
    // warnings' texts: "audio: geen uitvoerapparaat (...) — stil" or
    // "audio: afspelen lukt niet (...) — stil".
    static core::Result<std::unique_ptr<OutputStream>> open(MixBron& source);

    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    ~OutputStream();

    // The output library's driver name ("pulseaudio", "disk", ...).
    const std::string& driver() const { return driver_; }

private:
    OutputStream(std::uint32_t device, std::string driver) : device_(device), driver_(std::move(driver)) {}
    std::uint32_t device_;
    std::string driver_;
};

}  // namespace mirt::app::audio
