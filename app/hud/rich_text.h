#pragma once
// Rich text lines: a prompt text whose placeholders in braces ("{interact}",
// "{pad:rt}") become inline key or button glyphs, drawn and measured on one
// line. Text runs are regular text with a soft shadow; glyph runs are drawn
// by the prompt painter, which also splits the text into runs.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::app::hud {

class Hud;
using Color = std::array<float, 4>;

// One run of an expanded prompt line, in text order.
struct PromptRun {
    enum class Kind : std::uint8_t { Text, Action, Button };
    Kind kind = Kind::Text;
    std::string text;     // Text: the run's UTF-8 text
    std::uint8_t id = 0;  // Action: input action id; Button: gamepad button id

    friend bool operator==(const PromptRun&, const PromptRun&) = default;
};

// The prompt side of rich lines: the placeholder expander and the painters
// of action glyph groups and gamepad button glyphs. Painters read the Hud's
// gamepad-prompts flag themselves and use only the alpha they are given.
class PromptPainter {
public:
    virtual ~PromptPainter() = default;
    // The runs of a prompt text; unknown placeholders stay in the text.
    virtual std::vector<PromptRun> expand(std::string_view text) const = 0;
    // Width of the glyph group of an action's current binding; 0 without a
    // binding. Draws nothing.
    virtual float action_glyph_width(Hud& hud, std::uint8_t action, float size) const = 0;
    // Draws that glyph group from x with y the top of the text line; returns
    // its width.
    virtual float draw_action_glyph(Hud& hud, std::uint8_t action, float x, float y, float size,
                                    float alpha) const = 0;
    virtual float rich_segment_width(Hud& hud, std::uint8_t button, float size) const = 0;
    // Draws one button glyph from x with cy its vertical centre; returns its
    // width.
    virtual float draw_button_glyph(Hud& hud, std::uint8_t button, float x, float cy, float size,
                                    float alpha) const = 0;
};

// The painter rich lines use by default. Until the prompt layer installs
// its own, every text is a single text run and no glyph is drawn.
const PromptPainter& prompt_painter();
// Installs the painter used by default (not owned; null restores the plain
// one). Main thread only.
void install_prompt_painter(const PromptPainter* painter);

// Width of the line as draw_rich_line draws it, in logical pixels.
float rich_line_width(Hud& hud, std::string_view text, float size,
                      const PromptPainter& painter = prompt_painter());

// Draws the line with y the top of the text line and x its left edge,
// centre or right edge by `align`; returns the measured width.
float draw_rich_line(Hud& hud, std::string_view text, float x, float y, float size, Color color,
                     std::uint8_t align, const PromptPainter& painter = prompt_painter());

// Breaks a prompt text into lines that keep their placeholders: every line
// feed ends a line, words part at white space, and each line fits
// `max_width` as rich_line_width measures it where a break is possible (a
// word wider than the width stands alone). Paragraphs without words and an
// empty text give no lines.
std::vector<std::string> layout_prompt(Hud& hud, std::string_view text, float size, float max_width,
                                       const PromptPainter& painter = prompt_painter());

}  // namespace mirt::app::hud
