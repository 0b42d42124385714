#pragma once
// The compass strip at the top centre of the play HUD: marked places by
// their bearing from the view direction, and the most important one named
// with its distance.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mirt::app::hud {

class Hud;

// One compass entry; the bearing is already relative to the player's heading.
struct CompassMarker {
    std::string label;
    std::array<float, 4> colour{};  // linear RGBA
    float bearing = 0.0f;           // radians, positive to the right; NaN or infinite: ignored
    float distance = 0.0f;          // metres
    std::uint8_t kind = 0;          // 0 colony waypoint, 1 story objective, 2 companion, 3 danger, 4+ place/region
};

// Higher wins the focus and is drawn on top: 4 objective, 3 waypoint,
// 2 danger, 1 companion and every other kind.
int compass_priority(std::uint8_t kind);
// The marker named under the strip: the highest priority, then the smallest
// |bearing|, a later marker winning a full tie; none without a finite bearing.
std::optional<std::size_t> compass_focus(std::span<const CompassMarker> markers);
// "{:.1} km" from 1000 m on, else "{:.0} m".
std::string compass_distance_text(float metres);

// Draws the strip into the current Hud frame. `pulse` (0 to 1) is the
// strength of the ring on story objectives; `banner` moves the strip below
// the threat banner.
void draw_compass_strip(Hud& hud, std::span<const CompassMarker> markers, float pulse, bool banner);

}  // namespace mirt::app::hud
