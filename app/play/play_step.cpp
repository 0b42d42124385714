// The play frame's player and camera work.
#include "app/play/play_step.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>

#include "app/app.h"
#include "app/cinematics/story_beats.h"
#include "app/platform/window.h"
#include "app/play/play_core.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/anim/player_anim.h"
#include "core/camera/camera_matrices.h"
#include "core/cinematics/cinematic_player.h"
#include "core/planet/water_surface.h"
#include "core/stelsel.h"

namespace mirt::app::play {

void advance_game_clock(PlayCore& play, double dt) {
    play.play_clock += dt;
    const double before = play.clock;
    play.clock += dt;
    const double days = std::floor(play.clock / play.day_length) - std::floor(before / play.day_length);
    if (days > 0.0) play.day += static_cast<std::uint64_t>(days);
}

void player_walk_step(App& app, double dt) {
    PlayCore& play = *app.play;
    dt = std::clamp(dt, 0.0, MAX_WALK_STEP);
    advance_game_clock(play, dt);

    core::locomotion::PlayerController& p = play.player.controller;
    p.noclip = app.cheats.noclip;
    const core::WaterSurface water = core::water_surface_at(play.ground, p.up);
    p.water = water.kind == core::WaterKind::None
                  ? std::nullopt
                  : std::optional(core::locomotion::WaterUnder{water.level, static_cast<std::uint8_t>(water.kind)});
    p.step(play.player.tuning, play.ground, play.input, dt);

    core::camera::FollowCamera& cam = play.camera.camera;
    cam.water_mode = 1;
    cam.clock = play.play_clock;
    cam.update(play.camera.settings, play.ground, core::camera::follow_subject(p), dt);
}

core::camera::CameraMatrices camera_matrices(const App& app) {
    const core::camera::FollowCamera& cam = app.play->camera.camera;
    core::camera::CameraView v;
    v.eye = cam.eye_pos;
    v.target = cam.look_at;
    v.up = cam.up_dir;
    v.fov = cam.view_fov;
    if (app.renderer) {
        const renderer::OutputSize size = app.renderer->output_size();
        v.width = size.width;
        v.height = size.height;
    }
    if (app.window) v.scale_factor = static_cast<float>(app.window->scale_factor());
    return core::camera::camera_matrices(v);
}

void fill_frame_input(const App& app, renderer::FrameInput& f) {
    static const core::stelsel::Stelsel SYSTEM = core::stelsel::Stelsel::default_system();
    const PlayCore& play = *app.play;
    const core::camera::CameraMatrices m = camera_matrices(app);
    f.view = m.view;
    f.projection = m.projection;
    f.view_proj = m.projection * m.view;
    f.camera_position = glm::vec3(play.camera.camera.eye_pos);
    f.fov_y = static_cast<float>(glm::radians(play.camera.camera.view_fov));
    f.time = static_cast<float>(play.play_clock);
    f.planet_radius = static_cast<float>(play.ground.radius);

    const core::locomotion::PlayerController& p = play.player.controller;
    const glm::dvec3 sun = core::stelsel::sun_direction_now(SYSTEM, static_cast<std::int64_t>(play.day),
                                                            play.clock, play.day_length);
    f.sun_dir = glm::vec3(sun);
    f.sun_up = static_cast<float>(glm::dot(p.up, sun));
    f.daylight = std::clamp(f.sun_up, 0.0f, 1.0f);
    f.focus = glm::vec3(p.up * play.ground.surface_height_at(p.up));
}

void place_player_figure(App& app) {
    const PlayCore& play = *app.play;
    if (!app.renderer) return;
    const core::locomotion::PlayerController& p = play.player.controller;
    // The figure faces +Z: z along the facing, y up, x completing the frame.
    const glm::dvec3 foot = p.up * (play.ground.surface_height_at(p.up) + p.altitude);
    const glm::dvec3 x = glm::normalize(glm::cross(p.up, p.facing));
    glm::mat4 m(glm::vec4(glm::vec3(x), 0.0f), glm::vec4(glm::vec3(p.up), 0.0f),
                glm::vec4(glm::vec3(p.facing), 0.0f), glm::vec4(glm::vec3(foot), 1.0f));
    // A cinematic may lay the figure down or lift it.
    if (const auto* pose = cinematics::actor_pose(app, "player")) {
        m = m * glm::mat4(core::cinematics::actor_local_transform(*pose));
    }
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    for (const auto& slot : {play.placeholder_slot, play.body_slot, play.rigid_slot}) {
        if (slot) std::memcpy(r.slots.meshes[*slot].transform.data(), &m[0][0], sizeof(float) * 16);
    }
    if (play.body_slot && play.rig) {
        const glm::mat4 seated = m * glm::make_mat4(play.rig->root.m.data());
        std::memcpy(r.slots.meshes[*play.body_slot].transform.data(), &seated[0][0], sizeof(float) * 16);
    }
}

}  // namespace mirt::app::play
