// The section heading, the step button and the row and menu entrances.
#include "app/hud/section_widgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/hud/hud.h"
#include "app/hud/ui_kit.h"
#include "app/menu_widgets.h"
#include "core/base/utf8.h"

namespace mirt::app::hud {

namespace {

constexpr std::uint8_t MENU_ACTION_TAG = 25;
constexpr float ROW_DELAY = 0.04f;
constexpr float ROW_STAGGER = 0.035f;
constexpr float ROW_SLIDE = -26.0f;
constexpr float SETTLED = 0.999f;

void scale_and_fade(std::vector<HudVertex>& v, std::size_t first, float e, float dx, float dy, float px,
                    float py) {
    if (e >= SETTLED) return;
    const float s = 0.985f + 0.015f * e;
    const bool scaled = std::fabs(s - 1.0f) >= 0.0001f;
    for (std::size_t i = first; i < v.size(); ++i) {
        v[i].color[3] *= std::max(e, 0.0f);
        if (scaled) {
            v[i].pos[0] = px + (v[i].pos[0] - px) * s;
            v[i].pos[1] = py + (v[i].pos[1] - py) * s;
        }
        v[i].pos[0] += dx * (1.0f - e);
        v[i].pos[1] += dy * (1.0f - e);
    }
}

}  // namespace

float ease_out_cubic(float p) {
    const float q = 1.0f - std::clamp(p, 0.0f, 1.0f);
    return 1.0f - q * q * q;
}

float entrance_progress(float age, float delay) { return ease_out_cubic((age - delay) / ENTRANCE_SECONDS); }

void fade_in_vertices(Hud& hud, std::size_t first, float e, float dx, float dy, float pivot_x, float pivot_y) {
    scale_and_fade(hud.vertices_mut(), first, e, dx, dy, pivot_x, pivot_y);
}

float draw_section_heading(Hud& hud, float x, float y, std::string_view title) {
    const Color top = {0.076f, 0.381f, 1.0f, 1.0f};
    const Color bottom = {0.008f, 0.061f, 0.552f, 1.0f};
    hud.rect_four_colours(x, y + 2.0f, 3.0f, 14.0f, 1.0f, 0.0f, MODE_SHAPE, {-1.0f, -1.0f},
                          {top, top, bottom, bottom});
    hud.spaced_text(core::utf8::to_uppercase(title), x + 12.0f, y + 1.0f, 13.0f, 1.3f, {1.0f, 1.0f, 1.0f, 1.0f},
                    ALIGN_LEFT);
    return y + HEADING_HEIGHT;
}

void step_button(Hud& hud, float x, float y, std::string_view label, std::uint64_t code) {
    const HudAction action{MENU_ACTION_TAG, 0, code};
    const bool hovered = hud.hover() == action;
    const float h = hud.spring(ui_kit::widget_key(action), hovered ? 0.12f : 0.0f, 520.0f, 34.0f);
    const std::size_t first = hud.vertices().size();
    ui_kit::draw_button(hud, x, y, STEP_BUTTON_SIZE, STEP_BUTTON_SIZE, 17.0f,
                        hovered ? ui_kit::ButtonStyle::Blue : ui_kit::ButtonStyle::Ghost, hovered, true);
    const float cx = x + STEP_BUTTON_SIZE / 2.0f;
    const float top = y + STEP_BUTTON_SIZE / 2.0f - 10.44f;
    hud.text(FONT_BOLD, label, cx, top + 1.08f, 18.0f, {0.0f, 0.0f, 0.0f, 0.4f}, ALIGN_CENTER);
    hud.text(FONT_BOLD, label, cx, top, 18.0f, {1.0f, 1.0f, 1.0f, 1.0f}, ALIGN_CENTER);
    hud.add_hit_area(action, x, y, x + STEP_BUTTON_SIZE, y + STEP_BUTTON_SIZE);
    menu_widgets::pop_vertices(hud, {first, cx, y + STEP_BUTTON_SIZE / 2.0f, 1.0f + h});
}

void animate_row_entrance(std::vector<HudVertex>& vertices, std::size_t start, float t, std::size_t row,
                          float pivot_x, float pivot_y) {
    if (start >= vertices.size()) return;
    const float e = entrance_progress(t, ROW_DELAY + ROW_STAGGER * static_cast<float>(row));
    scale_and_fade(vertices, start, e, ROW_SLIDE, 0.0f, pivot_x, pivot_y);
}

}  // namespace mirt::app::hud
