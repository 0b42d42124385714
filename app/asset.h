#pragma once
// The asset reader: the assets-folder candidates, reading a file by its
// relative asset path (open world first, then the asset folders), decoding
// PNG/JPEG/WebP images to 8-bit RGBA, and the asset thread slot.
//
// Sections: [SECTION] Asset folders, [SECTION] Reading, [SECTION] Images,
// [SECTION] Thread slot.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace mirt::app {

// [SECTION] Asset folders

// The folders where the assets folder may be, most preferred first:
// `MIRT_ASSETS` (as is, even empty), the executable's folder + "assets", the
// executable's folder + "../Resources/assets", "public/mirt-roda/assets" and
// "../public/mirt-roda/assets" (relative to the working folder). Nothing is
// checked for existence; the caller keeps the first folder that suits it.
std::vector<std::filesystem::path> asset_root_candidates();

// [SECTION] Reading

namespace asset {

// The bytes of the asset at the relative path `path` ("textures/stone.webp").
// "protos/proto.future-*" is looked up under "stadskit-future-v1/". The open
// slot's own world file (storage::world_override_path) wins (a failed read of
// it is the error, without a fallback);
// otherwise the first readable candidate of `MIRT_ASSETS`, the executable's
// "../Resources/assets" and "assets", "public/mirt-roda/assets" and
// "../public/mirt-roda/assets". Error when none is readable:
// "asset niet gevonden: {path} (gezocht: {candidates joined by ", "})".
core::Result<std::vector<std::uint8_t>> read(std::string_view path);

// [SECTION] Thread slot

// A copy of the calling thread's slot text; absent until something is stored
// on this thread.
std::optional<std::string> thread_text();

// Stores (or clears) the calling thread's slot text.
void set_thread_text(std::optional<std::string> text);

}  // namespace asset

// [SECTION] Images

// 8-bit RGBA pixels, rows top to bottom, 4 bytes a pixel, no padding.
struct RgbaImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Decodes a PNG, JPEG or WebP file held in memory (the format is taken from
// the bytes' signature) to 8-bit RGBA. Grey becomes R = G = B, a missing
// alpha becomes 255, 16-bit channels are rounded to the nearest 8-bit value.
// On failure the decoder's message, prefixed with the format ("png: ...");
// bytes of no known format give "unknown image format".
core::Result<RgbaImage> decode_image_rgba8(std::span<const std::uint8_t> bytes);

// [SECTION] Candidate lists from given inputs (what the functions above use)

namespace detail {

// asset_root_candidates() for a given `MIRT_ASSETS` value and executable path.
std::vector<std::filesystem::path> asset_root_candidates_for(
    const std::optional<std::string>& mirt_assets, const std::optional<std::filesystem::path>& exe);

// The full paths asset::read tries for `path` (already redirected), in order.
std::vector<std::filesystem::path> read_candidates_for(
    std::string_view path, const std::optional<std::string>& mirt_assets,
    const std::optional<std::filesystem::path>& exe);

// "protos/proto.future-*" → "stadskit-future-v1/protos/proto.future-*";
// other paths unchanged.
std::string redirect_asset_path(std::string_view path);

}  // namespace detail

}  // namespace mirt::app
