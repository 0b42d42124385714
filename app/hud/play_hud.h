#pragma once
// The play HUD around the world view, drawn in one call from one value
// record: the clock block, the stat row, the resource chips, the threat
// banner, the health meter, the prompt block and the info panel.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/hud/compass_strip.h"
#include "app/hud/hud_callouts.h"

namespace mirt::app::hud {

class Hud;

// Kind values that mean "none" in the records below.
inline constexpr std::uint64_t THREAT_NONE = 2;
inline constexpr std::uint64_t PANEL_NONE = 2;
inline constexpr std::uint8_t DOCK_NONE = 2;

struct HudThreat {
    std::uint64_t kind = THREAT_NONE;  // 0 named threat, 1 numbered wave (bit 0), 2 none
    std::uint64_t wave = 0;
    std::string name;
    std::uint64_t attackers = 0;  // 0: not shown
    double seconds_left = 0.0;    // at or below 0: no countdown
};

struct HudStatPair {
    std::string label;
    std::string value;
};

struct HudResource {
    std::string name;
    double amount = 0.0;
    double rate = 0.0;  // only its sign and size matter
};

struct HudInfoPanel {
    std::uint64_t kind = PANEL_NONE;  // 0 plain, 1 with a progress bar, 2 none
    double progress = 0.0;
    std::string title;
    std::string body;  // may hold placeholders
    std::vector<std::string> chips;
    std::optional<std::string> footer;  // empty counts as absent
    bool accent = false;
};

// One frame's play HUD. The world-anchored markers, labels, callouts,
// dialogue, compass and build dock keep their own records and drawers.
struct PlayHudView {
    HudThreat threat;
    bool zodu_speaking = false;
    std::array<float, 3> zodu_pos{};
    std::optional<std::string> zodu_text;
    bool ode_speaking = false;
    std::array<float, 3> ode_pos{};
    std::optional<std::string> ode_text;
    std::uint8_t dock_state = DOCK_NONE;  // 2: no build dock
    std::string status_line;              // under the clock; empty: none
    std::vector<HudStatPair> stats;
    std::vector<HudResource> resources;
    std::vector<HudSpeech> speech;
    std::vector<HudNameTag> name_tags;
    std::optional<std::string> label_above;
    WorldPoint label_above_pos{};
    std::optional<std::string> label_beside;
    WorldPoint label_beside_pos{};
    std::optional<HudDialogue> dialogue;
    std::optional<std::string> note_line;
    std::optional<std::string> prompt;
    std::array<float, 16> view_proj{};  // column-major
    HudInfoPanel info_panel;
    std::string calendar_line;
    double hour_of_day = 0.0;  // any real number, taken modulo 24
    std::optional<std::pair<float, float>> health;  // health, maximum
    std::vector<CompassMarker> compass;
    float compass_pulse = 0.0f;
    bool is_day = true;
};

// "HH:MM" of an hour of day taken modulo 24, minutes rounded (NaN: 00:00).
std::string clock_text(double hour_of_day);
// The threat banner's text.
std::string threat_text(const HudThreat& threat);
// A resource chip's amount ("{floor(amount)}") and rate ("+1.5", "-2.3",
// empty below 0.05 in size).
std::string resource_amount_text(double amount);
std::string resource_rate_text(double rate);
// The info panel's height for a body of `lines` lines.
float info_panel_height(const HudInfoPanel& panel, std::size_t lines);

// Draws the view into the current Hud frame; reads nothing else.
void draw_play_hud(Hud& hud, const PlayHudView& view);

}  // namespace mirt::app::hud
