#include "app/renderer/cloud_noise.h"

// Cloud-noise bake: integer-hashed gradient and cellular noise, all in
// double precision with wrapping 32-bit hashes, so every bake is identical.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/base/num.h"

namespace mirt::app::renderer {

namespace {

// The integer mix shared by both noises.
std::uint32_t mix(std::uint32_t h) {
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A hash as a fraction in [0, 1).
double unit(std::uint32_t h) { return static_cast<double>(mix(h)) / 4294967296.0; }

// Cube edge directions.
constexpr double GRADIENTS[12][3] = {
    {1, 1, 0},  {-1, 1, 0},  {1, -1, 0},  {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
    {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},   {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
};

double fade(double t) { return t * t * t * (t * (6.0 * t - 15.0) + 10.0); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Byte of a value in 0..1: round half away from zero, then clamp.
std::uint8_t to_byte(double v) {
    return static_cast<std::uint8_t>(
        std::clamp(core::num::sat_cast<std::int32_t>(std::round(v * 255.0)), 0, 255));
}

}  // namespace

double tileable_gradient_noise(const std::array<double, 3>& p, std::int32_t frequency) {
    const std::uint32_t mask = static_cast<std::uint32_t>(frequency) - 1u;
    std::uint32_t lo[3], hi[3];
    double t[3];
    for (int a = 0; a < 3; ++a) {
        const double q = p[a] * frequency;
        const std::int32_t c = core::num::sat_cast<std::int32_t>(std::floor(q));
        t[a] = q - static_cast<double>(c);
        lo[a] = static_cast<std::uint32_t>(c) & mask;
        hi[a] = (static_cast<std::uint32_t>(c) + 1u) & mask;
    }
    auto corner = [&](int dx, int dy, int dz) {
        const std::uint32_t x = dx != 0 ? hi[0] : lo[0];
        const std::uint32_t y = dy != 0 ? hi[1] : lo[1];
        const std::uint32_t z = dz != 0 ? hi[2] : lo[2];
        const std::uint32_t h = 374761393u * x + 668265263u * y + 1274126177u * z - 1762739539u;
        const std::size_t row = static_cast<std::size_t>(unit(h) * 12.0) % 12;
        const double* g = GRADIENTS[row];
        return g[0] * (t[0] - dx) + g[1] * (t[1] - dy) + g[2] * (t[2] - dz);
    };
    const double sx = fade(t[0]), sy = fade(t[1]), sz = fade(t[2]);
    const double x00 = lerp(corner(0, 0, 0), corner(1, 0, 0), sx);
    const double x10 = lerp(corner(0, 1, 0), corner(1, 1, 0), sx);
    const double x01 = lerp(corner(0, 0, 1), corner(1, 0, 1), sx);
    const double x11 = lerp(corner(0, 1, 1), corner(1, 1, 1), sx);
    return lerp(lerp(x00, x10, sy), lerp(x01, x11, sy), sz);
}

double tileable_worley(const std::array<double, 3>& p, std::int32_t cells) {
    if (cells == 0) mirt::panic("attempt to calculate the remainder with a divisor of zero");
    const std::int64_t n = cells;
    double q[3];
    std::int64_t c[3];
    for (int a = 0; a < 3; ++a) {
        q[a] = p[a] * cells;
        c[a] = core::num::sat_cast<std::int32_t>(std::floor(q[a]));
    }
    double best = 1e9;
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const std::int64_t d[3] = {dx, dy, dz};
                std::uint32_t w[3];
                for (int a = 0; a < 3; ++a) {
                    w[a] = static_cast<std::uint32_t>(((c[a] + d[a]) % n + n) % n);
                }
                const std::uint32_t h = 374761393u * w[0] + 668265263u * w[1] + 1274126177u * w[2];
                const double f[3] = {
                    static_cast<double>(c[0] + dx) + unit(h),
                    static_cast<double>(c[1] + dy) + unit(h + 975313579u),
                    static_cast<double>(c[2] + dz) + unit(h + 1950627158u),
                };
                const double ex = f[0] - q[0], ey = f[1] - q[1], ez = f[2] - q[2];
                best = std::min(best, ex * ex + ey * ey + ez * ez);
            }
        }
    }
    return 1.0 - std::min(std::sqrt(best), 1.0);
}

namespace {

std::array<double, 3> sample_point(std::uint32_t i, std::uint32_t j, std::uint32_t k,
                                   std::uint32_t side) {
    const double s = side;
    return {(i + 0.5) / s, (j + 0.5) / s, (k + 0.5) / s};
}

}  // namespace

CloudShapeVoxel cloud_shape_voxel(std::uint32_t i, std::uint32_t j, std::uint32_t k,
                                  std::uint32_t side) {
    const std::array<double, 3> p = sample_point(i, j, k, side);
    double g = (0.5 * tileable_gradient_noise(p, 4) + 0.25 * tileable_gradient_noise(p, 8) +
                0.125 * tileable_gradient_noise(p, 16)) /
               0.875;
    g = std::clamp(0.5 * g + 0.5, 0.0, 1.0);
    const double w4 = tileable_worley(p, 4);
    const double w8 = tileable_worley(p, 8);
    const double w16 = tileable_worley(p, 16);
    const double w = 0.625 * w4 + 0.25 * w8 + 0.125 * w16;
    const double c = std::clamp((g - 0.5) * 2.2 + 0.5, 0.0, 1.0);
    const double v = w + (1.0 - w) * c;
    const double pw = std::clamp((v - (w - 1.0)) / (2.0 - w), 0.0, 1.0);
    return {g, w4, w8, pw};
}

CloudNoise cloud_noise_volumes(const core::ParallelFor& loop) {
    CloudNoise out;
    const std::uint32_t n = CLOUD_SHAPE_SIDE;
    const std::uint32_t m = CLOUD_DETAIL_SIDE;
    out.shape_side = n;
    out.detail_side = m;

    const std::size_t count = std::size_t{n} * n * n;
    std::vector<CloudShapeVoxel> voxels(count);
    // One range per k slice.
    loop.run(n, 1, [&](std::size_t k0, std::size_t k1) {
        for (auto k = static_cast<std::uint32_t>(k0); k < k1; ++k) {
            CloudShapeVoxel* at = voxels.data() + std::size_t{k} * n * n;
            for (std::uint32_t j = 0; j < n; ++j) {
                for (std::uint32_t i = 0; i < n; ++i) *at++ = cloud_shape_voxel(i, j, k, n);
            }
        }
    });

    // Stretch the Perlin-Worley channel between its 1st and 99th percentile.
    std::vector<double> sorted(count);
    for (std::size_t v = 0; v < count; ++v) sorted[v] = voxels[v].pw;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t skip = count / 100;
    const double lo = sorted[skip];
    const double hi = sorted[count - 1 - skip];
    const double range = std::max(hi, lo + 1e-6) - lo;

    out.shape.resize(count * 4);
    for (std::size_t v = 0; v < count; ++v) {
        std::uint8_t* b = out.shape.data() + v * 4;
        b[0] = to_byte(voxels[v].p);
        b[1] = to_byte(voxels[v].w4);
        b[2] = to_byte(voxels[v].w8);
        b[3] = to_byte((voxels[v].pw - lo) / range);
    }

    out.detail.resize(std::size_t{m} * m * m * 4);
    loop.run(m, 1, [&](std::size_t k0, std::size_t k1) {
        for (auto k = static_cast<std::uint32_t>(k0); k < k1; ++k) {
            std::uint8_t* at = out.detail.data() + std::size_t{k} * m * m * 4;
            for (std::uint32_t j = 0; j < m; ++j) {
                for (std::uint32_t i = 0; i < m; ++i) {
                    const std::array<double, 3> p = sample_point(i, j, k, m);
                    *at++ = to_byte(tileable_worley(p, 2));
                    *at++ = to_byte(tileable_worley(p, 4));
                    *at++ = to_byte(tileable_worley(p, 8));
                    *at++ = 255;
                }
            }
        }
    });
    return out;
}

}  // namespace mirt::app::renderer
