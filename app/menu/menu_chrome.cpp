// The pause menu's chrome.
#include "app/menu/menu_chrome.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/hud/hud.h"
#include "app/hud/prompt_keys.h"
#include "app/hud/rich_text.h"
#include "app/hud/section_widgets.h"
#include "app/hud/ui_kit.h"
#include "app/menu/game_page.h"
#include "app/menu/menu_tabs.h"
#include "app/menu_backdrop.h"
#include "app/menu_widgets.h"
#include "core/base/hash.h"
#include "core/base/utf8.h"

namespace mirt::app::menu {

namespace {

using hud::Color;

constexpr float SPACING = 1.3f;
constexpr float STIFF = 520.0f;
constexpr Color WHITE = MENU_WHITE;
constexpr Color SECONDARY = MENU_SECONDARY;
constexpr Color ACCENT = MENU_ACCENT;
constexpr Color DEEP_ACCENT = MENU_DEEP_ACCENT;
constexpr Color ACCENT_GLOW = {0.0999f, 0.4793f, 1.0f, 0.55f};
constexpr Color ACCENT_LINE = {0.2122f, 0.6867f, 1.0f, 1.0f};
constexpr Color BAR_TOP = {0.02f, 0.05f, 0.14f, 0.62f};
constexpr Color BAR_BOTTOM = {0.01f, 0.02f, 0.06f, 0.72f};
constexpr Color RIM_TOP = {1.0f, 1.0f, 1.0f, 0.20f};
constexpr Color RIM_BOTTOM = {1.0f, 1.0f, 1.0f, 0.05f};
constexpr Color BAR_SHADOW = {0.0f, 0.01f, 0.04f, 0.30f};

void box(hud::Hud& hud, float x0, float y0, float x1, float y1, float cx, float cy, float hx, float hy, float r,
         float feather, Color c) {
    hud.shape_quad(x0, y0, x1, y1, cx, cy, hx, hy, r, feather, 0.0f, c);
}

// The numbers of one pill bar: the group bar or the tab strip.
struct BarLayout {
    float size;       // label px
    float pad;        // added to a label's spaced width
    float fill_y, fill_h;
    float shadow_y0, shadow_y1, shadow_cy, shadow_hy;
    float pill_y, pill_h;
    float glow_y0, glow_y1, glow_cy;
    float crisp_y0, crisp_y1;
    float pulse_y;
    float label_y;
};

constexpr BarLayout GROUP_BAR = {14.5f, 34.8f, 17.0f, 50.0f, 8.0f, 86.0f, 47.0f, 25.0f, 22.0f, 40.0f,
                                 55.0f, 67.0f, 61.0f, 60.0f, 62.0f, 42.0f, 33.59f};
constexpr BarLayout TAB_STRIP = {13.0f, 31.2f, 198.0f, 36.0f, 189.0f, 253.0f, 221.0f, 18.0f, 203.0f, 26.0f,
                                 222.0f, 234.0f, 228.0f, 227.0f, 229.0f, 216.0f, 208.46f};

// Draws a bar of pills from x0 (its left edge); returns its width.
float pill_bar(hud::Hud& hud, const BarLayout& b, float x0, const std::vector<std::string>& labels,
               std::size_t current, std::string_view id_name, std::uint8_t kind) {
    std::vector<float> w;
    std::vector<float> x;
    float sum = 0.0f;
    for (const std::string& l : labels) {
        x.push_back(x0 + 5.0f + sum);
        w.push_back(hud.spaced_text_width(l, b.size, SPACING) + b.pad);
        sum += w.back();
    }
    const float bw = sum + 10.0f;
    box(hud, x0 - 14.0f, b.shadow_y0, x0 + bw + 14.0f, b.shadow_y1, x0 + bw / 2.0f, b.shadow_cy, bw / 2.0f,
        b.shadow_hy, 5.0f, 14.0f, BAR_SHADOW);
    hud.gradient_rect(x0, b.fill_y, bw, b.fill_h, 5.0f, BAR_TOP, BAR_BOTTOM, 90.0f);
    hud.gradient_rect_soft(x0, b.fill_y, bw, b.fill_h, 5.0f, 1.0f, RIM_TOP, RIM_BOTTOM, 90.0f);
    if (labels.empty()) return bw;
    const std::size_t c = std::min(current, labels.size() - 1);
    const auto key = [&](std::size_t i) { return hud::HudAction{kind, 0, i}; };

    const float xh = hud.spring(element_id(id_name, 1), x[c], STIFF, 30.0f);
    const float wh = hud.spring(element_id(id_name, 2), w[c], STIFF, 30.0f);
    const float half_pill = b.pill_h / 2.0f;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i == c || hud.hover() != key(i)) continue;
        box(hud, x[i], b.pill_y, x[i] + w[i], b.pill_y + b.pill_h, x[i] + w[i] / 2.0f, b.pill_y + half_pill,
            w[i] / 2.0f, half_pill, 3.0f, 0.75f, {1.0f, 1.0f, 1.0f, 0.08f});
    }
    const std::size_t pill_first = hud.vertices().size();
    ui_kit::draw_button(hud, xh, b.pill_y, wh, b.pill_h, 3.0f, ui_kit::ButtonStyle::Blue, false, true);
    box(hud, xh + 3.0f, b.glow_y0, xh + wh - 3.0f, b.glow_y1, xh + wh / 2.0f, b.glow_cy, (wh - 16.0f) / 2.0f, 1.0f,
        1.0f, 5.0f, ACCENT_GLOW);
    box(hud, xh + 8.0f, b.crisp_y0, xh + wh - 8.0f, b.crisp_y1, xh + wh / 2.0f, (b.crisp_y0 + b.crisp_y1) / 2.0f,
        (wh - 16.0f) / 2.0f, 1.0f, 1.0f, 0.75f, ACCENT_LINE);
    ui_kit::hover_sweep(hud, element_id(id_name, c + 3), xh, b.pill_y, wh, b.pill_h, 3.0f, 1.0f);
    const float pulse = hud.spring(element_id(id_name, 4), 0.0f, STIFF, 34.0f);
    if (std::fabs(pulse) > 0.0001f) {
        menu_widgets::pop_vertices(hud, {pill_first, xh + wh / 2.0f, b.pulse_y, 1.0f + pulse});
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const bool hovered = hud.hover() == key(i);
        const float s = hud.spring(ui_kit::widget_key(key(i)), i == c ? 0.06f : hovered ? 0.08f : 0.0f, STIFF, 34.0f);
        const std::size_t first = hud.vertices().size();
        const float cx = x[i] + w[i] / 2.0f;
        hud.spaced_text(labels[i], cx, b.label_y, b.size, SPACING, (i == c || hovered) ? WHITE : SECONDARY,
                        hud::ALIGN_CENTER);
        menu_widgets::pop_vertices(hud, {first, cx, b.pulse_y, 1.0f + s});
        hud.add_hit_area(key(i), x[i], b.pill_y, x[i] + w[i], b.pill_y + b.pill_h);
    }
    return bw;
}

void wordmark(hud::Hud& hud) {
    box(hud, 48.0f, 25.0f, 82.0f, 59.0f, 65.0f, 42.0f, 9.0f, 9.0f, 5.0f, 8.0f, ACCENT_GLOW);
    hud.rect_four_colours(56.0f, 33.0f, 18.0f, 18.0f, 5.0f, 0.0f, hud::MODE_SHAPE, {-1.0f, -1.0f},
                          {ACCENT, Color{0.0512f, 0.2642f, 0.8360f, 1.0f}, Color{0.0330f, 0.1784f, 0.7160f, 1.0f},
                           DEEP_ACCENT});
    const Color gloss = {1.0f, 1.0f, 1.0f, 0.5f};
    const Color clear = {1.0f, 1.0f, 1.0f, 0.0f};
    hud.rect_four_colours(57.5f, 34.05f, 15.0f, 8.28f, 4.14f, 0.0f, hud::MODE_SHAPE, {-1.0f, -1.0f},
                          {gloss, gloss, clear, clear});
    hud.text(hud::FONT_BOLD, "MIRT", 84.0f, 33.16f, 17.0f, {0.0f, 0.0f, 0.0f, 0.4f});
    hud.text(hud::FONT_BOLD, "MIRT", 84.0f, 32.14f, 17.0f, WHITE);
}

void draw_page(hud::Hud& hud, const MenuPage& page, float x, float y, float w) {
    if (const GamePage* game = std::get_if<GamePage>(&page)) draw_game_page(hud, *game, x, y, w);
    // Every other page draws here once it is part of the game.
}

void footer(hud::Hud& hud, const MenuFrame& f, float W, float H) {
    const Color fill_top = {0.02f, 0.05f, 0.14f, 0.55f};
    const Color fill_bottom = {0.01f, 0.02f, 0.06f, 0.65f};
    const Color edge = {1.0f, 1.0f, 1.0f, 0.12f};
    const auto panel = [&](float x, float w) {
        hud.gradient_rect(x, H - 52.0f, w, 38.0f, 5.0f, fill_top, fill_bottom, 90.0f);
        hud.shape_quad(x, H - 52.0f, x + w, H - 14.0f, x + w / 2.0f, H - 33.0f, w / 2.0f, 19.0f, 5.0f, 0.75f, 1.0f,
                       edge);
    };
    if (!hud.gamepad_prompts) {
        constexpr std::pair<std::string_view, std::string_view> PAIRS[] = {
            {"Esc", "Close"}, {"Q  E", "Group"}, {"\xe2\x86\x91\xe2\x86\x93", "Select"}, {"\xe2\x86\xb5", "Assign"}};
        const float px = std::fmax(std::round(12.0f * hud.scale()), 4.0f);
        std::vector<float> widths;
        float total = 0.0f;
        for (const auto& [key, label] : PAIRS) {
            const float chip = std::fmax(24.0f, hud.text_width(hud::FONT_BOLD, key, px) / hud.scale() + 14.0f);
            widths.push_back(chip + 9.0f + hud.spaced_text_width(core::utf8::to_uppercase(label), 11.5f, SPACING));
            total += widths.back();
        }
        total += 26.0f * static_cast<float>(std::size(PAIRS) - 1);
        panel((W - total) / 2.0f - 16.0f, total + 32.0f);
        float x = (W - total) / 2.0f;
        for (std::size_t i = 0; i < std::size(PAIRS); ++i) {
            (void)menu_widgets::key_hint(hud, x, H - 45.0f, PAIRS[i].first, PAIRS[i].second);
            x += widths[i] + 26.0f;
        }
        return;
    }
    std::string line = std::string(pad_page_hint(tab_id(f.tab))) + "   {pad:b} Back   {pad:lb}{pad:rb} Tabs";
    if (f.tabs.size() >= 2) line += "   {pad:lt}{pad:rt} Page";
    const hud::PromptPainter& painter = hud::key_prompt_painter();
    const float w = hud::rich_line_width(hud, line, 13.0f, painter);
    panel((W - w) / 2.0f - 18.0f, w + 36.0f);
    hud::draw_rich_line(hud, line, (W - w) / 2.0f, H - 41.06f, 13.0f, SECONDARY, hud::ALIGN_LEFT, painter);
}

}  // namespace

float content_top(std::size_t tabs) { return tabs >= 2 ? CONTENT_TOP_STRIP : CONTENT_TOP; }

std::uint64_t element_id(std::string_view name, std::uint64_t number) {
    core::hash::Fnv1a64 h;
    h.write(name);
    h.write_u64_le(number);
    return h.state;
}

std::string_view pad_page_hint(std::string_view id) {
    if (id == "map") return "{pad:ls} Rotate";
    if (id == "clones") return "{pad:up}{pad:down} Job   {pad:left}{pad:right} Count   {pad:a} Make clone";
    if (id == "gear") {
        return "{pad:up}{pad:down}{pad:left}{pad:right} Move   {pad:a} Select   {pad:x} Drop   {pad:rs} Turn";
    }
    if (id == "alchemy") return "{pad:up}{pad:down} Select   {pad:left}{pad:right} Page   {pad:a} Confirm";
    if (id == "missies") return "{pad:up}{pad:down} Mission";
    if (id == "relaties") return "{pad:up}{pad:down} Faction";
    return "{pad:up}{pad:down}{pad:left}{pad:right} Move   {pad:a} Select";
}

float draw_menu_chrome(hud::Hud& hud, const MenuFrame& f) {
    const MenuTab& row = menu_tab(f.tab);
    const float W = hud.logical_width();
    const float H = hud.logical_height();

    // 1. Backdrop.
    const float age0 = hud.appear_age(element_id("menu-open", 0));
    menu_backdrop::menu_backdrop(hud, W, H, hud::ease_out_cubic(age0 / 0.3f));

    // 2-4. Wordmark, group bar and close button.
    const std::size_t top_first = hud.vertices().size();
    wordmark(hud);
    std::vector<std::string> groups;
    float groups_width = 10.0f;
    for (std::string_view g : f.groups) {
        groups.push_back(core::utf8::to_uppercase(g));
        groups_width += hud.spaced_text_width(groups.back(), GROUP_BAR.size, SPACING) + GROUP_BAR.pad;
    }
    const float x0 = std::max(206.5f, (W - groups_width) / 2.0f);
    const auto group_at = std::find(f.groups.begin(), f.groups.end(), row.group);
    std::size_t c = group_at == f.groups.end() ? 0 : static_cast<std::size_t>(group_at - f.groups.begin());
    if (!f.groups.empty()) c = std::min(c, f.groups.size() - 1);
    const bool pad = hud.gamepad_prompts;
    (void)menu_widgets::glyph_tile(hud, x0 - 50.5f, 27.0f, pad ? "LB" : "Q", 30.0f);
    (void)menu_widgets::glyph_tile(hud, x0 + groups_width + 10.0f, 27.0f, pad ? "RB" : "E", 30.0f);
    (void)pill_bar(hud, GROUP_BAR, x0, groups, c, "menu-groups", HIT_MENU_TAB);
    const float close_w = std::max(88.0f, hud.spaced_text_width("CLOSE", 12.0f, SPACING) + 44.0f);
    (void)ui_kit::button(hud, W - 56.0f - close_w, 22.0f, close_w, 40.0f, "Close", {HIT_MENU_CLOSE, 0, 0},
                         ui_kit::ButtonStyle::Ghost, true, 12.0f);
    // 5. The top chrome drops in from above.
    hud::fade_in_vertices(hud, top_first, hud::ease_out_cubic(age0 / 0.32f), 0.0f, -22.0f, W / 2.0f, 17.0f);

    // 6. Header.
    const float age_t = hud.appear_age(element_id("menu-tab", f.tab));
    const std::size_t header_first = hud.vertices().size();
    (void)ui_kit::chip(hud, 56.0f, 100.0f, core::utf8::to_uppercase(row.group), ACCENT);
    hud.text(hud::FONT_BOLD, row.title, 55.0f, 132.03f, 36.0f, {0.0f, 0.02f, 0.08f, 0.22f});
    hud.text(hud::FONT_BOLD, row.title, 55.0f, 130.52f, 36.0f, {0.0f, 0.02f, 0.08f, 0.35f});
    hud.text(hud::FONT_BOLD, row.title, 55.0f, 128.0f, 36.0f, WHITE);
    if (f.tab != TAB_SETTINGS) {
        hud.text(hud::FONT_REGULAR, row.subtitle, 56.0f, 173.0f, 15.5f, {0.0f, 0.0f, 0.0f, 0.279f});
        hud.text(hud::FONT_REGULAR, row.subtitle, 56.0f, 172.0f, 15.5f, SECONDARY);
    }
    const float a = std::min(age_t, age0);
    hud::fade_in_vertices(hud, header_first, hud::entrance_progress(a, 0.02f), 0.0f, 12.0f, 256.0f, 140.0f);

    // 7. Tab strip.
    if (f.tabs.size() >= 2) {
        std::vector<std::string> labels;
        for (std::uint32_t t : f.tabs) labels.emplace_back(menu_tab(t).label);
        const auto at = std::find(f.tabs.begin(), f.tabs.end(), f.tab);
        const std::size_t pos = at == f.tabs.end() ? 0 : static_cast<std::size_t>(at - f.tabs.begin());
        (void)pill_bar(hud, TAB_STRIP, 56.0f, labels, pos, "menu-sub-" + std::string(row.group), HIT_MENU_SUB);
    }

    // 8-10. The page in its scroll region.
    const float T = content_top(f.tabs.size());
    const float V = std::max(0.0f, H - FOOTER_ROOM - T);
    hud.push_clip(0.0f, T - 14.0f, W, V + 18.0f);
    hud.content_bottom = std::numeric_limits<float>::lowest();
    const std::size_t page_first = hud.vertices().size();
    const float page_top = T - f.scroll;
    draw_page(hud, f.page, CONTENT_LEFT, page_top, W - 2.0f * CONTENT_LEFT);
    hud::fade_in_vertices(hud, page_first, hud::entrance_progress(a, 0.07f), 0.0f, 18.0f,
                          CONTENT_LEFT + (W - 2.0f * CONTENT_LEFT) / 2.0f, T + 60.0f);
    hud.pop_clip();
    const float lowest = hud.content_bottom;
    const float overflow =
        lowest == std::numeric_limits<float>::lowest() ? 0.0f : std::max(0.0f, lowest - page_top - V);

    // 11. Scroll bar.
    if (overflow > 6.0f) {
        box(hud, W - 42.0f, T, W - 37.0f, T + V, W - 39.5f, T + V / 2.0f, 2.5f, V / 2.0f, 2.5f, 0.75f,
            {1.0f, 1.0f, 1.0f, 0.08f});
        const float h = std::max(28.0f, V * V / (V + overflow));
        const float y = T + (f.scroll / overflow) * (V - h);
        hud.gradient_rect(W - 42.0f, y, 5.0f, h, 2.5f, ACCENT, DEEP_ACCENT, 90.0f);
    }

    // 12. Footer.
    footer(hud, f, W, H);
    return overflow;
}

}  // namespace mirt::app::menu
