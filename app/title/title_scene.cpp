// The title's 3D scene: building the planet, the camera and frame values of
// each title frame, and the offscreen capture of a title frame.
#include "app/title/title_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "app/hud/hud.h"
#include "app/renderer/capture.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_mesh.h"

namespace mirt::app::title {

namespace {

// The turn of the scene direction away from home: 51.709°.
constexpr double TURN_COS = 0.6196497105063699;
constexpr double TURN_SIN = 0.784878485034067;
constexpr double TURN_VERSINE = 0.38035028949363014;

// The home world's reference direction, until the world's frame is shared.
constexpr glm::dvec3 HOME_DIRECTION{0.0, 0.0, 1.0};

constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

}  // namespace

glm::dvec3 scene_direction(const glm::dvec3& home) {
    const glm::dvec3 k = glm::normalize(glm::cross(home, glm::dvec3(0.0, 1.0, 0.0)));
    return home * TURN_COS + glm::cross(k, home) * TURN_SIN + k * glm::dot(k, home) * TURN_VERSINE;
}

BuiltTitleScene build_title_scene(std::shared_ptr<const core::Planet> planet,
                                  renderer::Renderer& renderer) {
    core::PlanetGround ground;
    if (planet) {
        ground.radius = planet->radius();
        ground.planet = std::move(planet);
    } else {
        ground.radius = FALLBACK_RADIUS;
        ground.amplitude = FALLBACK_AMPLITUDE;
        ground.seed = FALLBACK_SEED;
    }

    auto scene = std::make_unique<TitleScene>();
    const glm::dvec3 h = HOME_DIRECTION;
    const glm::dvec3 d = scene_direction(h);
    const glm::dvec3 f = glm::normalize(h - glm::dot(h, d) * d);
    const glm::dvec3 r = glm::normalize(glm::cross(d, f));
    scene->up = glm::vec3(d);
    scene->forward = glm::vec3(f);
    scene->right = glm::vec3(r);
    scene->anchor = glm::vec3(d * (ground.surface_height_at(d) + HOVER_HEIGHT));
    scene->planet_radius = static_cast<float>(ground.radius);

    const core::MeshData mesh = core::planet_ground_mesh(ground, PLANET_LEVEL);
    BuiltTitleScene built;
    built.planet_triangles = mesh.indices.size() / 3;
    scene->meshes.push_back(renderer.add_terrain_mesh(mesh, "titel-planeet"));

    // The title's look: the orbit atmosphere, clouds, god rays, shadows and
    // bloom, at full render scale.
    renderer::RendererState& rs = renderer::state_of(renderer);
    scene->saved_orbit_view = rs.orbit_view;
    scene->saved_gfx = rs.gfx;
    rs.orbit_view = true;
    GfxSettings look = rs.gfx;
    look.clouds = true;
    look.godrays = true;
    look.shadows = true;
    look.bloom = true;
    renderer.apply_graphics_settings(look);
    if (std::fabs(rs.render_scale - 1.0f) >= 0.0001f) {
        rs.render_scale = 1.0f;
        rs.resize(rs.config.width, rs.config.height);
    }
    built.scene = std::move(scene);
    return built;
}

void title_frame_input(const TitleScene& scene, double t, float scroll, std::uint32_t width,
                       std::uint32_t height, renderer::FrameInput& out) {
    const float tf = static_cast<float>(t);
    const float h = scene.height;
    const glm::vec3 u = scene.up;
    const glm::vec3 f = scene.forward;
    const glm::vec3 r = scene.right;

    const float hover = -52.0f * scroll + h * (0.035f * std::sin(1.3f * tf) + 0.02f * std::sin(0.47f * tf));
    const glm::vec3 p = scene.anchor + hover * u;

    const glm::vec3 focus = p + 0.82f * h * u;
    const float phi = 0.12f * std::sin(0.07f * tf);
    const glm::vec3 g = glm::normalize(std::cos(phi) * f + std::sin(phi) * r);
    const float elevation = (50.0f + 30.0f * scroll) * DEG;
    const glm::vec3 eye =
        focus + 2.35f * h * (std::cos(elevation) * g + std::sin(elevation) * u) + 0.45f * h * r;
    const glm::vec3 target = p + 0.5f * h * u;

    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1u));
    glm::mat4 projection = glm::perspectiveRH_ZO(FOV_Y, aspect, NEAR_PLANE, FAR_PLANE);
    if (aspect > 1.25f) projection[2][0] = -WIDE_SHIFT;

    out.projection = projection;
    out.view = glm::lookAtRH(eye, target, u);
    out.view_proj = projection * out.view;
    out.camera_position = eye;
    out.fov_y = FOV_Y;
    out.sun_dir = glm::normalize(0.42f * u + 0.55f * f - 0.72f * r);
    out.time = tf;
    out.planet_radius = scene.planet_radius;
    out.sun_up = std::clamp(glm::dot(out.sun_dir, u), -1.0f, 1.0f);
    out.focus = p;
}

core::Result<void> capture_title_screenshot(renderer::Renderer& renderer,
                                            const std::filesystem::path& path,
                                            const renderer::FrameInput& frame) {
    renderer::RendererState& r = renderer::state_of(renderer);
    r.camera_position = frame.camera_position;
    renderer.prepare_frame(frame);
    renderer::Shot shot(r.device.get(), r.config.width, r.config.height, r.config.view_format);
    r.record_passes(shot.encoder(), shot.view(), frame);
    renderer.hud->render(r.device.get(), r.queue.get(), shot.encoder(), shot.view());
    core::Result<std::vector<std::uint8_t>> pixels = shot.finish(r.instance, r.device.get(), r.queue.get());
    if (!pixels) return core::Err(pixels.error());
    return renderer::write_rgba_png(path, r.config.width, r.config.height, *pixels);
}

}  // namespace mirt::app::title
