// The window surface on a virtual X display: a window opens, its surface is
// configured, frames cleared to a known colour are presented, and a capture
// of the display shows that colour.

#include "app/gpu/gpu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/platform/events.h"
#include "app/platform/window.h"

// Xlib last: its macros (None, Always, Status, ...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gpu = mirt::app::gpu;
namespace platform = mirt::app::platform;

namespace {

struct Rgb {
    int r, g, b;
};

int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

// The pixel at the window's centre as the X server shows it (read from the
// root window, so it is what reached the screen).
Rgb screen_pixel(void* display_ptr, std::uint64_t window, int width, int height) {
    Display* display = static_cast<Display*>(display_ptr);
    XSync(display, False);
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, static_cast<Window>(window), root, width / 2, height / 2, &x,
                          &y, &child);
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, 0, 0);
    const Rgb rgb{channel(p, image->red_mask), channel(p, image->green_mask),
                  channel(p, image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

int to_byte(double linear, bool srgb) {
    double v = linear;
    if (srgb) v = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(v * 255.0));
}

TEST(Surface, ClearedFramesReachTheScreen) {
    platform::Window window =
        platform::Window::create(platform::WindowConfig{"surface-test", 320, 240}).expect("window");
    ASSERT_NE(window.x11_display(), nullptr) << "the video driver is not X11";
    platform::EventPump pump;
    std::vector<platform::Event> events;
    pump.poll(events);

    gpu::Instance instance = gpu::Instance::create();
    gpu::Surface surface =
        gpu::create_x11_surface(instance, window.x11_display(), window.x11_window())
            .expect("surface");
    gpu::Adapter adapter = gpu::request_adapter(instance, surface.get()).expect("adapter");
    gpu::Device device =
        gpu::request_device(instance, adapter.get(), gpu::DeviceOptions{"surface-test"})
            .expect("device");
    gpu::Queue queue = gpu::device_queue(device.get());

    const gpu::SurfaceCaps caps = gpu::surface_capabilities(surface.get(), adapter.get())
                                      .expect("capabilities");
    ASSERT_FALSE(caps.formats.empty());
    EXPECT_NE(caps.usages & WGPUTextureUsage_RenderAttachment, 0u);
    std::optional<gpu::SurfaceConfig> config = gpu::choose_surface_format(caps.formats);
    ASSERT_TRUE(config.has_value());
    const auto [width, height] = window.size_in_pixels();
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    config->width = static_cast<std::uint32_t>(width);
    config->height = static_cast<std::uint32_t>(height);
    gpu::configure_surface(surface, device.get(), *config);

    // Linear blue 0.214 is sRGB 0.5.
    const WGPUColor clear{1.0, 0.0, 0.214, 1.0};
    int drawn = 0;
    for (int frame = 0; frame < 10; ++frame) {
        events.clear();
        pump.poll(events);
        gpu::SurfaceFrame image = gpu::acquire_frame(surface.get());
        if (image.status == gpu::AcquireStatus::Reconfigure) {
            gpu::configure_surface(surface, device.get(), *config);
            continue;
        }
        ASSERT_EQ(image.status, gpu::AcquireStatus::Draw) << "frame " << frame;
        gpu::TextureView view = gpu::create_frame_view(image.texture.get(), *config);
        gpu::CommandEncoder encoder = gpu::create_encoder(device.get(), "wissen");
        gpu::clear_pass(encoder.get(), "wissen", view.get(), clear);
        gpu::submit(queue.get(), gpu::finish(encoder.get()));
        gpu::present(surface.get());
        ++drawn;
    }
    EXPECT_GE(drawn, 9);

    const bool srgb = gpu::is_srgb(config->view_format);
    const Rgb want{to_byte(clear.r, srgb), to_byte(clear.g, srgb), to_byte(clear.b, srgb)};
    // The presentation engine copies the image to the window on its own
    // schedule: look again for a while before judging.
    Rgb got{};
    for (int attempt = 0; attempt < 100; ++attempt) {
        got = screen_pixel(window.x11_display(), window.x11_window(), width, height);
        if (std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 &&
            std::abs(got.b - want.b) <= 2) {
            break;
        }
        events.clear();
        pump.poll(events);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NEAR(got.r, want.r, 2);
    EXPECT_NEAR(got.g, want.g, 2);
    EXPECT_NEAR(got.b, want.b, 2);
}

}  // namespace
