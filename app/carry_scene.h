#pragma once
// The carry-and-scan scene: rocks and logs lifted with the grav sled, and
// the scan tool.

namespace mirt::app::carry_scene {

// The carry-and-scan scene.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct CarryScene {};

}  // namespace mirt::app::carry_scene
