#pragma once
// The full-screen animated background behind the pause menu, the title and
// the loading screen: a dark gradient, three drifting glows, three light
// shafts, 46 rising motes and a vignette, computed from the screen size and
// the Hud's clock alone.

#include <cstdint>

namespace mirt::app::hud {
class Hud;
}

namespace mirt::app::menu_backdrop {

inline constexpr std::uint32_t MOTE_COUNT = 46;

// One mote's parameters at time t (seconds) on a W × H screen.
struct Mote {
    float x = 0.0f, y = 0.0f;  // centre
    float radius = 0.0f;
    float alpha = 0.0f;
    bool halo = false;
};
Mote mote(std::uint32_t j, float width, float height, float t);

// Appends the backdrop for a W × H screen (draw it first, under
// everything); opacity below 0.999 fades every vertex it appended, a
// negative one counts as 0.
void menu_backdrop(hud::Hud& hud, float width, float height, float opacity);

}  // namespace mirt::app::menu_backdrop
