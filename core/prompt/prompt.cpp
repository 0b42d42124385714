// Prompt placeholders: the action table, the parser, key caps and labels,
// plain renderings and the tool-mode legends.
#include "core/prompt/prompt.h"

#include <array>

namespace mirt::core::prompt {

namespace {

// Pad inputs by name.
constexpr PadButton A = 0, B = 1, X = 2, Y = 3, LB = 4, RB = 5, LT = 6, RT = 7, VIEW = 8, MENU = 9, L3 = 10,
                    R3 = 11, UP = 12, DOWN = 13, LEFT = 14, RIGHT = 15, LS = 16, RS = 17;

constexpr std::array<std::string_view, PAD_INPUT_COUNT> PAD_NAMES = {
    "a", "b", "x", "y", "lb", "rb", "lt", "rt", "view", "menu", "l3", "r3", "up", "down", "left", "right", "ls", "rs"};
constexpr std::array<std::string_view, PAD_INPUT_COUNT> PAD_LABELS = {
    "A",    "B",  "X",  "Y",  "LB", "RB", "LT", "RT", "View", "Menu", "L3", "R3",
    "D-pad \xe2\x86\x91", "D-pad \xe2\x86\x93", "D-pad \xe2\x86\x90", "D-pad \xe2\x86\x92", "L-stick", "R-stick"};

constexpr KeyStyle P = KeyStyle::Press, H = KeyStyle::Hold, C = KeyStyle::Chord, E = KeyStyle::Either,
                   G = KeyStyle::Group;

struct ActionRow {
    std::string_view name;
    std::array<std::string_view, 4> keys;
    std::uint8_t key_count;
    KeyStyle key_style;
    std::array<PadButton, 3> pad;
    std::uint8_t pad_count;
    KeyStyle pad_style;
};

constexpr std::array<ActionRow, PROMPT_ACTION_COUNT> ACTIONS = {{
    {"move", {"KeyW", "KeyA", "KeyS", "KeyD"}, 4, G, {LS}, 1, P},
    {"look", {"MouseMove"}, 1, P, {RS}, 1, P},
    {"jump", {"Space"}, 1, P, {A}, 1, P},
    {"sprint", {"ShiftLeft"}, 1, H, {L3}, 1, P},
    {"interact", {"KeyE"}, 1, P, {X}, 1, P},
    {"scan_cycle", {"MouseWheel"}, 1, P, {LT, RS}, 2, C},
    {"beam_depth", {"MouseMove"}, 1, P, {RB, LT, RT}, 3, C},
    {"scan", {"KeyV"}, 1, P, {DOWN}, 1, P},
    {"scan_click", {"MouseLeft"}, 1, P, {X}, 1, P},
    {"build", {"KeyB"}, 1, P, {UP}, 1, P},
    {"build_place", {"MouseLeft"}, 1, P, {RT}, 1, P},
    {"build_rotate", {"KeyR"}, 1, P, {LB, RB}, 2, E},
    {"build_close", {"Escape"}, 1, P, {B}, 1, P},
    {"crouch", {"KeyC"}, 1, P, {B}, 1, P},
    {"bait", {"KeyN"}, 1, P, {B}, 1, H},
    {"jetpack", {"KeyJ"}, 1, P, {RB}, 1, P},
    {"hoverboard", {"KeyH"}, 1, P, {LEFT}, 1, P},
    {"water_scan", {"KeyG"}, 1, P, {}, 0, P},
    {"ride", {"KeyF"}, 1, P, {RIGHT}, 1, P},
    {"map", {"KeyM"}, 1, P, {VIEW}, 1, P},
    {"clones", {"Tab"}, 1, P, {MENU}, 1, P},
    {"space_view", {"KeyO"}, 1, P, {R3}, 1, P},
    {"menu", {"Escape"}, 1, P, {MENU}, 1, P},
    {"team", {"KeyT"}, 1, P, {Y}, 1, P},
    {"team_wheel", {"KeyT"}, 1, H, {Y}, 1, H},
    {"dezo_attack", {"KeyX"}, 1, P, {LB, Y}, 2, C},
    {"smart_attack", {"KeyZ"}, 1, P, {UP}, 1, P},
    {"tactics", {"KeyZ"}, 1, H, {DOWN}, 1, H},
    {"lock_on", {"KeyQ"}, 1, P, {R3}, 1, P},
    {"fire", {"MouseLeft"}, 1, P, {RT}, 1, P},
    {"melee_light", {"MouseLeft"}, 1, P, {RT}, 1, P},
    {"melee_heavy", {"KeyL"}, 1, P, {RB}, 1, P},
    {"dodge", {"KeyC"}, 1, P, {B}, 1, P},
    {"block", {"MouseRight"}, 1, H, {LT}, 1, H},
    {"draw_sword", {"KeyR"}, 1, P, {LB, RB}, 2, C},
    {"dezo_charge", {"KeyY"}, 1, P, {LB, X}, 2, C},
    {"companions", {"KeyI"}, 1, P, {}, 0, P},
    {"underground", {"KeyU"}, 1, P, {}, 0, P},
    {"beam_rotate", {"KeyQ", "KeyE"}, 2, E, {RB, RS}, 2, C},
    {"beam_tilt", {"KeyR"}, 1, P, {RB, RS}, 2, C},
    {"beam_glue", {"KeyG"}, 1, P, {A}, 1, P},
    {"beam_release", {"KeyH"}, 1, P, {LEFT}, 1, P},
    {"beam_throw", {"MouseRight", "MouseLeft"}, 2, C, {LT, RT}, 2, C},
    {"beam_lift", {"MouseWheel"}, 1, P, {RS}, 1, P},
    {"skip_cinematic", {"Space"}, 1, P, {A}, 1, P},
    {"pause_cinematic", {"KeyP"}, 1, P, {}, 0, P},
    {"sword_focus", {"KeyQ"}, 1, P, {R3}, 1, P},
    {"brake", {"ShiftLeft"}, 1, H, {RB}, 1, H},
    {"horn", {"KeyH"}, 1, P, {L3}, 1, P},
    {"look_back", {"KeyC"}, 1, H, {R3}, 1, H},
    {"nose_up", {"Space"}, 1, H, {}, 0, P},
    {"nose_down", {"ControlLeft"}, 1, H, {B}, 1, H},
    {"dive", {"ControlLeft"}, 1, H, {B}, 1, H},
    {"swim_up", {"Space"}, 1, H, {A}, 1, H},
    {"grapple", {"KeyF"}, 1, P, {RIGHT}, 1, P},
    {"weapon_wheel", {"Tab"}, 1, H, {LB}, 1, H},
    {"tide_boots", {"KeyB"}, 1, P, {DOWN}, 1, P},
    {"temple_zodu", {"KeyY"}, 1, P, {UP}, 1, P},
    {"pick", {"MouseLeft"}, 1, P, {A}, 1, P},
    {"cancel", {"Escape"}, 1, P, {B}, 1, P},
    {"tutorial_skip", {"Backspace"}, 1, P, {LB, B}, 2, C},
    {"stow", {"KeyP"}, 1, P, {LB, A}, 2, C},
    {"aim", {"MouseRight"}, 1, H, {LT}, 1, H},
    {"reload", {"KeyR"}, 1, P, {RB}, 1, P},
    {"holster", {"KeyR"}, 1, H, {LB, RB}, 2, C},
    {"spray", {"MouseLeft"}, 1, H, {LB}, 1, H},
}};

// Action ids the legends name.
constexpr PromptAction LOOK = 1, JUMP = 2, SPRINT = 3, INTERACT = 4, SCAN_CYCLE = 5, BEAM_DEPTH = 6, SCAN = 7,
                       SCAN_CLICK = 8, BUILD = 9, BUILD_PLACE = 10, BUILD_ROTATE = 11, BUILD_CLOSE = 12, CROUCH = 13,
                       RIDE = 18, MENU_ACTION = 22, TEAM = 23, DEZO_ATTACK = 25, SMART_ATTACK = 26, LOCK_ON = 28,
                       FIRE = 29, MELEE_LIGHT = 30, MELEE_HEAVY = 31, DODGE = 32, BLOCK = 33, BEAM_ROTATE = 38,
                       BEAM_GLUE = 40, BEAM_RELEASE = 41, BEAM_THROW = 42, BRAKE = 47, HORN = 48, WEAPON_WHEEL = 55,
                       STOW = 61, AIM = 62, RELOAD = 63, HOLSTER = 64, SPRAY = 65;

struct LegendRow {
    PromptAction action;
    std::string_view label;
};

constexpr std::array<std::array<LegendRow, 5>, 11> KEY_LEGENDS = {{
    {{{SCAN, "Scan"}, {BUILD, "Build"}, {INTERACT, "Interact"}, {TEAM, "Call team"}}},
    {{{SCAN_CLICK, "Scan / grab"}, {SCAN, "Scanner off"}, {LOOK, "Aim"}}},
    {{{BEAM_THROW, "Aim / fire"}, {BEAM_ROTATE, "Rotate"}, {BEAM_GLUE, "Glue"}, {BEAM_RELEASE, "Release"}}},
    {{{BUILD_PLACE, "Place"}, {BUILD_ROTATE, "Rotate"}, {BUILD_CLOSE, "Close"}}},
    {{{FIRE, "Fire"}, {SMART_ATTACK, "Attack"}, {LOCK_ON, "Lock on"}, {DEZO_ATTACK, "Zodu attack"}}},
    {{{MELEE_LIGHT, "Strike"}, {MELEE_HEAVY, "Heavy"}, {DODGE, "Dodge"}, {BLOCK, "Block"}}},
    {{{RIDE, "Dismount"}, {JUMP, "Jump"}, {SPRINT, "Gallop"}}},
    {{{CROUCH, "Dive"}, {JUMP, "Surface"}, {SPRINT, "Swim fast"}}},
    {{{INTERACT, "Equip"}, {STOW, "Stow"}, {MENU_ACTION, "Inventory"}, {SCAN, "Scan"}}},
    {{{FIRE, "Fire"}, {AIM, "Aim"}, {RELOAD, "Reload"}, {HOLSTER, "Holster"}}},
    {{{SPRAY, "Water cannon"}, {HORN, "Horn"}, {BRAKE, "Handbrake"}, {INTERACT, "Get out"}}},
}};

// Modes 1 and 2 have a pad legend of their own.
constexpr std::array<LegendRow, 5> PAD_LEGEND_SCANNER = {
    {{SCAN_CLICK, "Scan / grab"}, {SCAN_CYCLE, "Hold + flick: next object"}, {SCAN, "Scanner off"}}};
constexpr std::array<LegendRow, 5> PAD_LEGEND_HOLDING = {{{LOOK, "Move object"},
                                                          {BEAM_DEPTH, "Distance"},
                                                          {BEAM_ROTATE, "Hold to rotate"},
                                                          {SCAN_CLICK, "Put down"},
                                                          {BEAM_THROW, "Hold LT + press RT"}}};

std::string_view separator(KeyStyle style) { return style == KeyStyle::Chord ? "+" : "/"; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Every whitespace run becomes one space; the ends are trimmed.
std::string collapse_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool gap = false;
    for (const char c : text) {
        if (is_space(c)) {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

}  // namespace

KeyboardKeys prompt_keyboard_keys(PromptAction id) {
    if (id >= ACTIONS.size()) return {};
    const ActionRow& row = ACTIONS[id];
    return {std::span<const std::string_view>(row.keys.data(), row.key_count), row.key_style};
}

PadInputs prompt_pad_buttons(PromptAction id) {
    if (id >= ACTIONS.size()) return {};
    const ActionRow& row = ACTIONS[id];
    return {std::span<const PadButton>(row.pad.data(), row.pad_count), row.pad_style};
}

std::optional<PromptAction> parse_placeholder(std::string_view name) {
    for (std::size_t i = 0; i < ACTIONS.size(); ++i) {
        if (ACTIONS[i].name == name) return static_cast<PromptAction>(i);
    }
    return std::nullopt;
}

std::optional<PadButton> parse_pad_name(std::string_view name) {
    for (std::size_t i = 0; i < PAD_NAMES.size(); ++i) {
        if (PAD_NAMES[i] == name) return static_cast<PadButton>(i);
    }
    return std::nullopt;
}

std::string_view placeholder_name(PromptAction id) { return id < ACTIONS.size() ? ACTIONS[id].name : ""; }

std::string_view pad_name(PadButton button) { return button < PAD_NAMES.size() ? PAD_NAMES[button] : ""; }

std::string_view pad_label(PadButton button) { return button < PAD_LABELS.size() ? PAD_LABELS[button] : ""; }

std::vector<PromptSegment> expand_placeholders(std::string_view text) {
    return expand_placeholders(text, &parse_placeholder);
}

std::vector<PromptSegment> expand_placeholders(std::string_view text, ActionLookup lookup) {
    std::vector<PromptSegment> segments;
    std::string buffer;
    const auto flush = [&] {
        if (!buffer.empty()) segments.push_back({PromptSegment::Kind::Text, std::move(buffer), 0});
        buffer.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            buffer += c;
            i += 2;
            continue;
        }
        if (c != '{') {
            buffer += c;
            ++i;
            continue;
        }
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) {
            buffer += c;
            ++i;
            continue;
        }
        const std::string_view name = text.substr(i + 1, close - i - 1);
        std::optional<PromptSegment> token;
        if (name.size() >= 4 && name.starts_with("pad:")) {
            if (auto b = parse_pad_name(name.substr(4))) token = PromptSegment{PromptSegment::Kind::Pad, "", *b};
        } else if (auto a = lookup(name)) {
            token = PromptSegment{PromptSegment::Kind::Action, "", *a};
        }
        if (!token) {
            buffer += c;
            ++i;
            continue;
        }
        flush();
        segments.push_back(std::move(*token));
        i = close + 1;
    }
    flush();
    return segments;
}

std::string key_label(std::string_view key) {
    if (key == "Tab") return "Tab";
    if (key == "Space") return "Space";
    if (key == "Enter" || key == "NumpadEnter") return "Enter";
    if (key == "Escape") return "Esc";
    if (key == "ShiftLeft" || key == "ShiftRight") return "Shift";
    if (key == "ControlLeft" || key == "ControlRight") return "Ctrl";
    if (key == "MouseWheel") return "Wheel";
    if (key == "ArrowUp") return "\xe2\x86\x91";
    if (key == "ArrowDown") return "\xe2\x86\x93";
    if (key == "ArrowLeft") return "\xe2\x86\x90";
    if (key == "ArrowRight") return "\xe2\x86\x92";
    if (key.starts_with("Key")) return std::string(key.substr(3));
    if (key.starts_with("Digit")) return std::string(key.substr(5));
    return std::string(key);
}

KeyCaps key_caps(PromptAction id, bool pad) {
    KeyCaps out;
    if (pad) {
        const PadInputs inputs = prompt_pad_buttons(id);
        out.style = inputs.style;
        for (const PadButton b : inputs.buttons) out.caps.push_back({KeyCap::Kind::Pad, "", b});
        return out;
    }
    const KeyboardKeys keys = prompt_keyboard_keys(id);
    if (keys.style == KeyStyle::Group) {
        std::string joined;
        for (const std::string_view k : keys.keys) joined += key_label(k);
        out.caps.push_back({KeyCap::Kind::Text, std::move(joined), 0});
        out.style = KeyStyle::Press;
        return out;
    }
    out.style = keys.style;
    for (const std::string_view k : keys.keys) {
        if (k == "MouseLeft") {
            out.caps.push_back({KeyCap::Kind::Mouse, "", 0});
        } else if (k == "MouseRight") {
            out.caps.push_back({KeyCap::Kind::Mouse, "", 1});
        } else if (k == "MouseMove") {
            out.caps.push_back({KeyCap::Kind::Mouse, "", 2});
        } else {
            out.caps.push_back({KeyCap::Kind::Text, key_label(k), 0});
        }
    }
    return out;
}

std::string plain_text_keyboard(std::string_view text) {
    static constexpr std::array<std::string_view, 3> MOUSE_WORDS = {"click", "right-click", "the mouse"};
    std::string out;
    for (const PromptSegment& s : expand_placeholders(text)) {
        switch (s.kind) {
            case PromptSegment::Kind::Text: out += s.text; break;
            case PromptSegment::Kind::Pad: out += pad_label(s.value); break;
            case PromptSegment::Kind::Action: {
                const KeyCaps caps = key_caps(s.value, false);
                for (std::size_t i = 0; i < caps.caps.size(); ++i) {
                    if (i > 0) out += separator(caps.style);
                    const KeyCap& cap = caps.caps[i];
                    out += cap.kind == KeyCap::Kind::Mouse ? std::string(MOUSE_WORDS[cap.value % 3]) : cap.text;
                }
                break;
            }
        }
    }
    return collapse_whitespace(out);
}

std::string strip_placeholders(std::string_view text) {
    std::string out;
    for (const PromptSegment& s : expand_placeholders(text)) {
        if (s.kind == PromptSegment::Kind::Text) out += s.text;
    }
    return collapse_whitespace(out);
}

bool key_in_default_binding(PromptAction id, std::string_view key) {
    for (const std::string_view k : prompt_keyboard_keys(id).keys) {
        if (k == key) return true;
    }
    return false;
}

std::vector<std::pair<PromptAction, std::string>> gear_legend(std::uint8_t mode, bool pad) {
    std::vector<std::pair<PromptAction, std::string>> out;
    if (mode >= KEY_LEGENDS.size()) return out;
    const std::array<LegendRow, 5>& rows = !pad       ? KEY_LEGENDS[mode]
                                           : mode == 1 ? PAD_LEGEND_SCANNER
                                           : mode == 2 ? PAD_LEGEND_HOLDING
                                                       : KEY_LEGENDS[mode];
    for (const LegendRow& row : rows) {
        if (row.label.empty()) break;
        if (key_caps(row.action, pad).caps.empty()) continue;
        out.emplace_back(row.action, std::string(row.label));
    }
    if (pad && (mode == 0 || mode == 4 || mode == 5 || mode == 9)) {
        std::erase_if(out, [](const auto& e) { return e.first == HOLSTER; });
        out.emplace_back(WEAPON_WHEEL, "Equipment");
    }
    return out;
}

}  // namespace mirt::core::prompt
