#pragma once
// The input action state: actions bound to keys, held keys, actions pressed
// this frame and analog values.

#include "core/input/input_state.h"

namespace mirt::app::play {

using InputState = core::input::InputState;

}  // namespace mirt::app::play
