#pragma once
// The title's 3D scene: the home planet seen from close above, built once
// by the loading stages and animated every title frame; its camera and frame
// values, and the capture of a title frame as a PNG file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "app/gfx_settings.h"
#include "app/renderer/renderer_types.h"
#include "core/base/result.h"

namespace mirt::core {
class Planet;
}

namespace mirt::app::renderer {
struct Renderer;
struct FrameInput;
}  // namespace mirt::app::renderer

namespace mirt::app::title {

inline constexpr double HOVER_HEIGHT = 190.0;     // m above the ground
inline constexpr std::uint32_t PLANET_LEVEL = 7;  // icosphere subdivisions
inline constexpr double FALLBACK_RADIUS = 320.0;  // m, noise planet without terrain
inline constexpr double FALLBACK_AMPLITUDE = 6.0;
inline constexpr std::uint32_t FALLBACK_SEED = 7;
inline constexpr float FOV_Y = 0.767944872f;  // 44°
inline constexpr float NEAR_PLANE = 0.1f;
inline constexpr float FAR_PLANE = 2500.0f;
inline constexpr float WIDE_SHIFT = 0.34f;  // picture moved right on wide screens

struct TitleScene {
    std::vector<renderer::MeshHandle> meshes;  // in registration order
    float planet_radius = 0.0f;
    glm::vec3 anchor{0.0f};  // the point the camera frames
    glm::vec3 up{0.0f};
    glm::vec3 forward{0.0f};
    glm::vec3 right{0.0f};
    float height = 1.0f;  // of the framed figure, m
    // What the scene changed in the renderer, to be put back.
    GfxSettings saved_gfx;
    bool saved_orbit_view = false;
};

struct BuiltTitleScene {
    std::unique_ptr<TitleScene> scene;
    std::size_t planet_triangles = 0;
};

// The scene direction for a home direction h: h turned by 51.709° toward
// the planet's +Y axis.
glm::dvec3 scene_direction(const glm::dvec3& home);

// Builds the planet (the noise fallback without one) and registers it with
// the renderer; switches the renderer to the title's look.
BuiltTitleScene build_title_scene(std::shared_ptr<const core::Planet> planet,
                                  renderer::Renderer& renderer);

// The frame values at title clock t with the menu's scroll amount S
// (0 to 1) for an output of width × height.
void title_frame_input(const TitleScene& scene, double t, float scroll, std::uint32_t width,
                       std::uint32_t height, renderer::FrameInput& out);

// Renders the frame with the HUD's current frame offscreen and writes it as
// a PNG file.
core::Result<void> capture_title_screenshot(renderer::Renderer& renderer,
                                            const std::filesystem::path& path,
                                            const renderer::FrameInput& frame);

}  // namespace mirt::app::title
