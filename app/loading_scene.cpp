// The loading screen: the stage setter with its smoothing and draw pacing,
// the loading photograph, and one loading-screen frame on the HUD.
//
// [SECTION] Layout
// [SECTION] LoadingScene
// [SECTION] Photograph
// [SECTION] Drawing
#include "app/loading_scene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/asset.h"
#include "app/gpu/gpu.h"
#include "app/hud/hud.h"
#include "app/menu_backdrop.h"
#include "app/menu_widgets.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/wordmark.h"
#include "core/base/hash.h"
#include "core/base/log.h"
#include "core/base/num.h"

namespace mirt::app::loading_scene {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::loading_scene";

using hud::Color;

}  // namespace

// ============================================================================
// [SECTION] Layout
// ============================================================================

LoadingLayout loading_layout(float w, float h, float t) {
    LoadingLayout l;
    const float tt = std::fmax(t, 0.0f);
    l.slot = static_cast<std::uint32_t>(core::num::sat_cast<std::uint64_t>(tt / CARD_SECONDS) % 8);
    l.card = CARD_ORDER[l.slot];
    float phase = std::fmod(t, CARD_SECONDS);
    if (phase < 0.0f) phase += CARD_SECONDS;
    l.fade = std::clamp(std::fmin(phase / CARD_FADE_SECONDS, (CARD_SECONDS - phase) / CARD_FADE_SECONDS),
                        0.0f, 1.0f);

    l.margin = std::clamp(0.045f * w, 24.0f, 64.0f);
    l.wordmark_size = std::clamp(0.033f * w, 26.0f, 48.0f);
    l.content_width = w - 2.0f * l.margin;
    l.text_width = std::fmin(l.content_width, 630.0f);
    l.body_size = w >= 650.0f ? 20.0f : 16.0f;
    l.title_size = std::clamp(0.04f * w, 27.0f, 60.0f);
    l.bottom = h - l.margin;
    l.bar_top = l.bottom - 8.0f;
    return l;
}

namespace {

float unit_clamp(float p) { return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f); }

}  // namespace

std::uint32_t loading_percent(float progress) {
    return core::num::sat_cast<std::uint32_t>(std::round(100.0f * unit_clamp(progress)));
}

float fill_width(float progress, float content_width) {
    return std::fmax(unit_clamp(progress) * content_width, 4.0f);
}

// ============================================================================
// [SECTION] LoadingScene
// ============================================================================

LoadingScene::LoadingScene(std::optional<float> ui_scale, Clock::time_point start)
    : draw_(ui_scale.has_value()), ui_scale_(ui_scale.value_or(1.0f)), start_(start) {}

float LoadingScene::hud_time(Clock::time_point now) const {
    return std::chrono::duration<float>(now - start_).count();
}

bool LoadingScene::advance(std::string_view text, float progress, Clock::time_point now) {
    const bool changed = text != text_;
    text_ = text;
    if (!std::isnan(progress)) target_ = std::fmax(target_, std::clamp(progress, 0.0f, 1.0f));

    float k = 0.35f;
    if (last_draw_) {
        const float dt = std::chrono::duration<float>(now - *last_draw_).count();
        if (!changed && dt < DRAW_INTERVAL) return false;
        if (!draw_) return false;
        k = std::fmax(1.0f - std::exp(-10.0f * dt), 0.35f);
    } else if (!draw_) {
        return false;
    }

    last_draw_ = now;
    shown_ = std::fmin(shown_ + k * (target_ - shown_), target_);
    if (target_ >= 1.0f) shown_ = 1.0f;
    return true;
}

void LoadingScene::set_stage(renderer::Renderer& renderer, std::string_view text, float progress) {
    const Clock::time_point now = Clock::now();
    if (!advance(text, progress, now) || !renderer.hud) return;

    hud::Hud& h = *renderer.hud;
    h.begin_frame(renderer.output_size().width, renderer.output_size().height, ui_scale_,
                  hud_time(now), std::nullopt);
    draw_loading_screen(h, text_, shown_);
    switch (renderer.render_title()) {
        case renderer::FrameStatus::Ok: break;
        case renderer::FrameStatus::Reconfigure:
            MIRT_WARN(LOG_TARGET, "laadscherm tekenen mislukt: {}", "Lost");
            break;
        case renderer::FrameStatus::SurfaceValidation:
            MIRT_WARN(LOG_TARGET, "laadscherm tekenen mislukt: {}", "Validation");
            break;
    }
}

// ============================================================================
// [SECTION] Photograph
// ============================================================================

boot::Task<boot::Unit> LoadingScene::load_photograph(renderer::Renderer& renderer) {
    return boot::ready_task([r = &renderer::state_of(renderer)] {
        core::Result<std::vector<std::uint8_t>> bytes = asset::read(PHOTOGRAPH_PATH);
        if (!bytes) {
            MIRT_WARN(LOG_TARGET, "loading photograph unavailable: {}", bytes.error());
            return boot::Unit{};
        }
        if (!r->hud) return boot::Unit{};
        core::Result<void> set = r->hud->set_loading_photo(r->device.get(), r->queue.get(), *bytes);
        if (!set) MIRT_WARN(LOG_TARGET, "loading photograph: {}", set.error());
        return boot::Unit{};
    });
}

// ============================================================================
// [SECTION] Drawing
// ============================================================================

namespace {

// "{:02}": at least two digits.
std::string two_digits(std::uint32_t n) {
    std::string s = std::to_string(n);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return s;
}

// The id the wordmark's appear age is kept under: FNV-1a 64 over "loading"
// and the eight little-endian bytes of 0.
std::uint64_t wordmark_id() {
    core::hash::Fnv1a64 h;
    h.write("loading");
    h.write_u64_le(0);
    return h.state;
}

// A filled (border 0) or outlined shape with its quad equal to its box.
void box(hud::Hud& hud, float x, float y, float w, float h, float radius, float feather,
         float border, Color color) {
    hud.shape_quad(x, y, x + w, y + h, x + 0.5f * w, y + 0.5f * h, 0.5f * w, 0.5f * h, radius,
                   feather, border, color);
}

constexpr float FEATHER = 0.75f;

}  // namespace

void draw_loading_screen(hud::Hud& hud, std::string_view text, float progress) {
    const float W = hud.logical_width();
    const float H = hud.logical_height();
    const float t = hud.now();
    const LoadingLayout l = loading_layout(W, H, t);
    const float C = l.margin;
    const float E = l.content_width;
    const float G = l.bottom;
    const float age = hud.appear_age(wordmark_id());

    // Backdrop, the photograph under the first card, shades.
    menu_backdrop::menu_backdrop(hud, W, H, 1.0f);
    if (l.slot == 0) hud.draw_loading_photo(l.fade);
    box(hud, 0.0f, 0.0f, W, H, 0.0f, FEATHER, 0.0f, {0.0f, 0.0f, 0.0f, 0.12f});
    hud.gradient_rect(0.0f, 0.0f, W, H, 0.0f, {0.005f, 0.01f, 0.02f, 0.4f},
                      {0.0f, 0.0f, 0.0f, 0.02f}, 0.0f);
    hud.gradient_rect(0.0f, 0.35f * H, W, 0.65f * H, 0.0f, {0.002f, 0.005f, 0.012f, 0.0f},
                      {0.002f, 0.005f, 0.012f, 0.96f}, 90.0f);

    // Wordmark with its left edge at C, and the tagline under it.
    const float ws = l.wordmark_size;
    const float wm_h =
        wordmark::draw_wordmark(hud, C + 0.5f * wordmark::wordmark_width(hud, ws), C, ws, age);
    hud.spaced_text(TAGLINE, C, C + wm_h + 6.0f, 10.0f, 2.5f, {1.0f, 1.0f, 1.0f, 0.62f},
                    hud::ALIGN_LEFT);

    // The tip card: counter, title and body, stacked up from the bottom.
    const TipCard& card = TIP_CARDS[l.card];
    const float F = l.body_size;
    const float f = l.title_size;
    const float fade = l.fade;
    const std::vector<std::string> body = menu_widgets::wrap_text(hud, card.body, F, l.text_width);
    const std::vector<std::string> title = menu_widgets::wrap_text(hud, card.title, f, l.text_width);
    const float body_top = G - 94.0f - 1.5f * F * static_cast<float>(body.size());
    const float title_top = body_top - 16.0f - 1.15f * f * static_cast<float>(title.size());
    hud.spaced_text("FIELD GUIDE  /  " + two_digits(l.card + 1u), C, title_top - 26.0f, 11.0f,
                    2.4f, {0.2622507f, 0.701102f, 1.0f, fade}, hud::ALIGN_LEFT);
    for (std::size_t i = 0; i < title.size(); ++i) {
        hud.text(hud::FONT_BOLD, title[i], C, title_top + 1.15f * f * static_cast<float>(i), f,
                 {1.0f, 1.0f, 1.0f, fade});
    }
    for (std::size_t i = 0; i < body.size(); ++i) {
        const float y = body_top + 1.5f * F * static_cast<float>(i);
        hud.text(hud::FONT_REGULAR, body[i], C, y + 1.0f, F, {0.0f, 0.0f, 0.0f, 0.45f * fade});
        hud.text(hud::FONT_REGULAR, body[i], C, y, F, {0.6938719f, 0.7835379f, 0.8879232f, fade});
    }

    // Stage text: the last line at G - 32, earlier lines stacked upwards.
    const std::vector<std::string> stage =
        menu_widgets::wrap_text(hud, text, 11.0f, std::fmax(E - 60.0f, 100.0f));
    for (std::size_t k = 0; k < stage.size(); ++k) {
        const float y = G - 32.0f - 15.0f * static_cast<float>(stage.size() - 1 - k);
        hud.text(hud::FONT_BOLD, stage[k], C, y + 1.0f, 11.0f, {0.0f, 0.0f, 0.0f, 0.248f});
        hud.text(hud::FONT_BOLD, stage[k], C, y, 11.0f, {1.0f, 1.0f, 1.0f, 0.62f});
    }

    // Percentage, right-aligned above the bar's end.
    const std::string pct = two_digits(loading_percent(progress)) + "%";
    hud.text(hud::FONT_BOLD, pct, W - C, G - 35.0f + 1.02f, 17.0f, {0.0f, 0.0f, 0.0f, 0.4f},
             hud::ALIGN_RIGHT);
    hud.text(hud::FONT_BOLD, pct, W - C, G - 35.0f, 17.0f, {1.0f, 1.0f, 1.0f, 1.0f},
             hud::ALIGN_RIGHT);

    // Bar: track, gradient fill, moving stripes, top highlight, glowing head.
    const float B = l.bar_top;
    const float Pw = fill_width(progress, E);
    box(hud, C, B, E, 4.0f, 2.0f, FEATHER, 0.0f, {0.0f, 0.0f, 0.0f, 0.4f});
    box(hud, C, B, E, 4.0f, 2.0f, FEATHER, 1.0f, {1.0f, 1.0f, 1.0f, 0.1f});
    hud.gradient_rect(C, B, Pw, 4.0f, 2.0f, {0.07618539f, 0.3813261f, 1.0f, 1.0f},
                      {0.00802319f, 0.0612461f, 0.5520115f, 1.0f}, 0.0f);
    const Color stripe = {1.0f, 1.0f, 1.0f, 0.08f};
    hud.rect_four_colours(C, B, Pw, 4.0f, 2.0f, 0.0f, hud::MODE_STRIPES, {10.0f, 14.0f * t},
                          {stripe, stripe, stripe, stripe});
    box(hud, C, B, Pw, 1.0f, 0.5f, FEATHER, 0.0f, {1.0f, 1.0f, 1.0f, 0.35f});
    const float head_x = C + Pw;
    hud.shape_quad(head_x - 10.0f, B - 8.0f, head_x + 8.0f, B + 12.0f, head_x - 1.0f, B + 2.0f,
                   1.0f, 2.0f, 1.0f, 8.0f, 0.0f, {0.6f, 0.85f, 1.0f, 0.55f});
    hud.shape_quad(head_x - 2.0f, B, head_x, B + 4.0f, head_x - 1.0f, B + 2.0f, 1.0f, 2.0f, 1.0f,
                   FEATHER, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f});

    // Build tag in the bottom-right corner.
    const std::string tag = "build " + std::string(BUILD_TAG);
    hud.text(hud::FONT_REGULAR, tag, W - C, H - 18.0f + 1.0f, 9.0f, {0.0f, 0.0f, 0.0f, 0.171f},
             hud::ALIGN_RIGHT);
    hud.text(hud::FONT_REGULAR, tag, W - C, H - 18.0f, 9.0f, {1.0f, 1.0f, 1.0f, 0.38f},
             hud::ALIGN_RIGHT);
}

}  // namespace mirt::app::loading_scene
