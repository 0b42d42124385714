// Rich text lines: measuring and drawing prompt runs on one line, with
// 3 px of room on each side of every glyph.
#include "app/hud/rich_text.h"

#include <cmath>

#include "app/hud/hud.h"
#include "core/base/utf8.h"

namespace mirt::app::hud {

namespace {

constexpr float GLYPH_PAD = 3.0f;

// Knows no placeholders: the whole text is one text run.
class PlainPainter final : public PromptPainter {
public:
    std::vector<PromptRun> expand(std::string_view text) const override {
        if (text.empty()) return {};
        return {PromptRun{PromptRun::Kind::Text, std::string(text), 0}};
    }
    float action_glyph_width(Hud&, std::uint8_t, float) const override { return 0.0f; }
    float draw_action_glyph(Hud&, std::uint8_t, float, float, float, float) const override {
        return 0.0f;
    }
    float rich_segment_width(Hud&, std::uint8_t, float) const override { return 0.0f; }
    float draw_button_glyph(Hud&, std::uint8_t, float, float, float, float) const override {
        return 0.0f;
    }
};

const PlainPainter PLAIN_PAINTER;
const PromptPainter* g_painter = &PLAIN_PAINTER;

float runs_width(Hud& hud, const std::vector<PromptRun>& runs, float size,
                 const PromptPainter& painter) {
    const float px = std::fmax(std::round(size * hud.scale()), 4.0f);
    float total = 0.0f;
    for (const PromptRun& run : runs) {
        switch (run.kind) {
            case PromptRun::Kind::Text:
                total += hud.text_width(FONT_REGULAR, run.text, px) / hud.scale();
                break;
            case PromptRun::Kind::Action: {
                // An action without a binding takes no room.
                const float g = painter.action_glyph_width(hud, run.id, size);
                if (g > 0.0f) total += g + 2.0f * GLYPH_PAD;
                break;
            }
            case PromptRun::Kind::Button:
                total += painter.rich_segment_width(hud, run.id, size) + 2.0f * GLYPH_PAD;
                break;
        }
    }
    return total;
}

}  // namespace

const PromptPainter& prompt_painter() { return *g_painter; }

void install_prompt_painter(const PromptPainter* painter) {
    g_painter = painter != nullptr ? painter : &PLAIN_PAINTER;
}

float rich_line_width(Hud& hud, std::string_view text, float size, const PromptPainter& painter) {
    return runs_width(hud, painter.expand(text), size, painter);
}

float draw_rich_line(Hud& hud, std::string_view text, float x, float y, float size, Color color,
                     std::uint8_t align, const PromptPainter& painter) {
    const std::vector<PromptRun> runs = painter.expand(text);
    const float total = runs_width(hud, runs, size, painter);
    float pen = x;
    if (align == ALIGN_CENTER) pen = x - 0.5f * total;
    if (align == ALIGN_RIGHT) pen = x - total;

    const float alpha = color[3];
    for (const PromptRun& run : runs) {
        switch (run.kind) {
            case PromptRun::Kind::Text:
                hud.text(FONT_REGULAR, run.text, pen, y + 1.0f, size,
                         {0.0f, 0.0f, 0.0f, 0.45f * alpha}, ALIGN_LEFT);
                pen += hud.text(FONT_REGULAR, run.text, pen, y, size, color, ALIGN_LEFT);
                break;
            case PromptRun::Kind::Action: {
                if (painter.action_glyph_width(hud, run.id, size) <= 0.0f) break;
                const float w =
                    painter.draw_action_glyph(hud, run.id, pen + GLYPH_PAD, y, size, alpha);
                pen += GLYPH_PAD + w + GLYPH_PAD;
                break;
            }
            case PromptRun::Kind::Button: {
                const float w = painter.draw_button_glyph(hud, run.id, pen + GLYPH_PAD,
                                                          y + 0.62f * size, size, alpha);
                pen += GLYPH_PAD + w + GLYPH_PAD;
                break;
            }
        }
    }
    return total;
}

std::vector<std::string> layout_prompt(Hud& hud, std::string_view text, float size, float max_width,
                                       const PromptPainter& painter) {
    std::vector<std::string> lines;
    // A line feed always ends a line; a paragraph without words gives none.
    std::size_t para_start = 0;
    while (para_start <= text.size()) {
        std::size_t para_end = text.find('\n', para_start);
        if (para_end == std::string_view::npos) para_end = text.size();
        const std::string_view para = text.substr(para_start, para_end - para_start);
        std::string line;
        std::size_t pos = 0;
        while (pos < para.size()) {
            while (pos < para.size()) {
                const core::utf8::Decoded d = core::utf8::decode(para, pos);
                if (!core::utf8::is_white_space(d.code_point)) break;
                pos += d.length;
            }
            const std::size_t start = pos;
            while (pos < para.size()) {
                const core::utf8::Decoded d = core::utf8::decode(para, pos);
                if (core::utf8::is_white_space(d.code_point)) break;
                pos += d.length;
            }
            if (pos == start) break;
            const std::string_view word = para.substr(start, pos - start);
            if (line.empty()) {
                line = word;
                continue;
            }
            std::string candidate = line + " " + std::string(word);
            if (rich_line_width(hud, candidate, size, painter) <= max_width) {
                line = std::move(candidate);
            } else {
                lines.push_back(std::move(line));
                line = word;
            }
        }
        if (!line.empty()) lines.push_back(std::move(line));
        para_start = para_end + 1;
    }
    return lines;
}

}  // namespace mirt::app::hud
