#pragma once
// The sea plants on the floors of the temple's water: kelp, sea grass,
// corals, anemones and glowing lantern plants on a seeded jittered grid,
// standing on the ground a straight-down probe finds and chosen by the
// depth of the water over it at low tide.

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "core/mesh_data.h"

namespace mirt::core::temple {

struct TempleRun;

constexpr std::uint8_t FLORA_KELP = 0;
constexpr std::uint8_t FLORA_SEA_GRASS = 1;
constexpr std::uint8_t FLORA_CORAL = 2;
constexpr std::uint8_t FLORA_ANEMONE = 3;
constexpr std::uint8_t FLORA_LANTERN = 4;
constexpr std::uint8_t FLORA_KINDS = 5;

struct FloraPlacement {
    std::uint8_t kind = FLORA_KELP;
    glm::mat4 matrix{1.0f};  // turned, scaled and at its foot in render space
};

// Every plant of the run's water, in placement order.
std::vector<FloraPlacement> flora_placements(const TempleRun& run);

// The instance tint of the plant at `index` in the placement list.
std::array<float, 4> flora_tint(std::uint8_t kind, std::size_t index);

// The look of a kind in the sea-plant shading: fluorescence, wrap and glow.
std::array<float, 3> flora_look(std::uint8_t kind);

// A simple stand-in shape of each kind and variant (no sea-plant
// generators are carried).
MeshData flora_mesh(std::uint8_t kind, std::uint32_t variant);

}  // namespace mirt::core::temple
