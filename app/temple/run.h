#pragma once
// The running temple visit as the temple mode holds it.

namespace mirt::app::temple {

// One temple run being played.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct TempleRun {};

}  // namespace mirt::app::temple
