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

// sRGB 0..255 to linear.
float linear(int c) {
    const float v = static_cast<float>(c) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
Color srgb(int r, int g, int b) { return {linear(r), linear(g), linear(b), 1.0f}; }

// Face buttons: A #4CAF3E, B #E0413A, X #2F7DE1, Y #F0B90B.
const std::array<Color, 4> FACE = {srgb(0x4C, 0xAF, 0x3E), srgb(0xE0, 0x41, 0x3A), srgb(0x2F, 0x7D, 0xE1),
                                   srgb(0xF0, 0xB9, 0x0B)};
// The lit mouse button, #0A84FF.
const Color MOUSE_LIT = srgb(0x0A, 0x84, 0xFF);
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

float draw_key_token(Hud& hud, const KeyToken& t, float x, float cy, float z, float alpha) {
    const float w = key_token_width(hud, t, z);
    const float h = std::round(1.34f * z);
    const float top = std::round(cy - h / 2.0f);
    const float f = h / 2.0f;
    const float lx = x + w / 2.0f;
    const float jy = top + f;
    const float a = alpha;
    const Color shadow = {0.0f, 0.0f, 0.0f, 0.35f * a};
    const Color white = {1.0f, 1.0f, 1.0f, a};
    const auto label = [&](std::string_view text, float size, Color ink, float y) {
        hud.text(FONT_BOLD, text, lx, y, size, ink, ALIGN_CENTER);
    };
    const auto circle = [&](float cx, float cyy, float r, float border, Color c) {
        box(hud, cx - r, cyy - r, 2.0f * r, 2.0f * r, r, 0.75f, border, c);
    };
    switch (t.kind) {
        case KeyToken::Kind::Key: {
            const float r = std::max(0.26f * h, 3.0f);
            box(hud, x, top + 1.5f, w, h, r, 0.75f, 0.0f, shadow);
            box(hud, x, top, w, h, r, 0.75f, 0.0f, {0.62f, 0.64f, 0.69f, a});
            box(hud, x, top, w, h - 2.0f, r, 0.75f, 0.0f, {0.97f, 0.97f, 0.98f, a});
            label(t.name, 0.78f * z, {0.08f, 0.09f, 0.11f, a}, cy - 1.0f - 0.6f * 0.78f * z);
            break;
        }
        case KeyToken::Kind::Mouse: {
            const float q = std::round(0.72f * h);
            const float mx = t.id == 2 ? x + (w - q) / 2.0f : x;
            box(hud, mx, top + 1.0f, q, h, 0.48f * q, 0.75f, 0.0f, shadow);
            box(hud, mx, top, q, h, 0.48f * q, 0.75f, 0.0f, {0.97f, 0.97f, 0.98f, a});
            if (t.id < 2) {
                const float bx = t.id == 0 ? mx + 1.5f : mx + q / 2.0f + 0.5f;
                box(hud, bx, top + 1.5f, q / 2.0f - 2.0f, 0.44f * h - 2.0f, std::min(0.4f * q, 4.0f), 0.75f, 0.0f,
                    faded(MOUSE_LIT, a));
            } else {
                const float k = 0.28f * z;
                const Color arrow = {1.0f, 1.0f, 1.0f, 0.9f * a};
                hud.triangle({x, cy}, {x + 1.2f * k, cy - k}, {x + 1.2f * k, cy + k}, arrow);
                hud.triangle({x + w, cy}, {x + w - 1.2f * k, cy - k}, {x + w - 1.2f * k, cy + k}, arrow);
            }
            const Color divider = {0.25f, 0.26f, 0.30f, a};
            const float split = top + 0.44f * h;
            box(hud, mx + q / 2.0f - 0.5f, top + 1.0f, 1.0f, split - top - 1.0f, 0.0f, 0.5f, 0.0f, divider);
            box(hud, mx + 1.0f, split, q - 2.0f, 1.0f, 0.0f, 0.5f, 0.0f, divider);
            break;
        }
        case KeyToken::Kind::Pad: {
            const std::uint8_t id = t.id;
            const Color dark = {0.07f, 0.075f, 0.09f, 0.92f * a};
            const Color rim = {1.0f, 1.0f, 1.0f, 0.55f * a};
            const std::string_view name = pad_button_label(id);
            if (id < FACE.size()) {
                circle(lx, jy + 1.0f, f, 0.0f, shadow);
                circle(lx, jy, f, 0.0f, faded(FACE[id], a));
                circle(lx, jy, f - 0.5f, 1.0f, {1.0f, 1.0f, 1.0f, 0.35f * a});
                const float size = 0.8f * z;
                label(name, size, id == 3 ? Color{0.12f, 0.10f, 0.02f, a} : white, jy - 0.5f - 0.6f * size);
            } else if (shoulder(id)) {
                const float r = id <= 5 ? std::max(0.22f * h, 3.0f) : f;
                box(hud, x, top + 1.0f, w, h, r, 0.75f, 0.0f, shadow);
                box(hud, x, top, w, h, r, 0.75f, 0.0f, dark);
                box(hud, x, top, w, h, r, 0.75f, 1.2f, rim);
                const float size = 0.72f * z;
                label(name, size, white, jy - 0.5f - 0.6f * size);
            } else if (id == 8 || id == 9) {
                box(hud, x, top + 1.0f, w, h, f, 0.75f, 0.0f, shadow);
                box(hud, x, top, w, h, f, 0.75f, 0.0f, dark);
                box(hud, x, top, w, h, f, 0.75f, 1.2f, rim);
                const float e = 0.2f * h;
                if (id == 9) {
                    for (const float dy : {-0.8f * e, 0.0f, 0.8f * e}) {
                        box(hud, lx - 1.1f * e, jy + dy - 0.6f, 2.2f * e, 1.2f, 0.0f, 0.5f, 0.0f, white);
                    }
                } else {
                    box(hud, lx - 1.2f * e, jy - 0.9f * e, 1.5f * e, 1.2f * e, 1.0f, 0.75f, 1.0f, white);
                    box(hud, lx - 0.3f * e, jy - 0.3f * e, 1.5f * e, 1.2f * e, 1.0f, 0.75f, 1.0f, white);
                }
            } else if (id >= 12 && id <= 15) {
                const float b = std::round(0.36f * h);
                const Color under = {0.0f, 0.0f, 0.0f, 0.45f * a};
                box(hud, lx - b / 2.0f - 1.0f, top - 1.0f, b + 2.0f, h + 2.0f, 2.5f, 0.75f, 0.0f, under);
                box(hud, x - 1.0f, jy - b / 2.0f - 1.0f, h + 2.0f, b + 2.0f, 2.5f, 0.75f, 0.0f, under);
                const Color cross = {0.30f, 0.31f, 0.35f, 0.95f * a};
                box(hud, lx - b / 2.0f, top, b, h, 2.0f, 0.75f, 0.0f, cross);
                box(hud, x, jy - b / 2.0f, h, b, 2.0f, 0.75f, 0.0f, cross);
                const float u = (h - b) / 2.0f + 1.0f;
                switch (id) {
                    case 12: box(hud, lx - b / 2.0f, top, b, u, 2.0f, 0.75f, 0.0f, white); break;
                    case 13: box(hud, lx - b / 2.0f, jy + b / 2.0f - 1.0f, b, u, 2.0f, 0.75f, 0.0f, white); break;
                    case 14: box(hud, x, jy - b / 2.0f, u, b, 2.0f, 0.75f, 0.0f, white); break;
                    default: box(hud, lx + b / 2.0f - 1.0f, jy - b / 2.0f, u, b, 2.0f, 0.75f, 0.0f, white); break;
                }
            } else {
                // Sticks: L3 and R3 with a press ring, LS and RS plain.
                circle(lx, jy + 1.0f, f, 0.0f, shadow);
                circle(lx, jy, f, 0.0f, dark);
                circle(lx, jy, f - 0.5f, 1.2f, rim);
                const bool pressed = id == 10 || id == 11;
                if (pressed) circle(lx, jy, 0.3f * h, 1.0f, {1.0f, 1.0f, 1.0f, 0.35f * a});
                const float size = pressed ? 0.6f * z : 0.78f * z;
                label(pressed ? name : (id == 16 ? "L" : "R"), size, white, jy - 0.5f - 0.6f * size);
            }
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
