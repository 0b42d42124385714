#pragma once
// One-off sounds that scenes and simulations queue for the soundscape to
// play at the end of the frame, without holding the audio themselves.

#include <cstdint>

namespace mirt::core::audio {

// The kinds built so far: the short synthesised cue A and the thud of a
// body hitting the ground.
enum class AmbientKind : std::uint8_t { CueA = 0, BodyThud = 2 };

struct AmbientEvent {
    AmbientKind kind = AmbientKind::CueA;
    float strength = 0.0f;  // a thud's impact speed, m/s
};

}  // namespace mirt::core::audio
