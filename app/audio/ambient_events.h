#pragma once
// The ambient event queue's player: what each queued one-off sound plays
// and the frame's drain, and the distance rule of positional effects by
// file name.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/audio/ambient_events.h"

namespace mirt::app::audio {

struct Audio;

// (reference distance, maximum distance) in metres for an effect's file name.
std::pair<float, float> sound_distance_range(std::string_view name);

// What one event plays: a named effect from the bank, or run-time samples
// (mono, 44,100 Hz) when the name is empty. Never positioned so far.
struct AmbientSound {
    std::string name;
    std::vector<float> samples;
    float volume = 0.0f;
    float pitch = 1.0f;
};
AmbientSound ambient_sound(const core::audio::AmbientEvent& event);

// Empties the queue, playing its events in order on the effects bus; without
// an audio they are dropped unplayed.
void drain_ambient_events(std::vector<core::audio::AmbientEvent>& queue, Audio* audio);

}  // namespace mirt::app::audio
