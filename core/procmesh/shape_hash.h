#pragma once
// The 16-bit hash the space shape generators draw their variation from.

#include <cstdint>

namespace mirt::core::procmesh {

// 0..1 from a 32-bit word, in steps of 1 / 65535.
constexpr float hash16(std::uint32_t x) {
    std::uint32_t y = x ^ 0x85EBCA6Bu;
    y ^= y >> 15;
    y *= 0x2C1B3C6Du;
    return static_cast<float>((y ^ (y >> 12)) & 0xFFFFu) / 65535.0f;
}

// The golden-ratio word the generators multiply their inputs by.
inline constexpr std::uint32_t GOLDEN = 0x9E3779B9u;

}  // namespace mirt::core::procmesh
