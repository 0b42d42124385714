#pragma once
// A colonist's looks from its person: skin and hair colour, body scales and
// shape, hairstyle, so that the same person looks the same everywhere.

#include <array>
#include <cstdint>

#include "core/sim/people/persoon.h"

namespace mirt::core::sim {

struct ColonistLooks {
    std::array<float, 3> skin{};  // linear RGB
    std::array<float, 3> hair{};  // linear RGB
    float width = 1.0f;           // body width scale
    float height = 1.0f;          // body height scale
    std::array<float, 2> shape{1.0f, 1.0f};  // the two body-shape factors
    std::uint8_t hairstyle = 0;   // index into HAIRSTYLES
    bool woman = false;
};

// Skin ramp from light to dark and hair ramp from black to light, sRGB.
inline constexpr std::array<std::uint32_t, 9> SKIN_RAMP{
    0xf6c7a8, 0xf0c09a, 0xefb188, 0xe0a074, 0xd79a6e, 0xc98f6a, 0xb47a4f, 0x8d5a38, 0x6f4327,
};
inline constexpr std::array<std::uint32_t, 8> HAIR_RAMP{
    0x1a1712, 0x2a1c12, 0x3a2a18, 0x5b3a22, 0x7a4a24, 0xa06a34, 0xc8a25a, 0xd8d2c0,
};

// Genes 0 (skin), 1 (hair), 2 (width) and 3 (height), each the mean of its
// alleles; a missing gene leaves the middle of its ramp or the sex's base.
ColonistLooks colonist_looks_from_genes(const Persoon& p);

}  // namespace mirt::core::sim
