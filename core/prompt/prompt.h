#pragma once
// Prompt placeholders: the prompt actions a hint text can name ("{interact}",
// "{pad:b}"), their default keyboard keys and pad inputs, the parser that
// cuts a hint into text runs and placeholders, key caps, key labels, the
// plain-text renderings and the key legends of the tool modes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirt::core::prompt {

// 0 to 65; PROMPT_NONE names no action.
using PromptAction = std::uint8_t;
inline constexpr PromptAction PROMPT_NONE = 255;
inline constexpr PromptAction PROMPT_ACTION_COUNT = 66;

// The standard pad buttons 0 to 15, then 16 left stick and 17 right stick.
using PadButton = std::uint8_t;
inline constexpr PadButton PAD_INPUT_COUNT = 18;

enum class KeyStyle : std::uint8_t {
    Press = 0,
    Hold = 1,    // "HOLD" before the caps
    Chord = 2,   // caps joined by "+"
    Either = 3,
    Group = 4,   // keyboard only: the keys shown as one cap ("WASD")
};

struct PromptSegment {
    enum class Kind : std::uint8_t { Text, Action, Pad };
    Kind kind = Kind::Text;
    std::string text;        // Text
    std::uint8_t value = 0;  // Action: PromptAction; Pad: PadButton
    friend bool operator==(const PromptSegment&, const PromptSegment&) = default;
};

struct KeyCap {
    enum class Kind : std::uint8_t { Text, Mouse, Pad };
    Kind kind = Kind::Text;
    std::string text;        // Text: the key's label
    std::uint8_t value = 0;  // Mouse: 0 left, 1 right button, 2 movement; Pad: PadButton
    friend bool operator==(const KeyCap&, const KeyCap&) = default;
};

struct KeyCaps {
    std::vector<KeyCap> caps;
    KeyStyle style = KeyStyle::Press;
};

struct KeyboardKeys {
    std::span<const std::string_view> keys;
    KeyStyle style = KeyStyle::Press;
};

struct PadInputs {
    std::span<const PadButton> buttons;
    KeyStyle style = KeyStyle::Press;
};

// The two halves of the action table; an id out of range gives empty lists.
KeyboardKeys prompt_keyboard_keys(PromptAction id);
PadInputs prompt_pad_buttons(PromptAction id);

// Exact, case-sensitive lookups of a placeholder name and a pad name.
std::optional<PromptAction> parse_placeholder(std::string_view name);
std::optional<PadButton> parse_pad_name(std::string_view name);
std::string_view placeholder_name(PromptAction id);
std::string_view pad_name(PadButton button);
std::string_view pad_label(PadButton button);

// Text runs are never empty; a name that matches nothing, an unclosed "{"
// and a stray "}" stay in the text as written; "{{" and "}}" give braces.
std::vector<PromptSegment> expand_placeholders(std::string_view text);
// The same with action names looked up elsewhere (pad names stay fixed).
using ActionLookup = std::optional<PromptAction> (*)(std::string_view name);
std::vector<PromptSegment> expand_placeholders(std::string_view text, ActionLookup lookup);

KeyCaps key_caps(PromptAction id, bool pad);
std::string key_label(std::string_view key);

// Caps joined by the style's separator: text caps by their label, mouse
// caps as "click", "right-click" and "the mouse".
std::string plain_text_keyboard(std::string_view text);
// Only the text runs. Both collapse whitespace runs and trim the ends.
std::string strip_placeholders(std::string_view text);

// Whether a physical key name is one of the action's default keyboard keys.
bool key_in_default_binding(PromptAction id, std::string_view key);

// The key legend of a tool mode (0 to 10) for the device; actions without a
// cap on it are left out. Out-of-range modes give an empty legend.
std::vector<std::pair<PromptAction, std::string>> gear_legend(std::uint8_t mode, bool pad);

}  // namespace mirt::core::prompt
