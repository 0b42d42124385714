#pragma once
// The player record: where Mirt is and how Mirt moves.

#include "core/locomotion/player_controller.h"

namespace mirt::app::play {

struct Player {
    core::locomotion::LocomotionTuning tuning;  // the walking world's values
    core::locomotion::PlayerController controller;
};

}  // namespace mirt::app::play
