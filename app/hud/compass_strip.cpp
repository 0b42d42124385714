// The compass strip: background, baseline, ticks, heading pointer, markers
// mapped from bearing to x, and the focus marker's caption.
#include "app/hud/compass_strip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/hud/hud.h"
#include "core/base/text.h"
#include "core/base/utf8.h"

namespace mirt::app::hud {

namespace {

constexpr float SIXTY_DEGREES = 1.0471976f;
constexpr Color LINE = {1.0f, 1.0f, 1.0f, 0.09f};
constexpr Color BRIGHT = {1.0f, 1.0f, 1.0f, 0.62f};
constexpr float CAPTION_SIZE = 11.0f;

Color with_alpha(const Color& c, float alpha) { return {c[0], c[1], c[2], alpha}; }

void draw_frame(Hud& hud, float cx, float y0, float w, float yb, float r) {
    const Color fill = {0.008023f, 0.008023f, 0.009134f, 0.55f};
    hud.shape_quad(cx - w / 2.0f, y0, cx + w / 2.0f, y0 + 46.0f, cx, y0 + 23.0f, w / 2.0f, 23.0f, 12.0f, 0.75f, 0.0f,
                   fill);
    hud.shape_quad(cx - w / 2.0f, y0, cx + w / 2.0f, y0 + 46.0f, cx, y0 + 23.0f, w / 2.0f, 23.0f, 12.0f, 0.75f, 1.0f,
                   LINE);
    hud.shape_quad(cx - r, yb, cx + r, yb + 1.0f, cx, yb + 0.5f, r, 0.5f, 0.0f, 0.5f, 0.0f, LINE);
    for (int k = -8; k <= 8; ++k) {
        const float x = cx + static_cast<float>(k) * r * 0.125f - 0.5f;
        const float h = k % 4 == 0 ? 5.0f : 2.0f;
        hud.shape_quad(x, yb - h, x + 1.0f, yb, x + 0.5f, yb - h / 2.0f, 0.5f, h / 2.0f, 0.0f, 0.5f, 0.0f,
                       k == 0 ? BRIGHT : LINE);
    }
    hud.triangle({cx - 3.0f, y0 + 5.0f}, {cx + 3.0f, y0 + 5.0f}, {cx, y0 + 9.0f}, BRIGHT);
}

void draw_marker(Hud& hud, const CompassMarker& m, bool focus, float cx, float yb, float r, float pulse) {
    const bool outside = std::fabs(m.bearing) > SIXTY_DEGREES;
    if (m.kind >= 2 && outside && !focus) return;
    const float a = std::clamp(m.bearing, -SIXTY_DEGREES, SIXTY_DEGREES);
    const float x = cx + a / SIXTY_DEGREES * r;
    const Color colour = with_alpha(m.colour, m.colour[3] * (m.kind <= 1 ? 0.95f : 0.5f));
    if (outside) {
        const float s = m.bearing < 0.0f ? -1.0f : 1.0f;
        hud.triangle({x + 4.0f * s, yb}, {x - 2.0f * s, yb - 3.5f}, {x - 2.0f * s, yb + 3.5f}, colour);
    } else if (m.kind <= 1) {
        hud.shape_quad(x - 8.0f, yb - 8.0f, x + 8.0f, yb + 8.0f, x, yb, 4.0f, 4.0f, 4.0f, 4.0f, 0.0f,
                       with_alpha(colour, 0.18f));
        hud.triangle({x, yb - 4.8f}, {x + 4.0f, yb}, {x - 4.0f, yb}, colour);
        hud.triangle({x - 4.0f, yb}, {x + 4.0f, yb}, {x, yb + 4.8f}, colour);
        if (m.kind == 1 && pulse > 0.0f) {
            const float t = hud.now() * 1.2f;
            const float f = t - std::floor(t);
            const float rho = 5.0f + 9.0f * f;
            hud.shape_quad(x - rho, yb - rho, x + rho, yb + rho, x, yb, rho, rho, rho, 0.75f, 1.0f,
                           with_alpha(colour, (1.0f - f) * 0.45f * pulse));
        }
    } else {
        hud.shape_quad(x - 2.0f, yb - 2.0f, x + 2.0f, yb + 2.0f, x, yb, 2.0f, 2.0f, 2.0f, 0.75f, 0.0f, colour);
    }
}

void draw_caption(Hud& hud, const CompassMarker& m, float cx, float y0, float w) {
    const std::string suffix = " · " + compass_distance_text(m.distance);
    std::string_view label = m.label;
    std::string caption = std::string(label) + suffix;
    std::size_t chars = core::utf8::count_chars(label);
    while (hud.logical_text_width(FONT_REGULAR, caption, CAPTION_SIZE) > w - 32.0f && chars >= 2) {
        --chars;
        label = core::utf8::first_chars(label, chars);
        caption = std::string(label) + suffix;
    }
    hud.text(FONT_REGULAR, caption, cx, y0 + 29.0f, CAPTION_SIZE, {0.0f, 0.0f, 0.0f, 0.279f}, ALIGN_CENTER);
    hud.text(FONT_REGULAR, caption, cx, y0 + 28.0f, CAPTION_SIZE, BRIGHT, ALIGN_CENTER);
}

}  // namespace

int compass_priority(std::uint8_t kind) {
    switch (kind) {
        case 0: return 3;
        case 1: return 4;
        case 3: return 2;
        default: return 1;
    }
}

std::optional<std::size_t> compass_focus(std::span<const CompassMarker> markers) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const CompassMarker& m = markers[i];
        if (!std::isfinite(m.bearing)) continue;
        if (best) {
            const CompassMarker& b = markers[*best];
            const int pm = compass_priority(m.kind);
            const int pb = compass_priority(b.kind);
            if (pm < pb || (pm == pb && std::fabs(m.bearing) > std::fabs(b.bearing))) continue;
        }
        best = i;
    }
    return best;
}

std::string compass_distance_text(float metres) {
    if (metres >= 1000.0f) return core::text::fixed(metres / 1000.0f, 1) + " km";
    return core::text::fixed(metres, 0) + " m";
}

void draw_compass_strip(Hud& hud, std::span<const CompassMarker> markers, float pulse, bool banner) {
    const float W = hud.logical_width();
    const float y0 = banner ? 50.0f : 12.0f;
    const float w = std::min(std::clamp(0.42f * W, 260.0f, 500.0f), std::max(W - 32.0f, 1.0f));
    const float cx = W / 2.0f;
    const float yb = y0 + 17.0f;
    const float r = w / 2.0f - 20.0f;
    draw_frame(hud, cx, y0, w, yb, r);

    const std::optional<std::size_t> focus = compass_focus(markers);
    std::vector<std::size_t> order;
    order.reserve(markers.size());
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (std::isfinite(markers[i].bearing)) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compass_priority(markers[a].kind) < compass_priority(markers[b].kind);
    });
    for (const std::size_t i : order) draw_marker(hud, markers[i], focus == i, cx, yb, r, pulse);
    if (focus) draw_caption(hud, markers[*focus], cx, y0, w);
}

}  // namespace mirt::app::hud
