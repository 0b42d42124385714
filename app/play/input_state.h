#pragma once
// The input action state: actions bound to keys, held keys, actions pressed
// this frame and analog values.

namespace mirt::app::play {

// Actions, held keys and the default key bindings.
// An empty record until its feature is built; the application keeps it
// default until then.
struct InputState {};

}  // namespace mirt::app::play
