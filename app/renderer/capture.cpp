// Offscreen captures: the "shot" target and read-back, PNG writing, the
// HUD-only capture and the headless capture size.
//
// Sections: [SECTION] Capture size, [SECTION] Shot, [SECTION] PNG,
// [SECTION] HUD-only capture
#include "app/renderer/capture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/hud/hud.h"
#include "app/renderer/targets.h"
#include "core/base/env.h"
#include "core/base/parse.h"
#include "core/base/utf8.h"
#include "desktop/atomic_write.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Capture size
// ============================================================================

CaptureSize parse_capture_size(std::optional<std::string_view> value) {
    if (!value) return {};
    const std::size_t x = value->find('x');
    if (x == std::string_view::npos) return {};
    const auto w = core::parse::integer<std::uint32_t>(core::utf8::trim(value->substr(0, x)));
    const auto h = core::parse::integer<std::uint32_t>(core::utf8::trim(value->substr(x + 1)));
    if (!w || !h) return {};
    return {std::clamp(*w, CAPTURE_SIDE_MIN, CAPTURE_SIDE_MAX),
            std::clamp(*h, CAPTURE_SIDE_MIN, CAPTURE_SIDE_MAX)};
}

CaptureSize capture_size_from_env() {
    const std::optional<std::string> value = core::env_var("MIRT_CAPTURE_SIZE");
    if (!value) return {};
    return parse_capture_size(std::string_view(*value));
}

// ============================================================================
// [SECTION] Shot
// ============================================================================

std::vector<std::uint8_t> unpack_shot_rows(std::span<const std::uint8_t> mapped,
                                           std::uint32_t width, std::uint32_t height,
                                           std::uint32_t row_pitch, WGPUTextureFormat format) {
    const std::size_t row = std::size_t{width} * 4;
    std::vector<std::uint8_t> out(row * height, 0);
    const bool bgra = format == WGPUTextureFormat_BGRA8Unorm ||
                      format == WGPUTextureFormat_BGRA8UnormSrgb;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t src = std::size_t{y} * row_pitch;
        if (src + row > mapped.size()) break;
        std::uint8_t* dst = out.data() + std::size_t{y} * row;
        std::memcpy(dst, mapped.data() + src, row);
        for (std::size_t i = 0; i < row; i += 4) {
            if (bgra) std::swap(dst[i], dst[i + 2]);
            dst[i + 3] = 255;
        }
    }
    return out;
}

Shot::Shot(WGPUDevice device, std::uint32_t width, std::uint32_t height, WGPUTextureFormat format)
    : width_(width), height_(height), format_(format) {
    const TextureInfo info{width, height, 1, 1, 1, WGPUTextureDimension_2D, format,
                           WGPUTextureUsage_CopySrc | WGPUTextureUsage_RenderAttachment};
    texture_ = gpu::create_texture(device, texture_descriptor("shot", info));
    view_ = gpu::create_view(texture_.get());
    buffer_ = gpu::create_buffer(device, "shot", std::uint64_t{shot_row_pitch(width)} * height,
                                 WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    encoder_ = gpu::create_encoder(device, "shot");
}

void Shot::clear() { gpu::clear_pass(encoder_.get(), "shot-clear", view_.get(), HUD_ONLY_CLEAR); }

namespace {

// The mapping's answer; `arrived` stays false when the callback never ran.
struct MapAnswer {
    bool arrived = false;
    WGPUMapAsyncStatus status = WGPUMapAsyncStatus_Error;
    std::string message;
};

void on_map(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata, void*) {
    auto* answer = static_cast<MapAnswer*>(userdata);
    answer->arrived = true;
    answer->status = status;
    answer->message = gpu::to_string(message);
}

}  // namespace

core::Result<std::vector<std::uint8_t>> Shot::finish(const gpu::Instance& instance,
                                                     WGPUDevice device, WGPUQueue queue) {
    const std::uint32_t pitch = shot_row_pitch(width_);
    const std::uint64_t size = std::uint64_t{pitch} * height_;

    WGPUTexelCopyTextureInfo src{};
    src.texture = texture_.get();
    src.mipLevel = 0;
    src.origin = {0, 0, 0};
    src.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo dst{};
    dst.layout.offset = 0;
    dst.layout.bytesPerRow = pitch;
    dst.layout.rowsPerImage = height_;
    dst.buffer = buffer_.get();
    const WGPUExtent3D extent{width_, height_, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder_.get(), &src, &dst, &extent);
    gpu::submit(queue, gpu::finish(encoder_.get()));
    encoder_.reset();

    MapAnswer answer;
    const WGPUFuture future = wgpuBufferMapAsync(
        buffer_.get(), WGPUMapMode_Read, 0, size,
        WGPUBufferMapCallbackInfo{nullptr, WGPUCallbackMode_AllowProcessEvents, on_map, &answer,
                                  nullptr});
    // A failing wait stops the program (polling errors are fatal).
    instance.wait(future, device);
    if (!answer.arrived) return core::Err("receiving on a closed channel");
    if (answer.status != WGPUMapAsyncStatus_Success) return core::Err("map: " + answer.message);

    const auto* data =
        static_cast<const std::uint8_t*>(wgpuBufferGetConstMappedRange(buffer_.get(), 0, size));
    if (data == nullptr) {
        wgpuBufferUnmap(buffer_.get());
        return core::Err("map-range: the mapped range is not readable");
    }
    std::vector<std::uint8_t> pixels =
        unpack_shot_rows({data, static_cast<std::size_t>(size)}, width_, height_, pitch, format_);
    wgpuBufferUnmap(buffer_.get());
    return pixels;
}

// ============================================================================
// [SECTION] PNG
// ============================================================================

namespace {

void png_append(void* context, void* data, int size) {
    if (size <= 0) return;
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                static_cast<std::size_t>(size));
}

}  // namespace

core::Result<void> write_rgba_png(const std::filesystem::path& path, std::uint32_t width,
                                  std::uint32_t height, std::span<const std::uint8_t> pixels) {
    if (width == 0 || height == 0 || pixels.size() != std::size_t{width} * height * 4) {
        return core::Err("the pixel data does not match the image size");
    }
    std::string png;
    const int ok = stbi_write_png_to_func(png_append, &png, static_cast<int>(width),
                                          static_cast<int>(height), 4, pixels.data(),
                                          static_cast<int>(width * 4));
    if (ok == 0) return core::Err("the PNG encoder failed");
    // Whole or not at all: a full disk leaves no empty or cut-off picture.
    return desktop::atomic_replace_file(path, png);
}

// ============================================================================
// [SECTION] HUD-only capture
// ============================================================================

core::Result<void> capture_hud_png(const gpu::Instance& instance, WGPUDevice device,
                                   WGPUQueue queue, hud::Hud& hud, std::uint32_t width,
                                   std::uint32_t height, WGPUTextureFormat format,
                                   const std::filesystem::path& path) {
    Shot shot(device, width, height, format);
    shot.clear();
    hud.render(device, queue, shot.encoder(), shot.view());
    core::Result<std::vector<std::uint8_t>> pixels = shot.finish(instance, device, queue);
    if (!pixels) return core::Err(pixels.error());
    return write_rgba_png(path, width, height, *pixels);
}

}  // namespace mirt::app::renderer
