// Baked bark images: decoding the embedded PNGs and putting them on the bark
// parts of loaded models.

#include "app/tree_textures.h"

#include <string>
#include <utility>

#include "app/gltf_load.h"
#include "core/base/embedded.h"
#include "core/base/panic.h"

namespace mirt::app::tree_textures {

namespace {

constexpr std::string_view INVALID_BARK = "validated baked bark texture";

}  // namespace

RgbaImage decode_baked_bark(std::span<const std::uint8_t> bytes) {
    core::Result<RgbaImage> image = decode_image_rgba8(bytes);
    if (!image) panic(INVALID_BARK);
    return std::move(*image);
}

std::shared_ptr<const RgbaImage> baked_bark(std::uint32_t index) {
    if (index >= BAKED_BARK.size()) panic("baked bark index " + std::to_string(index) + " out of range");
    const auto bytes = embedded::find(BAKED_BARK[index]);
    if (!bytes) panic(INVALID_BARK);
    return std::make_shared<const RgbaImage>(decode_baked_bark(*bytes));
}

GltfModel apply_baked_bark(GltfModel model, std::uint32_t index) {
    std::shared_ptr<const RgbaImage> bark;
    for (TexturedPart& part : model.textured) {
        if (!part.has_surface || part.surface != BARK_SURFACE) continue;
        if (!bark) bark = baked_bark(index);
        part.image = bark;
    }
    return model;
}

}  // namespace mirt::app::tree_textures
