#pragma once
// The HUD overlay pass of a play frame: gathers what the player should see
// from the application, starts the Hud frame and draws the build stamp, the
// performance overlay and the play HUD.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/hud/play_hud.h"

namespace mirt::app {
struct App;
}

namespace mirt::app::hud {
class Hud;
}

namespace mirt::app::hud_overlay {

inline constexpr std::string_view BUILD_ID = "win-16-1-1cb3b45";
inline constexpr float DAY_SUN_HEIGHT = 0.15f;  // above it the HUD says "Day"

// "Day {day} · {season}" with 7-day seasons in a 28-day year (day 0 counts
// as Winter).
std::string calendar_line(std::uint64_t day);
// fmod(time of day ÷ day length × 24, 24).
double hour_of_day(double time_of_day, double day_length);

// The place name under the clock: none on the home world.
std::optional<std::string_view> place_name(const App& app);

// The play HUD's record for this frame.
hud::PlayHudView assemble_play_hud(const App& app, const glm::mat4& view_proj, float sun_height);

// The build stamp in the bottom-right corner.
void draw_build_stamp(hud::Hud& hud);
// The performance overlay's lines, right-aligned under the top-right corner.
void draw_performance_lines(hud::Hud& hud, const std::vector<std::string>& lines);

// The pass, once per play frame after culling. `sun_height` is the sun's
// height over the player, clamped to [−1, 1]. Draws nothing without a
// renderer.
void draw_hud_overlay(App& app, const glm::mat4& view_proj, float sun_height);

}  // namespace mirt::app::hud_overlay
