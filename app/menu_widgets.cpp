// The shared menu widgets: row frame, meter bar, switch, key hint, key tile
// and word wrap. Every number here is what the widget hands to the Hud.
//
// Sections: [SECTION] Helpers, [SECTION] Menu item frame,
// [SECTION] Meter bar, [SECTION] Toggle switch, [SECTION] Key hint and tile,
// [SECTION] Word wrap
#include "app/menu_widgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/hud/hud.h"
#include "core/base/hash.h"
#include "core/base/panic.h"
#include "core/base/utf8.h"

namespace mirt::app::menu_widgets {

using hud::Hud;

// ============================================================================
// [SECTION] Helpers
// ============================================================================

namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
// Every widget here: a line of size z is centred on a line c at top c − 0.58 z.
constexpr float CENTRE_RISE = 0.58f;

// A box (x, y, w, h) drawn as one shape quad whose rectangle is grown by
// `grow` on every side; centre and half size stay the box's.
void box(Hud& hud, float x, float y, float w, float h, float grow, float radius, float feather,
         float border, Color color) {
    hud.shape_quad(x - grow, y - grow, x + w + grow, y + h + grow, x + w * 0.5f, y + h * 0.5f,
                   w * 0.5f, h * 0.5f, radius, feather, border, color);
}

float pixel_size(const Hud& hud, float size) {
    return std::fmax(std::round(size * hud.scale()), 4.0f);
}

// The diagonal shine band that crosses a widget for 0.7 s and repeats every
// 3.6 s; its timer is the appearance age of FNV-1a("sweep" + id bytes).
void sweep_sheen(Hud& hud, std::uint64_t id, float x, float y, float w, float h, float radius,
                 float strength) {
    core::hash::Fnv1a64 key;
    key.write("sweep");
    key.write_u64_le(id);
    float age = hud.appear_age(key.state);
    if (age >= 3.6f) age = std::fmod(age - 3.6f, 3.6f);
    if (!(age < 0.7f)) return;
    const float t = std::clamp(age / 0.7f, 0.0f, 1.0f);
    const float e = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    const float half_travel = (w + 0.55f * h) * 0.5f + 40.0f;
    const float d = 2.0f * half_travel * e - half_travel;
    const Color c{1.0f, 1.0f, 1.0f, 0.18f * strength};
    hud.rect_four_colours(x, y, w, h, std::fmin(radius, 5.0f), 0.0f, hud::MODE_SHEEN, {d, 18.0f},
                          {c, c, c, c});
}

// The meter palette: one array per channel and end, indexed by style.
constexpr float METER_LEFT_R[5] = {0.0762f, 0.6200f, 1.0000f, 0.2051f, 1.0000f};
constexpr float METER_LEFT_G[5] = {0.3813f, 0.8000f, 0.2542f, 0.9734f, 0.7605f};
constexpr float METER_LEFT_B[5] = {1.0000f, 1.0000f, 0.2542f, 0.4342f, 0.2542f};
constexpr float METER_LEFT_A[5] = {1.0f, 0.20f, 1.0f, 1.0f, 1.0f};
constexpr float METER_RIGHT_R[5] = {0.0080f, 0.4500f, 0.6939f, 0.0086f, 0.8879f};
constexpr float METER_RIGHT_G[5] = {0.0612f, 0.6200f, 0.0194f, 0.3916f, 0.3231f};
constexpr float METER_RIGHT_B[5] = {0.5520f, 1.0000f, 0.0497f, 0.1022f, 0.0060f};
constexpr float METER_RIGHT_A[5] = {1.0f, 0.07f, 1.0f, 1.0f, 1.0f};

}  // namespace

std::array<Color, 2> meter_style_colours(std::uint8_t style) {
    if (style >= METER_STYLE_COUNT) {
        panic("meter style " + std::to_string(style) + " out of range 0 to 4");
    }
    return {Color{METER_LEFT_R[style], METER_LEFT_G[style], METER_LEFT_B[style],
                  METER_LEFT_A[style]},
            Color{METER_RIGHT_R[style], METER_RIGHT_G[style], METER_RIGHT_B[style],
                  METER_RIGHT_A[style]}};
}

// ============================================================================
// [SECTION] Menu item frame
// ============================================================================

MenuItemPop menu_item_frame(Hud& hud, std::uint64_t id, float x, float y, float w, float h,
                            float radius, bool selected, bool hovered) {
    const float r = std::fmin(radius, 5.0f);
    const float target = selected ? 0.02f : (hovered ? 0.012f : 0.0f);
    const float s = hud.spring(id, target, 520.0f, 34.0f);
    const MenuItemPop pop{hud.vertices().size(), x + w * 0.5f, y + h * 0.5f, 1.0f + s};

    if (selected) {
        box(hud, x, y + 6.0f, w, h, 14.0f, r, 14.0f, 0.0f, {0.0f, 0.01f, 0.04f, 0.4f});
        const float t = hud.now();
        const float p = (std::sin(t * 0.6f * TWO_PI) * 0.5f + 0.5f) * 4.0f + 6.0f;
        box(hud, x, y, w, h, p, r, std::fmax(p, 1.0f), 0.0f, {0.0999f, 0.4793f, 1.0f, 0.35f});
        hud.gradient_rect(x, y, w, h, r, {0.0080f, 0.0612f, 0.5520f, 0.85f},
                          {0.03f, 0.08f, 0.22f, 0.75f}, 0.0f);
        hud.gradient_rect(x, y, w * 0.5f, h, r, {0.0762f, 0.3813f, 1.0f, 0.25f},
                          {0.0762f, 0.3813f, 1.0f, 0.0f}, 0.0f);
        sweep_sheen(hud, id, x, y, w, h, r, 1.0f);
        box(hud, x, y, w, h, 0.0f, r, 0.75f, 1.5f, {0.2122f, 0.6867f, 1.0f, 1.0f});
        box(hud, x, y + 4.0f, 3.0f, h - 8.0f, 0.0f, 1.5f, 0.75f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    } else if (hovered) {
        hud.gradient_rect(x, y, w, h, r, {0.7f, 0.85f, 1.0f, 0.13f}, {0.7f, 0.85f, 1.0f, 0.05f},
                          0.0f);
        box(hud, x, y, w, h, 0.0f, r, 0.75f, 1.0f, {0.2122f, 0.6867f, 1.0f, 0.55f});
    } else {
        hud.gradient_rect(x, y, w, h, r, {1.0f, 1.0f, 1.0f, 0.075f}, {1.0f, 1.0f, 1.0f, 0.03f},
                          30.0f);
        hud.gradient_rect_soft(x, y, w, h, r, 1.0f, {1.0f, 1.0f, 1.0f, 0.14f},
                               {1.0f, 1.0f, 1.0f, 0.03f}, 90.0f);
    }
    return pop;
}

void pop_vertices(Hud& hud, const MenuItemPop& pop) {
    if (std::fabs(pop.scale - 1.0f) < 0.0001f) return;
    std::vector<hud::HudVertex>& verts = hud.vertices_mut();
    for (std::size_t i = pop.first_vertex; i < verts.size(); ++i) {
        verts[i].pos[0] = pop.cx + (verts[i].pos[0] - pop.cx) * pop.scale;
        verts[i].pos[1] = pop.cy + (verts[i].pos[1] - pop.cy) * pop.scale;
    }
}

// ============================================================================
// [SECTION] Meter bar
// ============================================================================

void meter_bar(Hud& hud, std::uint64_t id, float x, float y, float w, float h, float fraction,
               std::uint8_t style) {
    const std::array<Color, 2> ends = meter_style_colours(style);
    const float r = std::fmin(h * 0.5f, 2.0f);
    box(hud, x, y, w, h, 0.0f, r, 0.75f, 0.0f, {0.0f, 0.0f, 0.0f, 0.35f});
    box(hud, x, y, w, h, 0.0f, r, 0.75f, 1.0f, {1.0f, 1.0f, 1.0f, 0.1f});

    // A NaN would stay in the eased value for good; it shows as empty.
    if (std::isnan(fraction)) fraction = 0.0f;
    const float e = hud.ease(id, std::clamp(fraction, 0.0f, 1.0f), 5.0f);
    const float floor = fraction > 0.0f ? h : 0.0f;
    const float f = std::fmax(e * w, floor);
    if (f <= 0.5f) return;

    hud.gradient_rect(x, y, f, h, r, ends[0], ends[1], 0.0f);
    const Color stripe{1.0f, 1.0f, 1.0f, 0.07f};
    hud.rect_four_colours(x, y, f, h, r, 0.0f, hud::MODE_STRIPES, {10.0f, hud.now() * 14.0f},
                          {stripe, stripe, stripe, stripe});
    box(hud, x, y, f, 1.0f, 0.0f, 0.5f, 0.75f, 0.0f, {1.0f, 1.0f, 1.0f, 0.35f});

    const float cap_x = x + f - 2.0f;
    const Color& left = ends[0];
    const Color glow{left[0] + (1.0f - left[0]) * 0.5f, left[1] + (1.0f - left[1]) * 0.5f,
                     left[2] + (1.0f - left[2]) * 0.5f, 0.5f};
    box(hud, cap_x, y, 2.0f, h, 6.0f, 1.0f, 6.0f, 0.0f, glow);
    box(hud, cap_x, y, 2.0f, h, 0.0f, 1.0f, 0.75f, 0.0f, {1.0f, 1.0f, 1.0f, 0.9f});
}

// ============================================================================
// [SECTION] Toggle switch
// ============================================================================

float toggle_switch(Hud& hud, std::uint64_t id, float x, float y, bool on) {
    constexpr float W = 46.0f, H = 26.0f, KNOB = 20.0f;
    const float s = hud.spring(id, on ? 1.0f : 0.0f, 520.0f, 24.0f);
    const float k = std::clamp(s, 0.0f, 1.0f);
    const Color c0{1.0f - 0.9238f * k, 1.0f - 0.6187f * k, 1.0f, 0.14f + 0.86f * k};
    const Color c1{1.0f - 0.9920f * k, 1.0f - 0.9388f * k, 1.0f - 0.4480f * k, 0.06f + 0.94f * k};
    hud.rect_four_colours(x, y, W, H, 3.0f, 0.0f, hud::MODE_SHAPE, {-1.0f, -1.0f},
                          {c0, c0, c1, c1});
    box(hud, x, y, W, H, 0.0f, 3.0f, 0.75f, 1.0f, {1.0f, 1.0f, 1.0f, 0.18f + 0.25f * k});

    // The unclamped spring: the knob overshoots and settles.
    const float kx = x + 3.0f + 20.0f * s;
    box(hud, kx, y + 5.0f, KNOB, KNOB, 4.0f, 2.0f, 4.0f, 0.0f, {0.0f, 0.01f, 0.04f, 0.35f});
    box(hud, kx, y + 3.0f, KNOB, KNOB, 0.0f, 2.0f, 0.75f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    return W;
}

// ============================================================================
// [SECTION] Key hint and tile
// ============================================================================

float key_hint(Hud& hud, float x, float y, std::string_view key, std::string_view caption) {
    constexpr float SIZE = 11.5f;
    const float kw = hud.label_width(x, y, key);
    const std::string upper = core::utf8::to_uppercase(caption);
    const float cw = hud.spaced_text(upper, x + kw + 9.0f, y + 12.0f - CENTRE_RISE * SIZE, SIZE,
                                     1.3f, {1.0f, 1.0f, 1.0f, 0.62f}, hud::ALIGN_LEFT);
    return kw + 9.0f + cw;
}

float glyph_tile(Hud& hud, float x, float y, std::string_view text, float size) {
    const float tw = 1.3f * size;
    box(hud, x, y + 3.0f, tw, size, 8.0f, 3.0f, 8.0f, 0.0f, {0.0f, 0.01f, 0.04f, 0.3f});
    hud.gradient_rect(x, y, tw, size, 3.0f, {1.0f, 1.0f, 1.0f, 0.2f}, {1.0f, 1.0f, 1.0f, 0.07f},
                      90.0f);
    hud.gradient_rect_soft(x, y, tw, size, 3.0f, 1.0f, {1.0f, 1.0f, 1.0f, 0.55f},
                           {1.0f, 1.0f, 1.0f, 0.1f}, 90.0f);
    const float z = 0.46f * size;
    const float cx = x + tw * 0.5f;
    const float top = y + size * 0.5f - CENTRE_RISE * z;
    const float drop = std::clamp(0.06f * z, 1.0f, 3.0f);
    hud.text(hud::FONT_BOLD, text, cx, top + drop, z, {0.0f, 0.0f, 0.0f, 0.4f},
             hud::ALIGN_CENTER);
    hud.text(hud::FONT_BOLD, text, cx, top, z, {1.0f, 1.0f, 1.0f, 1.0f}, hud::ALIGN_CENTER);
    return tw;
}

// ============================================================================
// [SECTION] Word wrap
// ============================================================================

std::vector<std::string> wrap_text(const Hud& hud, std::string_view text, float size,
                                   float max_width) {
    const float px = pixel_size(hud, size);
    auto width = [&](std::string_view s) {
        return hud.text_width(hud::FONT_REGULAR, s, px) / hud.scale();
    };

    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Skip a run of white space, then take the word up to the next one.
        while (pos < text.size()) {
            const core::utf8::Decoded d = core::utf8::decode(text, pos);
            if (!core::utf8::is_white_space(d.code_point)) break;
            pos += d.length;
        }
        const std::size_t start = pos;
        while (pos < text.size()) {
            const core::utf8::Decoded d = core::utf8::decode(text, pos);
            if (core::utf8::is_white_space(d.code_point)) break;
            pos += d.length;
        }
        if (pos == start) break;
        const std::string_view word = text.substr(start, pos - start);

        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (width(candidate) > max_width && !line.empty()) {
            lines.push_back(std::move(line));
            line = std::string(word);
        } else {
            line = std::move(candidate);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace mirt::app::menu_widgets
