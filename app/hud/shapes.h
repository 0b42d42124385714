#pragma once
// The arithmetic behind the Hud's shape calls that callers and tests share:
// gradient corner colours and the cells of the panel atlas's pictures. The
// calls themselves are Hud members (hud.h), defined in shapes.cpp.

#include <array>
#include <cstdint>

namespace mirt::app::hud {

using Color = std::array<float, 4>;

// Corner order of every per-corner colour list.
enum Corner : std::uint8_t { TOP_LEFT = 0, TOP_RIGHT = 1, BOTTOM_RIGHT = 2, BOTTOM_LEFT = 3 };

// The panel atlas: 4 columns × 16 rows of 256 × 224 pictures in a
// 1024 × 3584 texture.
inline constexpr std::uint32_t PREVIEW_COLUMNS = 4;
inline constexpr std::uint32_t PREVIEW_COUNT = 64;
inline constexpr float PREVIEW_CELL_W = 256.0f;
inline constexpr float PREVIEW_CELL_H = 224.0f;
inline constexpr float PREVIEW_TEX_W = 1024.0f;
inline constexpr float PREVIEW_TEX_H = 3584.0f;

// Colours at the corners of a w × h box for a linear gradient from `a` to
// `b` along `angle_deg` in screen coordinates (0 left to right, 90 top to
// bottom): `a` at the start of the direction, `b` at its end.
std::array<Color, 4> gradient_corners(float w, float h, Color a, Color b, float angle_deg);

// Texture rectangle of a picture's cell, inset by half a texel.
struct PreviewCell {
    float u0, v0, u1, v1;
};
PreviewCell preview_cell(std::uint32_t index);

}  // namespace mirt::app::hud
