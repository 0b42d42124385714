#pragma once
// The template world's scene for the lit-frame test and the frame benchmark:
// the planet ground mesh read from the generated planet-terrain.bin, a
// standing point 2 m above the mesh vertex nearest the north pole, a unit
// box mesh, the baked cloud noise, and the frame input at an hour of the day.
// MIRT_TEMPLATE_DIR names the generated assets folder.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "app/renderer/cloud_noise.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer_state.h"
#include "core/mesh_data.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"
#include "core/planet/planet_mesh.h"

namespace mirt::test {

struct TemplateScene {
    core::MeshData ground;
    float radius = 0.0f;
    glm::vec3 foot{0.0f};   // the ground vertex under the camera
    glm::vec3 up{0.0f};
    glm::vec3 eye{0.0f};    // 2 m above the foot
    glm::vec3 ahead{0.0f};  // level, towards the horizon
    glm::vec3 right{0.0f};
};

// The template planet's ground mesh at icosphere `level`; nothing when the
// file is missing or unreadable.
inline std::optional<TemplateScene> load_template_scene(std::uint32_t level) {
    std::ifstream in(std::filesystem::path(MIRT_TEMPLATE_DIR) / "planet-terrain.bin", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    auto planet = core::Planet::from_terrain_bytes(bytes);
    if (!planet) return std::nullopt;
    core::PlanetGround ground;
    ground.radius = planet->radius();
    ground.planet = std::make_shared<const core::Planet>(std::move(*planet));
    TemplateScene s;
    s.ground = core::planet_ground_mesh(ground, level);
    s.radius = static_cast<float>(ground.radius);
    const auto height_of = [](const core::MeshVertex& v) {
        return v.pos[1] / glm::length(glm::vec3(v.pos[0], v.pos[1], v.pos[2]));
    };
    const auto top = std::max_element(
        s.ground.vertices.begin(), s.ground.vertices.end(),
        [&](const core::MeshVertex& a, const core::MeshVertex& b) { return height_of(a) < height_of(b); });
    s.foot = glm::vec3(top->pos[0], top->pos[1], top->pos[2]);
    s.up = glm::normalize(s.foot);
    s.eye = s.foot + 2.0f * s.up;
    s.ahead = glm::normalize(glm::cross(s.up, glm::vec3(1.0f, 0.0f, 0.0f)));
    s.right = glm::normalize(glm::cross(s.ahead, s.up));
    return s;
}

// A 1 m box standing on y = 0, faces wound counter-clockwise outwards.
inline core::MeshData box_mesh(const std::array<float, 3>& colour) {
    core::MeshData box;
    for (int i = 0; i < 8; ++i) {
        core::MeshVertex v;
        v.pos = {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 0.5f : -0.5f};
        v.normal = {v.pos[0], v.pos[1] - 0.5f, v.pos[2]};
        v.color = colour;
        box.vertices.push_back(v);
    }
    box.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return box;
}

// Model matrix of something standing at `at`: x right, y up, z towards the camera.
inline glm::mat4 standing_at(const TemplateScene& s, const glm::vec3& at) {
    return glm::mat4(glm::vec4(s.right, 0.0f), glm::vec4(s.up, 0.0f), glm::vec4(-s.ahead, 0.0f),
                     glm::vec4(at, 1.0f));
}

// The baked cloud noise as the boot hands it to the renderer.
inline app::renderer::RendererInit cloud_noise_init() {
    app::renderer::CloudNoise noise = app::renderer::cloud_noise_volumes();
    app::renderer::RendererInit init;
    init.cloud_base_edge = noise.shape_side;
    init.cloud_base = std::move(noise.shape);
    init.cloud_detail_edge = noise.detail_side;
    init.cloud_detail = std::move(noise.detail);
    return init;
}

// Looking along the ground, slightly down, with the sun at `hour`: overhead
// at 12, turning about an axis across the view.
inline app::renderer::FrameInput frame_at_hour(const TemplateScene& s, float hour, float aspect) {
    app::renderer::FrameInput f;
    f.planet_radius = s.radius;
    f.camera_position = s.eye;
    f.view = glm::lookAtRH(s.eye, s.eye + s.ahead - 0.08f * s.up, s.up);
    f.projection = glm::perspectiveRH_ZO(1.0f, aspect, 0.1f, 5000.0f);
    f.view_proj = f.projection * f.view;
    f.focus = s.foot;
    const float angle = (hour - 12.0f) / 24.0f * 2.0f * std::numbers::pi_v<float>;
    f.sun_dir = std::cos(angle) * s.up + std::sin(angle) * (0.8f * s.ahead + 0.6f * s.right);
    f.sun_up = glm::dot(glm::normalize(f.sun_dir), s.up);
    f.daylight = std::clamp((f.sun_up + 0.1f) / 0.3f, 0.0f, 1.0f);
    f.time = 100.0f;
    return f;
}

}  // namespace mirt::test
