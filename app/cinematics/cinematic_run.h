#pragma once
// The cutscene being played.

namespace mirt::app::cinematics {

// The running cutscene.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct CinematicRun {};

}  // namespace mirt::app::cinematics
