#pragma once
// The baked bark images carried in the executable and the placing of bark
// on the bark-marked parts of a loaded model.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "app/asset.h"

namespace mirt::app {
struct GltfModel;
}

namespace mirt::app::tree_textures {

// Embedded names of the six bark PNGs (512 × 512 RGBA, tiling), by bark
// index = foliage kind.
inline constexpr std::array<std::string_view, 6> BAKED_BARK{
    "textures/bark-0.png", "textures/bark-1.png", "textures/bark-2.png",
    "textures/bark-3.png", "textures/bark-4.png", "textures/bark-5.png"};

// The surface pair the model loader gives "MirtRodaSurface:bark" materials.
inline constexpr std::array<float, 2> BARK_SURFACE{0.035f, 0.85f};

// Decodes one bark PNG; a missing or undecodable image stops the program
// with "validated baked bark texture".
RgbaImage decode_baked_bark(std::span<const std::uint8_t> bytes);

// BAKED_BARK[index] decoded (a fresh copy each call); an index above 5 stops
// the program.
std::shared_ptr<const RgbaImage> baked_bark(std::uint32_t index);

// The model with bark image `index` as the base image of every part whose
// surface pair is exactly BARK_SURFACE; the image is decoded once, and only
// when such a part exists.
GltfModel apply_baked_bark(GltfModel model, std::uint32_t index);

}  // namespace mirt::app::tree_textures
