#pragma once
// The six baked bark pictures: seamlessly tiling 512 × 512 RGBA8 images
// painted from periodic noise, one per bark index.

#include <array>
#include <cstdint>
#include <vector>

namespace mirt::tools::barkgen {

inline constexpr std::uint32_t BARK_SIZE = 512;
inline constexpr std::uint32_t BARK_COUNT = 6;

// Bark `index` 0..5 as rows from the top, 4 bytes a pixel, alpha 255:
// 0 grey plates between deep vertical furrows, 1 white with dark
// horizontal lenticels, 2 smooth pale grey with fine cracks and lichen
// spots, 3 orange-red plates with grey flakes in the cracks, 4 grey-brown
// small cracked plates, 5 red-brown long vertical fibres. The same bytes
// on every call.
std::vector<std::uint8_t> paint_bark(std::uint32_t index);

// The colour of bark `index` 0..5 at (u, v) over the picture, display values
// 0..1, before the grain of one random value a texel; it repeats with period
// 1 in u and in v.
std::array<float, 3> bark_colour(std::uint32_t index, float u, float v);

}  // namespace mirt::tools::barkgen
