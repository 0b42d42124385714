#pragma once
// A TrueType face read for metrics and outlines only (glyph ids, the
// ascender-to-descender box, advances, legacy pair kerning and outlines in
// font units). Rasterising is the overlay's own (raster.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace mirt::app::hud {

// One outline command in font units (y up).
struct OutlineCommand {
    enum Kind : std::uint8_t { Move, Line, Quad, Cubic };
    Kind kind = Move;
    // Move and Line use p[0]; Quad p[0] control, p[1] end; Cubic p[0], p[1]
    // controls, p[2] end.
    float p[3][2] = {};
};

struct GlyphOutline {
    // Control box of the outline, font units.
    std::int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // Every contour starts with a Move and is closed back to it.
    std::vector<OutlineCommand> commands;
};

class Font {
public:
    // Parses a face from the file's bytes (copied). The error is the
    // library's reason.
    static core::Result<Font> parse(std::span<const std::uint8_t> bytes);

    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;
    ~Font();

    // 0 when the face has no glyph for the character.
    std::uint32_t glyph_index(char32_t c) const;

    // The line box in font units: the typographic values when the face asks
    // for them (OS/2 fsSelection bit 7), else the horizontal header's.
    std::int32_t ascender() const { return ascender_; }
    std::int32_t descender() const { return descender_; }
    std::int32_t units_per_em() const { return units_per_em_; }

    // Horizontal advance in font units (0 when the glyph has none).
    std::int32_t advance(std::uint32_t glyph) const;

    // Whether the face has a legacy 'kern' table; kerning() is 0 without one.
    bool has_kerning() const;
    // Pair kerning in font units from the 'kern' table.
    std::int32_t kerning(std::uint32_t left, std::uint32_t right) const;

    // The glyph's outline; nothing for a glyph without contours (a space).
    std::optional<GlyphOutline> outline(std::uint32_t glyph) const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    std::int32_t ascender_ = 0;
    std::int32_t descender_ = 0;
    std::int32_t units_per_em_ = 0;
};

// The three built-in faces, by index: 0 regular, 1 bold, 2 fallback.
inline constexpr std::string_view FONT_FILES[3] = {"Barlow-Medium.ttf", "Barlow-Bold.ttf",
                                                   "DejaVuSans.ttf"};

// Parses the built-in face `index` from the program's embedded files; a
// missing or unreadable face stops the program with "<file> ingebakken".
Font load_builtin_font(std::uint8_t index);

}  // namespace mirt::app::hud
