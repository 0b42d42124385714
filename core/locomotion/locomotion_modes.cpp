// The locomotion controller's mode steps. The walking world does not fly,
// swim or climb yet: the flight and swim steps leave the record as it is,
// no burst or ladder grab happens, and a ladder step lets go of the ladder.
#include "core/locomotion/locomotion_modes.h"

#include "core/locomotion/player_controller.h"

namespace mirt::core::locomotion {

void jetpack_flight_step(PlayerController&, const LocomotionTuning&, const PlanetGround&,
                         input::InputState&, double) {}

void enter_water(PlayerController&, const LocomotionTuning&, const PlanetGround&, double) {}

void swim_step(PlayerController&, const LocomotionTuning&, const PlanetGround&, input::InputState&,
               double) {}

bool jetpack_burst(PlayerController&, const LocomotionTuning&, const PlanetGround&,
                   input::InputState&) {
    return false;
}

bool ladder_grab(PlayerController&, input::InputState&) { return false; }

void ladder_step(PlayerController& p, const LocomotionTuning&, const PlanetGround&,
                 input::InputState&, double) {
    p.ladder_state = LadderState{};
}

}  // namespace mirt::core::locomotion
