// Audio output: the mix source and the SDL output device.
#include "app/audio/uitvoer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string_view>

#include "core/base/log.h"
#include "core/base/panic.h"

namespace mirt::app::audio {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::audio::uitvoer";

// The device's own buffer in frames; SDL converts to the device's format.
constexpr Uint16 DEVICE_FRAMES = 1024;

void pull(void* userdata, Uint8* stream, int len) {
    flush_denormals_on_this_thread();
    auto* source = static_cast<MixBron*>(userdata);
    source->fill({reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float)});
}

std::string no_device(std::string_view reason) {
    return "audio: geen uitvoerapparaat (" + std::string(reason) + ") — stil";
}

}  // namespace

// ---------------------------------------------------------------------------
// MixBron
// ---------------------------------------------------------------------------

void MixBron::refill() {
    try {
        auto guard = mixer_->lock();
        if (!guard.poisoned()) {
            guard->mix(left_, right_);
            return;
        }
    } catch (const PanicUnwind&) {
        // A panic while mixing poisons the lock on its way out (the frame
        // thread stops at its next use); this thread only falls silent.
    }
    left_.fill(0.0f);
    right_.fill(0.0f);
}

float MixBron::next() {
    if (pos_ < 2 * BRON_FRAMES) {
        const float s = (pos_ % 2 == 0) ? left_[pos_ / 2] : right_[pos_ / 2];
        pos_ += 1;
        return s;
    }
    refill();
    pos_ = 1;
    return left_[0];
}

void MixBron::fill(std::span<float> out) {
    for (float& s : out) s = next();
}

// ---------------------------------------------------------------------------
// OutputStream
// ---------------------------------------------------------------------------

core::Result<std::unique_ptr<OutputStream>> OutputStream::open(MixBron& source) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return core::Err(no_device(SDL_GetError()));

    SDL_AudioSpec want{};
    want.freq = static_cast<int>(MixBron::sample_rate());
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(MixBron::channels());
    want.samples = DEVICE_FRAMES;
    want.callback = pull;
    want.userdata = &source;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts our stream to the device.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, 0);
    if (device == 0) {
        std::string error = no_device(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return core::Err(std::move(error));
    }
    SDL_PauseAudioDevice(device, 0);
    if (SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_PLAYING) {
        std::string error = "audio: afspelen lukt niet (" + std::string(SDL_GetError()) + ") — stil";
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return core::Err(std::move(error));
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    auto stream = std::unique_ptr<OutputStream>(new OutputStream(device, driver ? driver : ""));
    MIRT_INFO(LOG_TARGET, "audio: uitvoer via SDL2 ({}), {} Hz", stream->driver(), MixBron::sample_rate());
    return stream;
}

OutputStream::~OutputStream() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace mirt::app::audio
