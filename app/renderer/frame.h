#pragma once
// Frame services around Renderer::render_frame: the screen position of a
// point on the planet, and the preview rectangle rule. (render_frame and the
// draw statistics are Renderer members, record_passes a RendererState member,
// all in frame.cpp.)

#include <array>
#include <cstdint>
#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::app::renderer {

struct Renderer;

// What Renderer::world_to_screen reads of the application state.
struct ScreenView {
    glm::dvec3 camera_position{0.0};
    const core::PlanetGround* ground = nullptr;  // planet radius and surface heights
    // The window's inner size in physical pixels, when a window exists.
    std::optional<std::array<int, 2>> window_size;
    const Renderer* renderer = nullptr;  // optional
};

// Window pixels of the point 1 m above the walkable surface in direction
// `dir` (unit), or nothing when it lies beyond the horizon, behind the
// camera (w ≤ 0.001) or beyond the far plane (z/w ≥ 1). The screen is the
// window, else the renderer's surface, else 1440 × 900.
std::optional<glm::dvec2> world_to_screen(const ScreenView& app, const glm::mat4& view_proj,
                                          const glm::dvec3& dir);

// The preview picture on the surface: x, y, width, height in pixels.
struct PreviewRect {
    float x = 0.0f;
    float y = 0.0f;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The requested rectangle cut to the surface; nothing when a side is 7
// pixels or less.
std::optional<PreviewRect> preview_rect(const std::array<float, 4>& rect,
                                        std::uint32_t surface_width, std::uint32_t surface_height);

}  // namespace mirt::app::renderer
