#pragma once
// Small shared drawers of the menu pages: the section heading, the round
// step button with a one-character label, the staggered entrance of list
// rows, and the entrance fade that menus lay over what they just drew.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/hud/vertex.h"

namespace mirt::app::hud {

class Hud;

inline constexpr float HEADING_HEIGHT = 30.0f;
inline constexpr float STEP_BUTTON_SIZE = 34.0f;
inline constexpr float ENTRANCE_SECONDS = 0.32f;

// 1 − (1 − clamp(p, 0, 1))³.
float ease_out_cubic(float p);
// The entrance progress of an element `delay` seconds into its appear age.
float entrance_progress(float age, float delay);

// While e < 0.999: alpha × max(e, 0), a move of (1 − e) × (dx, dy) and a
// scale of 0.985 + 0.015 e about the pivot, for every vertex from `first`.
void fade_in_vertices(Hud& hud, std::size_t first, float e, float dx, float dy, float pivot_x, float pivot_y);

// The accent bar and the upper-cased title; returns y + 30.
float draw_section_heading(Hud& hud, float x, float y, std::string_view title);

// A 34 × 34 button with a bold one-character label that registers the menu
// action `code`; it grows toward 112 % while hovered.
void step_button(Hud& hud, float x, float y, std::string_view label, std::uint64_t code);

// Row `row` of a list whose appear age is t: it slides in from 26 px to the
// left, 0.04 s plus 0.035 s a row late, over 0.32 s.
void animate_row_entrance(std::vector<HudVertex>& vertices, std::size_t start, float t, std::size_t row,
                          float pivot_x, float pivot_y);

}  // namespace mirt::app::hud
