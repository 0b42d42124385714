#pragma once
// The glyph atlas: a 2048 × 2048 single-channel coverage image filled by
// shelf packing (rows top to bottom, glyphs left to right), and its reset.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mirt::app::hud {

inline constexpr std::uint32_t ATLAS_SIZE = 2048;

struct AtlasSlot {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    friend bool operator==(const AtlasSlot&, const AtlasSlot&) = default;
};

struct GlyphAtlas {
    // CPU copy of the atlas texture. The cursor starts at (1, 1), so the
    // texel (0, 0) is never written and a quad sampling it stays invisible.
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(ATLAS_SIZE * ATLAS_SIZE, 0);
    std::uint32_t cursor_x = 1;
    std::uint32_t cursor_y = 1;
    std::uint32_t row_height = 0;
    std::uint32_t generation = 0;  // incremented by every reset
    bool dirty = false;            // the texture needs the CPU copy
    bool full = false;             // a glyph did not fit since the last reset

    // Room for a w × h bitmap. Each bitmap gets an empty column and row after
    // it plus one more of spacing: a row starts over when cursor x + w > 2045;
    // when cursor y + h + 1 > 2046 the atlas is full (the flag is set and
    // nothing is placed). On success the cursor moves on and the atlas is
    // marked dirty.
    std::optional<AtlasSlot> place(std::uint32_t w, std::uint32_t h);

    // Copies a w × h coverage bitmap to the slot; texels at 2048 or beyond
    // are left out.
    void write(AtlasSlot slot, std::uint32_t w, std::uint32_t h,
               std::span<const std::uint8_t> coverage);

    // Empty again: zeroed pixels, cursor (1, 1), row height 0, generation + 1,
    // full flag cleared, dirty.
    void reset();
};

}  // namespace mirt::app::hud
