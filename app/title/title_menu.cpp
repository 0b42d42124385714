// The title menu's column, its entrance animation, scrolling and input rules.
#include "app/title/title_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/hud/hud.h"
#include "app/hud/rich_text.h"
#include "app/menu/menu_nav.h"
#include "app/menu_backdrop.h"
#include "app/menu_widgets.h"
#include "app/platform/pad_buttons.h"
#include "app/storage.h"
#include "app/title/title.h"
#include "app/wordmark.h"
#include "core/base/utf8.h"

namespace mirt::app::title {

namespace {

using hud::Color;
using hud::HudAction;

constexpr std::string_view SUBTITLE = "A PLANET TO TAME";
constexpr std::string_view PROMPT = "PRESS ANY BUTTON";
constexpr std::string_view PAD_FOOTER = "{pad:up}{pad:down} Move   {pad:a} Select";
constexpr float WIDE_ASPECT = 1.25f;
constexpr float COLUMN_WIDTH = 460.0f;
constexpr float ENTRANCE_SECONDS = 0.32f;
constexpr float SCROLL_RATE = 14.0f;
constexpr float PROMPT_PERIOD = 2.4f;
constexpr std::uint64_t AGE_ID = 0;  // the element "title"
constexpr std::uint64_t BUTTON_ID_BASE = 0x7469746c65000000ull;

constexpr Color WHITE = {1.0f, 1.0f, 1.0f, 1.0f};
Color white(float alpha) { return {1.0f, 1.0f, 1.0f, alpha}; }

struct WideEntry {
    std::string_view label;
    HudAction key;
};

// The full-width entries below the temple row, one every 48 px.
const std::array<WideEntry, 10> WIDE_ENTRIES = {{
    {"Core Cathedral \xe2\x80\x94 first expedition", {TITLE_TEMPLE, 0, 4}},
    {"Metropolis (demo)", {TITLE_METROPOOL, 0, 0}},
    {"Orbital (demo) \xe2\x80\x94 space at its busiest", {TITLE_ORBITAL, 0, 0}},
    {"Riderovir \xe2\x80\x94 living megacity", {TITLE_RIDEROVIR, 0, 0}},
    {"The Construct \xe2\x80\x94 combat training", {TITLE_TEMPLE, 0, 3}},
    {"Outpost \xe2\x80\x94 RTS demo", {TITLE_BUITENPOST, 0, 0}},
    {"Companions \xe2\x80\x94 combat demo", {TITLE_COMPANIONS, 0, 0}},
    {"Hangar \xe2\x80\x94 flight demo", {TITLE_HANGAR, 0, 0}},
    {"Sandbound \xe2\x80\x94 desert fight demo", {TITLE_SANDBOUND, 0, 0}},
    {"Rimeling \xe2\x80\x94 snow fight demo", {TITLE_RIMELING, 0, 0}},
}};

const std::array<std::string_view, 3> TEMPLE_ROW = {"Desert Temple", "Ice Temple", "Tide Temple"};

void clamp_scroll(TitleState& title) {
    title.scroll = std::clamp(title.scroll, 0.0f, std::max(title.scroll_max, 0.0f));
}

// Fades, slides and scales the vertices an element added since `first`.
void entrance(hud::Hud& hud, std::size_t first, float age, float delay, float slide, float cx,
              float cy) {
    const float a = std::clamp((age - delay) / ENTRANCE_SECONDS, 0.0f, 1.0f);
    const float e = 1.0f - (1.0f - a) * (1.0f - a) * (1.0f - a);
    if (e >= 0.999f) return;
    const float scale = 0.985f + 0.015f * e;
    std::vector<hud::HudVertex>& vertices = hud.vertices_mut();
    for (std::size_t i = first; i < vertices.size(); ++i) {
        hud::HudVertex& v = vertices[i];
        v.pos[0] = cx + (v.pos[0] - cx) * scale;
        v.pos[1] = cy + (v.pos[1] - cy) * scale + (1.0f - e) * slide;
        v.color[3] *= e;
    }
}

// A text drawn black at `shadow` alpha one pixel lower, then in its colour.
void shadowed(hud::Hud& hud, std::uint8_t font, std::string_view text, float x, float y,
              float size, Color color, float shadow, std::uint8_t align) {
    hud.text(font, text, x, y + 1.0f, size, {0.0f, 0.0f, 0.0f, shadow}, align);
    hud.text(font, text, x, y, size, color, align);
}

// A menu button: its frame (accent style 0 or plain style 1), the label in
// bold centred, and its hit area.
void button(hud::Hud& hud, float x, float y, float w, float h, std::string_view label,
            const HudAction& key, std::uint8_t style, float size) {
    const bool hovered = hud.hover() && *hud.hover() == key;
    const std::uint64_t id = BUTTON_ID_BASE | (std::uint64_t{key.tag} << 8) | key.value;
    if (style == 0) {
        const float lift = hovered ? 0.12f : 0.0f;
        hud.gradient_rect(x, y, w, h, 5.0f, {0.06f + lift, 0.30f + lift, 1.0f, 0.95f},
                          {0.02f, 0.12f + lift, 0.70f, 0.95f}, 90.0f);
    } else {
        menu_widgets::menu_item_frame(hud, id, x, y, w, h, 5.0f, false, hovered);
    }
    hud.text(hud::FONT_BOLD, label, x + 0.5f * w, y + 0.5f * h - 0.58f * size, size, WHITE,
             hud::ALIGN_CENTER);
    hud.add_hit_area(key, x, y, x + w, y + h);
}

}  // namespace

float ease_scroll(TitleState& title, float dt) {
    clamp_scroll(title);
    const float delta = std::min(dt, 0.1f);
    title.scroll_shown += (title.scroll - title.scroll_shown) * (1.0f - std::exp(-SCROLL_RATE * delta));
    if (std::fabs(title.scroll - title.scroll_shown) <= 0.05f) title.scroll_shown = title.scroll;
    const float s = std::clamp(title.scroll_shown / std::max(title.scroll_max, 420.0f), 0.0f, 1.0f);
    return (3.0f - 2.0f * s) * s * s;
}

void title_key(TitleState& title, std::string_view code, float page) {
    if (title.press_any_button) {
        title.press_any_button = false;
        return;
    }
    float target = title.scroll;
    if (code == "KeyS" || code == "ArrowDown") target += KEY_STEP;
    else if (code == "KeyW" || code == "ArrowUp") target -= KEY_STEP;
    else if (code == "Space" || code == "PageDown") target += page;
    else if (code == "PageUp") target -= page;
    else if (code == "Home") target = 0.0f;
    else if (code == "End") target = title.scroll_max;
    else return;
    title.scroll = target;
    clamp_scroll(title);
}

void title_wheel(TitleState& title, float lines) {
    title.scroll += -WHEEL_LINE * lines;
    clamp_scroll(title);
}

std::optional<HudAction> title_click(TitleState& title, std::span<const hud::HitArea> areas,
                                     std::optional<std::array<float, 2>> pointer) {
    if (title.press_any_button) {
        title.press_any_button = false;
        return std::nullopt;
    }
    if (!pointer) return std::nullopt;
    const auto [x, y] = *pointer;
    for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
        if (x < it->x0 || x > it->x1 || y < it->y0 || y > it->y1) continue;
        if (it->action.tag == 255) continue;
        return it->action;
    }
    return std::nullopt;
}

std::optional<HudAction> title_pad(TitleState& title, const platform::PadNav& nav,
                                   std::span<const hud::HitArea> areas, float height) {
    if (title.press_any_button) {
        const bool pressed = std::any_of(nav.pressed.begin(), nav.pressed.end(), [](bool b) { return b; });
        if (pressed || nav.direction != platform::NAV_NONE) {
            title.press_any_button = false;
            title.pad_buttons.reset_all_held();
        }
        return std::nullopt;
    }
    std::vector<menu::NavItem> items;
    for (const hud::HitArea& area : areas) {
        if (is_title_key(area.action)) items.push_back({area.action, {area.x0, area.y0, area.x1, area.y1}});
    }
    const std::uint8_t r = menu::menu_nav_step(title.pad_focus, items, nav.direction);
    if (nav.direction != platform::NAV_NONE) {
        if (r == platform::NAV_UP) title.scroll -= PAD_SCROLL;
        if (r == platform::NAV_DOWN) title.scroll += PAD_SCROLL;
        clamp_scroll(title);
        if (title.pad_focus.rect) {
            const float delta = title.scroll - title.scroll_shown;
            const float lower = title.pad_focus.rect->y1 - delta;
            const float upper = title.pad_focus.rect->y0 - delta;
            if (lower > height - 70.0f) title.scroll += lower - (height - 70.0f);
            else if (upper < 60.0f) title.scroll -= 60.0f - upper;
            clamp_scroll(title);
        }
    }
    if (nav.pressed[platform::PAD_A] && title.pad_focus.hit) return title.pad_focus.hit;
    return std::nullopt;
}

void draw_title_menu(TitleState& title, hud::Hud& hud, const TitleDrawInput& in) {
    const float w = hud.logical_width();
    const float h = hud.logical_height();
    const float t = static_cast<float>(in.clock);
    const bool wide = w / std::max(h, 1.0f) > WIDE_ASPECT;
    const float pw = std::min(w - 80.0f, COLUMN_WIDTH);
    const float cx = in.has_scene && wide ? std::max(0.075f * w, 48.0f) + 0.5f * pw : 0.5f * w;
    const float left = cx - 0.5f * pw;
    const float tm = std::max(0.14f * h, 40.0f);

    const float age = hud.appear_age(AGE_ID);

    // Backdrop.
    if (in.has_scene) {
        const float fade = std::clamp((t - static_cast<float>(title.scene_ready_clock)) / 1.2f, 0.0f, 1.0f);
        hud.rect(0.0f, 0.0f, w, h, {0.0f, 0.0f, 0.0f, 1.0f - fade});
        if (wide) {
            hud.gradient_rect(0.0f, 0.0f, 0.62f * w, h, 0.0f, {0.0f, 0.0f, 0.0f, 0.72f},
                              {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
        } else {
            hud.rect(0.0f, 0.0f, w, h, {0.0f, 0.0f, 0.0f, 0.35f});
        }
        hud.gradient_rect(0.0f, 0.7f * h, w, 0.3f * h, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f},
                          {0.0f, 0.0f, 0.0f, 0.45f}, 90.0f);
    } else {
        menu_backdrop::menu_backdrop(hud, w, h, 1.0f);
        const float r = 1.05f * h;
        const float px = 0.5f * w;
        const float py = h + 0.72f * r;
        const float soft = std::max(0.18f * h, 1.0f);
        hud.shape_quad(px - r - soft, py - r - soft, px + r + soft, py + r + soft, px, py, r, r, r,
                       soft, 0.0f, {0.028f, 0.205f, 1.0f, 0.28f});
        hud.gradient_rect(px - r, py - r, 2.0f * r, 2.0f * r, r, {0.023f, 0.114f, 0.631f, 1.0f},
                          {0.0015f, 0.0037f, 0.0176f, 1.0f}, 90.0f);
        hud.shape_quad(px - r - 1.0f, py - r - 1.0f, px + r + 1.0f, py + r + 1.0f, px, py, r, r, r,
                       0.75f, 3.0f, {0.323f, 0.672f, 1.0f, 0.55f});
        const float ri = r - 3.0f;
        hud.shape_quad(px - ri - 1.0f, py - ri - 1.0f, px + ri + 1.0f, py + ri + 1.0f, px, py, ri,
                       ri, ri, 0.75f, 10.0f, {0.102f, 0.392f, 1.0f, 0.12f});
    }

    // Wordmark and subtitle.
    const float top = tm - title.scroll_shown;
    const float size = std::min(96.0f, std::max(0.07f * w, 48.0f));
    const float hw = wordmark::draw_wordmark(hud, cx, top, size, age);
    std::size_t first = hud.vertices().size();
    hud.spaced_text(SUBTITLE, cx, top + hw + 6.0f, 13.0f, 3.0f, white(0.62f), hud::ALIGN_CENTER);
    entrance(hud, first, age, 0.45f, 8.0f, cx, top + hw + 6.0f + 6.5f);

    float y = top + hw + 56.0f;

    if (title.press_any_button) {
        const float pulse = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * t / PROMPT_PERIOD);
        first = hud.vertices().size();
        hud.spaced_text(PROMPT, cx, y + 4.0f, 15.0f, 4.0f, white(0.35f + 0.65f * pulse), hud::ALIGN_CENTER);
        entrance(hud, first, age, 0.7f, 8.0f, cx, y + 4.0f + 7.5f);
        title.scroll_max = 0.0f;
        return;
    }

    // Error box.
    if (title.error) {
        const float px = std::max(std::round(13.0f * in.ui_scale), 4.0f);
        const float tw = hud.text_width(hud::FONT_BOLD, *title.error, px) / in.ui_scale;
        const float bw = tw + 32.0f;
        hud.shape_quad(cx - 0.5f * bw, y, cx + 0.5f * bw, y + 30.0f, cx, y + 15.0f, 0.5f * bw, 15.0f,
                       5.0f, 0.75f, 0.0f, {0.694f, 0.019f, 0.050f, 0.35f});
        shadowed(hud, hud::FONT_BOLD, *title.error, cx, y + 15.0f - 0.58f * 13.0f, 13.0f, WHITE, 0.4f,
                 hud::ALIGN_CENTER);
        y += 44.0f;
    }

    // New game and the caption of the new slot.
    first = hud.vertices().size();
    button(hud, left, y, pw, 62.0f, "New game", {TITLE_NEW_GAME, 0, 0}, 0, 17.0f);
    entrance(hud, first, age, 0.5f, 18.0f, cx, y + 31.0f);
    first = hud.vertices().size();
    shadowed(hud, hud::FONT_REGULAR, title.new_slot.name, cx, y + 70.0f, 14.0f, white(0.38f), 0.171f,
             hud::ALIGN_CENTER);
    entrance(hud, first, age, 0.55f, 8.0f, cx, y + 77.0f);
    const float y1 = y + 102.0f;

    // Saved games.
    float y2 = y1;
    if (!title.slots.empty()) {
        first = hud.vertices().size();
        hud.spaced_text("CONTINUE", left + 2.0f, y1, 11.0f, 1.3f, white(0.38f));
        entrance(hud, first, age, 0.58f, 8.0f, cx, y1 + 5.5f);
        for (std::size_t i = 0; i < title.slots.size(); ++i) {
            const float ri = y1 + 24.0f + 62.0f * static_cast<float>(i);
            const float ci = ri + 26.0f;
            const HudAction key{TITLE_LOAD, 0, i};
            const bool selected = hud.hover() && *hud.hover() == key;
            first = hud.vertices().size();
            menu_widgets::menu_item_frame(hud, BUTTON_ID_BASE | 0xff0000u | i, left, ri, pw, 52.0f, 18.0f,
                                          selected, false);
            const Color tile = selected ? WHITE : white(0.12f);
            const Color arrow = selected ? Color{0.008f, 0.061f, 0.552f, 1.0f} : WHITE;
            hud.shape_quad(left + 17.0f, ri + 13.0f, left + 43.0f, ri + 39.0f, left + 30.0f, ci, 13.0f,
                           13.0f, 3.0f, 0.75f, 0.0f, tile);
            hud.triangle({left + 26.0f, ci - 6.5f}, {left + 37.0f, ci}, {left + 26.0f, ci + 6.5f}, arrow);
            const mirt::desktop::SlotInfo& slot = title.slots[i];
            const std::string_view name = core::utf8::trim(slot.name).empty() ? std::string_view(slot.id)
                                                                        : std::string_view(slot.name);
            shadowed(hud, hud::FONT_BOLD, name, left + 56.0f, ci - 0.58f * 16.0f, 16.0f, WHITE, 0.4f,
                     hud::ALIGN_LEFT);
            hud.add_hit_area(key, left, ri, left + pw, ri + 52.0f);
            const float delay = 0.6f + 0.05f * static_cast<float>(std::min<std::size_t>(i, 10));
            entrance(hud, first, age, delay, 12.0f, cx, ci);
        }
        y2 = y1 + 24.0f + 62.0f * static_cast<float>(title.slots.size()) + 10.0f;
    }

    // Temples and demo worlds.
    first = hud.vertices().size();
    const float tw = (pw - 20.0f) / 3.0f;
    for (std::size_t i = 0; i < TEMPLE_ROW.size(); ++i) {
        button(hud, left + static_cast<float>(i) * (tw + 10.0f), y2, tw, 38.0f, TEMPLE_ROW[i],
               {TITLE_TEMPLE, 0, i}, 1, 13.0f);
    }
    entrance(hud, first, age, 0.75f, 10.0f, cx, y2 + 19.0f);
    for (std::size_t i = 0; i < WIDE_ENTRIES.size(); ++i) {
        const float top_i = y2 + 48.0f * static_cast<float>(i + 1);
        first = hud.vertices().size();
        button(hud, left, top_i, pw, 38.0f, WIDE_ENTRIES[i].label, WIDE_ENTRIES[i].key, 1, 13.0f);
        if (WIDE_ENTRIES[i].key.tag == TITLE_METROPOOL) entrance(hud, first, age, 0.8f, 10.0f, cx, top_i + 19.0f);
    }

    const float y_end = y2 + 528.0f;
    title.scroll_max = std::max(0.0f, y_end + title.scroll_shown + 48.0f - h);

    // Scroll bar and hint.
    if (title.scroll_max > 1.0f) {
        first = hud.vertices().size();
        const float m = title.scroll_max;
        const float xb = cx + 0.5f * pw + 22.0f;
        const float length = h - 56.0f - tm;
        hud.shape_quad(xb - 3.0f, tm - 1.0f, xb + 3.0f, tm + length + 1.0f, xb, tm + 0.5f * length, 2.0f,
                       0.5f * length, 2.0f, 0.75f, 0.0f, white(0.08f));
        const float thumb = std::max(36.0f, length * h / (m + h));
        const float thumb_top = tm + std::clamp(title.scroll_shown / m, 0.0f, 1.0f) * (length - thumb);
        hud.shape_quad(xb - 3.0f, thumb_top - 1.0f, xb + 3.0f, thumb_top + thumb + 1.0f, xb,
                       thumb_top + 0.5f * thumb, 2.0f, 0.5f * thumb, 2.0f, 0.75f, 0.0f, white(0.45f));
        const float a = std::clamp((m - title.scroll_shown) / 60.0f, 0.0f, 1.0f);
        if (a > 0.01f) {
            const float yh = h - 40.0f + 5.0f * (0.5f + 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 0.7f * t));
            hud.triangle({cx - 9.0f, yh - 4.0f}, {cx + 9.0f, yh - 4.0f}, {cx, yh + 5.0f}, white(0.75f * a));
            hud.spaced_text("SCROLL", cx, yh - 24.0f, 10.0f, 1.3f, white(0.5f * a), hud::ALIGN_CENTER);
        }
        entrance(hud, first, age, 0.9f, 6.0f, cx, 0.5f * h);
    }

    // Build tag.
    const std::string tag = "build " + std::string(storage::BUILD_TAG);
    shadowed(hud, hud::FONT_REGULAR, tag, w - 24.0f, h - 28.0f, 12.5f, white(0.38f), 0.171f, hud::ALIGN_RIGHT);

    // Pad focus ring and the footer with the pad's keys.
    if (in.pad_in_use && title.pad_focus.hit) {
        const auto& areas = hud.hit_areas();
        const auto area = std::find_if(areas.rbegin(), areas.rend(),
                                       [&](const hud::HitArea& a) { return a.action == *title.pad_focus.hit; });
        if (area != areas.rend()) {
            const float x0 = area->x0 - 4.0f, y0 = area->y0 - 4.0f, x1 = area->x1 + 4.0f, y1b = area->y1 + 4.0f;
            const float radius = std::min(0.5f * (area->y1 - area->y0) + 4.0f, 18.0f);
            hud.shape_quad(x0 - 1.0f, y0 - 1.0f, x1 + 1.0f, y1b + 1.0f, 0.5f * (x0 + x1), 0.5f * (y0 + y1b),
                           0.5f * (x1 - x0), 0.5f * (y1b - y0), radius, 0.75f, 2.0f,
                           white(0.85f * (0.75f + 0.25f * std::sin(5.0f * t))));
            const float pill = hud::rich_line_width(hud, PAD_FOOTER, 13.0f) + 36.0f;
            hud.shape_quad(0.5f * (w - pill) - 1.0f, h - 53.0f, 0.5f * (w + pill) + 1.0f, h - 15.0f, 0.5f * w,
                           h - 34.0f, 0.5f * pill, 18.0f, 5.0f, 0.75f, 0.0f, {0.01f, 0.02f, 0.06f, 0.6f});
            hud::draw_rich_line(hud, PAD_FOOTER, 0.5f * w, h - 34.0f - 0.62f * 13.0f, 13.0f, white(0.62f),
                                hud::ALIGN_CENTER);
        }
    }
}

}  // namespace mirt::app::title
