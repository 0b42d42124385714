#pragma once
// The quality level and the render scale as the settings change them: each
// applied at once and kept in its preference file in the home folder.

#include <cstdint>

namespace mirt::app {

struct App;

// Sets the quality level (0 low, 1 medium, 2 high); the same level again
// changes nothing. Writes "low", "medium" or "high" to the quality file when
// HOME is set (a failed write is ignored) and logs "kwaliteit: {} (gewoon
// gras volgt bij herladen)".
void set_quality(App& app, std::uint8_t level);

// Sets the render scale; a change below 0.001 does nothing. Writes its
// shortest decimal form to the resolution file when HOME is set, applies it
// clamped to 0.25..1 by rebuilding the renderer's targets at the output's
// size, and logs "resolutie: {}%".
void set_render_scale(App& app, float scale);

}  // namespace mirt::app
