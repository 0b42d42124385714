#pragma once
// The colony scene: the colony built and stepped in play.

namespace mirt::app::colony_scene {

// The colony scene.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct ColonyScene {};

}  // namespace mirt::app::colony_scene
