#pragma once
// Seeded value noise (ruis = noise) for the species' surface functions: 3-D
// value noise on the integer lattice, deterministic for a point, frequency
// and seed.

#include <array>
#include <cstdint>

namespace mirt::core::soorten {

// Trilinear smoothstep blend of the hashed lattice corners around p * f;
// in [0, 1].
float value_noise3_2ch(const std::array<float, 3>& p, float frequency, std::uint32_t seed);

}  // namespace mirt::core::soorten
