#pragma once
// The cinematic overlay that replaces the play HUD while a story cinematic
// plays: letterbox bars with the title, the subtitle box with the speaker
// and the wrapped line, the skip and pause hint, the opening's light
// flashes and the fade to black.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::app::hud {

class Hud;

struct CinematicSubtitle {
    std::string speaker;
    std::string text;
};

// What the overlay reads of the cinematic state for one frame.
struct CinematicOverlayView {
    bool running = false;  // false: only the opening is pending
    std::string id;
    std::string title;
    double time = 0.0;  // s since the cinematic started
    bool paused = false;
    bool has_shot = false;  // a sampled frame exists
    std::optional<CinematicSubtitle> subtitle;
    double fade = 0.0;  // 0 clear, 1 black
};

// The subtitle's text size and wrap width on a W px wide HUD.
float subtitle_size(float width);
float subtitle_wrap(float width);

struct SubtitleLayout {
    float line = 28.0f;  // line height, px
    float top = 0.0f;    // top of the text block
    float box_x = 0.0f, box_y = 0.0f, box_w = 0.0f, box_h = 0.0f;
};

// The letterbox bar height of an H px high HUD.
float letterbox_bar(float height);

// The block of `lines` wrapped subtitle lines on a W × H HUD, ending 24 px
// above the bottom bar, in a box of the full wrap width.
SubtitleLayout layout_subtitle(std::size_t lines, float width, float height);

// The name shown over a line: "Dezo" as "Zodu", upper-cased.
std::string speaker_label(std::string_view speaker);

// The white flash alpha of the opening at cinematic time t: the impact at
// 18.2 s and the stop at 20.6 s.
double opening_flash(double t);

// Draws the overlay into the Hud's started frame.
void draw_cinematic_overlay(Hud& hud, const CinematicOverlayView& view);

}  // namespace mirt::app::hud
