#pragma once
// The player character's rig in the play world: the skinned body "mirt" and
// its rigid part "mirt-vast" registered from the player model, the rig's
// animation state, and the per-frame posing that hands the joint matrices
// to the renderer.

namespace mirt::app {
struct App;
}

namespace mirt::app::boot {
struct BootedWorld;
}

namespace mirt::app::anim {

// Builds the rig from the world's player model when it has a skeleton and a
// skinned mesh; returns false (nothing changed) otherwise, and the caller
// stands the placeholder figure in.
bool build_player_rig(App& app, boot::BootedWorld& world);

// Poses the rig for the frame and uploads its joint matrices; nothing
// without a built rig.
void animate_player(App& app, double dt);

}  // namespace mirt::app::anim
