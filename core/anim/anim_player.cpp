// The animation player: track starts, advancing, cross-fades and the
// by-name starts of loops, held frames and gait blends.
#include "core/anim/anim_player.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/panic.h"

namespace mirt::core::anim {

namespace {

constexpr float MIN_DURATION = 1e-6f;

const AnimClip& clip_at(const std::vector<AnimClip>& clips, std::size_t i) {
    if (i >= clips.size()) {
        mirt::panic("animation track of clip " + std::to_string(i) + " past " +
                    std::to_string(clips.size()) + " clips");
    }
    return clips[i];
}

float duration_of(const std::vector<AnimClip>& clips, std::size_t i) {
    return std::max(clip_at(clips, i).duration, MIN_DURATION);
}

float wrap(float t, float d) {
    float r = std::fmod(t, d);
    if (r < 0.0f) r += d;
    return r;
}

void advance_track(const std::vector<AnimClip>& clips, AnimTrack& track, float dt) {
    if (track.kind == TrackKind::None || track.frozen) return;
    const float d = duration_of(clips, track.clip);
    const float step = track.cycle_rate ? *track.cycle_rate * d * dt : track.speed * dt;
    const float t = track.time + step;
    track.time = track.clamp ? std::clamp(t, 0.0f, d) : wrap(t, d);
}

}  // namespace

std::optional<std::size_t> AnimPlayer::find_clip(std::string_view name) const {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name == name) return i;
    }
    return std::nullopt;
}

void sample_track(const std::vector<AnimClip>& clips, const AnimTrack& track, Pose& pose) {
    if (track.kind == TrackKind::Blend && track.blend > 0.001f) {
        Pose first = pose;
        Pose second = pose;
        sample_into(clip_at(clips, track.clip), track.time, 1.0f, first);
        const AnimClip& b = clip_at(clips, track.second);
        const float phase = track.time / std::max(clip_at(clips, track.clip).duration, MIN_DURATION);
        sample_into(b, phase * b.duration, 1.0f, second);
        blend_toward(first, second, track.blend);
        pose = std::move(first);
        return;
    }
    sample_into(clip_at(clips, track.clip), track.time, 1.0f, pose);
}

void AnimPlayer::play(const AnimTrack& track, float fade) {
    if (fade_remaining > 0.0f && last_pose) {
        fade_source = *last_pose;
    } else {
        fade_source.reset();
    }
    previous = current;
    current = track;
    if (previous.kind == TrackKind::None) {
        fade_remaining = fade_length = 0.0f;
    } else {
        fade_remaining = fade_length = std::max(fade, 0.0f);
    }
}

void AnimPlayer::advance(float dt, Pose& pose) {
    advance_track(clips, previous, dt);
    advance_track(clips, current, dt);
    if (fade_remaining > 0.0f) fade_remaining = std::max(fade_remaining - dt, 0.0f);
    bool faded = false;
    if (previous.kind != TrackKind::None && current.kind != TrackKind::None) {
        const float p = fade_length > 0.0f ? 1.0f - fade_remaining / fade_length : 1.0f;
        const float w = p * p * (3.0f - 2.0f * p);
        if (w < 1.0f) {
            Pose target = pose;
            sample_track(clips, current, target);
            if (fade_source) {
                pose = *fade_source;
            } else {
                sample_track(clips, previous, pose);
            }
            blend_toward(pose, target, w);
            faded = true;
        }
    }
    if (!faded && current.kind != TrackKind::None) {
        sample_track(clips, current, pose);
        previous = AnimTrack{};
        fade_source.reset();
    }
    last_pose = pose;
}

bool AnimPlayer::play_loop(std::string_view name, float fade, float speed) {
    const auto clip = find_clip(name);
    if (!clip) return false;
    if (current.kind != TrackKind::None && current.clip == *clip && !current.clamp && !current.cycle_rate) {
        current.speed = speed;
        return true;
    }
    AnimTrack t;
    t.kind = TrackKind::Single;
    t.clip = *clip;
    t.speed = speed;
    play(t, fade);
    return true;
}

bool AnimPlayer::hold_at(std::string_view name, float fraction, float fade) {
    const auto clip = find_clip(name);
    if (!clip) return false;
    const float t = std::clamp(fraction, 0.0f, 1.0f) * clips[*clip].duration;
    if (current.kind != TrackKind::None && current.clip == *clip && current.frozen) {
        current.time = t;
        return true;
    }
    AnimTrack track;
    track.kind = TrackKind::Single;
    track.clip = *clip;
    track.time = t;
    track.speed = 0.0f;
    track.clamp = true;
    track.frozen = true;
    play(track, fade);
    return true;
}

bool AnimPlayer::play_blend(std::string_view a, std::string_view b, float weight, float cycle_rate,
                            float fade, float phase) {
    const auto ca = find_clip(a);
    const auto cb = find_clip(b);
    if (!ca || !cb) return false;
    const float w = std::clamp(weight, 0.0f, 1.0f);
    if (current.kind == TrackKind::None || !current.cycle_rate || current.clamp) {
        AnimTrack t;
        t.kind = TrackKind::Blend;
        t.clip = *ca;
        t.second = *cb;
        t.blend = w;
        t.time = wrap(phase, 1.0f) * clips[*ca].duration;
        t.speed = 1.0f;
        t.cycle_rate = cycle_rate;
        play(t, fade);
        return true;
    }
    current.time = current.time / duration_of(clips, current.clip) * clips[*ca].duration;
    current.clip = *ca;
    current.kind = TrackKind::Blend;
    current.second = *cb;
    current.blend = w;
    current.cycle_rate = cycle_rate;
    return true;
}

}  // namespace mirt::core::anim
