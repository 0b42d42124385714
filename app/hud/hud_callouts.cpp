// World-anchored labels, callouts, name tags and the dialogue box.
#include "app/hud/hud_callouts.h"

#include <algorithm>
#include <cmath>

#include "app/hud/hud.h"
#include "app/hud/play_hud.h"
#include "app/hud/rich_text.h"
#include "app/hud/ui_kit.h"
#include "app/menu_widgets.h"

namespace mirt::app::hud {

namespace {

constexpr Color WHITE = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color SPEAKER = {0.2747f, 0.6308f, 1.0f, 1.0f};
constexpr float LINE_GLYPHS = 21.2139f;
constexpr float LINE_PLAIN = 16.4997f;
constexpr float BODY_SIZE = 13.5f;

// Clamp whose upper bound is first raised to the lower one.
float fit(float v, float lo, float hi) { return std::clamp(v, lo, std::max(hi, lo)); }

void shadowed(Hud& hud, std::uint8_t font, std::string_view text, float x, float y, float size, Color colour,
              float shadow, std::uint8_t align = ALIGN_LEFT) {
    hud.text(font, text, x, y + 1.0f, size, {0.0f, 0.0f, 0.0f, shadow}, align);
    hud.text(font, text, x, y, size, colour, align);
}

float line_height(std::string_view text) { return text.find('{') != std::string_view::npos ? LINE_GLYPHS : LINE_PLAIN; }

float widest(Hud& hud, const std::vector<std::string>& lines) {
    float w = 0.0f;
    for (const std::string& line : lines) w = std::max(w, rich_line_width(hud, line, BODY_SIZE));
    return w;
}

void draw_lines(Hud& hud, const CalloutBox& box) {
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        draw_rich_line(hud, box.lines[i], box.x + 14.0f, box.y + 27.0f + static_cast<float>(i) * box.line_height,
                       BODY_SIZE, WHITE, ALIGN_LEFT);
    }
}

// The shared look of the two boxed labels, 26 px high.
void label_box(Hud& hud, float x, float y, float w, Color top, Color bottom, Color outline) {
    hud.shape_quad(x - 8.0f, y - 5.0f, x + w + 8.0f, y + 37.0f, x + w / 2.0f, y + 16.0f, w / 2.0f, 13.0f, 5.0f, 8.0f,
                   0.0f, {0.0f, 0.01f, 0.04f, 0.3f});
    hud.gradient_rect(x, y, w, 26.0f, 5.0f, top, bottom, 90.0f);
    hud.shape_quad(x, y, x + w, y + 26.0f, x + w / 2.0f, y + 13.0f, w / 2.0f, 13.0f, 5.0f, 0.75f, 1.0f, outline);
}

void draw_label_above(Hud& hud, const PlayHudView& v) {
    if (!v.label_above) return;
    const auto s = project_to_screen(v.view_proj, v.label_above_pos, hud.logical_width(), hud.logical_height());
    if (!s) return;
    const std::string& text = *v.label_above;
    const float w = rich_line_width(hud, text, 12.0f) + 24.0f;
    const float x = fit((*s)[0] - w / 2.0f, 8.0f, hud.logical_width() - w - 8.0f);
    const float y = std::max((*s)[1] - 40.0f, 8.0f);
    label_box(hud, x, y, w, {0.05f, 0.08f, 0.16f, 0.8f}, {0.02f, 0.03f, 0.07f, 0.85f}, {1.0f, 1.0f, 1.0f, 0.16f});
    if (text.find('{') != std::string::npos) {
        draw_rich_line(hud, text, x + 12.0f, y + 5.0f, 12.0f, WHITE, ALIGN_LEFT);
    } else {
        shadowed(hud, FONT_BOLD, text, x + 12.0f, y + 5.0f, 12.0f, WHITE, 0.4f);
    }
}

void draw_label_beside(Hud& hud, const PlayHudView& v) {
    if (!v.label_beside) return;
    const float W = hud.logical_width();
    const float H = hud.logical_height();
    const auto s = project_to_screen(v.view_proj, v.label_beside_pos, W, H);
    if (!s) return;
    const float w = rich_line_width(hud, *v.label_beside, 12.5f) + 24.0f;
    const float x = fit((*s)[0] + 22.0f, 8.0f, W - w - 8.0f);
    const float y = fit((*s)[1] - 36.0f, 8.0f, H - 34.0f);
    label_box(hud, x, y, w, {0.05f, 0.08f, 0.16f, 0.85f}, {0.02f, 0.03f, 0.07f, 0.9f}, {1.0f, 1.0f, 1.0f, 0.18f});
    shadowed(hud, FONT_BOLD, *v.label_beside, x + 12.0f, y + 5.0f, 12.5f, WHITE, 0.4f);
}

void pip(Hud& hud, float cx, float cy, float r, Color colour) {
    hud.shape_quad(cx - r, cy - r, cx + r, cy + r, cx, cy, r, r, r, 0.75f, 0.0f, colour);
}

}  // namespace

std::optional<std::array<float, 2>> project_to_screen(const ClipMatrix& m, const WorldPoint& p, float w, float h) {
    const auto row = [&](int r) { return m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]; };
    const float cw = row(3);
    if (!(cw > 0.001f)) return std::nullopt;
    const float nx = row(0) / cw;
    const float ny = row(1) / cw;
    return std::array<float, 2>{(nx * 0.5f + 0.5f) * w, (1.0f - (ny * 0.5f + 0.5f)) * h};
}

CalloutBox speech_callout_box(Hud& hud, float sx, float sy, std::string_view text) {
    const float W = hud.logical_width();
    CalloutBox b;
    b.lines = layout_prompt(hud, text, BODY_SIZE, std::min(0.44f * W, 340.0f) - 28.0f);
    b.line_height = line_height(text);
    b.w = std::max(widest(hud, b.lines), 40.0f) + 28.0f;
    b.x = fit(sx - b.w / 2.0f, 8.0f, W - b.w - 8.0f);
    b.tail_x = fit(sx, b.x + 18.0f, b.x + b.w - 18.0f);
    b.h = static_cast<float>(b.lines.size()) * b.line_height + 38.0f;
    b.y = std::max(sy - 16.0f - b.h, 8.0f);
    return b;
}

CalloutBox dialogue_box(Hud& hud, float sx, float sy, const HudDialogue& d) {
    const float W = hud.logical_width();
    CalloutBox b;
    b.lines = layout_prompt(hud, d.body, BODY_SIZE, std::min(W / 2.0f, 360.0f) - 28.0f);
    b.line_height = line_height(d.body);
    b.w = b.lines.empty() ? 148.0f : std::max(widest(hud, b.lines), 120.0f) + 28.0f;
    b.x = fit(sx - b.w / 2.0f, 8.0f, W - b.w - 8.0f);
    const auto shown = static_cast<float>(std::min(d.choices.size(), DIALOGUE_MAX_CHOICES));
    b.h = static_cast<float>(b.lines.size()) * b.line_height + 37.0f + 36.0f * shown;
    b.y = std::max(sy - 16.0f - b.h, 8.0f);
    b.tail_x = b.x + b.w / 2.0f;
    return b;
}

void callout_panel(Hud& hud, float x, float y, float w, float h, bool tail, float tail_x) {
    hud.shape_quad(x - 14.0f, y - 8.0f, x + w + 14.0f, y + h + 20.0f, x + w / 2.0f, y + 6.0f + h / 2.0f, w / 2.0f,
                   h / 2.0f, 5.0f, 14.0f, 0.0f, {0.0f, 0.01f, 0.04f, 0.4f});
    const Color deep = {0.005182f, 0.01033f, 0.02956f, 0.9f};
    if (tail) hud.triangle({tail_x - 8.0f, y + h - 1.0f}, {tail_x + 8.0f, y + h - 1.0f}, {tail_x, y + h + 9.0f}, deep);
    hud.gradient_rect(x, y, w, h, 5.0f, {0.01033f, 0.02315f, 0.07227f, 0.92f}, deep, 90.0f);
    hud.gradient_rect_soft(x, y, w, h, 5.0f, 1.2f, {1.0f, 1.0f, 1.0f, 0.24f}, {1.0f, 1.0f, 1.0f, 0.04f}, 90.0f);
}

void speech_callout(Hud& hud, const ClipMatrix& view_proj, const WorldPoint& p, std::string_view speaker,
                    std::string_view text) {
    const auto s = project_to_screen(view_proj, p, hud.logical_width(), hud.logical_height());
    if (!s) return;
    const CalloutBox b = speech_callout_box(hud, (*s)[0], (*s)[1], text);
    callout_panel(hud, b.x, b.y, b.w, b.h, true, b.tail_x);
    shadowed(hud, FONT_BOLD, speaker, b.x + 14.0f, b.y + 9.0f, 11.5f, SPEAKER, 0.4f);
    draw_lines(hud, b);
}

void draw_name_tag(Hud& hud, const ClipMatrix& view_proj, const HudNameTag& tag) {
    const float W = hud.logical_width();
    const auto s = project_to_screen(view_proj, tag.pos, W, hud.logical_height());
    if (!s) return;
    const std::string caption = tag.first + " · " + tag.second;
    const float w = std::max(hud.logical_text_width(FONT_REGULAR, caption, 12.0f), 45.0f) + 20.0f;
    const float x = fit((*s)[0] - w / 2.0f, 6.0f, W - w - 6.0f);
    const float y = std::max((*s)[1] - 48.0f, 6.0f);
    hud.shape_quad(x, y, x + w, y + 34.0f, x + w / 2.0f, y + 17.0f, w / 2.0f, 17.0f, 5.0f, 0.75f, 0.0f,
                   {0.01161f, 0.01161f, 0.01298f, 0.78f});
    shadowed(hud, FONT_REGULAR, caption, x + w / 2.0f, y + 5.0f, 12.0f, WHITE, 0.45f, ALIGN_CENTER);
    const std::uint64_t filled = (tag.rating + 1) / 2;
    for (std::uint64_t k = 0; k < 5; ++k) {
        const float xk = x + 4.0f + (w - 45.0f) / 2.0f + 9.0f * static_cast<float>(k);
        if (k < filled) {
            pip(hud, xk, y + 25.0f, 3.0f, {1.0f, 0.3231f, 0.1946f, 1.0f});
        } else {
            pip(hud, xk, y + 25.0f, 2.5f, {1.0f, 1.0f, 1.0f, 0.22f});
        }
    }
}

void draw_dialogue(Hud& hud, const ClipMatrix& view_proj, const HudDialogue& d) {
    const auto s = project_to_screen(view_proj, d.pos, hud.logical_width(), hud.logical_height());
    if (!s) return;
    const CalloutBox b = dialogue_box(hud, (*s)[0], (*s)[1], d);
    callout_panel(hud, b.x, b.y, b.w, b.h, false, 0.0f);
    shadowed(hud, FONT_BOLD, d.title, b.x + 14.0f, b.y + 9.0f, 11.5f, SPEAKER, 0.4f);
    draw_lines(hud, b);
    const float top = b.y + 27.0f + static_cast<float>(b.lines.size()) * b.line_height + 6.0f;
    for (std::size_t i = 0; i < std::min(d.choices.size(), DIALOGUE_MAX_CHOICES); ++i) {
        const HudAction action{DIALOGUE_TAG, 0, i};
        const float yc = top + 36.0f * static_cast<float>(i);
        const float bx = b.x + 12.0f;
        const float bw = b.w - 24.0f;
        const bool keyed = d.keyboard && d.selected == i;
        const bool lit = hud.hover() == action || keyed;
        const menu_widgets::MenuItemPop pop =
            menu_widgets::menu_item_frame(hud, ui_kit::widget_key(action), bx, yc, bw, 30.0f, 15.0f, lit, false);
        shadowed(hud, FONT_BOLD, std::to_string(i + 1) + "  " + d.choices[i], b.x + 26.0f, yc + 8.25f, BODY_SIZE,
                 WHITE, 0.4f);
        if (keyed) draw_rich_line(hud, "{pad:a}", b.x + b.w - 22.0f, yc + 6.63f, BODY_SIZE, WHITE, ALIGN_RIGHT);
        hud.add_hit_area(action, bx, yc, bx + bw, yc + 30.0f);
        menu_widgets::pop_vertices(hud, pop);
    }
}

void draw_world_labels(Hud& hud, const PlayHudView& v) {
    draw_label_above(hud, v);
    draw_label_beside(hud, v);
    if (v.zodu_speaking && v.zodu_text) speech_callout(hud, v.view_proj, v.zodu_pos, "Zodu", *v.zodu_text);
    if (v.ode_speaking && v.ode_text) speech_callout(hud, v.view_proj, v.ode_pos, "Duz", *v.ode_text);
    for (const HudNameTag& tag : v.name_tags) draw_name_tag(hud, v.view_proj, tag);
}

void draw_speech_and_dialogue(Hud& hud, const PlayHudView& v) {
    for (const HudSpeech& s : v.speech) speech_callout(hud, v.view_proj, s.pos, s.speaker, s.text);
    if (v.dialogue) draw_dialogue(hud, v.view_proj, *v.dialogue);
}

}  // namespace mirt::app::hud
