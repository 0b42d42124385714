// The cinematic overlay: letterbox, title, subtitle box, hint, the
// opening's flashes and the fade.
#include "app/hud/cinematic_overlay.h"

#include <algorithm>
#include <cmath>

#include "app/hud/hud.h"
#include "app/hud/prompt_keys.h"
#include "app/hud/rich_text.h"
#include "app/menu_widgets.h"
#include "core/base/utf8.h"

namespace mirt::app::hud {

namespace {

constexpr Color BLACK = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color BAR = {0.0f, 0.0f, 0.0f, 0.94f};
constexpr Color TITLE = {0.7f, 0.8f, 0.85f, 1.0f};
constexpr Color BOX = {0.01f, 0.02f, 0.03f, 0.82f};
constexpr Color SPEAKER = {0.5f, 0.85f, 1.0f, 1.0f};
constexpr Color LINE = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color HINT = {0.8f, 0.85f, 0.9f, 1.0f};
constexpr Color FLASH = {1.0f, 0.97f, 0.9f, 1.0f};
constexpr float LABEL_SIZE = 12.0f;  // px: title, speaker and hint
constexpr float TEXT_MARGIN = 24.0f;  // px between the text block and the bottom bar
constexpr std::string_view HINT_PLAYING = "{skip_cinematic} Skip     {pause_cinematic} Pause";
constexpr std::string_view HINT_PAUSED = "Paused · {pause_cinematic} resume";

double smooth01(double u) {
    u = std::min(u, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

Color with_alpha(Color c, float a) { return {c[0], c[1], c[2], a}; }

}  // namespace

float subtitle_size(float width) { return width >= 600.0f ? 21.0f : 17.0f; }

float subtitle_wrap(float width) { return std::min(width - 64.0f, 820.0f); }

float letterbox_bar(float height) { return std::max(0.095f * height, 38.0f); }

SubtitleLayout layout_subtitle(std::size_t lines, float width, float height) {
    SubtitleLayout l;
    const float wrap = subtitle_wrap(width);
    l.line = subtitle_size(width) + 7.0f;
    const auto n = static_cast<float>(lines);
    l.top = (height - letterbox_bar(height)) - TEXT_MARGIN - n * l.line;
    l.box_x = (width - wrap) / 2.0f - 16.0f;
    l.box_y = l.top - 30.0f;
    l.box_w = wrap + 32.0f;
    l.box_h = n * l.line + 48.0f;
    return l;
}

std::string speaker_label(std::string_view speaker) {
    return core::utf8::to_uppercase(speaker == "Dezo" ? std::string_view("Zodu") : speaker);
}

double opening_flash(double t) {
    double a = 0.0;
    if (const double u = t - 20.6; u >= 0.0 && u < 0.7) {
        const double k = 1.0 - u / 0.7;
        a = k * k * 0.92 * smooth01(u / 0.03);
    }
    if (const double u = t - 18.2; u >= 0.0 && u < 0.25) {
        const double k = 1.0 - 4.0 * u;
        a = std::max(a, k * k * 0.18 * smooth01(u / 0.03));
    }
    return a;
}

void draw_cinematic_overlay(Hud& hud, const CinematicOverlayView& view) {
    const float W = hud.logical_width();
    const float H = hud.logical_height();
    if (!view.has_shot) {
        hud.rect(0.0f, 0.0f, W, H, BLACK);
        return;
    }
    const float b = letterbox_bar(H);
    hud.rect(0.0f, 0.0f, W, b, BAR);
    hud.rect(0.0f, H - b, W, b, BAR);
    if (view.running) {
        hud.text_shadow(core::utf8::to_uppercase(view.title), 30.0f, 0.58f * b, LABEL_SIZE, TITLE);
    }
    if (view.subtitle) {
        const float size = subtitle_size(W);
        const std::vector<std::string> lines = menu_widgets::wrap_text(hud, view.subtitle->text, size, subtitle_wrap(W));
        const SubtitleLayout l = layout_subtitle(lines.size(), W, H);
        hud.rect(l.box_x, l.box_y, l.box_w, l.box_h, BOX);
        hud.text_shadow(speaker_label(view.subtitle->speaker), W / 2.0f, l.top - 10.0f, LABEL_SIZE, SPEAKER,
                        ALIGN_CENTER);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            hud.text_shadow(lines[i], W / 2.0f, l.top + 18.0f + static_cast<float>(i) * l.line, size, LINE,
                            ALIGN_CENTER);
        }
    }
    draw_rich_line(hud, view.paused ? HINT_PAUSED : HINT_PLAYING, W - 24.0f, H - 0.4f * b - 4.0f, LABEL_SIZE, HINT,
                   ALIGN_RIGHT, key_prompt_painter());
    if (view.running && view.id == "wake") {
        const auto flash = static_cast<float>(opening_flash(view.time));
        if (flash > 0.0f) hud.rect(0.0f, 0.0f, W, H, with_alpha(FLASH, flash));
    }
    if (view.fade > 0.0) hud.rect(0.0f, 0.0f, W, H, with_alpha(BLACK, static_cast<float>(view.fade)));
}

}  // namespace mirt::app::hud
