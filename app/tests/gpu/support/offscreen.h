#pragma once
// Helpers of the GPU tests: one device for the test program, the pixels of
// read-back RGBA rows, and a HUD drawn into offscreen targets.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/gpu/gpu.h"
#include "app/hud/hud.h"
#include "app/renderer/capture.h"

namespace mirt::test {

struct GpuContext {
    app::gpu::Instance instance;
    app::gpu::Adapter adapter;
    app::gpu::Device device;
    app::gpu::Queue queue;
};

// The default adapter and a device made with `options`, waiting for both.
inline GpuContext make_gpu_context(const app::gpu::DeviceOptions& options) {
    GpuContext c{app::gpu::Instance::create(), {}, {}, {}};
    c.adapter = app::gpu::request_adapter(c.instance).expect("adapter");
    c.device = app::gpu::request_device(c.instance, c.adapter.get(), options).expect("device");
    c.queue = app::gpu::device_queue(c.device.get());
    return c;
}

struct Rgba {
    int r, g, b, a;
    auto operator<=>(const Rgba&) const = default;
};

// The pixel at (x, y) of tightly packed RGBA8 rows `width` pixels wide.
inline Rgba pixel_at(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t x,
                     std::uint32_t y) {
    const std::uint8_t* p = pixels.data() + (std::size_t{y} * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// One device and one HUD on it (one pipeline) for a whole test program,
// drawing width × height frames into offscreen sRGB targets.
struct OffscreenHud {
    static constexpr WGPUTextureFormat FORMAT = WGPUTextureFormat_RGBA8UnormSrgb;

    OffscreenHud(const std::string& label, std::uint32_t width, std::uint32_t height)
        : gpu(make_gpu_context({label})),
          hud(gpu.device.get(), gpu.queue.get(), FORMAT, 1),
          width(width),
          height(height) {}

    // The frame the HUD recorded, drawn over the HUD-only clear into a fresh
    // target and read back.
    std::vector<std::uint8_t> draw() {
        app::renderer::Shot shot(gpu.device.get(), width, height, FORMAT);
        shot.clear();
        hud.render(gpu.device.get(), gpu.queue.get(), shot.encoder(), shot.view());
        return shot.finish(gpu.instance, gpu.device.get(), gpu.queue.get()).expect("read-back");
    }

    GpuContext gpu;
    app::hud::Hud hud;
    std::uint32_t width;
    std::uint32_t height;
};

}  // namespace mirt::test
