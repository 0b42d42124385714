// Overlay text: the face per character (with the fallback face), widths
// from advances and legacy kerning, glyphs rasterised on demand at the
// physical pixel size and packed into the atlas, and the text calls.
#include "app/hud/hud.h"

#include <algorithm>
#include <cmath>

#include "app/hud/raster.h"
#include "core/base/num.h"
#include "core/base/utf8.h"

namespace mirt::app::hud {

namespace {

// The physical pixel size of a logical text size.
std::uint32_t pixel_size(float size, float scale) {
    return std::max(core::num::sat_cast<std::uint32_t>(std::round(size * scale)),
                    std::uint32_t{4});
}

// Walks an outline into the accumulator, mapping font units with `s` and
// the bitmap's top-left corner (left, top) in pixels.
void rasterise(const GlyphOutline& outline, float s, float left, float top,
               CoverageAccumulator& acc) {
    auto map = [&](const float (&p)[2]) { return RasterPoint{p[0] * s - left, -p[1] * s - top}; };
    RasterPoint start{}, cur{};
    bool open = false;
    auto close = [&] {
        if (open && (cur.x != start.x || cur.y != start.y)) acc.line(cur, start);
    };
    for (const OutlineCommand& c : outline.commands) {
        switch (c.kind) {
            case OutlineCommand::Move:
                close();
                start = cur = map(c.p[0]);
                open = true;
                break;
            case OutlineCommand::Line: {
                const RasterPoint p = map(c.p[0]);
                acc.line(cur, p);
                cur = p;
                break;
            }
            case OutlineCommand::Quad: {
                const RasterPoint p = map(c.p[1]);
                acc.quad(cur, map(c.p[0]), p);
                cur = p;
                break;
            }
            case OutlineCommand::Cubic: {
                const RasterPoint p = map(c.p[2]);
                acc.cubic(cur, map(c.p[0]), map(c.p[1]), p);
                cur = p;
                break;
            }
        }
    }
    close();
}

// The bytes of the character that starts at `at`.
std::string_view one_char(std::string_view text, std::size_t at) {
    return text.substr(at, core::utf8::decode(text, at).length);
}

}  // namespace

Hud::FontChoice Hud::choose_font(std::uint8_t font, char32_t c) const {
    if (font > FONT_FALLBACK) font = FONT_REGULAR;
    const std::uint32_t g = fonts_[font].glyph_index(c);
    if (g != 0) return {font, g};
    // A face without a glyph for white space still lays it out (its glyph 0
    // has no outline but an advance).
    if (core::utf8::is_white_space(c)) return {font, 0};
    return {FONT_FALLBACK, fonts_[FONT_FALLBACK].glyph_index(c)};
}

float Hud::px_scale(std::uint8_t font, float px) const {
    const Font& f = fonts_[font];
    return px / static_cast<float>(f.ascender() - f.descender());
}

template <class At>
float Hud::walk_glyphs(std::uint8_t font, std::string_view text, float px, float pen,
                       At&& at) const {
    int prev_font = -1;
    std::uint32_t prev_glyph = 0;
    for (char32_t c : core::utf8::chars(text)) {
        const FontChoice ch = choose_font(font, c);
        const Font& f = fonts_[ch.font];
        const float s = px_scale(ch.font, px);
        if (prev_font == ch.font) pen += static_cast<float>(f.kerning(prev_glyph, ch.glyph)) * s;
        prev_font = ch.font;
        prev_glyph = ch.glyph;
        at(c, ch, pen);
        pen += static_cast<float>(f.advance(ch.glyph)) * s;
    }
    return pen;
}

float Hud::text_width(std::uint8_t font, std::string_view text, float px) const {
    return walk_glyphs(font, text, px, 0.0f, [](char32_t, FontChoice, float) {});
}

float Hud::logical_text_width(std::uint8_t font, std::string_view text, float size) const {
    return text_width(font, text, std::fmax(std::round(size * scale_), 4.0f)) / scale_;
}

const GlyphEntry* Hud::glyph(char32_t c, std::uint8_t font, std::uint32_t glyph_id,
                             std::uint32_t px) {
    const GlyphKey key{static_cast<std::uint32_t>(c), font, px};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    // Full: nothing new until the next frame starts the atlas over.
    if (atlas_.full) return nullptr;

    const Font& f = fonts_[font];
    const std::optional<GlyphOutline> outline = f.outline(glyph_id);
    if (!outline) return &glyphs_.emplace(key, GlyphEntry{}).first->second;

    const float s = px_scale(font, static_cast<float>(px));
    const float left = std::floor(static_cast<float>(outline->xmin) * s);
    const float top = std::floor(static_cast<float>(-outline->ymax) * s);
    const float right = std::ceil(static_cast<float>(outline->xmax) * s);
    const float bottom = std::ceil(static_cast<float>(-outline->ymin) * s);
    const std::uint32_t w = core::num::sat_cast<std::uint32_t>(right - left);
    const std::uint32_t h = core::num::sat_cast<std::uint32_t>(bottom - top);

    const std::optional<AtlasSlot> slot = atlas_.place(w, h);
    if (!slot) return nullptr;

    CoverageAccumulator acc(w, h);
    rasterise(*outline, s, left, top, acc);
    atlas_.write(*slot, w, h, acc.coverage());

    const float size = static_cast<float>(ATLAS_SIZE);
    GlyphEntry e;
    e.has_bitmap = true;
    e.u0 = static_cast<float>(slot->x) / size;
    e.v0 = static_cast<float>(slot->y) / size;
    e.u1 = static_cast<float>(slot->x + w + 1) / size;
    e.v1 = static_cast<float>(slot->y + h + 1) / size;
    e.quad_w = static_cast<float>(w + 1);
    e.quad_h = static_cast<float>(h + 1);
    e.offset_x = left;
    e.offset_y = top;
    return &glyphs_.emplace(key, e).first->second;
}

float Hud::text(std::uint8_t font, std::string_view text, float x, float y, float size,
                Color color, std::uint8_t align) {
    const std::uint32_t px = pixel_size(size, scale_);
    const float pxf = static_cast<float>(px);
    const float total = text_width(font, text, pxf);

    float pen = x * scale_;
    if (align == ALIGN_CENTER) pen -= 0.5f * total;
    if (align == ALIGN_RIGHT) pen -= total;
    pen = std::round(pen);
    const float baseline = std::round(0.93f * pxf + y * scale_);

    walk_glyphs(font, text, pxf, pen, [&](char32_t c, FontChoice ch, float at) {
        if (const GlyphEntry* e = glyph(c, ch.font, ch.glyph, px); e != nullptr && e->has_bitmap) {
            const float gx = at + e->offset_x;
            const float gy = baseline + e->offset_y;
            push_uv_rect(gx / scale_, gy / scale_, (gx + e->quad_w) / scale_,
                         (gy + e->quad_h) / scale_, e->u0, e->v0, e->u1, e->v1, color);
        }
    });
    return total / scale_;
}

float Hud::text_shadow(std::string_view text, float x, float y, float size, Color color,
                       std::uint8_t align) {
    this->text(FONT_REGULAR, text, x, y + 1.0f, size, {0.0f, 0.0f, 0.0f, 0.45f * color[3]},
               align);
    return this->text(FONT_REGULAR, text, x, y, size, color, align);
}

float Hud::text_bold_shadow(std::string_view text, float x, float y, float size, Color color,
                            std::uint8_t align) {
    const float drop = std::clamp(0.06f * size, 1.0f, 3.0f);
    this->text(FONT_BOLD, text, x, y + drop, size, {0.0f, 0.0f, 0.0f, 0.4f * color[3]}, align);
    return this->text(FONT_BOLD, text, x, y, size, color, align);
}

float Hud::spaced_text_width(std::string_view text, float size, float spacing) const {
    if (text.empty()) return 0.0f;
    const float px = static_cast<float>(pixel_size(size, scale_));
    float total = 0.0f;
    std::size_t count = 0;
    const auto chars = core::utf8::chars(text);
    for (auto it = chars.begin(); it != chars.end(); ++it) {
        total += text_width(FONT_BOLD, one_char(text, it.offset()), px) / scale_;
        ++count;
    }
    return total + spacing * static_cast<float>(count - 1);
}

float Hud::spaced_text(std::string_view text, float x, float y, float size, float spacing,
                       Color color, std::uint8_t align) {
    const float w = spaced_text_width(text, size, spacing);
    float cx = x;
    if (align == ALIGN_CENTER) cx = x - 0.5f * w;
    if (align == ALIGN_RIGHT) cx = x - w;
    const auto chars = core::utf8::chars(text);
    for (auto it = chars.begin(); it != chars.end(); ++it) {
        cx += this->text(FONT_BOLD, one_char(text, it.offset()), cx, y, size, color, ALIGN_LEFT) +
              spacing;
    }
    return w;
}

}  // namespace mirt::app::hud
