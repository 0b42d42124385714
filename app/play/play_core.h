#pragma once
// The play core: the player's state and controls, which the application
// holds for the whole run.

#include "app/play/follow_camera.h"
#include "app/play/input_state.h"
#include "app/play/player.h"
#include "app/ruimte/basissen.h"

namespace mirt::app::play {

struct PlayCore {
    Player player;
    InputState input;
    FollowCamera camera;
    double play_clock = 0.0;  // s of play since the world was entered
    ruimte::Basissen basissen;
};

PlayCore play_core_defaults();

}  // namespace mirt::app::play
