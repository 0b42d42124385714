#pragma once
// Build mode: placing buildings, roads and fences.

namespace mirt::app::build_mode {

// The build-mode state.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct BuildMode {};

}  // namespace mirt::app::build_mode
