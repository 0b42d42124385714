#pragma once
// Sound playback: the interface through which the scenes play loops, effects
// and voice lines.

namespace mirt::app::audio {

// The playback, created by the boot.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct Audio {};

}  // namespace mirt::app::audio
