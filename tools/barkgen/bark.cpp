// The bark painter: periodic value noise, periodic cellular noise and the six
// bark looks built from them.
//
// Sections: [SECTION] Noise, [SECTION] Looks, [SECTION] Image
//
// Every field repeats over the unit square (integer cell counts that wrap),
// so the pictures tile around and along the wood. Colours are display
// (sRGB) values 0..1.

#include "tools/barkgen/bark.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/base/hash.h"

namespace mirt::tools::barkgen {

namespace {

using Rgb = std::array<float, 3>;

// ============================================================================
// [SECTION] Noise
// ============================================================================

std::uint32_t hash3(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    return core::hash::pcg_hash(x + core::hash::pcg_hash(y + core::hash::pcg_hash(seed)));
}

float unit(std::uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

std::uint32_t wrap(int i, int n) { return static_cast<std::uint32_t>(((i % n) + n) % n); }

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float smoothstep(float a, float b, float x) { return smooth(std::clamp((x - a) / (b - a), 0.0f, 1.0f)); }

Rgb mix(const Rgb& a, const Rgb& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

Rgb scale(const Rgb& c, float k) { return {c[0] * k, c[1] * k, c[2] * k}; }

// Value noise 0..1 over (u, v) in the unit square with nx × ny cells.
float value_noise(float u, float v, int nx, int ny, std::uint32_t seed) {
    const float x = u * static_cast<float>(nx);
    const float y = v * static_cast<float>(ny);
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const float fx = smooth(x - static_cast<float>(ix));
    const float fy = smooth(y - static_cast<float>(iy));
    const auto at = [&](int i, int j) { return unit(hash3(wrap(i, nx), wrap(j, ny), seed)); };
    const float a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * fx;
    const float b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * fx;
    return a + (b - a) * fy;
}

// Four octaves of value noise from nx × ny cells, 0..1.
float fbm(float u, float v, int nx, int ny, std::uint32_t seed) {
    float sum = 0.0f;
    float amp = 0.5f;
    float norm = 0.0f;
    for (int o = 0; o < 4; ++o) {
        sum += amp * value_noise(u, v, nx << o, ny << o, seed + static_cast<std::uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Nearest and second-nearest jittered cell points, distances in cell units.
struct Cells {
    float f1 = 9.0f;
    float f2 = 9.0f;
    std::uint32_t id = 0;  // hash of the nearest cell
    float dx = 0.0f;       // offset to the nearest point, cell units
    float dy = 0.0f;
};

// `y_weight` below 1 shortens distances along v, stretching the cells along it.
Cells cells(float u, float v, int nx, int ny, std::uint32_t seed, float y_weight = 1.0f) {
    const float x = u * static_cast<float>(nx);
    const float y = v * static_cast<float>(ny);
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    Cells c;
    // Squeezed rows bring farther rows within reach.
    const int reach = y_weight < 1.0f ? 3 : 1;
    for (int j = iy - reach; j <= iy + reach; ++j) {
        for (int i = ix - 1; i <= ix + 1; ++i) {
            const std::uint32_t h = hash3(wrap(i, nx), wrap(j, ny), seed);
            const float px = static_cast<float>(i) + 0.1f + 0.8f * unit(h);
            const float py = static_cast<float>(j) + 0.1f + 0.8f * unit(hash3(h, 7u, seed));
            const float d = std::hypot(px - x, (py - y) * y_weight);
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = h;
                c.dx = px - x;
                c.dy = py - y;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    }
    return c;
}

// ============================================================================
// [SECTION] Looks
// ============================================================================

constexpr float PX = 1.0f / static_cast<float>(BARK_SIZE);

// 0: grey plates between deep vertical furrows: cells stretched along v meet
// mostly side by side.
Rgb furrowed_grey(float u, float v) {
    const float wu = u + 0.05f * (fbm(u, v, 4, 4, 11u) - 0.5f);
    const float wv = v + 0.05f * (fbm(u, v, 4, 4, 12u) - 0.5f);
    const Cells c = cells(wu, wv, 7, 3, 13u, 0.45f);
    const float furrow = 1.0f - smoothstep(0.01f, 0.13f, c.f2 - c.f1);
    const float streak = value_noise(u, v, 64, 4, 14u) - 0.5f;
    const float shade = (0.78f + 0.3f * fbm(u, v, 8, 8, 15u) + 0.25f * streak) * (1.08f - 0.18f * c.f1) *
                        (0.92f + 0.16f * unit(c.id));
    const Rgb plate = scale({0.52f, 0.51f, 0.48f}, shade);
    return mix(plate, {0.13f, 0.12f, 0.11f}, furrow);
}

// 1: white bark with short dark horizontal lenticels and a few dark patches.
Rgb white_lenticels(float u, float v) {
    const float band = value_noise(u, v, 2, 48, 21u) - 0.5f;
    Rgb c = scale({0.88f, 0.87f, 0.83f}, 0.93f + 0.1f * fbm(u, v, 8, 8, 22u) + 0.06f * band);
    // Dashes: one per cell of a 6 × 40 grid, some cells empty.
    const Cells d = cells(u, v, 6, 40, 23u);
    if (unit(hash3(d.id, 1u, 24u)) < 0.7f) {
        const float half_len = (6.0f + 14.0f * unit(hash3(d.id, 2u, 24u))) * PX * 6.0f;  // cell units
        const float half_thick = (1.2f + 1.3f * unit(hash3(d.id, 3u, 24u))) * PX * 40.0f;
        const float e = std::hypot(d.dx / half_len, d.dy / half_thick);
        c = mix(c, {0.16f, 0.14f, 0.13f}, 1.0f - smoothstep(0.7f, 1.0f, e));
    }
    const float patch = smoothstep(0.66f, 0.72f, fbm(u, v, 3, 6, 25u));
    return mix(c, {0.22f, 0.21f, 0.2f}, 0.85f * patch);
}

// 2: smooth pale grey with fine cracks and small lichen spots.
Rgb smooth_lichen(float u, float v) {
    Rgb c = scale({0.69f, 0.69f, 0.66f}, 0.92f + 0.12f * fbm(u, v, 4, 4, 31u));
    const float wu = u + 0.03f * (fbm(u, v, 8, 8, 32u) - 0.5f);
    const float wv = v + 0.03f * (fbm(u, v, 8, 8, 33u) - 0.5f);
    const Cells k = cells(wu, wv, 12, 20, 34u);
    const float crack = 1.0f - smoothstep(0.0f, 0.07f, k.f2 - k.f1);
    c = mix(c, {0.38f, 0.37f, 0.35f}, 0.6f * crack);
    const Cells s = cells(u, v, 24, 24, 35u);
    if (unit(hash3(s.id, 1u, 36u)) < 0.35f) {
        const float r = (2.5f + 5.0f * unit(hash3(s.id, 2u, 36u))) * PX * 24.0f;
        const float spot = 1.0f - smoothstep(0.75f * r, r, s.f1);
        const Rgb lichen = scale({0.72f, 0.76f, 0.52f}, 0.9f + 0.2f * unit(hash3(s.id, 3u, 36u)));
        c = mix(c, lichen, spot);
    }
    return c;
}

// 3: orange-red plates with grey flakes in the cracks.
Rgb orange_plates(float u, float v) {
    const float wu = u + 0.06f * (fbm(u, v, 4, 4, 41u) - 0.5f);
    const float wv = v + 0.06f * (fbm(u, v, 4, 4, 42u) - 0.5f);
    const Cells c = cells(wu, wv, 9, 6, 43u);
    const float edge = c.f2 - c.f1;
    const float tone = 0.85f + 0.3f * unit(c.id);
    const Rgb plate = scale(mix({0.68f, 0.34f, 0.2f}, {0.6f, 0.38f, 0.26f}, unit(hash3(c.id, 1u, 44u))),
                            tone * (0.85f + 0.3f * fbm(u, v, 16, 16, 45u)));
    const Rgb flake = scale({0.52f, 0.5f, 0.48f}, 0.75f + 0.5f * fbm(u, v, 32, 32, 46u));
    Rgb out = mix(plate, flake, 1.0f - smoothstep(0.12f, 0.22f, edge));
    return mix(out, {0.18f, 0.13f, 0.11f}, 1.0f - smoothstep(0.0f, 0.05f, edge));
}

// 4: grey-brown small cracked plates.
Rgb small_plates(float u, float v) {
    const float wu = u + 0.025f * (fbm(u, v, 8, 8, 51u) - 0.5f);
    const float wv = v + 0.025f * (fbm(u, v, 8, 8, 52u) - 0.5f);
    const Cells c = cells(wu, wv, 22, 14, 53u);
    const float shade = (0.8f + 0.3f * unit(c.id)) * (0.85f + 0.3f * fbm(u, v, 16, 16, 54u)) *
                        (1.05f - 0.2f * c.f1);
    const Rgb plate = scale({0.47f, 0.41f, 0.35f}, shade);
    return mix(plate, {0.16f, 0.13f, 0.11f}, 1.0f - smoothstep(0.03f, 0.14f, c.f2 - c.f1));
}

// 5: red-brown fibrous bark in long vertical strands.
Rgb fibrous_red(float u, float v) {
    const float wu = u + 0.02f * (fbm(u, v, 2, 4, 61u) - 0.5f);
    const float strand = 0.6f * value_noise(wu, v, 90, 3, 62u) + 0.4f * value_noise(wu, v, 180, 6, 63u);
    const float fissure = value_noise(wu, v, 24, 2, 64u);
    Rgb c = mix({0.42f, 0.2f, 0.13f}, {0.64f, 0.34f, 0.21f}, strand);
    c = scale(c, 0.88f + 0.2f * fbm(u, v, 4, 16, 65u));
    c = mix(c, {0.2f, 0.09f, 0.06f}, 1.0f - smoothstep(0.2f, 0.34f, strand));
    return mix(c, {0.15f, 0.07f, 0.05f}, 0.8f * smoothstep(0.78f, 0.86f, fissure));
}

using Look = Rgb (*)(float u, float v);
constexpr std::array<Look, BARK_COUNT> LOOKS{furrowed_grey, white_lenticels, smooth_lichen,
                                             orange_plates, small_plates, fibrous_red};

}  // namespace

// ============================================================================
// [SECTION] Image
// ============================================================================

std::array<float, 3> bark_colour(std::uint32_t index, float u, float v) {
    if (index >= BARK_COUNT) std::abort();
    return LOOKS[index](u, v);
}

std::vector<std::uint8_t> paint_bark(std::uint32_t index) {
    if (index >= BARK_COUNT) std::abort();
    const Look look = LOOKS[index];
    std::vector<std::uint8_t> out(static_cast<std::size_t>(BARK_SIZE) * BARK_SIZE * 4);
    for (std::uint32_t y = 0; y < BARK_SIZE; ++y) {
        for (std::uint32_t x = 0; x < BARK_SIZE; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) * PX;
            const float v = (static_cast<float>(y) + 0.5f) * PX;
            const Rgb c = look(u, v);
            // Fine grain, one value a texel.
            const float grain = 0.96f + 0.08f * unit(hash3(x, y, 90u + index));
            std::uint8_t* p = &out[(static_cast<std::size_t>(y) * BARK_SIZE + x) * 4];
            for (int k = 0; k < 3; ++k) {
                const float b = std::clamp(c[k] * grain, 0.0f, 1.0f) * 255.0f + 0.5f;
                p[k] = static_cast<std::uint8_t>(b);
            }
            p[3] = 255;
        }
    }
    return out;
}

}  // namespace mirt::tools::barkgen
