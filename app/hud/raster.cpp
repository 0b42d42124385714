// Signed-area coverage accumulation for glyph outlines: each edge adds, per
// pixel row it crosses, the area it sweeps to its right; a running sum over
// the cells gives the winding coverage of every pixel.
#include "app/hud/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mirt::app::hud {

namespace {

RasterPoint lerp(float t, RasterPoint a, RasterPoint b) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

float distance(RasterPoint a, RasterPoint b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Curves are cut into straight pieces until they deviate by about a third
// of a pixel.
constexpr float QUAD_TOLERANCE = 3.0f;
constexpr float CUBIC_FLATNESS = 0.35f;
constexpr int CUBIC_MAX_DEPTH = 16;

}  // namespace

CoverageAccumulator::CoverageAccumulator(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), area_(std::size_t{width} * height + 4, 0.0f) {}

void CoverageAccumulator::line(RasterPoint p0, RasterPoint p1) {
    if (std::fabs(p0.y - p1.y) <= 1.1920929e-7f) return;  // horizontal: no area
    float dir = 1.0f;
    if (p0.y > p1.y) {
        std::swap(p0, p1);
        dir = -1.0f;
    }
    const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    float x = p0.x;
    if (p0.y < 0.0f) x -= p0.y * dxdy;  // start at the top border
    const std::int64_t row_first = std::max<std::int64_t>(static_cast<std::int64_t>(p0.y), 0);
    const std::int64_t row_end =
        std::min<std::int64_t>(height_, static_cast<std::int64_t>(std::ceil(p1.y)));
    const std::int64_t w = width_;
    const std::int64_t cells = static_cast<std::int64_t>(area_.size());
    auto add = [&](std::int64_t index, float v) {
        if (index >= 0 && index < cells) area_[static_cast<std::size_t>(index)] += v;
    };

    for (std::int64_t y = row_first; y < row_end; ++y) {
        const std::int64_t row = y * w;
        const float dy = std::min(static_cast<float>(y + 1), p1.y) -
                         std::max(static_cast<float>(y), p0.y);
        const float x_next = x + dxdy * dy;
        const float d = dy * dir;
        const float xa = std::min(x, x_next);
        const float xb = std::max(x, x_next);
        const float xa_floor = std::floor(xa);
        const std::int64_t xa_i = static_cast<std::int64_t>(xa_floor);
        const float xb_ceil = std::ceil(xb);
        const std::int64_t xb_i = static_cast<std::int64_t>(xb_ceil);
        if (row + xa_i < 0) {  // left of the image: nothing to accumulate
            x = x_next;
            continue;
        }
        if (xb_i <= xa_i + 1) {
            // The edge stays within one pixel column in this row.
            const float xmf = 0.5f * (x + x_next) - xa_floor;
            add(row + xa_i, d - d * xmf);
            add(row + xa_i + 1, d * xmf);
        } else {
            // Spread over several columns: a triangle in the first, full
            // steps in between, the remainder in the last.
            const float s = 1.0f / (xb - xa);
            const float xa_f = xa - xa_floor;
            const float a0 = 0.5f * s * (1.0f - xa_f) * (1.0f - xa_f);
            const float xb_f = xb - xb_ceil + 1.0f;
            const float am = 0.5f * s * xb_f * xb_f;
            add(row + xa_i, d * a0);
            if (xb_i == xa_i + 2) {
                add(row + xa_i + 1, d * (1.0f - a0 - am));
            } else {
                const float a1 = s * (1.5f - xa_f);
                add(row + xa_i + 1, d * (a1 - a0));
                for (std::int64_t xi = xa_i + 2; xi < xb_i - 1; ++xi) add(row + xi, d * s);
                const float a2 = a1 + static_cast<float>(xb_i - xa_i - 3) * s;
                add(row + xb_i - 1, d * (1.0f - a2 - am));
            }
            add(row + xb_i, d * am);
        }
        x = x_next;
    }
}

void CoverageAccumulator::quad(RasterPoint p0, RasterPoint control, RasterPoint p1) {
    const float devx = p0.x - 2.0f * control.x + p1.x;
    const float devy = p0.y - 2.0f * control.y + p1.y;
    const float devsq = devx * devx + devy * devy;
    if (devsq < 0.333f) {
        line(p0, p1);
        return;
    }
    const int n = 1 + static_cast<int>(std::floor(std::sqrt(std::sqrt(QUAD_TOLERANCE * devsq))));
    RasterPoint p = p0;
    const float nrecip = 1.0f / static_cast<float>(n);
    float t = 0.0f;
    for (int i = 0; i < n - 1; ++i) {
        t += nrecip;
        const RasterPoint next = lerp(t, lerp(t, p0, control), lerp(t, control, p1));
        line(p, next);
        p = next;
    }
    line(p, p1);
}

void CoverageAccumulator::cubic(RasterPoint p0, RasterPoint c0, RasterPoint c1, RasterPoint p1) {
    cubic_step(p0, c0, c1, p1, 0);
}

void CoverageAccumulator::cubic_step(RasterPoint p0, RasterPoint c0, RasterPoint c1,
                                     RasterPoint p1, int depth) {
    const float long_len = distance(p0, c0) + distance(c0, c1) + distance(c1, p1);
    const float short_len = distance(p0, p1);
    const float flatness_sq = long_len * long_len - short_len * short_len;
    if (depth < CUBIC_MAX_DEPTH && flatness_sq > CUBIC_FLATNESS * CUBIC_FLATNESS) {
        const RasterPoint p01 = lerp(0.5f, p0, c0);
        const RasterPoint p12 = lerp(0.5f, c0, c1);
        const RasterPoint p23 = lerp(0.5f, c1, p1);
        const RasterPoint p012 = lerp(0.5f, p01, p12);
        const RasterPoint p123 = lerp(0.5f, p12, p23);
        const RasterPoint mid = lerp(0.5f, p012, p123);
        cubic_step(p0, p01, p012, mid, depth + 1);
        cubic_step(mid, p123, p23, p1, depth + 1);
    } else {
        line(p0, p1);
    }
}

std::vector<std::uint8_t> CoverageAccumulator::coverage() const {
    const std::size_t n = std::size_t{width_} * height_;
    std::vector<std::uint8_t> out(n);
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        sum += area_[i];
        // trunc(min(|sum| × 255, 255)); the value is never negative here.
        out[i] = static_cast<std::uint8_t>(std::min(std::fabs(sum) * 255.0f, 255.0f));
    }
    return out;
}

}  // namespace mirt::app::hud
