// Shelf packing of glyph bitmaps into the overlay's coverage atlas.
#include "app/hud/atlas.h"

#include <algorithm>
#include <cstddef>

namespace mirt::app::hud {

namespace {
// The last columns and rows stay free: a bitmap plus its empty column and
// spacing column must end before x 2046, plus its empty row before y 2046.
constexpr std::uint32_t ROW_LIMIT_X = ATLAS_SIZE - 3;  // 2045
constexpr std::uint32_t LIMIT_Y = ATLAS_SIZE - 2;      // 2046
}  // namespace

std::optional<AtlasSlot> GlyphAtlas::place(std::uint32_t w, std::uint32_t h) {
    if (std::uint64_t{cursor_x} + w > ROW_LIMIT_X) {
        cursor_x = 1;
        cursor_y += row_height + 1;
        row_height = 0;
    }
    if (std::uint64_t{cursor_y} + h + 1 > LIMIT_Y) {
        full = true;
        return std::nullopt;
    }
    const AtlasSlot slot{cursor_x, cursor_y};
    cursor_x += w + 2;
    row_height = std::max(row_height, h + 1);
    dirty = true;
    return slot;
}

void GlyphAtlas::write(AtlasSlot slot, std::uint32_t w, std::uint32_t h,
                       std::span<const std::uint8_t> coverage) {
    for (std::uint32_t row = 0; row < h; ++row) {
        const std::uint64_t y = std::uint64_t{slot.y} + row;
        if (y >= ATLAS_SIZE) break;
        for (std::uint32_t col = 0; col < w; ++col) {
            const std::uint64_t x = std::uint64_t{slot.x} + col;
            if (x >= ATLAS_SIZE) break;
            const std::size_t src = std::size_t{row} * w + col;
            if (src < coverage.size()) pixels[y * ATLAS_SIZE + x] = coverage[src];
        }
    }
}

void GlyphAtlas::reset() {
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    cursor_x = 1;
    cursor_y = 1;
    row_height = 0;
    ++generation;
    full = false;
    dirty = true;
}

}  // namespace mirt::app::hud
