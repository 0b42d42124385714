// Seeded lattice value noise.
#include "core/soorten/ruis.h"

#include <cmath>

namespace mirt::core::soorten {

namespace {

constexpr std::uint32_t HASH_X = 0x8DA6B343u;
constexpr std::uint32_t HASH_Y = 0xD8163841u;
constexpr std::uint32_t HASH_Z = 0xCB1AB31Fu;
constexpr std::uint32_t HASH_SEED = 0x9E3779B9u;
// The largest single-precision value below 2^31.
constexpr float LARGEST_CELL = 2147483520.0f;

// floor to a saturated signed cell index; NaN gives 0.
std::int32_t cell_of(float floored) {
    if (std::isnan(floored)) return 0;
    if (floored > LARGEST_CELL) return 2147483647;
    if (floored < -2147483648.0f) return static_cast<std::int32_t>(-2147483647 - 1);
    return static_cast<std::int32_t>(floored);
}

float corner(std::uint32_t i, std::uint32_t j, std::uint32_t k, std::uint32_t seed) {
    std::uint32_t h = (i * HASH_X) ^ (j * HASH_Y) ^ (k * HASH_Z) ^ (seed * HASH_SEED);
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float value_noise3_2ch(const std::array<float, 3>& p, float frequency, std::uint32_t seed) {
    std::array<std::uint32_t, 3> c{};
    std::array<float, 3> w{};
    for (int a = 0; a < 3; ++a) {
        const float q = p[a] * frequency;
        const float f = std::floor(q);
        c[a] = static_cast<std::uint32_t>(cell_of(f));
        const float t = q - f;
        w[a] = (3.0f - 2.0f * t) * t * t;
    }
    const auto x_edge = [&](std::uint32_t dy, std::uint32_t dz) {
        return lerp(corner(c[0], c[1] + dy, c[2] + dz, seed), corner(c[0] + 1u, c[1] + dy, c[2] + dz, seed), w[0]);
    };
    const float z0 = lerp(x_edge(0, 0), x_edge(1, 0), w[1]);
    const float z1 = lerp(x_edge(0, 1), x_edge(1, 1), w[1]);
    return lerp(z0, z1, w[2]);
}

}  // namespace mirt::core::soorten
