// The play HUD's screen-anchored blocks.
#include "app/hud/play_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string_view>

#include "app/hud/compass_strip.h"
#include "app/hud/hud.h"
#include "app/hud/rich_text.h"
#include "app/menu_widgets.h"
#include "core/base/hash.h"
#include "core/base/text.h"

namespace mirt::app::hud {

namespace {

constexpr Color WHITE = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color DIM = {1.0f, 1.0f, 1.0f, 0.62f};
constexpr Color FAINT = {1.0f, 1.0f, 1.0f, 0.38f};
constexpr Color RATE_UP = {0.2747f, 0.8879f, 0.3813f, 1.0f};
constexpr Color RATE_DOWN = {1.0f, 0.2542f, 0.2542f, 1.0f};
constexpr float LEFT = 24.0f;
constexpr float DOCK_OFFSET = 288.0f;    // bottom offset of the health and prompt blocks over a dock
constexpr float NO_DOCK_OFFSET = 28.0f;  // the same without a dock
constexpr float PROMPT_LINE_GLYPHS = 21.1848f;
constexpr float PROMPT_LINE_PLAIN = 15.8886f;
constexpr float PANEL_WIDTH = 232.0f;
constexpr float PANEL_TOP = 112.0f;

// The text at (x, y + 1) in black at alpha `shadow`, then in its colour;
// the width drawn.
float shadowed(Hud& hud, std::uint8_t font, std::string_view text, float x, float y, float size, Color colour,
               float shadow, std::uint8_t align = ALIGN_LEFT) {
    hud.text(font, text, x, y + 1.0f, size, {0.0f, 0.0f, 0.0f, shadow}, align);
    return hud.text(font, text, x, y, size, colour, align);
}

std::uint64_t meter_id(std::string_view label) {
    core::hash::Fnv1a64 h;
    h.write(label);
    h.write_u64_le(0);
    return h.state;
}

// Returns the bottom of the block.
float draw_clock(Hud& hud, const PlayHudView& v) {
    const std::string clock = clock_text(v.hour_of_day);
    hud.text(FONT_BOLD, clock, LEFT, 25.808f, 34.0f, {0.0f, 0.02f, 0.08f, 0.22f});
    hud.text(FONT_BOLD, clock, LEFT, 24.38f, 34.0f, {0.0f, 0.02f, 0.08f, 0.35f});
    const float wc = hud.text(FONT_BOLD, clock, LEFT, 22.0f, 34.0f, WHITE);
    shadowed(hud, FONT_REGULAR, v.calendar_line, LEFT + wc + 10.0f, 25.0f, 13.0f, DIM, 0.279f);
    shadowed(hud, FONT_REGULAR, v.is_day ? "Day" : "Night", LEFT + wc + 10.0f, 43.0f, 12.0f, FAINT, 0.171f);
    float bottom = 66.0f;
    if (!v.status_line.empty()) {
        shadowed(hud, FONT_REGULAR, v.status_line, LEFT, 66.0f, 13.0f, DIM, 0.279f);
        bottom = 86.0f;
    }
    hud.shape_quad(LEFT, bottom + 6.0f, LEFT + 220.0f, bottom + 7.0f, LEFT + 110.0f, bottom + 6.5f, 110.0f, 0.5f,
                   0.0f, 0.5f, 0.0f, {1.0f, 1.0f, 1.0f, 0.12f});
    return bottom;
}

// Returns the y of the last row.
float draw_stats(Hud& hud, const PlayHudView& v, float top) {
    float x = LEFT;
    float y = top + 18.0f;
    const float half = hud.logical_width() / 2.0f;
    for (const HudStatPair& pair : v.stats) {
        const float wv = shadowed(hud, FONT_BOLD, pair.value, x, y, 15.0f, WHITE, 0.4f);
        const float wl = shadowed(hud, FONT_REGULAR, pair.label, x + wv + 6.0f, y + 3.0f, 12.0f, DIM, 0.279f);
        x += wv + wl + 26.0f;
        if (x > half) {
            y += 24.0f;
            x = LEFT;
        }
    }
    return y;
}

void draw_resources(Hud& hud, const PlayHudView& v, float yr) {
    float cursor = yr;
    if (!v.resources.empty()) {
        float u = yr + 30.0f;
        float x = LEFT;
        for (const HudResource& r : v.resources) {
            const std::string amount = resource_amount_text(r.amount);
            const std::string rate = resource_rate_text(r.rate);
            const float wn = hud.logical_text_width(FONT_REGULAR, r.name, 12.0f);
            const float wa = hud.logical_text_width(FONT_BOLD, amount, 15.0f);
            float c = wn + 6.0f + wa;
            if (!rate.empty()) c += hud.logical_text_width(FONT_REGULAR, rate, 11.0f) + 5.0f;
            hud.gradient_rect(x - 10.0f, u - 5.0f, c + 20.0f, 28.0f, 5.0f, {0.02f, 0.04f, 0.1f, 0.42f},
                              {0.0f, 0.01f, 0.04f, 0.5f}, 90.0f);
            hud.shape_quad(x - 10.0f, u - 5.0f, x + c + 10.0f, u + 23.0f, x + c / 2.0f, u + 9.0f, c / 2.0f + 10.0f,
                           14.0f, 5.0f, 0.75f, 1.0f, {1.0f, 1.0f, 1.0f, 0.12f});
            shadowed(hud, FONT_REGULAR, r.name, x, u + 3.0f, 12.0f, DIM, 0.279f);
            shadowed(hud, FONT_BOLD, amount, x + wn + 6.0f, u, 15.0f, WHITE, 0.4f);
            if (!rate.empty()) {
                shadowed(hud, FONT_REGULAR, rate, x + wn + 6.0f + wa + 5.0f, u + 4.0f, 11.0f,
                         r.rate > 0.0 ? RATE_UP : RATE_DOWN, 0.45f);
            }
            x += c + 32.0f;
            if (x > 0.6f * hud.logical_width()) {
                u += 24.0f;
                x = LEFT;
            }
        }
        cursor = u + 24.0f;
    }
    if (v.note_line) shadowed(hud, FONT_REGULAR, *v.note_line, LEFT, cursor, 12.0f, DIM, 0.279f);
}

void draw_threat(Hud& hud, const HudThreat& t) {
    if (t.kind == THREAT_NONE) return;
    const std::string text = threat_text(t);
    const float w = hud.logical_text_width(FONT_BOLD, text, 13.5f) + 34.0f;
    const float W = hud.logical_width();
    const float x = (W - w) / 2.0f;
    const float wave = std::sin(hud.now() * 0.8f * 2.0f * std::numbers::pi_v<float>) * 0.5f + 0.5f;
    const float p = wave * 6.0f + 8.0f;
    hud.shape_quad(x - p, 16.0f - p, x + w + p, 48.0f + p, x + w / 2.0f, 32.0f, w / 2.0f, 16.0f, 5.0f,
                   std::max(p, 1.0f), 0.0f, {1.0f, 0.2542f, 0.2542f, 0.35f});
    hud.shape_quad(x, 19.5f, x + w, 51.5f, x + w / 2.0f, 35.5f, w / 2.0f, 16.0f, 5.0f, 0.75f, 0.0f,
                   {0.1946f, 0.004777f, 0.016f, 1.0f});
    hud.gradient_rect(x, 16.0f, w, 32.0f, 5.0f, {1.0f, 0.2542f, 0.2542f, 1.0f}, {0.6939f, 0.01938f, 0.04971f, 1.0f},
                      62.0f);
    hud.gradient_rect(x + 2.56f, 17.792f, w - 5.12f, 14.72f, 7.36f, {1.0f, 1.0f, 1.0f, 0.3f},
                      {1.0f, 1.0f, 1.0f, 0.0f}, 90.0f);
    shadowed(hud, FONT_BOLD, text, W / 2.0f, 24.17f, 13.5f, WHITE, 0.4f, ALIGN_CENTER);
}

void draw_health(Hud& hud, const PlayHudView& v, float off) {
    if (!v.health) return;
    const float H = hud.logical_height();
    shadowed(hud, FONT_BOLD, "Hp", LEFT, H - off - 92.0f, 11.5f, DIM, 0.248f);
    const auto [health, maximum] = *v.health;
    const float value = std::clamp(health / std::max(maximum, 1.0f), 0.0f, 1.0f);
    menu_widgets::meter_bar(hud, meter_id("hud-hp"), LEFT, H - off - 76.0f, 180.0f, 10.0f, value,
                            value > 0.4f ? 3 : 2);
}

void draw_prompt(Hud& hud, const PlayHudView& v, float off) {
    if (!v.prompt) return;
    const std::vector<std::string> lines = layout_prompt(hud, *v.prompt, 13.0f, 320.0f);
    const float height = v.prompt->find('{') != std::string::npos ? PROMPT_LINE_GLYPHS : PROMPT_LINE_PLAIN;
    const float n = static_cast<float>(lines.size());
    const float H = hud.logical_height();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        draw_rich_line(hud, lines[i], LEFT, H - off - n * height + static_cast<float>(i) * height, 13.0f, DIM,
                       ALIGN_LEFT);
    }
}

void draw_info_panel(Hud& hud, const HudInfoPanel& p) {
    if (p.kind == PANEL_NONE) return;
    const std::vector<std::string> body = layout_prompt(hud, p.body, 12.5f, 204.0f);
    const float h = info_panel_height(p, body.size());
    const float x0 = hud.logical_width() - 256.0f;
    hud.shape_quad(x0 - 20.0f, 100.0f, x0 + 252.0f, h + 140.0f, x0 + 116.0f, 120.0f + h / 2.0f, 116.0f, h / 2.0f,
                   5.0f, 20.0f, 0.0f, {0.0f, 0.01f, 0.04f, 0.32f});
    hud.gradient_rect(x0, PANEL_TOP, PANEL_WIDTH, h, 5.0f, {0.06f, 0.1f, 0.22f, 0.55f}, {0.02f, 0.03f, 0.08f, 0.6f},
                      70.0f);
    const Color top = {1.0f, 1.0f, 1.0f, 0.2f};
    const Color bottom = {1.0f, 1.0f, 1.0f, 0.03f};
    hud.rect_four_colours(x0, PANEL_TOP, PANEL_WIDTH, h, 5.0f, 1.2f, MODE_SHAPE, {-1.0f, -1.0f},
                          {top, top, bottom, bottom});
    hud.shape_quad(x0, PANEL_TOP, x0 + PANEL_WIDTH, PANEL_TOP + h, x0 + PANEL_WIDTH / 2.0f, PANEL_TOP + h / 2.0f,
                   PANEL_WIDTH / 2.0f, h / 2.0f, 5.0f, 0.75f, 1.5f,
                   p.accent ? Color{1.0f, 0.82f, 0.48f, 0.6f} : Color{0.56f, 0.82f, 1.0f, 0.55f});
    shadowed(hud, FONT_BOLD, p.title, x0 + 14.0f, 124.0f, 14.5f, WHITE, 0.4f);
    for (std::size_t i = 0; i < body.size(); ++i) {
        draw_rich_line(hud, body[i], x0 + 14.0f, 146.0f + 17.0f * static_cast<float>(i), 12.5f, DIM, ALIGN_LEFT);
    }
    float y = 146.0f + 17.0f * static_cast<float>(body.size());
    if (p.kind == 1) {
        menu_widgets::meter_bar(hud, meter_id("hud-scan"), x0 + 14.0f, y + 2.0f, 204.0f, 8.0f,
                                static_cast<float>(p.progress), 0);
        y += 14.0f;
    }
    if (!p.chips.empty()) {
        float x = x0 + 14.0f;
        for (const std::string& chip : p.chips) {
            const float cw = hud.logical_text_width(FONT_REGULAR, chip, 11.0f) + 12.0f;
            hud.shape_quad(x, y + 4.0f, x + cw, y + 22.0f, x + cw / 2.0f, y + 13.0f, cw / 2.0f, 9.0f, 5.0f, 0.75f,
                           0.0f, {1.0f, 1.0f, 1.0f, 0.14f});
            shadowed(hud, FONT_BOLD, chip, x + 6.0f, y + 6.0f, 11.0f, WHITE, 0.4f);
            x += cw + 6.0f;
        }
        y += 24.0f;
    }
    if (p.footer && !p.footer->empty()) {
        const std::vector<std::string> footer = layout_prompt(hud, *p.footer, 11.5f, 204.0f);
        for (std::size_t i = 0; i < std::min<std::size_t>(footer.size(), 2); ++i) {
            draw_rich_line(hud, footer[i], x0 + 14.0f, y + 6.0f + 15.0f * static_cast<float>(i), 11.5f, DIM,
                           ALIGN_LEFT);
        }
    }
}

}  // namespace

std::string clock_text(double hour_of_day) {
    double m = std::round(std::fmod(std::fmod(hour_of_day, 24.0) + 24.0, 24.0) * 60.0);
    if (std::isnan(m)) m = 0.0;
    const auto minutes = static_cast<std::int64_t>(m);
    char out[8];
    std::snprintf(out, sizeof out, "%02d:%02d", static_cast<int>((minutes / 60) % 24), static_cast<int>(minutes % 60));
    return out;
}

std::string threat_text(const HudThreat& t) {
    const std::string suffix =
        t.seconds_left > 0.0 ? " · " + std::to_string(static_cast<std::int64_t>(std::ceil(t.seconds_left))) + "s left"
                             : "";
    if (t.attackers == 0) return t.name + suffix;
    const std::string prefix = (t.kind & 1) != 0 ? "Wave " + std::to_string(t.wave) + " · " : t.name + " · ";
    return prefix + std::to_string(t.attackers) + " attackers" + suffix;
}

std::string resource_amount_text(double amount) {
    const double f = std::floor(amount);
    if (std::isnan(f)) return "0";
    constexpr auto LO = std::numeric_limits<std::int64_t>::min();
    constexpr auto HI = std::numeric_limits<std::int64_t>::max();
    if (f <= static_cast<double>(LO)) return std::to_string(LO);
    if (f >= static_cast<double>(HI)) return std::to_string(HI);
    return std::to_string(static_cast<std::int64_t>(f));
}

std::string resource_rate_text(double rate) {
    if (!(std::fabs(rate) >= 0.05)) return {};
    return (rate > 0.0 ? "+" : "") + core::text::fixed(rate, 1);
}

float info_panel_height(const HudInfoPanel& p, std::size_t lines) {
    float h = 17.0f * static_cast<float>(lines) + 44.0f;
    if (p.kind == 1) h += 14.0f;
    if (!p.chips.empty()) h += 24.0f;
    if (p.footer && !p.footer->empty()) h += 34.0f;
    return h;
}

void draw_play_hud(Hud& hud, const PlayHudView& v) {
    const float bottom = draw_clock(hud, v);
    const float yr = draw_stats(hud, v, bottom);
    draw_resources(hud, v, yr);
    draw_threat(hud, v.threat);
    // World bars, target bars and world icons; the compass strip.
    if (!v.compass.empty()) draw_compass_strip(hud, v.compass, v.compass_pulse, v.threat.kind != THREAT_NONE);
    const float off = v.dock_state == DOCK_NONE ? NO_DOCK_OFFSET : DOCK_OFFSET;
    draw_health(hud, v, off);
    draw_prompt(hud, v, off);
    // The build dock when its state is not 2.
    draw_info_panel(hud, v.info_panel);
    draw_world_labels(hud, v);
    // The info card.
    draw_speech_and_dialogue(hud, v);
}

}  // namespace mirt::app::hud
