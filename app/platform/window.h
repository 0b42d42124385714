#pragma once
// The game window on SDL: creation at the X11 scale factor, the native
// handles for the GPU surface, size queries and cursor grab.
//
// Nothing here runs before Window::create: a headless run never starts SDL's
// video.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/result.h"

struct SDL_Window;

namespace mirt::app::platform {

// Sets the process's SDL hints: no SDL signal handlers (Ctrl+C ends the
// process directly) and positional face buttons on pads. Called before any
// SDL subsystem starts; calling it again changes nothing.
void set_sdl_hints();

// Scale factor rule on X11, given what is known (nothing where absent): the
// override text (MIRT_SCALE_FACTOR), else Xft.dpi / 96, else the drawable /
// window size ratio, else 1.0. Texts that are not a positive finite number
// count as absent.
double choose_scale_factor(std::optional<std::string_view> override_text,
                           std::optional<std::string_view> xft_dpi,
                           std::optional<double> drawable_ratio);

// A logical length at a scale factor, in physical pixels (at least 1).
int physical_length(int logical, double scale);

struct WindowConfig {
    std::string title;
    int width;   // logical pixels
    int height;  // logical pixels
    bool fullscreen = false;  // borderless full screen on the current display
};

enum class CursorGrab : std::uint8_t {
    none,
    locked,    // relative mouse mode: hidden, raw deltas only
    confined,  // window grab with the cursor hidden
};

class Window {
public:
    // Starts SDL's video (once per window) and opens the window at the
    // configured size times the scale factor. The error is SDL's text.
    static core::Result<Window> create(const WindowConfig& config);

    Window(Window&& other) noexcept;
    Window& operator=(Window&& other) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Native handles for the GPU surface: the X11 Display* and Window id;
    // nullptr and 0 when the video driver is not X11.
    void* x11_display() const;
    std::uint64_t x11_window() const;

    // Inner size in physical pixels.
    std::pair<int, int> size_in_pixels() const;

    // Physical pixels per logical pixel, fixed when the window was created.
    double scale_factor() const { return scale_factor_; }

    // Hides the cursor and captures the pointer: locked when SDL allows it,
    // else confined. Returns whether either worked; on failure the cursor
    // stays free and visible.
    bool grab_cursor();
    // Undoes both grab modes and shows the cursor. The caller then releases
    // the held input (InputState::release_all).
    void release_cursor();
    CursorGrab cursor_grab() const { return grab_; }

    SDL_Window* sdl_window() const { return window_; }

private:
    Window(SDL_Window* window, double scale_factor);

    SDL_Window* window_ = nullptr;
    double scale_factor_ = 1.0;
    CursorGrab grab_ = CursorGrab::none;
};

}  // namespace mirt::app::platform
