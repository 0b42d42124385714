#pragma once
// The city (roda) scene: the generated city next to the colony.

namespace mirt::app::roda_scene {

// The city scene.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct RodaScene {};

}  // namespace mirt::app::roda_scene
