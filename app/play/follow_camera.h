#pragma once
// The third-person camera that follows the player, with its settings.

#include "core/camera/follow_camera.h"

namespace mirt::app::play {

struct FollowCamera {
    core::camera::FollowCamera camera;
    core::camera::CameraSettings settings;
};

}  // namespace mirt::app::play
