#pragma once
// Small pictograms without image assets: icons named by a short English
// word, drawn as blocks on an 8 × 8 grid at any size and tint, and the bolt
// and drop glyphs of the round resource badges.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace mirt::app::hud {

class Hud;
using Color = std::array<float, 4>;

// One block of an icon in eighths of its size, from its top-left corner.
struct IconBlock {
    std::uint8_t x, y, w, h;
};

// The blocks of the icon `name` (exact bytes); the plus sign for any name
// not in the table.
std::span<const IconBlock> icon_blocks(std::string_view name);

// Draws the icon with its top-left corner at (x, y), a grid unit being
// size / 8.
void named_icon(Hud& hud, std::string_view name, float x, float y, float size, Color color);

// The badge glyphs, centred near (cx, cy) at scale s; one signature, so
// that a badge drawer can take either.
void bolt_glyph(Hud& hud, float cx, float cy, float s, Color color);
void drop_glyph(Hud& hud, float cx, float cy, float s, Color color);

}  // namespace mirt::app::hud
