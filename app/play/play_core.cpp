// The play core's defaults and the follow camera's placement.
#include "app/play/play_core.h"

#include "app/nature/flora_scene.h"
#include "app/nature/grass_scene.h"
#include "app/physics/physics_world.h"
#include "app/ruimte/ruimte_modus.h"
#include "core/anim/player_anim.h"

namespace mirt::app::play {

namespace {

constexpr double PROVISIONAL_RADIUS = 320.0;   // m
constexpr double PROVISIONAL_RELIEF = 6.0;     // m

}  // namespace

PlayCore::PlayCore() = default;
PlayCore::PlayCore(PlayCore&&) noexcept = default;
PlayCore& PlayCore::operator=(PlayCore&&) noexcept = default;
PlayCore::~PlayCore() = default;

void place_follow_camera(PlayCore& play) {
    core::camera::FollowCamera& cam = play.camera.camera;
    cam = core::camera::FollowCamera{};
    cam.view_fov = play.camera.settings.fov;
    cam.update(play.camera.settings, play.ground, core::camera::follow_subject(play.player.controller), 0.0);
}

PlayCore play_core_defaults() {
    PlayCore play;
    play.input = InputState::with_defaults();
    play.ground.radius = PROVISIONAL_RADIUS;
    play.ground.amplitude = PROVISIONAL_RELIEF;
    play.player.controller = core::locomotion::PlayerController::new_on_sphere(
        glm::dvec3(0.0, 1.0, 0.0), play.player.tuning);
    place_follow_camera(play);
    return play;
}

}  // namespace mirt::app::play
