// The game window on SDL (X11): creation, native handles, scale factor and
// cursor grab.
#include "app/platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>

#include "core/base/env.h"
#include "core/base/parse.h"

namespace mirt::app::platform {

namespace {

// Logical pixels at this many dots per inch are one physical pixel.
constexpr double BASE_DPI = 96.0;

// X11 refuses window sides above this.
constexpr int MAX_SIDE = 32767;

std::string_view trim_ascii(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<double> positive_number(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    const auto v = core::parse::f64(trim_ascii(*text));
    if (!v || !std::isfinite(*v) || *v <= 0.0) return std::nullopt;
    return v;
}

// The Xft.dpi entry of the display's resource database, as text.
std::optional<std::string> xft_dpi(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) return std::nullopt;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (db == nullptr) return std::nullopt;
    std::optional<std::string> text;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        text = std::string(value.addr);
    }
    XrmDestroyDatabase(db);
    return text;
}

std::optional<SDL_SysWMinfo> wm_info(SDL_Window* window) {
    if (window == nullptr) return std::nullopt;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return info;
}

double window_scale_factor(SDL_Window* window) {
    const std::optional<std::string> override_text = core::env_var("MIRT_SCALE_FACTOR");
    std::optional<std::string> dpi;
    if (const auto info = wm_info(window)) dpi = xft_dpi(info->info.x11.display);
    std::optional<double> ratio;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    if (w > 0 && pw > 0) ratio = static_cast<double>(pw) / static_cast<double>(w);
    return choose_scale_factor(override_text, dpi, ratio);
}

}  // namespace

void set_sdl_hints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
}

double choose_scale_factor(std::optional<std::string_view> override_text,
                           std::optional<std::string_view> xft_dpi_text,
                           std::optional<double> drawable_ratio) {
    if (const auto v = positive_number(override_text)) return *v;
    if (const auto dpi = positive_number(xft_dpi_text)) return *dpi / BASE_DPI;
    if (drawable_ratio && std::isfinite(*drawable_ratio) && *drawable_ratio > 0.0) return *drawable_ratio;
    return 1.0;
}

int physical_length(int logical, double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) scale = 1.0;
    const double v = std::round(static_cast<double>(logical) * scale);
    if (!(v >= 1.0)) return 1;
    if (v >= static_cast<double>(MAX_SIDE)) return MAX_SIDE;
    return static_cast<int>(v);
}

core::Result<Window> Window::create(const WindowConfig& config) {
    set_sdl_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return core::Err(SDL_GetError());

    // Created hidden at the logical size: the scale factor needs the display
    // connection, and the window is resized to physical pixels before it shows.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = physical_length(config.width, 1.0);
    const int h = physical_length(config.height, 1.0);
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, w, h, flags);
    if (window == nullptr) {
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return core::Err(std::move(error));
    }

    const double scale = window_scale_factor(window);
    const int pw = physical_length(config.width, scale);
    const int ph = physical_length(config.height, scale);
    if (pw != w || ph != h) SDL_SetWindowSize(window, pw, ph);
    SDL_ShowWindow(window);
    return Window(window, scale);
}

Window::Window(SDL_Window* window, double scale_factor) : window_(window), scale_factor_(scale_factor) {}

Window::Window(Window&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)),
      scale_factor_(other.scale_factor_),
      grab_(std::exchange(other.grab_, CursorGrab::none)) {}

Window& Window::operator=(Window&& other) noexcept {
    if (this != &other) {
        Window old(std::move(*this));
        window_ = std::exchange(other.window_, nullptr);
        scale_factor_ = other.scale_factor_;
        grab_ = std::exchange(other.grab_, CursorGrab::none);
    }
    return *this;
}

Window::~Window() {
    if (window_ == nullptr) return;
    if (grab_ != CursorGrab::none) release_cursor();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void* Window::x11_display() const {
    const auto info = wm_info(window_);
    return info ? static_cast<void*>(info->info.x11.display) : nullptr;
}

std::uint64_t Window::x11_window() const {
    const auto info = wm_info(window_);
    return info ? static_cast<std::uint64_t>(info->info.x11.window) : 0;
}

std::pair<int, int> Window::size_in_pixels() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {w, h};
}

bool Window::grab_cursor() {
    if (SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
        grab_ = CursorGrab::locked;
    } else {
        SDL_SetWindowGrab(window_, SDL_TRUE);
        grab_ = SDL_GetWindowGrab(window_) ? CursorGrab::confined : CursorGrab::none;
    }
    SDL_ShowCursor(grab_ == CursorGrab::none ? SDL_ENABLE : SDL_DISABLE);
    return grab_ != CursorGrab::none;
}

void Window::release_cursor() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_SetWindowGrab(window_, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    grab_ = CursorGrab::none;
}

}  // namespace mirt::app::platform
