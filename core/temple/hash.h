#pragma once
// The temple's decoration hash: reproducible noise without stored random
// values.

#include <cstdint>

namespace mirt::core::temple {

// Lattice multipliers of the fold's inputs.
constexpr std::uint32_t LATTICE_X = 747796405u;
constexpr std::uint32_t LATTICE_Y = 2891336453u;

// The 16-bit fold of `v` to [0, 1].
inline float temple_fold(std::uint32_t v) {
    v ^= v >> 16;
    v *= 73244475u;
    return static_cast<float>((v & 0xFFFFu) ^ (v >> 16)) / 65535.0f;
}

// The fold's value at lattice point (i, k) under `seed`.
inline float temple_lattice(std::uint32_t i, std::uint32_t k, std::uint32_t seed) {
    return temple_fold((i * LATTICE_X) ^ (k * LATTICE_Y) ^ seed);
}

}  // namespace mirt::core::temple
