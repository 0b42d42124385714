// The Game page's main view and saves list.
#include "app/menu/game_page.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/hud/hud.h"
#include "app/hud/section_widgets.h"
#include "app/hud/ui_kit.h"
#include "app/menu/menu_actions.h"
#include "app/menu/menu_chrome.h"
#include "app/menu/menu_tabs.h"
#include "app/menu_widgets.h"
#include "core/base/text.h"
#include "core/base/utf8.h"

namespace mirt::app::menu {

namespace {

using hud::Color;

constexpr Color WHITE = MENU_WHITE;
constexpr Color FAINT = MENU_FAINT;
constexpr Color RED = {1.0f, 0.2542f, 0.2542f, 1.0f};
constexpr Color YELLOW = {1.0f, 0.7605f, 0.2542f, 1.0f};
constexpr Color GREEN = {0.2051f, 0.9734f, 0.4342f, 1.0f};
constexpr Color DEEP_ACCENT = MENU_DEEP_ACCENT;
constexpr double JUST_SAVED = 2.0;  // s

struct Entry {
    std::string_view label;
    std::uint64_t code;
    bool enabled = true;
};

hud::HudAction action(std::uint64_t code) { return {HIT_MENU_ACTION, 0, code}; }

Color status_colour(const GamePage& p) {
    if (p.save_error) return RED;
    if (!p.slot_open) return FAINT;
    if (p.unsaved) return YELLOW;
    return GREEN;
}

void title_line(hud::Hud& hud, std::string_view text, float cx, float y) {
    hud.text(hud::FONT_BOLD, text, cx, y + 2.688f, 24.0f, {0.0f, 0.02f, 0.08f, 0.22f}, hud::ALIGN_CENTER);
    hud.text(hud::FONT_BOLD, text, cx, y + 1.68f, 24.0f, {0.0f, 0.02f, 0.08f, 0.35f}, hud::ALIGN_CENTER);
    hud.text(hud::FONT_BOLD, text, cx, y, 24.0f, WHITE, hud::ALIGN_CENTER);
}

void faint_line(hud::Hud& hud, std::string_view text, float x, float y, float size, Color c, float shadow,
                std::uint8_t align) {
    hud.text(hud::FONT_REGULAR, text, x, y + 1.0f, size, {0.0f, 0.0f, 0.0f, shadow}, align);
    hud.text(hud::FONT_REGULAR, text, x, y, size, c, align);
}

void status_pill(hud::Hud& hud, const GamePage& p, float cx, float y) {
    const std::string text = game_status_text(p);
    const Color c = status_colour(p);
    const float tw = hud.logical_text_width(hud::FONT_BOLD, text, 12.5f);
    const float w = tw + 36.0f;
    const float left = cx - w / 2.0f;
    hud.shape_quad(left, y, left + w, y + 28.0f, cx, y + 14.0f, w / 2.0f, 14.0f, 14.0f, 0.75f, 0.0f,
                   {0.0f, 0.0f, 0.0f, 0.3f});
    hud.shape_quad(left + 11.0f, y + 10.0f, left + 19.0f, y + 18.0f, left + 15.0f, y + 14.0f, 4.0f, 4.0f, 4.0f, 0.75f,
                   0.0f, c);
    const Color light = {c[0] + (1.0f - c[0]) * 0.4f, c[1] + (1.0f - c[1]) * 0.4f, c[2] + (1.0f - c[2]) * 0.4f, c[3]};
    const float ty = y + 14.0f - 7.25f;
    hud.text(hud::FONT_BOLD, text, left + 26.0f, ty + 1.0f, 12.5f, {0.0f, 0.0f, 0.0f, 0.4f * c[3]});
    hud.text(hud::FONT_BOLD, text, left + 26.0f, ty, 12.5f, light);
}

// A button that rises into place `delay` seconds into the page's age.
void entering_button(hud::Hud& hud, float age, float delay, float x, float y, float w, float h, const Entry& e,
                     bool primary, float size) {
    const std::size_t first = hud.vertices().size();
    (void)ui_kit::button(hud, x, y, w, h, e.label, action(e.code),
                         primary ? ui_kit::ButtonStyle::Blue : ui_kit::ButtonStyle::Ghost, e.enabled, size);
    hud::fade_in_vertices(hud, first, hud::entrance_progress(age, delay), 0.0f, 18.0f, x + w / 2.0f, y + h / 2.0f);
}

void main_view(hud::Hud& hud, const GamePage& p, float x0, float y0, float cw) {
    const float cx = x0 + cw / 2.0f;
    const float age = hud.appear_age(element_id("pauze", 0));
    title_line(hud, p.save_name, cx, y0 + 4.0f);
    status_pill(hud, p, cx, y0 + 42.0f);

    std::vector<Entry> entries;
    if (p.temple) {
        entries = {{"Resume", CODE_RESUME}, {"Back to checkpoint", CODE_CHECKPOINT}, {"Settings", CODE_SETTINGS},
                   {"Leave temple", CODE_LEAVE_TEMPLE}};
    } else {
        entries = {{"Resume", CODE_RESUME},
                   {"Save", CODE_SAVE, p.slot_open},
                   {"Load game", CODE_LOAD_LIST},
                   {"Settings", CODE_SETTINGS},
                   {"Quit to title screen", CODE_QUIT}};
    }
    const float bw = std::clamp(0.42f * cw, 260.0f, 400.0f);
    const float bx = x0 + (cw - bw) / 2.0f;
    float y = y0 + 92.0f;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entering_button(hud, age, 0.05f + 0.05f * static_cast<float>(i), bx, y, bw, 56.0f, entries[i], i == 0, 16.8f);
        y += 70.0f;
    }
    float help_y = y + 6.0f;
    if (!p.temple && p.tutorial != 2) {
        const float delay = 0.05f + 0.05f * static_cast<float>(entries.size());
        const float half = (bw - 12.0f) / 2.0f;
        entering_button(hud, age, delay, bx, y, half, 44.0f,
                        {p.tutorial == 1 ? "Tutorial: On" : "Tutorial: Off", CODE_TUTORIAL}, false, 13.2f);
        entering_button(hud, age, delay, bx + half + 12.0f, y, half, 44.0f,
                        {"Skip tutorial", CODE_SKIP_TUTORIAL, p.can_skip_tutorial}, false, 13.2f);
        help_y = y + 64.0f;
    }
    faint_line(hud,
               p.temple ? "Temple progress saves automatically. Graphics are under Settings."
                        : "Quitting saves first. Graphics are under Settings (quality, resolution).",
               cx, help_y, 12.5f, FAINT, 0.171f, hud::ALIGN_CENTER);
}

void saves_view(hud::Hud& hud, const std::vector<SaveEntry>& saves, float x0, float y0, float cw) {
    const float cx = x0 + cw / 2.0f;
    const float age = hud.appear_age(element_id("laden", 0));
    title_line(hud, "Load game", cx, y0 + 4.0f);
    faint_line(hud, "Your current game is saved first.", cx, y0 + 40.0f, 12.5f, FAINT, 0.171f, hud::ALIGN_CENTER);

    const float rw = std::clamp(cw / 2.0f, 300.0f, 520.0f);
    const float x = x0 + (cw - rw) / 2.0f;
    float y = y0 + 70.0f;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const SaveEntry& s = saves[i];
        const hud::HudAction key = action(CODE_LOAD_ROW + i);
        const bool hovered = hud.hover() == key && !s.current;
        const std::size_t first = hud.vertices().size();
        const menu_widgets::MenuItemPop pop =
            menu_widgets::menu_item_frame(hud, ui_kit::widget_key(key), x, y, rw, 48.0f, 5.0f, s.current, hovered);
        const float my = y + 24.0f;
        if (s.current) {
            hud.shape_quad(x + 23.0f, my - 5.0f, x + 33.0f, my + 5.0f, x + 28.0f, my, 5.0f, 5.0f, 5.0f, 0.75f, 0.0f,
                           GREEN);
        } else {
            hud.shape_quad(x + 16.0f, my - 12.0f, x + 40.0f, my + 12.0f, x + 28.0f, my, 12.0f, 12.0f, 3.0f, 0.75f,
                           0.0f, hovered ? WHITE : Color{1.0f, 1.0f, 1.0f, 0.12f});
            hud.triangle({x + 25.0f, my - 5.0f}, {x + 25.0f, my + 5.0f}, {x + 32.0f, my},
                         hovered ? DEEP_ACCENT : WHITE);
        }
        const std::string name = core::utf8::trim(s.name).empty() ? s.slot_id : std::string(core::utf8::trim(s.name));
        hud.text(hud::FONT_BOLD, name, x + 52.0f, my - 8.7f + 1.0f, 15.0f, {0.0f, 0.0f, 0.0f, 0.4f});
        hud.text(hud::FONT_BOLD, name, x + 52.0f, my - 8.7f, 15.0f, WHITE);
        faint_line(hud, s.current ? "Playing now" : s.age, x + rw - 18.0f, my - 7.25f, 12.5f, FAINT, 0.171f,
                   hud::ALIGN_RIGHT);
        if (!s.current) hud.add_hit_area(key, x, y, x + rw, y + 48.0f);
        menu_widgets::pop_vertices(hud, pop);
        hud::fade_in_vertices(hud, first,
                              hud::entrance_progress(age, 0.04f * static_cast<float>(std::min<std::size_t>(i, 10) + 1)),
                              0.0f, 18.0f, x + rw / 2.0f, my);
        y += 58.0f;
    }
    if (saves.empty()) {
        faint_line(hud, "No saved games yet.", cx, y, 14.0f, MENU_SECONDARY, 0.279f, hud::ALIGN_CENTER);
        y += 48.0f;
    }
    y += 10.0f;
    const float half = (rw - 12.0f) / 2.0f;
    entering_button(hud, age, 0.1f, x, y, half, 44.0f, {"Back", CODE_LIST_BACK}, false, 13.2f);
    entering_button(hud, age, 0.1f, x + half + 12.0f, y, half, 44.0f, {"Show save folder", CODE_SAVES_FOLDER}, false,
                    13.2f);
}

}  // namespace

std::string game_status_text(const GamePage& p) {
    if (p.save_error) return *p.save_error;
    if (!p.slot_open) return "No save loaded \xe2\x80\x94 nothing to save.";
    if (p.unsaved) return "Unsaved changes";
    if (p.since_save < JUST_SAVED) return "Just saved";
    return "Saved " + core::text::fixed(p.since_save, 0) + " s ago";
}

void draw_game_page(hud::Hud& hud, const GamePage& page, float x, float y, float w) {
    if (page.saves) {
        saves_view(hud, *page.saves, x, y, w);
    } else {
        main_view(hud, page, x, y, w);
    }
}

}  // namespace mirt::app::menu
