#pragma once
// The animation player of one figure: advances the playing clip (looping or
// clamped, at a speed or a cycle rate), plays two clips blended at a common
// phase, and cross-fades from whatever played before a new start.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/skeleton.h"

namespace mirt::core::anim {

enum class TrackKind : std::uint8_t { None, Single, Blend };

// What plays in one slot.
struct AnimTrack {
    TrackKind kind = TrackKind::None;
    std::size_t clip = 0;         // primary clip index
    std::size_t second = 0;       // Blend: the clip blended toward
    float blend = 0.0f;           // Blend: weight of the second clip, 0..1
    float time = 0.0f;            // seconds into the primary clip
    float speed = 1.0f;           // clip seconds per second without a cycle rate
    std::optional<float> cycle_rate;  // clip lengths per second
    bool clamp = false;           // stop at the ends instead of wrapping
    bool frozen = false;          // the time does not advance
};

struct AnimPlayer {
    AnimTrack current;
    AnimTrack previous;
    std::vector<AnimClip> clips;
    std::optional<Pose> last_pose;
    std::optional<Pose> fade_source;
    float fade_remaining = 0.0f;
    float fade_length = 0.0f;

    AnimPlayer() = default;
    explicit AnimPlayer(std::vector<AnimClip> clip_list) : clips(std::move(clip_list)) {}

    // The first clip of exactly that name.
    std::optional<std::size_t> find_clip(std::string_view name) const;

    // Starts a track with a cross-fade of `fade` seconds.
    void play(const AnimTrack& track, float fade);
    // Advances both tracks and the fade and writes the frame into `pose`,
    // which holds the values to start from (bones no clip drives keep them).
    void advance(float dt, Pose& pose);

    // Loops a clip; a loop of that clip already playing only gets the speed.
    bool play_loop(std::string_view name, float fade, float speed);
    // Holds a clip at a fraction of its length (clamped to 0..1).
    bool hold_at(std::string_view name, float fraction, float fade);
    // Two clips blended at a cycle rate; a running cycle keeps its phase.
    bool play_blend(std::string_view a, std::string_view b, float weight, float cycle_rate, float fade,
                    float phase);
};

// Samples one track into the pose.
void sample_track(const std::vector<AnimClip>& clips, const AnimTrack& track, Pose& pose);

}  // namespace mirt::core::anim
