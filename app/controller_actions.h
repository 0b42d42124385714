#pragma once
// The controller actions of a play frame: the gamepad reading filtered for
// the frame's input situation and turned into the player's actions; what
// no action used is handed on to locomotion and the tools.

#include <optional>

#include "app/platform/gamepad.h"

namespace mirt::app {

struct App;

// The result of the controller actions: none without a pad; an empty
// reading (nothing pressed, sticks at rest) when an action took the pad;
// otherwise the filtered reading with every button an action used cleared.
std::optional<platform::PadReading> handle_controller_actions(App& app, const std::optional<platform::PadReading>& pad,
                                                              double dt, bool blocked);

}  // namespace mirt::app
