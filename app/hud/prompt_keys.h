#pragma once
// The key side of prompts: the key tokens bound to a prompt action (from
// the prompt layer's key source), their caps and glyphs, an action's key
// group ("HOLD" before it, caps joined by "/" or "+"), the boxed legend of
// an action list, the action chip of the player's tools, and the painter
// that lets rich lines draw them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/hud/rich_text.h"

namespace mirt::app::hud {

class Hud;

// One key of a group: a key name ("E", "Space"), a mouse token (0 left, 1
// right button, 2 movement) or a pad button (0 to 15, 16 left and 17 right
// stick).
struct KeyToken {
    enum class Kind : std::uint8_t { Key, Mouse, Pad };
    Kind kind = Kind::Key;
    std::string name;     // Key: its label
    std::uint8_t id = 0;  // Mouse and Pad
    friend bool operator==(const KeyToken&, const KeyToken&) = default;
};

inline constexpr std::uint8_t KEYS_HOLD = 1;      // "HOLD" before the caps
inline constexpr std::uint8_t KEYS_TOGETHER = 2;  // caps joined by "+"; else by "/"

struct ActionKeys {
    std::vector<KeyToken> tokens;
    std::uint8_t combination = 0;
};

// Where prompt actions get their names and keys; the game's prompt table
// unless another source is installed.
class ActionKeySource {
public:
    virtual ~ActionKeySource() = default;
    // The action a placeholder name stands for.
    virtual std::optional<std::uint8_t> action_named(std::string_view name) const = 0;
    // The keys of an action for the pad or the keyboard; empty without one.
    virtual ActionKeys action_keys(std::uint8_t action, bool pad) const = 0;
};
const ActionKeySource& action_key_source();
// Not owned; null restores the game's table. Main thread only.
void install_action_key_source(const ActionKeySource* source);

// The pad placeholder names "a" ... "rs" and their labels.
std::optional<std::uint8_t> pad_button_named(std::string_view name);
std::string_view pad_button_label(std::uint8_t button);

// A token's width at key size z, and its drawing from x centred on the line
// c; returns the same width.
float key_token_width(const Hud& hud, const KeyToken& token, float z);
float draw_key_token(Hud& hud, const KeyToken& token, float x, float c, float z, float alpha);

// An action's key group for the Hud's input method: its width (0 without
// keys) and its drawing from x on a text line whose top is y.
float action_keys_width(Hud& hud, std::uint8_t action, float z);
float draw_action_keys(Hud& hud, std::uint8_t action, float x, float y, float z, float alpha);

struct LegendEntry {
    std::uint8_t action = 0;
    std::string label;
};

// The boxed rows of keys and labels with its lower right corner at
// (right, bottom); rows without keys are left out, and without any row
// nothing is drawn. It fades in and rises 6 px over 0.22 s.
void draw_prompt_legend(Hud& hud, std::span<const LegendEntry> entries, float right, float bottom);

// A dark chip centred on `cx` above `bottom`: the action's keys and a bold
// title, with an optional subtitle (amber while not active).
void draw_action_chip(Hud& hud, std::uint8_t action, std::string_view title,
                      std::optional<std::string_view> subtitle, float cx, float bottom, bool active);

// The painter that expands placeholders through the key source and the pad
// names and draws key groups and pad glyphs as above.
const PromptPainter& key_prompt_painter();

}  // namespace mirt::app::hud
