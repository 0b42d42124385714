#pragma once
// Deformable snow with the player's foot trails, and the snow-trail test of
// the snow demo.

namespace mirt::app::snow_scene {

// The snow-trail test of the snow demo.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct SnowTest {};

}  // namespace mirt::app::snow_scene
