#pragma once
// Frame capture: drawing into an offscreen "shot" texture, reading it back
// as tightly packed RGBA rows, writing PNG files, the HUD-only capture, and
// the headless capture size from MIRT_CAPTURE_SIZE.
//
// A full-frame capture (the renderer's) is:
//     Shot shot(device, w, h, format);
//     ...encode the frame's passes into shot.encoder(), target shot.texture()...
//     hud.render(device, queue, shot.encoder(), shot.view());
//     auto pixels = shot.finish(instance, device, queue);
//     if (pixels) write_rgba_png(path, w, h, *pixels);
//
// Sections: [SECTION] Capture size, [SECTION] Shot, [SECTION] PNG,
// [SECTION] HUD-only capture

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/gpu/gpu.h"
#include "core/base/result.h"

namespace mirt::app::hud {
class Hud;
}

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Capture size
// ============================================================================

struct CaptureSize {
    std::uint32_t width = 960;
    std::uint32_t height = 600;
    friend bool operator==(const CaptureSize&, const CaptureSize&) = default;
};

inline constexpr std::uint32_t CAPTURE_SIDE_MIN = 64;
inline constexpr std::uint32_t CAPTURE_SIDE_MAX = 8192;

// "WxH": the texts before and after the first "x", each trimmed of white
// space, are unsigned decimal numbers (a leading "+" allowed), each clamped
// to 64..8192. Unset or anything else: 960 × 600.
CaptureSize parse_capture_size(std::optional<std::string_view> value);

// parse_capture_size of MIRT_CAPTURE_SIZE (a value that is not valid UTF-8
// counts as unset).
CaptureSize capture_size_from_env();

// ============================================================================
// [SECTION] Shot
// ============================================================================

// Bytes of one read-back row: 4 × width rounded up to 256.
constexpr std::uint32_t shot_row_pitch(std::uint32_t width) {
    return gpu::padded_row_bytes(width * 4);
}

// Result rows from the mapped read-back buffer: 4 × width bytes a row, top
// row first, R G B A with A always 255; BGRA formats are swapped to RGBA.
std::vector<std::uint8_t> unpack_shot_rows(std::span<const std::uint8_t> mapped,
                                           std::uint32_t width, std::uint32_t height,
                                           std::uint32_t row_pitch, WGPUTextureFormat format);

// The GPU objects of one capture, all labelled "shot": a width × height
// render target of `format` (copy source, render attachment), its view, the
// map-read buffer and the command encoder. Nothing survives the capture.
class Shot {
public:
    Shot(WGPUDevice device, std::uint32_t width, std::uint32_t height, WGPUTextureFormat format);

    WGPUTexture texture() const { return texture_.get(); }
    WGPUTextureView view() const { return view_.get(); }
    WGPUCommandEncoder encoder() const { return encoder_.get(); }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    WGPUTextureFormat format() const { return format_; }

    // Records the "shot-clear" pass: the target cleared to the HUD-only
    // frame's near-black and stored.
    void clear();

    // Records the copy into the buffer, submits, waits for the mapping and
    // returns the pixels (unpack_shot_rows). Errors: "map: …" when the
    // mapping fails, "map-range: …" when the range cannot be read,
    // "receiving on a closed channel" when no answer came. Call once.
    core::Result<std::vector<std::uint8_t>> finish(const gpu::Instance& instance,
                                                   WGPUDevice device, WGPUQueue queue);

private:
    std::uint32_t width_;
    std::uint32_t height_;
    WGPUTextureFormat format_;
    gpu::Texture texture_;
    gpu::TextureView view_;
    gpu::Buffer buffer_;
    gpu::CommandEncoder encoder_;
};

// Clear colour of the HUD-only frame (title without a 3D scene, captures).
inline constexpr WGPUColor HUD_ONLY_CLEAR = {0.004, 0.004, 0.0055, 1.0};

// ============================================================================
// [SECTION] PNG
// ============================================================================

// Writes width × height RGBA8 pixels (rows top first) as an 8-bit RGBA PNG:
// encoded whole, then written with desktop::atomic_replace_file, so a failed
// write leaves nothing behind and never replaces what is not a regular file.
// Errors are that function's texts ("No such file or directory (os error 2)
// at path …") or the encoder's.
core::Result<void> write_rgba_png(const std::filesystem::path& path, std::uint32_t width,
                                  std::uint32_t height, std::span<const std::uint8_t> pixels);

// ============================================================================
// [SECTION] HUD-only capture
// ============================================================================

// Only the HUD layer over the near-black clear, written as a PNG at `path`.
core::Result<void> capture_hud_png(const gpu::Instance& instance, WGPUDevice device,
                                   WGPUQueue queue, hud::Hud& hud, std::uint32_t width,
                                   std::uint32_t height, WGPUTextureFormat format,
                                   const std::filesystem::path& path);

}  // namespace mirt::app::renderer
