// The animated wordmark: glow, six letters with shadow, gradient and a
// staggered slide-in, and the underline growing out from the centre.
#include "app/wordmark.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/hud/hud.h"
#include "core/base/utf8.h"

namespace mirt::app::wordmark {

using hud::Color;
using hud::Hud;

namespace {

float ease_out_cubic(float p) { return 1.0f - (1.0f - p) * (1.0f - p) * (1.0f - p); }

}  // namespace

float wordmark_width(const Hud& hud, float size) {
    return hud.spaced_text_width(WORDMARK, size, letter_spacing(size));
}

float draw_wordmark(Hud& hud, float cx, float top, float size, float t) {
    const float sp = letter_spacing(size);
    const float total = wordmark_width(hud, size);
    const float px = std::fmax(std::round(size * hud.scale()), 4.0f);

    const float glow_hx = 0.35f * total, glow_hy = 0.25f * size, grow = 0.8f * size;
    const float glow_cy = top + 0.5f * size;
    hud.shape_quad(cx - glow_hx - grow, glow_cy - glow_hy - grow, cx + glow_hx + grow,
                   glow_cy + glow_hy + grow, cx, glow_cy, glow_hx, glow_hy, 0.25f * size,
                   std::fmax(grow, 1.0f), 0.0f, {0.0467f, 0.2582f, 1.0f, 0.18f});

    // The gradient runs from white at 0.2 × size below the top to light blue
    // at 0.95 × size.
    const float grad_top = top + 0.2f * size;
    const float grad_span = std::fmax(0.75f * size, 0.001f);

    float x = cx - total * 0.5f;
    std::size_t at = 0;
    for (int i = 0; at < WORDMARK.size(); ++i) {
        const std::size_t len = core::utf8::decode(WORDMARK, at).length;
        const std::string_view letter = WORDMARK.substr(at, len);
        at += len;

        const float w = hud.text_width(hud::FONT_BOLD, letter, px) / hud.scale();
        const std::size_t shadow_first = hud.vertices().size();
        hud.text(hud::FONT_BOLD, letter, x, top + 3.0f, size, {0.0f, 0.02f, 0.1f, 0.5f},
                 hud::ALIGN_LEFT);
        const std::size_t letter_first = hud.vertices().size();
        hud.text(hud::FONT_BOLD, letter, x, top, size, {1.0f, 1.0f, 1.0f, 1.0f}, hud::ALIGN_LEFT);

        std::vector<hud::HudVertex>& verts = hud.vertices_mut();
        for (std::size_t v = letter_first; v < verts.size(); ++v) {
            const float g = std::clamp((verts[v].pos[1] - grad_top) / grad_span, 0.0f, 1.0f);
            verts[v].color[0] = 1.0f - 0.67685676f * g;
            verts[v].color[1] = 1.0f - 0.31331456f * g;
            verts[v].color[2] = 1.0f;
        }

        // Each letter starts 0.03 s after the previous one and takes 0.35 s.
        const float p = std::clamp((t - 0.03f * static_cast<float>(i)) / 0.35f, 0.0f, 1.0f);
        const float e = ease_out_cubic(p);
        const float shift = (1.0f - e) * 0.3f * size;
        for (std::size_t v = shadow_first; v < verts.size(); ++v) {
            verts[v].pos[0] += shift;
            if (e < 0.999f) verts[v].color[3] *= std::fmax(e, 0.0f);
        }

        x += w + sp;
    }

    const float p = std::clamp((t - 0.3f) * 2.0f, 0.0f, 1.0f);
    const float half_len = ease_out_cubic(p) * total * 0.5f;
    const float line_y = top + 1.08f * size;
    const Color centre{0.5f, 0.85f, 1.0f, 0.9f}, outer{0.5f, 0.85f, 1.0f, 0.0f};
    hud.rect_four_colours(cx - half_len, line_y, half_len, 1.5f, 0.75f, 0.0f, hud::MODE_SHAPE,
                          {-1.0f, -1.0f}, {outer, centre, centre, outer});
    hud.rect_four_colours(cx, line_y, half_len, 1.5f, 0.75f, 0.0f, hud::MODE_SHAPE,
                          {-1.0f, -1.0f}, {centre, outer, outer, centre});

    return 1.2f * size;
}

}  // namespace mirt::app::wordmark
