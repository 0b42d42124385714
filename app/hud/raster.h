#pragma once
// The glyph coverage rasteriser: outline edges add signed area to a w × h
// accumulator; a running sum over it, row by row, gives the coverage.

#include <cstdint>
#include <vector>

namespace mirt::app::hud {

// A point in accumulator pixels (x right, y down).
struct RasterPoint {
    float x = 0.0f;
    float y = 0.0f;
};

class CoverageAccumulator {
public:
    CoverageAccumulator(std::uint32_t width, std::uint32_t height);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    // Edges of closed contours; the winding direction gives the sign.
    void line(RasterPoint p0, RasterPoint p1);
    void quad(RasterPoint p0, RasterPoint control, RasterPoint p1);
    void cubic(RasterPoint p0, RasterPoint c0, RasterPoint c1, RasterPoint p1);

    // One byte per pixel, rows top to bottom: trunc(min(|running sum| × 255, 255)).
    std::vector<std::uint8_t> coverage() const;

private:
    void cubic_step(RasterPoint p0, RasterPoint c0, RasterPoint c1, RasterPoint p1, int depth);

    std::uint32_t width_;
    std::uint32_t height_;
    // Row-major, with spare cells at the end: an edge on the right border
    // spills into the first cell of the next row, which the running sum
    // carries over.
    std::vector<float> area_;
};

}  // namespace mirt::app::hud
