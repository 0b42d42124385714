#pragma once
// The third-person camera that follows the player.

namespace mirt::app::play {

// The camera that follows the player.
// An empty record until its feature is built; the application keeps it
// default until then.
struct FollowCamera {};

}  // namespace mirt::app::play
