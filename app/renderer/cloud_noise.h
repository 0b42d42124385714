#pragma once
// Baked cloud-noise volumes for the sky's ray-marched clouds: a tileable
// shape volume (gradient, cellular and Perlin-Worley noise) and a detail
// volume (cellular noise at three frequencies), both as RGBA bytes.

#include <array>
#include <cstdint>
#include <vector>

#include "core/base/parallel.h"

namespace mirt::app::renderer {

// Voxel (i, j, k) of a volume of side s starts at byte 4 × ((k × s + j) × s + i),
// its bytes R, G, B, A in that order.
struct CloudNoise {
    std::vector<std::uint8_t> shape;   // shape_side³ × 4 bytes
    std::vector<std::uint8_t> detail;  // detail_side³ × 4 bytes
    std::uint32_t shape_side = 0;
    std::uint32_t detail_side = 0;
};

inline constexpr std::uint32_t CLOUD_SHAPE_SIDE = 64;
inline constexpr std::uint32_t CLOUD_DETAIL_SIDE = 32;

// Shape: R gradient noise (3 octaves), G/B cellular noise at 4/8 cells, A the
// Perlin-Worley value stretched between its 1st and 99th percentile.
// Detail: R/G/B cellular noise at 2/4/8 cells, A 255. Every bake gives the
// same bytes, whichever loop runs the voxels.
CloudNoise cloud_noise_volumes(const core::ParallelFor& loop = core::serial_for());

// Cellular noise with period 1 in p: 1 at a feature point, falling to 0 at a
// distance of one cell or more. A cell count of 0 stops the program.
double tileable_worley(const std::array<double, 3>& p, std::int32_t cells);

// Gradient noise with period 1 in p, roughly in [-1, 1]. `frequency` is a
// power of two (lattice coordinates wrap with frequency - 1).
double tileable_gradient_noise(const std::array<double, 3>& p, std::int32_t frequency);

// The shape volume's values of one voxel before the byte conversion:
// gradient noise P, cellular w4 and w8, and the Perlin-Worley value before
// the percentile stretch.
struct CloudShapeVoxel {
    double p, w4, w8, pw;
};
CloudShapeVoxel cloud_shape_voxel(std::uint32_t i, std::uint32_t j, std::uint32_t k,
                                  std::uint32_t side);

}  // namespace mirt::app::renderer
