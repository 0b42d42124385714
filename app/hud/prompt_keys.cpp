// Key tokens, key groups, the prompt legend, the action chip and the key
// prompt painter.
#include "app/hud/prompt_keys.h"

#include <algorithm>
#include <cmath>

#include "app/hud/hud.h"
#include "core/base/hash.h"
#include "core/prompt/prompt.h"

namespace mirt::app::hud {

namespace {

// What a round pad glyph shows.
constexpr std::array<std::string_view, 18> PAD_GLYPHS = {
    "A", "B", "X", "Y", "LB", "RB", "LT", "RT", "\xe2\x80\xa6", "\xe2\x89\xa1", "L3", "R3",
    "\xe2\x86\x91", "\xe2\x86\x93", "\xe2\x86\x90", "\xe2\x86\x92", "L", "R"};
// Face button colours: A green, B red, X blue, Y yellow.
constexpr std::array<Color, 4> FACE = {{{0.1f, 0.6f, 0.2f, 1.0f},
                                        {0.75f, 0.1f, 0.1f, 1.0f},
                                        {0.1f, 0.3f, 0.85f, 1.0f},
                                        {0.85f, 0.65f, 0.05f, 1.0f}}};
constexpr Color LEGEND_FILL = {0.0080f, 0.0080f, 0.0091f, 0.55f};
constexpr Color LEGEND_EDGE = {1.0f, 1.0f, 1.0f, 0.09f};

// The game's prompt table: default keys and pad inputs per action.
class TableKeys final : public ActionKeySource {
public:
    std::optional<std::uint8_t> action_named(std::string_view name) const override {
        return core::prompt::parse_placeholder(name);
    }
    ActionKeys action_keys(std::uint8_t action, bool pad) const override {
        using core::prompt::KeyCap;
        using core::prompt::KeyStyle;
        const core::prompt::KeyCaps caps = core::prompt::key_caps(action, pad);
        ActionKeys out;
        out.combination = caps.style == KeyStyle::Hold ? KEYS_HOLD : caps.style == KeyStyle::Chord ? KEYS_TOGETHER : 0;
        for (const KeyCap& c : caps.caps) {
            switch (c.kind) {
                case KeyCap::Kind::Text: out.tokens.push_back({KeyToken::Kind::Key, c.text, 0}); break;
                case KeyCap::Kind::Mouse: out.tokens.push_back({KeyToken::Kind::Mouse, "", c.value}); break;
                case KeyCap::Kind::Pad: out.tokens.push_back({KeyToken::Kind::Pad, "", c.value}); break;
            }
        }
        return out;
    }
};

const TableKeys TABLE_KEYS;
const ActionKeySource* g_source = &TABLE_KEYS;

float px_of(const Hud& hud, float size) { return std::fmax(std::round(size * hud.scale()), 4.0f); }

float bold_width(const Hud& hud, std::string_view text, float size) {
    return hud.text_width(FONT_BOLD, text, px_of(hud, size)) / hud.scale();
}

float regular_width(const Hud& hud, std::string_view text, float size) {
    return hud.text_width(FONT_REGULAR, text, px_of(hud, size)) / hud.scale();
}

bool shoulder(std::uint8_t id) { return id >= 4 && id <= 7; }

void box(Hud& hud, float x, float y, float w, float h, float r, float feather, float border, Color c) {
    hud.shape_quad(x, y, x + w, y + h, x + w / 2.0f, y + h / 2.0f, w / 2.0f, h / 2.0f, r, feather, border, c);
}

Color faded(Color c, float alpha) { return {c[0], c[1], c[2], c[3] * alpha}; }

std::string_view separator(std::uint8_t combination) { return combination == KEYS_TOGETHER ? "+" : "/"; }

// Expands placeholders with the prompt parser, naming actions through the
// installed key source.
class KeyPromptPainter final : public PromptPainter {
public:
    std::vector<PromptRun> expand(std::string_view text) const override {
        using core::prompt::PromptSegment;
        const auto named = [](std::string_view name) { return action_key_source().action_named(name); };
        std::vector<PromptRun> runs;
        for (PromptSegment& s : core::prompt::expand_placeholders(text, named)) {
            switch (s.kind) {
                case PromptSegment::Kind::Text: runs.push_back({PromptRun::Kind::Text, std::move(s.text), 0}); break;
                case PromptSegment::Kind::Action: runs.push_back({PromptRun::Kind::Action, "", s.value}); break;
                case PromptSegment::Kind::Pad: runs.push_back({PromptRun::Kind::Button, "", s.value}); break;
            }
        }
        return runs;
    }
    float action_glyph_width(Hud& hud, std::uint8_t action, float size) const override {
        return action_keys_width(hud, action, size);
    }
    float draw_action_glyph(Hud& hud, std::uint8_t action, float x, float y, float size,
                            float alpha) const override {
        return draw_action_keys(hud, action, x, y, size, alpha);
    }
    float rich_segment_width(Hud& hud, std::uint8_t button, float size) const override {
        return key_token_width(hud, {KeyToken::Kind::Pad, "", button}, size);
    }
    float draw_button_glyph(Hud& hud, std::uint8_t button, float x, float cy, float size,
                            float alpha) const override {
        return draw_key_token(hud, {KeyToken::Kind::Pad, "", button}, x, cy, size, alpha);
    }
};

const KeyPromptPainter KEY_PAINTER;

}  // namespace

const ActionKeySource& action_key_source() { return *g_source; }

void install_action_key_source(const ActionKeySource* source) {
    g_source = source != nullptr ? source : &TABLE_KEYS;
}

std::optional<std::uint8_t> pad_button_named(std::string_view name) { return core::prompt::parse_pad_name(name); }

std::string_view pad_button_label(std::uint8_t button) { return core::prompt::pad_label(button); }

float key_token_width(const Hud& hud, const KeyToken& t, float z) {
    const float m = std::round(1.34f * z);
    switch (t.kind) {
        case KeyToken::Kind::Key: return std::round(std::max(bold_width(hud, t.name, 0.78f * z) + 0.85f * z, m));
        case KeyToken::Kind::Mouse: return std::round(0.72f * m) + (t.id == 2 ? 0.9f * z : 0.0f);
        case KeyToken::Kind::Pad:
            if (shoulder(t.id)) {
                return std::round(std::max(bold_width(hud, pad_button_label(t.id), 0.72f * z) + 0.9f * z, 1.3f * m));
            }
            return m;
    }
    return m;
}

float draw_key_token(Hud& hud, const KeyToken& t, float x, float c, float z, float alpha) {
    const float w = key_token_width(hud, t, z);
    const float h = std::round(1.34f * z);
    const float top = c - h / 2.0f;
    const Color ink = {1.0f, 1.0f, 1.0f, alpha};
    switch (t.kind) {
        case KeyToken::Kind::Key: {
            const float size = 0.78f * z;
            box(hud, x, top, w, h, 4.0f, 0.75f, 0.0f, {0.92f, 0.94f, 0.97f, 0.95f * alpha});
            hud.text(FONT_BOLD, t.name, x + w / 2.0f, c - 0.58f * size, size, {0.02f, 0.03f, 0.06f, alpha},
                     ALIGN_CENTER);
            break;
        }
        case KeyToken::Kind::Mouse: {
            const float bw = std::round(0.72f * h);
            const float bx = t.id == 2 ? x + 0.45f * z : x;
            box(hud, bx, top, bw, h, bw / 2.0f, 0.75f, 0.0f, {0.92f, 0.94f, 0.97f, 0.95f * alpha});
            if (t.id < 2) {
                box(hud, bx + (t.id == 0 ? 0.0f : bw / 2.0f), top, bw / 2.0f, h * 0.45f, 2.0f, 0.75f, 0.0f,
                    {0.0762f, 0.3813f, 1.0f, alpha});
            } else {
                hud.text(FONT_BOLD, "\xe2\x86\x94", x + w / 2.0f, c - 0.58f * 0.7f * z, 0.7f * z, ink, ALIGN_CENTER);
            }
            break;
        }
        case KeyToken::Kind::Pad: {
            const Color fill = t.id < FACE.size() ? faded(FACE[t.id], alpha) : Color{0.18f, 0.2f, 0.26f, 0.95f * alpha};
            box(hud, x, top, w, h, shoulder(t.id) ? 5.0f : h / 2.0f, 0.75f, 0.0f, fill);
            const float size = 0.72f * z;
            const std::string_view glyph = t.id < PAD_GLYPHS.size() ? PAD_GLYPHS[t.id] : "?";
            hud.text(FONT_BOLD, glyph, x + w / 2.0f, c - 0.58f * size, size, ink, ALIGN_CENTER);
            break;
        }
    }
    return w;
}

float action_keys_width(Hud& hud, std::uint8_t action, float z) {
    const ActionKeys keys = action_key_source().action_keys(action, hud.gamepad_prompts);
    if (keys.tokens.empty()) return 0.0f;
    float w = 0.0f;
    if (keys.combination == KEYS_HOLD) w += hud.spaced_text_width("HOLD", std::max(0.62f * z, 8.0f), 0.6f) + 4.0f;
    for (std::size_t i = 0; i < keys.tokens.size(); ++i) {
        if (i > 0) w += regular_width(hud, separator(keys.combination), z) + 4.0f;
        w += key_token_width(hud, keys.tokens[i], z);
    }
    return w;
}

float draw_action_keys(Hud& hud, std::uint8_t action, float x, float y, float z, float alpha) {
    const ActionKeys keys = action_key_source().action_keys(action, hud.gamepad_prompts);
    const float o = 0.7f * alpha;
    const float c = y + 0.62f * z;
    float pen = x;
    if (keys.combination == KEYS_HOLD && !keys.tokens.empty()) {
        const float h = std::max(0.62f * z, 8.0f);
        pen += hud.spaced_text("HOLD", pen, c - 0.6f * h, h, 0.6f, {1.0f, 1.0f, 1.0f, o}) + 4.0f;
    }
    for (std::size_t i = 0; i < keys.tokens.size(); ++i) {
        if (i > 0) {
            pen += 2.0f;
            const std::string_view sep = separator(keys.combination);
            hud.text(FONT_REGULAR, sep, pen, y + 1.0f, z, {0.0f, 0.0f, 0.0f, 0.45f * o});
            pen += hud.text(FONT_REGULAR, sep, pen, y, z, {1.0f, 1.0f, 1.0f, o}) + 2.0f;
        }
        pen += draw_key_token(hud, keys.tokens[i], pen, c, z, alpha);
    }
    return pen - x;
}

void draw_prompt_legend(Hud& hud, std::span<const LegendEntry> entries, float right, float bottom) {
    constexpr float Z = 12.0f;
    std::vector<const LegendEntry*> kept;
    float kmax = 0.0f;
    float lmax = 0.0f;
    for (const LegendEntry& e : entries) {
        const float kw = action_keys_width(hud, e.action, Z);
        if (kw <= 0.0f) continue;
        kept.push_back(&e);
        kmax = std::max(kmax, kw);
        lmax = std::max(lmax, regular_width(hud, e.label, Z));
    }
    if (kept.empty()) return;
    const float n = static_cast<float>(kept.size());
    const float bw = 20.0f + kmax + 10.0f + lmax;
    const float bh = 24.0f * n + 16.0f;
    const float left = right - bw;
    const float top = bottom - bh;

    core::hash::Fnv1a64 id;
    id.write("prompt-legend");
    id.write_u64_le(static_cast<std::uint64_t>(kept.size()) * 131 + kept.front()->action);
    const float age = hud.appear_age(id.state);
    const float x = std::clamp(age / 0.22f, 0.0f, 1.0f);
    const float e = 1.0f - std::pow(1.0f - x, 3.0f);
    const float a = 1.0f - std::pow(1.0f - std::clamp(e, 0.0f, 1.0f), 3.0f);

    const std::size_t first = hud.vertices().size();
    box(hud, left, top, bw, bh, 5.0f, 0.75f, 0.0f, LEGEND_FILL);
    box(hud, left, top, bw, bh, 5.0f, 0.75f, 1.0f, LEGEND_EDGE);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const float ty = top + 8.0f + 24.0f * static_cast<float>(i) + 4.016f;
        const float kw = action_keys_width(hud, kept[i]->action, Z);
        (void)draw_action_keys(hud, kept[i]->action, left + 10.0f + kmax - kw, ty, Z, 1.0f);
        hud.text(FONT_REGULAR, kept[i]->label, left + 20.0f + kmax, ty + 1.0f, Z, {0.0f, 0.0f, 0.0f, 0.279f});
        hud.text(FONT_REGULAR, kept[i]->label, left + 20.0f + kmax, ty, Z, {1.0f, 1.0f, 1.0f, 0.62f});
    }
    if (a < 0.999f) {
        std::vector<HudVertex>& v = hud.vertices_mut();
        const float rise = (1.0f - a) * 6.0f;
        for (std::size_t i = first; i < v.size(); ++i) {
            v[i].color[3] *= std::max(a, 0.0f);
            v[i].pos[1] += rise;
        }
    }
}

void draw_action_chip(Hud& hud, std::uint8_t action, std::string_view title,
                      std::optional<std::string_view> subtitle, float cx, float bottom, bool active) {
    const float kw = action_keys_width(hud, action, 13.5f);
    const float tw = bold_width(hud, title, 13.5f);
    const float sw = subtitle ? regular_width(hud, *subtitle, 11.0f) : 0.0f;
    const float g = subtitle ? 50.0f : 34.0f;
    const float m = kw + 8.0f + tw;
    const float w = std::max(m, sw) + 24.0f;
    const float left = cx - w / 2.0f;
    const float top = bottom - g;
    const float f = active ? 1.0f : 0.6f;
    hud.shape_quad(left - 12.0f, top + 4.0f - 12.0f, left + w + 12.0f, top + 4.0f + g + 12.0f, cx, top + 4.0f + g / 2.0f,
                   w / 2.0f, g / 2.0f, 5.0f, 12.0f, 0.0f, {0.0f, 0.01f, 0.04f, 0.35f});
    box(hud, left, top, w, g, 5.0f, 0.75f, 0.0f, {0.0052f, 0.0103f, 0.0296f, 0.86f});
    box(hud, left, top, w, g, 5.0f, 0.75f, 1.0f, {1.0f, 1.0f, 1.0f, 0.2f});
    const float ty = top + 17.0f - 7.857f;
    (void)draw_action_keys(hud, action, cx - m / 2.0f, ty, 13.5f, f);
    const float tx = cx - m / 2.0f + kw + 8.0f;
    hud.text(FONT_BOLD, title, tx, ty + 1.0f, 13.5f, {0.0f, 0.0f, 0.0f, 0.4f * f});
    hud.text(FONT_BOLD, title, tx, ty, 13.5f, {1.0f, 1.0f, 1.0f, f});
    if (subtitle) {
        hud.text(FONT_REGULAR, *subtitle, cx, top + 32.0f, 11.0f, {0.0f, 0.0f, 0.0f, active ? 0.279f : 0.45f},
                 ALIGN_CENTER);
        hud.text(FONT_REGULAR, *subtitle, cx, top + 31.0f, 11.0f,
                 active ? Color{1.0f, 1.0f, 1.0f, 0.62f} : Color{1.0f, 0.6724f, 0.0030f, 1.0f}, ALIGN_CENTER);
    }
}

const PromptPainter& key_prompt_painter() { return KEY_PAINTER; }

}  // namespace mirt::app::hud
