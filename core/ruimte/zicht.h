#pragma once
// How much of space shows (zicht: sight) from the ground: the night, the
// clouds and the player's height under the sky ceiling.

namespace mirt::core::ruimte {

// e = sun direction · the player's up, a = height above ground / max(sky
// ceiling, 1), w = cloud cover (clamped to 0..1):
// night = 0.22 + 0.68 S((0.08 − e) / 0.16), base = (1 − 0.85 w) night,
// visibility = base + (1 − base) S((a − 0.3) / 0.65), with S the smoothstep
// of the value clamped to 0..1.
double sky_visibility(double e, double a, double w);

// The belt shows from the ground above this visibility.
inline constexpr double SPACE_VISIBLE_MIN = 0.002;

}  // namespace mirt::core::ruimte
