// The widget kit's drawing.
#include "app/hud/ui_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "app/menu_widgets.h"
#include "core/base/hash.h"
#include "core/base/utf8.h"

namespace mirt::app::ui_kit {

namespace {

constexpr float MAX_RADIUS = 5.0f;
constexpr std::uint64_t WIDGET_SALT = 0x4849;
constexpr float LABEL_SPACING = 1.3f;
constexpr float LABEL_RISE = 0.58f;  // text top = centre − 0.58 × size
constexpr float SPRING_STIFFNESS = 520.0f;
constexpr float SPRING_DAMPING = 34.0f;
constexpr float SWEEP_PERIOD = 3.6f;  // s
constexpr float SWEEP_PASS = 0.7f;    // s

// The style table: shadow alpha, lip colour (none for Ghost), gradient A
// and B (idle), rim start alpha.
struct Style {
    float shadow;
    std::optional<std::array<float, 3>> lip;
    Color a;
    Color b;
    float rim;
};

constexpr std::array<Style, 5> STYLES = {{
    {0.38f, std::array<float, 3>{0.0048f, 0.0284f, 0.2542f}, {0.0762f, 0.3813f, 1.0f, 1.0f},
     {0.008f, 0.0612f, 0.552f, 1.0f}, 0.6f},
    {0.25f, std::nullopt, {0.62f, 0.8f, 1.0f, 0.2f}, {0.45f, 0.62f, 1.0f, 0.07f}, 0.34f},
    {0.38f, std::array<float, 3>{0.1946f, 0.0048f, 0.016f}, {1.0f, 0.2542f, 0.2542f, 1.0f},
     {0.6939f, 0.0194f, 0.0497f, 1.0f}, 0.6f},
    {0.38f, std::array<float, 3>{0.0033f, 0.1022f, 0.0296f}, {0.2051f, 0.9734f, 0.4342f, 1.0f},
     {0.0086f, 0.3916f, 0.1022f, 1.0f}, 0.6f},
    {0.38f, std::array<float, 3>{0.2542f, 0.0685f, 0.0015f}, {1.0f, 0.7605f, 0.2542f, 1.0f},
     {0.8879f, 0.3231f, 0.006f, 1.0f}, 0.6f},
}};
constexpr Color GHOST_HOVER_A = {0.75f, 0.88f, 1.0f, 0.32f};
constexpr Color GHOST_HOVER_B = {0.5f, 0.68f, 1.0f, 0.12f};
constexpr Color GLOW = {0.0999f, 0.4793f, 1.0f, 0.55f};
constexpr Color GHOST_GLOW = {0.6f, 0.85f, 1.0f, 0.14f};
constexpr Color ACCENT = {0.2122f, 0.6867f, 1.0f, 1.0f};

Color toward(Color from, Color to, float t) {
    for (std::size_t i = 0; i < 4; ++i) from[i] += (to[i] - from[i]) * t;
    return from;
}

std::uint64_t text_key(std::string_view text, std::uint64_t number) {
    core::hash::Fnv1a64 h;
    h.write(text);
    h.write_u64_le(number);
    return h.state;
}

// A shape quad centred on its rectangle.
void box(hud::Hud& hud, float x, float y, float w, float h, float radius, float feather, float border,
         Color color) {
    hud.shape_quad(x, y, x + w, y + h, x + w / 2.0f, y + h / 2.0f, w / 2.0f, h / 2.0f, radius, feather,
                   border, color);
}

}  // namespace

std::uint64_t widget_key(const HudAction& action) { return text_key(hud::action_text(action), WIDGET_SALT); }

std::uint64_t sweep_key(std::uint64_t widget) { return text_key("sweep", widget); }

void draw_button(hud::Hud& hud, float x, float y, float w, float h, float radius, ButtonStyle style,
                 bool hovered, bool enabled) {
    const float r = std::min(radius, MAX_RADIUS);
    const float cx = x + w / 2.0f;
    const float cy = y + h / 2.0f;
    if (!enabled) {
        box(hud, x, y, w, h, r, 0.75f, 0.0f, {1.0f, 1.0f, 1.0f, 0.06f});
        box(hud, x, y, w, h, r, 0.75f, 1.0f, {1.0f, 1.0f, 1.0f, 0.08f});
        return;
    }
    const Style& s = STYLES[static_cast<std::size_t>(style)];
    const bool ghost = style == ButtonStyle::Ghost;
    hud.shape_quad(x - 10.0f, y - 6.0f, x + w + 10.0f, y + h + 14.0f, cx, cy + 4.0f, w / 2.0f, h / 2.0f, r,
                   10.0f, 0.0f, {0.0f, 0.01f, 0.04f, s.shadow});
    if (hovered) {
        const float wave = 0.5f + 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 0.7f * hud.now());
        const float p = 7.0f + 3.0f * wave;
        hud.shape_quad(x - p, y - p, x + w + p, y + h + p, cx, cy, w / 2.0f, h / 2.0f, r, std::max(p, 1.0f), 0.0f,
                       ghost ? GHOST_GLOW : GLOW);
    }
    if (s.lip) {
        const auto& lip = *s.lip;
        hud.shape_quad(x, y + 2.0f, x + w, y + h + 2.0f, cx, cy + 2.0f, w / 2.0f, h / 2.0f, r, 0.75f, 0.0f,
                       {lip[0], lip[1], lip[2], 1.0f});
    }
    Color a = s.a;
    Color b = s.b;
    if (hovered && ghost) {
        a = GHOST_HOVER_A;
        b = GHOST_HOVER_B;
    } else if (hovered) {
        a = toward(a, {1.0f, 1.0f, 1.0f, 1.0f}, 0.12f);
        b = toward(b, a, 0.1f);
    }
    hud.gradient_rect(x, y, w, h, r, a, b, 75.0f);
    hud.gradient_rect_soft(x, y, w, h, r, 1.0f, {1.0f, 1.0f, 1.0f, s.rim}, {1.0f, 1.0f, 1.0f, 0.03f}, 90.0f);
    if (hovered && ghost) box(hud, x, y, w, h, r, 0.75f, 1.2f, ACCENT);
}

void hover_sweep(hud::Hud& hud, std::uint64_t key, float x, float y, float w, float h, float radius,
                 float strength) {
    float age = hud.appear_age(sweep_key(key));
    if (age >= SWEEP_PERIOD) age = std::fmod(age - SWEEP_PERIOD, SWEEP_PERIOD);
    if (age >= SWEEP_PASS) return;
    const float t = std::clamp(age / SWEEP_PASS, 0.0f, 1.0f);
    const float e = 1.0f - std::pow(1.0f - t, 3.0f);
    const float half_travel = (w + 0.55f * h) / 2.0f + 40.0f;
    const float d = 2.0f * half_travel * e - half_travel;
    const Color c = {1.0f, 1.0f, 1.0f, 0.18f * strength};
    hud.rect_four_colours(x, y, w, h, std::min(radius, MAX_RADIUS), 0.0f, hud::MODE_SHEEN, {d, 18.0f},
                          {c, c, c, c});
}

float button(hud::Hud& hud, float x, float y, float w, float h, std::string_view label,
             const HudAction& action, ButtonStyle style, bool enabled, float size) {
    const bool hovered = enabled && hud.hover() == action;
    const std::uint64_t key = widget_key(action);
    const float target = hovered ? std::clamp(4.0f / std::max(w, 1.0f), 0.015f, 0.04f) : 0.0f;
    const float s = hud.spring(key, target, SPRING_STIFFNESS, SPRING_DAMPING);
    const std::size_t first = hud.vertices().size();
    draw_button(hud, x, y, w, h, MAX_RADIUS, style, hovered, enabled);
    if (hovered) hover_sweep(hud, key, x, y, w, h, MAX_RADIUS, 0.8f);

    const Color colour = {1.0f, 1.0f, 1.0f, enabled ? 1.0f : 0.38f};
    const std::string upper = core::utf8::to_uppercase(label);
    const float spaced = hud.spaced_text_width(upper, size, LABEL_SPACING);
    if (w - 12.0f >= spaced) {
        hud.spaced_text(upper, x + w / 2.0f, y + h / 2.0f - LABEL_RISE * size, size, LABEL_SPACING, colour,
                        hud::ALIGN_CENTER);
    } else {
        const float m = hud.logical_text_width(hud::FONT_BOLD, label, size);
        const float fitted = std::min(size, (w - 12.0f) * size / std::max(m, 1.0f));
        hud.text(hud::FONT_BOLD, label, x + w / 2.0f, y + h / 2.0f - LABEL_RISE * fitted, fitted, colour,
                 hud::ALIGN_CENTER);
    }
    if (enabled) hud.add_hit_area(action, x, y, x + w, y + h);
    menu_widgets::pop_vertices(hud, {first, x + w / 2.0f, y + h / 2.0f, 1.0f + s});
    return w;
}

void tab_strip(hud::Hud& hud, float x, float y, float h, float size, std::string_view key_text,
               std::span<const std::string_view> labels, std::size_t selected,
               const std::function<HudAction(std::size_t)>& action_of) {
    std::vector<float> widths;
    std::vector<float> starts;
    float total = 0.0f;
    for (std::string_view label : labels) {
        starts.push_back(x + 5.0f + total);
        widths.push_back(hud.spaced_text_width(label, size, LABEL_SPACING) + 2.4f * size);
        total += widths.back();
    }
    const float sw = total + 10.0f;
    const float sh = h + 10.0f;
    const float ry = y + 5.0f;
    hud.shape_quad(x - 14.0f, y - 14.0f + 5.0f, x + sw + 14.0f, y + sh + 14.0f + 5.0f, x + sw / 2.0f,
                   y + sh / 2.0f + 5.0f, sw / 2.0f, sh / 2.0f, 5.0f, 14.0f, 0.0f, {0.0f, 0.01f, 0.04f, 0.3f});
    hud.gradient_rect(x, y, sw, sh, 5.0f, {0.02f, 0.05f, 0.14f, 0.62f}, {0.01f, 0.02f, 0.06f, 0.72f}, 90.0f);
    hud.gradient_rect_soft(x, y, sw, sh, 5.0f, 1.0f, {1.0f, 1.0f, 1.0f, 0.2f}, {1.0f, 1.0f, 1.0f, 0.05f}, 90.0f);
    if (labels.empty()) return;

    const std::size_t sel = std::min(selected, labels.size() - 1);
    const float pill_x = hud.spring(text_key(key_text, 1), starts[sel], SPRING_STIFFNESS, 30.0f);
    const float pill_w = hud.spring(text_key(key_text, 2), widths[sel], SPRING_STIFFNESS, 30.0f);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (k != sel && hud.hover() == action_of(k)) {
            box(hud, starts[k], ry, widths[k], h, 3.0f, 0.75f, 0.0f, {1.0f, 1.0f, 1.0f, 0.08f});
        }
    }
    draw_button(hud, pill_x, ry, pill_w, h, 3.0f, ButtonStyle::Blue, false, true);
    const float ucx = pill_x + pill_w / 2.0f;
    const float ucy = ry + h - 1.0f;
    const float uhx = (pill_w - 16.0f) / 2.0f;
    hud.shape_quad(ucx - uhx - 5.0f, ucy - 1.0f - 5.0f, ucx + uhx + 5.0f, ucy + 1.0f + 5.0f, ucx, ucy, uhx, 1.0f,
                   1.0f, 5.0f, 0.0f, {0.0999f, 0.47932f, 1.0f, 0.55f});
    hud.shape_quad(ucx - uhx, ucy - 1.0f, ucx + uhx, ucy + 1.0f, ucx, ucy, uhx, 1.0f, 1.0f, 0.75f, 0.0f,
                   {0.21223f, 0.68669f, 1.0f, 1.0f});
    hover_sweep(hud, text_key(key_text, sel + 3), pill_x, ry, pill_w, h, 3.0f, 1.0f);

    for (std::size_t k = 0; k < labels.size(); ++k) {
        const HudAction action = action_of(k);
        const bool hovered = hud.hover() == action;
        const float target = k == sel ? 0.06f : hovered ? 0.08f : 0.0f;
        const float s = hud.spring(widget_key(action), target, SPRING_STIFFNESS, SPRING_DAMPING);
        const std::size_t first = hud.vertices().size();
        const float cx = starts[k] + widths[k] / 2.0f;
        hud.spaced_text(labels[k], cx, ry + h / 2.0f - LABEL_RISE * size, size, LABEL_SPACING,
                        {1.0f, 1.0f, 1.0f, (k == sel || hovered) ? 1.0f : 0.62f}, hud::ALIGN_CENTER);
        menu_widgets::pop_vertices(hud, {first, cx, ry + h / 2.0f, 1.0f + s});
        hud.add_hit_area(action, starts[k], ry, starts[k] + widths[k], ry + h);
    }
}

float chip(hud::Hud& hud, float x, float y, std::string_view text, Color color) {
    const float tw = hud.spaced_text_width(text, 10.5f, LABEL_SPACING);
    const float w = tw + 16.0f;
    const Color fill = {color[0], color[1], color[2], 0.18f};
    const Color rim = {color[0], color[1], color[2], 0.7f};
    hud.shape_quad(x, y, x + w, y + 20.0f, x + w / 2.0f, y + 10.0f, w / 2.0f, 10.0f, 2.5f, 0.75f, 0.0f, fill);
    hud.shape_quad(x, y, x + w, y + 20.0f, x + w / 2.0f, y + 10.0f, w / 2.0f, 10.0f, 2.5f, 0.75f, 1.0f, rim);
    hud.spaced_text(text, x + w / 2.0f, y + 3.91f, 10.5f, LABEL_SPACING, toward(color, {1.0f, 1.0f, 1.0f, 1.0f}, 0.55f),
                    hud::ALIGN_CENTER);
    return w;
}

void draw_card(hud::Hud& hud, float x, float y, float w, float h, float radius) {
    const float r = std::min(radius, MAX_RADIUS);
    hud.shape_quad(x - 20.0f, y - 12.0f, x + w + 20.0f, y + h + 28.0f, x + w / 2.0f, y + 8.0f + h / 2.0f, w / 2.0f,
                   h / 2.0f, r, 20.0f, 0.0f, {0.0f, 0.01f, 0.04f, 0.32f});
    hud.gradient_rect(x, y, w, h, r, {0.06f, 0.1f, 0.22f, 0.55f}, {0.02f, 0.03f, 0.08f, 0.6f}, 70.0f);
    hud.gradient_rect_soft(x, y, w, h, r, 1.2f, {1.0f, 1.0f, 1.0f, 0.2f}, {1.0f, 1.0f, 1.0f, 0.03f}, 90.0f);
}

}  // namespace mirt::app::ui_kit
