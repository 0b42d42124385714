// The Hud's frame: start of frame, hit areas and hover, clipping, per-id
// animation values and snapshots of a frame's draw list. The shapes are in
// shapes.cpp.
//
// Sections: [SECTION] Frame, [SECTION] Hit areas and clipping,
// [SECTION] Animation, [SECTION] Snapshots
#include "app/hud/hud.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"

namespace mirt::app::hud {

namespace {

constexpr float MIN_UI_SCALE = 0.5f;
constexpr float MAX_FRAME_DT = 0.1f;
constexpr float SPRING_STEP = 1.0f / 240.0f;
constexpr std::uint32_t SPRING_MAX_STEPS = 32;
// Appearance records not asked for in this many frames are swept, on every
// frame whose number is a multiple of it.
constexpr std::uint64_t APPEARANCE_SWEEP_FRAMES = 600;

std::optional<HudAction> find_hit(const std::vector<HitArea>& areas, float x, float y) {
    for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
        if (it->x0 <= x && x <= it->x1 && it->y0 <= y && y <= it->y1) return it->action;
    }
    return std::nullopt;
}

}  // namespace

// ============================================================================
// [SECTION] Frame
// ============================================================================

void Hud::begin_frame(std::uint32_t physical_width, std::uint32_t physical_height,
                      float ui_scale, float time, std::optional<std::array<float, 2>> pointer) {
    photo_drawn = false;

    scale_ = std::fmax(ui_scale, MIN_UI_SCALE);
    logical_size_[0] = static_cast<float>(physical_width) / scale_;
    logical_size_[1] = static_cast<float>(physical_height) / scale_;

    // Hover is decided on the frame just finished: the element drawn last wins.
    hover_ = pointer ? find_hit(hit_areas_, (*pointer)[0], (*pointer)[1]) : std::nullopt;

    vertices_.clear();
    hit_areas_.clear();
    segments_.clear();
    clip_stack_.clear();
    segments_.push_back(ClipSegment{});
    clip_ = ClipSegment{};

    dt_ = std::fmin(std::fmax(time - previous_time_, 0.0f), MAX_FRAME_DT);
    previous_time_ = time;
    now_ = time;

    ++frame_;

    // A glyph did not fit last frame: start the atlas over.
    if (atlas_.full) {
        atlas_.reset();
        glyphs_.clear();
    }

    if (frame_ % APPEARANCE_SWEEP_FRAMES == 0) {
        std::erase_if(appearances_, [&](const auto& entry) {
            return frame_ - entry.second.last_frame >= APPEARANCE_SWEEP_FRAMES;
        });
    }
}

// ============================================================================
// [SECTION] Hit areas and clipping
// ============================================================================

std::optional<HudAction> Hud::hit_test(float x, float y) const {
    return find_hit(hit_areas_, x, y);
}

void Hud::add_hit_area(HudAction action, float x0, float y0, float x1, float y1) {
    if (clip_.kind == 1) {
        x0 = std::fmax(x0, clip_.x);
        x1 = std::fmin(x1, clip_.x + clip_.w);
        y0 = std::fmax(y0, clip_.y);
        y1 = std::fmin(y1, clip_.y + clip_.h);
    }
    if (x0 < x1 && y0 < y1) hit_areas_.push_back(HitArea{action, x0, y0, x1, y1});
}

void Hud::push_segment() {
    ClipSegment seg = clip_;
    seg.first_vertex = vertices_.size();
    segments_.push_back(seg);
}

void Hud::push_clip(float x, float y, float w, float h) {
    clip_stack_.push_back(clip_);
    clip_ = ClipSegment{1, x, y, w, h, 0};
    push_segment();
}

void Hud::pop_clip() {
    if (clip_stack_.empty()) {
        clip_.kind = 0;
    } else {
        clip_ = clip_stack_.back();
        clip_stack_.pop_back();
    }
    push_segment();
}

// ============================================================================
// [SECTION] Animation
// ============================================================================

float Hud::spring(std::uint64_t id, float target, float stiffness, float damping) {
    Spring& st = springs_.try_emplace(id, Spring{target, 0.0f}).first->second;
    std::uint32_t n = core::num::sat_cast<std::uint32_t>(std::ceil(dt_ / SPRING_STEP));
    if (n == 0) n = 1;
    n = std::min(n, SPRING_MAX_STEPS);
    const float h = dt_ / static_cast<float>(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        st.velocity += (-stiffness * (st.value - target) - damping * st.velocity) * h;
        st.value += h * st.velocity;
    }
    return st.value;
}

float Hud::ease(std::uint64_t id, float target, float rate) {
    float& value = eases_.try_emplace(id, target).first->second;
    value = value + (target - value) * (1.0f - std::exp(-dt_ * rate));
    return value;
}

float Hud::appear_age(std::uint64_t id) {
    float start = now_;
    const auto it = appearances_.find(id);
    // Still running when it was asked for in this or the previous frame.
    if (it != appearances_.end() && it->second.last_frame + 1 >= frame_) start = it->second.start;
    appearances_[id] = Appearance{start, frame_};
    return std::fmax(now_ - start, 0.0f);
}

// ============================================================================
// [SECTION] Snapshots
// ============================================================================

HudSnapshot Hud::snapshot() const {
    HudSnapshot snap;
    snap.vertices = vertices_;
    snap.segments = segments_;
    snap.logical_size[0] = logical_size_[0];
    snap.logical_size[1] = logical_size_[1];
    snap.atlas_generation = atlas_.generation;
    return snap;
}

void Hud::append_snapshot(const HudSnapshot& snap, float ox, float oy, float s) {
    // Its glyph rectangles point into an atlas that no longer exists.
    if (snap.atlas_generation != atlas_.generation) return;
    const std::uint64_t base = vertices_.size();
    for (const ClipSegment& seg : snap.segments) {
        ClipSegment out = seg;
        out.first_vertex = base + seg.first_vertex;
        if (seg.kind == 1) {
            out.x = seg.x * s + ox;
            out.y = seg.y * s + oy;
            out.w = seg.w * s;
            out.h = seg.h * s;
        }
        segments_.push_back(out);
    }
    vertices_.reserve(vertices_.size() + snap.vertices.size());
    for (HudVertex v : snap.vertices) {
        v.pos[0] = v.pos[0] * s + ox;
        v.pos[1] = v.pos[1] * s + oy;
        v.local[0] *= s;
        v.local[1] *= s;
        v.half[0] *= s;
        v.half[1] *= s;
        const float mode = v.params[3];
        if (mode > 2.5f && mode < 3.5f) {
            // Ring segment: x and z are angles and stay; only the feather is a length.
            v.params[1] *= s;
        } else {
            v.params[0] *= s;  // corner radius
            v.params[1] *= s;  // feather
            v.params[2] *= s;  // border
        }
        vertices_.push_back(v);
    }
    push_segment();
}

}  // namespace mirt::app::hud
