#pragma once
// The title's 3D scene: the home planet seen from close above, built once
// by the loading stages and animated every title frame; its camera and frame
// values, and the capture of a title frame as a PNG file.

#include <cstddef>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "app/gfx_settings.h"
#include "app/jet_flames.h"
#include "app/renderer/renderer_types.h"
#include "core/anim/anim_player.h"
#include "core/base/result.h"
#include "core/face/face.h"
#include "core/skeleton.h"

namespace mirt::core {
class Planet;
struct PlanetGround;
struct InstanceData;
}

namespace mirt::app {
struct GltfModel;
}

namespace mirt::save {
struct PlacementsFileJson;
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
inline constexpr float BLINK_PERIOD = 4.3f;  // s between blinks
inline constexpr float BLINK_CLOSED = 0.13f; // s the eyes stay shut

// Mirt on the jetpack: the figure's skeleton and slots.
struct TitleMirt {
    core::Skeleton skeleton;
    renderer::MeshHandle skinned{};
    std::optional<renderer::MeshHandle> fixed;  // static geometry, "titel-mirt-vast"
    std::optional<std::uint32_t> neck;
    std::optional<std::uint32_t> head;
    // Bones of the sockets "jetFlame0" and "jetFlame1".
    std::array<std::optional<std::uint32_t>, 2> flames;
    FlameState flame;  // the two jets' fire volumes
    std::optional<core::face::FaceSpec> face;  // the player's painted face
    // Plays "fly" (or "idle") in a loop; none without either clip.
    std::optional<core::anim::AnimPlayer> anim;
};

// A player looping the model's first "fly" clip, else its first "idle"
// clip, from time 0 at speed 1 without a fade; none without either.
std::optional<core::anim::AnimPlayer> title_mirt_animation(std::vector<core::AnimClip> clips);

struct TitleScene {
    std::vector<renderer::MeshHandle> meshes;  // in registration order
    float planet_radius = 0.0f;
    glm::vec3 anchor{0.0f};  // the point the camera frames
    glm::vec3 up{0.0f};
    glm::vec3 forward{0.0f};
    glm::vec3 right{0.0f};
    float height = 1.0f;  // of the framed figure, m
    std::optional<TitleMirt> mirt;
    bool blink = false;  // the eyes are shut this frame
    // What the scene changed in the renderer, to be put back.
    GfxSettings saved_gfx;
    bool saved_orbit_view = false;
    float saved_haze = 1.0f;
};

struct BuiltTitleScene {
    std::unique_ptr<TitleScene> scene;
    std::size_t planet_triangles = 0;
};

// The scene direction for a home direction h: h turned by 51.709° toward
// the planet's +Y axis.
glm::dvec3 scene_direction(const glm::dvec3& home);

// Builds the planet (the noise fallback without one), the trees of the
// placements and Mirt from the player model (none without a skinned mesh)
// with the player's face `face`, and registers them with the renderer;
// switches the renderer to the title's look.
BuiltTitleScene build_title_scene(std::shared_ptr<const core::Planet> planet, const GltfModel* model,
                                  std::optional<core::face::FaceSpec> face,
                                  const save::PlacementsFileJson* placements, renderer::Renderer& renderer);

// The pastel ramp's colour at position t with variation v (both 0..1):
// between ten stops, nudged by up to ±0.05 and darkened by up to 16 % by v.
glm::vec3 pastel_ramp_colour(float t, float v);

// A tree's two instances at a placement [prototype, x, y, z, yaw°]: standing
// on the ground with its yaw, the snow of the planet's third biome weight,
// tinted by the pastel ramp times `factor`, and the same untinted.
std::pair<core::InstanceData, core::InstanceData> tree_instances(const core::PlanetGround& ground,
                                                                 const core::Planet* planet,
                                                                 const std::array<double, 5>& item,
                                                                 const glm::vec3& factor);

// The frame values at title clock t with the menu's scroll amount S
// (0 to 1) for an output of width × height.
void title_frame_input(const TitleScene& scene, double t, float scroll, std::uint32_t width,
                       std::uint32_t height, renderer::FrameInput& out);

// One title frame of the scene at clock t after a frame of `dt` seconds
// (at most 0.1): Mirt's pose, body, jet flames and their lights, the blink,
// and the frame values (title_frame_input).
void title_scene_step(TitleScene& scene, double t, float dt, float scroll, renderer::Renderer& renderer,
                      renderer::FrameInput& out);

// Mirt's skin matrices for a pose: each joint's bone matrix times its
// inverse bind matrix.
std::vector<renderer::GpuMat4> skin_matrices(const core::Skeleton& skeleton,
                                             const std::vector<core::Mat4>& globals);

// Puts back what the scene changed in the renderer (haze, orbit look,
// graphics switches, the render scale clamped into 0.25..1) and removes its
// meshes, newest first.
void teardown_title_scene(TitleScene& scene, renderer::Renderer& renderer, float render_scale);

// Renders the frame with the HUD's current frame offscreen and writes it as
// a PNG file.
core::Result<void> capture_title_screenshot(renderer::Renderer& renderer,
                                            const std::filesystem::path& path,
                                            const renderer::FrameInput& frame);

}  // namespace mirt::app::title
