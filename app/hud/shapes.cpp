// The Hud's drawing calls for everything that is not plain text: shape
// quads, rectangles, circles, gradients, ring segments, slanted quads,
// triangles, textured quads, panel-atlas pictures and the label chip.
//
// A quad is six vertices: top-left, top-right, bottom-right, then top-left,
// bottom-right, bottom-left (the diagonal runs top-left to bottom-right).
//
// Sections: [SECTION] Helpers, [SECTION] Shapes, [SECTION] Pictures and chips
#include "app/hud/shapes.h"

#include <algorithm>
#include <cmath>

#include "app/hud/hud.h"

namespace mirt::app::hud {

// ============================================================================
// [SECTION] Helpers
// ============================================================================

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float UNUSED_UV = -1.0f;

struct VertexShape {
    float cx = 0.0f, cy = 0.0f;  // the shape centre that `local` is measured from
    float u = UNUSED_UV, v = UNUSED_UV;
    float hx = 0.0f, hy = 0.0f;
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

HudVertex make_vertex(float x, float y, const VertexShape& s, const Color& c) {
    return HudVertex{{x, y},
                     {x - s.cx, y - s.cy},
                     {s.u, s.v},
                     {s.hx, s.hy},
                     {s.params[0], s.params[1], s.params[2], s.params[3]},
                     {c[0], c[1], c[2], c[3]}};
}

// The six vertices of a quad with one colour per corner.
void push_quad(std::vector<HudVertex>& out, float x0, float y0, float x1, float y1,
               const VertexShape& s, const std::array<Color, 4>& c) {
    const HudVertex tl = make_vertex(x0, y0, s, c[TOP_LEFT]);
    const HudVertex tr = make_vertex(x1, y0, s, c[TOP_RIGHT]);
    const HudVertex br = make_vertex(x1, y1, s, c[BOTTOM_RIGHT]);
    const HudVertex bl = make_vertex(x0, y1, s, c[BOTTOM_LEFT]);
    out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

}  // namespace

std::array<Color, 4> gradient_corners(float w, float h, Color a, Color b, float angle_deg) {
    const float theta = angle_deg * DEG_TO_RAD;
    const float dx = std::cos(theta), dy = std::sin(theta);
    const float extent =
        std::fmax(std::fabs(dx) * w * 0.5f + std::fabs(dy) * h * 0.5f, 0.001f);
    const float offsets[4][2] = {
        {-w * 0.5f, -h * 0.5f}, {w * 0.5f, -h * 0.5f}, {w * 0.5f, h * 0.5f}, {-w * 0.5f, h * 0.5f}};
    std::array<Color, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const float t = (offsets[i][0] * dx + offsets[i][1] * dy) / extent * 0.5f + 0.5f;
        for (int ch = 0; ch < 4; ++ch) out[i][ch] = a[ch] + (b[ch] - a[ch]) * t;
    }
    return out;
}

PreviewCell preview_cell(std::uint32_t index) {
    const float col = static_cast<float>(index % PREVIEW_COLUMNS);
    const float row = static_cast<float>(index / PREVIEW_COLUMNS);
    return PreviewCell{(PREVIEW_CELL_W * col + 0.5f) / PREVIEW_TEX_W,
                       (PREVIEW_CELL_H * row + 0.5f) / PREVIEW_TEX_H,
                       (PREVIEW_CELL_W * col + PREVIEW_CELL_W - 0.5f) / PREVIEW_TEX_W,
                       (PREVIEW_CELL_H * row + PREVIEW_CELL_H - 0.5f) / PREVIEW_TEX_H};
}

void Hud::raise_bottom(float y) {
    if (!std::isnan(y)) content_bottom = std::fmax(content_bottom, y);
}

// ============================================================================
// [SECTION] Shapes
// ============================================================================

void Hud::shape_quad(float x0, float y0, float x1, float y1, float cx, float cy, float hx,
                     float hy, float radius, float feather, float border, Color color) {
    const VertexShape s{cx, cy, UNUSED_UV, UNUSED_UV, hx, hy,
                        {radius, feather, border, static_cast<float>(MODE_SHAPE)}};
    push_quad(vertices_, x0, y0, x1, y1, s, {color, color, color, color});
    raise_bottom(y1);
}

void Hud::rect(float x, float y, float w, float h, Color color) {
    shape_quad(x, y, x + w, y + h, x + w * 0.5f, y + h * 0.5f, w * 0.5f, h * 0.5f, 0.0f, 0.5f,
               0.0f, color);
}

void Hud::rounded_rect(float x, float y, float w, float h, float radius, Color color) {
    shape_quad(x, y, x + w, y + h, x + w * 0.5f, y + h * 0.5f, w * 0.5f, h * 0.5f, radius, 0.75f,
               0.0f, color);
}

void Hud::circle_outline(float cx, float cy, float r, float line_width, Color color) {
    shape_quad(cx - r, cy - r, cx + r, cy + r, cx, cy, r, r, r, 0.75f,
               std::fmax(line_width, 0.5f), color);
}

void Hud::rect_four_colours(float x, float y, float w, float h, float radius, float border,
                            std::uint32_t mode, std::array<float, 2> uv,
                            const std::array<Color, 4>& corners) {
    const VertexShape s{x + w * 0.5f, y + h * 0.5f, uv[0], uv[1], w * 0.5f, h * 0.5f,
                        {radius, 0.75f, border, static_cast<float>(mode)}};
    push_quad(vertices_, x, y, x + w, y + h, s, corners);
    raise_bottom(y + h);
}

void Hud::gradient_rect(float x, float y, float w, float h, float radius, Color a, Color b,
                        float angle_deg) {
    rect_four_colours(x, y, w, h, radius, 0.0f, MODE_SHAPE, {UNUSED_UV, UNUSED_UV},
                      gradient_corners(w, h, a, b, angle_deg));
}

void Hud::gradient_rect_soft(float x, float y, float w, float h, float radius, float line_width,
                             Color a, Color b, float angle_deg) {
    rect_four_colours(x, y, w, h, radius, std::fmax(line_width, 0.5f), MODE_SHAPE,
                      {UNUSED_UV, UNUSED_UV}, gradient_corners(w, h, a, b, angle_deg));
}

void Hud::ring_segment(float cx, float cy, float outer, float inner, float angle,
                       float half_width, float feather, Color color) {
    const VertexShape s{cx, cy, UNUSED_UV, UNUSED_UV, outer, inner,
                        {angle, std::fmax(feather, 0.5f), half_width,
                         static_cast<float>(MODE_RING)}};
    push_quad(vertices_, cx - outer, cy - outer, cx + outer, cy + outer, s,
              {color, color, color, color});
    raise_bottom(cy + outer);
}

void Hud::slanted_quad_gradient(float x, float y, float w, float h, float skew, Color top,
                                Color bottom) {
    // local and half stay (0, 0): the flat mode covers every fragment.
    const VertexShape s{0.0f, 0.0f, UNUSED_UV, UNUSED_UV, 0.0f, 0.0f,
                        {0.0f, 0.0f, 0.0f, static_cast<float>(MODE_FLAT)}};
    auto v = [&](float px, float py, const Color& c) {
        HudVertex out = make_vertex(px, py, s, c);
        out.local[0] = out.local[1] = 0.0f;
        return out;
    };
    const HudVertex tl = v(x + skew, y, top), tr = v(x + w + skew, y, top);
    const HudVertex br = v(x + w, y + h, bottom), bl = v(x, y + h, bottom);
    vertices_.insert(vertices_.end(), {tl, tr, br, tl, br, bl});
    raise_bottom(y + h);
}

void Hud::slanted_quad(float x, float y, float w, float h, float skew, Color color) {
    slanted_quad_gradient(x, y, w, h, skew, color, color);
    raise_bottom(std::fmax(y, y + h));
}

void Hud::triangle(std::array<float, 2> a, std::array<float, 2> b, std::array<float, 2> c,
                   Color color) {
    // A huge half size puts every fragment deep inside the shape.
    const VertexShape s{0.0f, 0.0f, UNUSED_UV, UNUSED_UV, 10000.0f, 10000.0f,
                        {0.0f, 0.0f, 0.0f, static_cast<float>(MODE_SHAPE)}};
    for (const auto& p : {a, b, c}) {
        HudVertex v = make_vertex(p[0], p[1], s, color);
        v.local[0] = v.local[1] = 0.0f;
        vertices_.push_back(v);
    }
    raise_bottom(std::fmax(std::fmax(a[1], b[1]), c[1]));
}

void Hud::push_uv_rect(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                       float v1, Color color) {
    VertexShape s{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                  {0.0f, 0.0f, 0.0f, static_cast<float>(MODE_GLYPH)}};
    auto v = [&](float x, float y, float u, float vv) {
        s.u = u;
        s.v = vv;
        HudVertex out = make_vertex(x, y, s, color);
        out.local[0] = out.local[1] = 0.0f;
        return out;
    };
    const HudVertex tl = v(x0, y0, u0, v0), tr = v(x1, y0, u1, v0), br = v(x1, y1, u1, v1),
                    bl = v(x0, y1, u0, v1);
    vertices_.insert(vertices_.end(), {tl, tr, br, tl, br, bl});
    raise_bottom(y1);
}

// ============================================================================
// [SECTION] Pictures and chips
// ============================================================================

void Hud::preview_image_tinted(std::uint32_t index, float x, float y, float w, float h,
                               Color color, float radius) {
    if (index >= PREVIEW_COUNT) return;
    const PreviewCell cell = preview_cell(index);
    const std::size_t first = vertices_.size();
    push_uv_rect(x, y, x + w, y + h, cell.u0, cell.v0, cell.u1, cell.v1, color);
    // The preview mode rounds the corners from the box's half size.
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    for (std::size_t i = first; i < vertices_.size(); ++i) {
        HudVertex& v = vertices_[i];
        v.local[0] = v.pos[0] - cx;
        v.local[1] = v.pos[1] - cy;
        v.half[0] = w * 0.5f;
        v.half[1] = h * 0.5f;
        v.params[0] = radius;
        v.params[1] = 0.75f;
        v.params[2] = 0.0f;
        v.params[3] = static_cast<float>(MODE_PREVIEW);
    }
}

void Hud::preview_image(std::uint32_t index, float x, float y, float w, float h, float alpha,
                        float radius) {
    preview_image_tinted(index, x, y, w, h, {1.0f, 1.0f, 1.0f, alpha}, radius);
}

float Hud::label_width(float x, float y, std::string_view text) {
    constexpr float HEIGHT = 24.0f;
    constexpr float SIZE = 12.0f;
    const float px = std::fmax(std::round(SIZE * scale_), 4.0f);
    const float w = std::fmax(text_width(FONT_BOLD, text, px) / scale_ + 14.0f, 24.0f);
    gradient_rect(x, y, w, HEIGHT, 3.0f, {1.0f, 1.0f, 1.0f, 0.16f}, {1.0f, 1.0f, 1.0f, 0.06f},
                  90.0f);
    gradient_rect_soft(x, y, w, HEIGHT, 3.0f, 1.0f, {1.0f, 1.0f, 1.0f, 0.45f},
                       {1.0f, 1.0f, 1.0f, 0.12f}, 90.0f);
    // Centred on the cap's middle line: 12 − 0.58 × 12.
    this->text(FONT_BOLD, text, x + w * 0.5f, y + 12.0f - 6.96f, SIZE, {1.0f, 1.0f, 1.0f, 1.0f},
               ALIGN_CENTER);
    return w;
}

}  // namespace mirt::app::hud
